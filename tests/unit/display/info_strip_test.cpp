// The information strip of the single layout and the box bars of the split layouts.
#include "scope/display/info_strip.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <optional>
#include <vector>

#include "scope/core/view_code.h"
#include "scope/display/glyphs.h"
#include "scope/display/grid_band.h"
#include "scope/display/layout.h"
#include "scope/display/redraw.h"
#include "scope/horizontal/horizontal_settings.h"
#include "scope/measure/measure_settings.h"
#include "scope/script/lua_thread.h"
#include "scope/storage/setup_image.h"
#include "scope/trigger/trigger_settings.h"
#include "scope/ui/gui.h"
#include "scope/ui/menu_state.h"
#include "scope/vertical/channel_settings.h"
#include "unit/screen_in_memory.h"

namespace {

std::vector<GrPixel>& ScreenMemory = ScreenInMemory();

class InfoStrips : public testing::Test {
protected:
    void SetUp() override {
        OpenScreenInMemory(3);
        Gui_CreateWindows();
        Setup_UnpackDefaults();
        ViewCode = View::Scope;
        DisplayModeState = DisplayMode::Normal;
        MenuState.pendingBottom = BottomMenu::None;
        MeasSelection = {};  // shown measurements raise the strip too
        Disp_ApplyLayout(Disp_CurrentLayoutCode());
        Panel_DestroyInfoStrips();
    }
    void TearDown() override {
        Panel_DestroyInfoStrips();
        Setup_UnpackDefaults();
        MenuState = {};
        LayoutRefreshFlag = false;
    }
    // Whether this show asked for the grid's last rows to be redrawn.
    static bool ShowRaisesRefresh() {
        LayoutRefreshFlag = false;
        Panel_ShowInfoStrips();
        return LayoutRefreshFlag;
    }
    static std::vector<std::string> PaintedTexts() {
        GrTakeDrawnTexts();
        Panel_PaintChannelBoxes();
        return GrTakeDrawnTexts();
    }
};

// A bottom menu lifts the strip over the grid's last rows and closing it lowers it again; each move asks for those
// rows once, a show that moves nothing asks for nothing.
TEST_F(InfoStrips, TheStripMovesWithTheBottomMenuAndAsksForTheGridRowsOncePerMove) {
    EXPECT_TRUE(ShowRaisesRefresh());  // a new strip
    EXPECT_EQ(Gui_GetWindowInfo(InfoStripWindow, WindowInfo::Y), InfoStripLowY);
    EXPECT_FALSE(ShowRaisesRefresh());

    MenuState.pendingBottom = BottomMenu::Applications;
    EXPECT_TRUE(ShowRaisesRefresh());
    EXPECT_EQ(Gui_GetWindowInfo(InfoStripWindow, WindowInfo::Y), InfoStripRaisedY);
    EXPECT_FALSE(ShowRaisesRefresh());

    MenuState.pendingBottom = BottomMenu::None;
    EXPECT_TRUE(ShowRaisesRefresh());
    EXPECT_EQ(Gui_GetWindowInfo(InfoStripWindow, WindowInfo::Y), InfoStripLowY);
}

// A script application that holds the screen keeps a strip that is there raised; a strip made anew stands low and
// rises at its next show.
TEST_F(InfoStrips, AScriptKeepsAShownStripRaised) {
    AppStateWord.raise(AppState::AppRun);
    Panel_ShowInfoStrips();
    EXPECT_EQ(Gui_GetWindowInfo(InfoStripWindow, WindowInfo::Y), InfoStripLowY);
    EXPECT_TRUE(ShowRaisesRefresh());
    EXPECT_EQ(Gui_GetWindowInfo(InfoStripWindow, WindowInfo::Y), InfoStripRaisedY);
    AppStateWord.clear();
}

// The zoom mode's strip brings the main timebase's tag into the top row, and the destroy request takes it away; the
// other modes make none.
TEST_F(InfoStrips, TheZoomStripMakesTheMainTimebaseTag) {
    Panel_ShowInfoStrips();
    EXPECT_FALSE(Gui_WindowExists(MainTimebaseTagWindow));

    DisplayModeState = DisplayMode::Zoom;
    Panel_ShowInfoStrips();
    ASSERT_TRUE(Gui_WindowExists(MainTimebaseTagWindow));
    EXPECT_EQ(Gui_GetWindowInfo(MainTimebaseTagWindow, WindowInfo::Mapped), 1);
    const GrWindowInfo tag = GrGetWindowInfo(MainTimebaseTagWindow);
    EXPECT_EQ((GrBox{tag.x, tag.y, tag.width, tag.height}), MainTimebaseTagBox);

    Panel_DestroyInfoStrips();
    EXPECT_FALSE(Gui_WindowExists(MainTimebaseTagWindow));
}

// A new strip finds the composed rows of the grid see-through, whatever an earlier strip left in them.
TEST_F(InfoStrips, ANewStripClearsTheGridBand) {
    Gui_FillBox(Gui_Pixmap751x20, Colour::White, {0, 0, 751, 20});
    Panel_ShowInfoStrips();
    GrPixel pixel{};
    GrReadArea(Gui_Pixmap751x20, 700, 10, 1, 1, {&pixel, 1});
    EXPECT_EQ(pixel, ToPixel(SeeThroughColour));
}

// The impedance plot draws its own grid: the rows under the strip are those of its kept background, row 302 on.
TEST_F(InfoStrips, TheImpedanceViewsBandIsTakenFromItsPlotsBackground) {
    constexpr GrColour Mark = Rgb(10, 200, 30);
    Gui_FillBox(ImpedancePlotPixmap, Colour::Black, {0, 0, 751, 321});
    Gui_FillBox(ImpedancePlotPixmap, Mark, {100, 310, 1, 1});
    ViewCode = View::ImpedanceStrip;
    Disp_RedrawGridBand();
    ViewCode = View::Scope;
    const auto bandAt = [](int x, int y) {
        GrPixel pixel{};
        GrReadArea(Gui_Pixmap751x20, x, y, 1, 1, {&pixel, 1});
        return pixel;
    };
    EXPECT_EQ(bandAt(100, 8), ToPixel(Mark));
    EXPECT_EQ(bandAt(101, 8), ToPixel(Colour::Black));
    EXPECT_EQ(bandAt(100, 19), ToPixel(SeeThroughColour));  // below the plot's last row
}

// In a split layout a window without a shown channel says so in its bar; a window with one shows its scale instead.
TEST_F(InfoStrips, ABarWithoutAShownChannelShowsTheOffText) {
    const auto offTexts = [] {
        const std::vector<std::string> texts = PaintedTexts();
        return std::ranges::count(texts, "Ch Off");
    };
    DisplaySettings.displayLayout = DisplayLayout::TwoWindows;
    DisplaySettings.splitWindowSource = {TraceSource::Ch1, TraceSource::None};
    Channels[0].display = 1;
    Panel_ShowInfoStrips();
    EXPECT_EQ(offTexts(), 1);

    DisplaySettings.displayLayout = DisplayLayout::FourWindows;
    Panel_DestroyInfoStrips();
    Panel_ShowInfoStrips();
    for (ChannelSettings& channel : Channels) channel.display = 1;
    Channels[2].display = 0;
    EXPECT_EQ(offTexts(), 1);
}

// The single strip shows a switched-off channel's box all the same, and never says it is off.
TEST_F(InfoStrips, TheSingleStripShowsOffChannelsWithoutTheOffText) {
    for (ChannelSettings& channel : Channels) channel.display = 0;
    Panel_ShowInfoStrips();
    const std::vector<std::string> texts = PaintedTexts();
    EXPECT_EQ(std::ranges::count(texts, "Ch Off"), 0);
    EXPECT_FALSE(texts.empty());
}

// The video picture: the standard's badge at 20 and the field text centred at 65, except where a badge would hide
// part of the text (SECAM's, the widest, under "Even"), which then starts past the badge. A text's pixels are where
// the box with it differs from the box with "AL", whose line number is blank; its ink, the colour of the first such
// pixel, would be lost where the text lies over a solid badge of that colour.
TEST_F(InfoStrips, TheVideoFieldTextStandsAtItsPlaceAndShowsWholeWithEveryStandard) {
    constexpr int Margin = 3, FieldCentre = 65, Top = 3, Height = 15, Width = 176;
    Panel_ShowInfoStrips();
    Trigger.type = TriggerType::Video;
    const auto firstRow = [](VideoField field) {
        Trigger.videoField = field;
        Panel_PaintTriggerBoxes();
        std::vector<GrPixel> pixels(Width * Height);
        GrReadArea(InfoStripWindow, 576, Top, Width, Height, pixels);
        return pixels;
    };
    struct Field {
        VideoField field;
        int cells;
        long inked = -1;  // the pixels of its ink that it adds to the box with "AL", with the first standard
    };
    std::array<Field, 2> fields{{{VideoField::Odd, 3}, {VideoField::Even, 4}}};
    for (int standard = 0; standard <= static_cast<int>(VideoStandard::Hdtv1080p); ++standard) {
        Trigger.videoStandard = static_cast<VideoStandard>(standard);
        const std::vector<GrPixel> plain = firstRow(VideoField::AllLines);
        for (Field& f : fields) {
            const std::vector<GrPixel> shown = firstRow(f.field);
            std::optional<std::pair<int, GrPixel>> first;  // column and colour
            for (int x = 0; x < Width && !first; ++x)
                for (int y = 0; y < Height && !first; ++y)
                    if (plain[y * Width + x] != shown[y * Width + x]) first = {x - Margin, shown[y * Width + x]};
            ASSERT_TRUE(first) << standard;
            const long inked = std::ranges::count(shown, first->second) - std::ranges::count(plain, first->second);
            if (f.inked < 0) f.inked = inked;
            EXPECT_EQ(inked, f.inked) << "partly hidden with standard " << standard << ", " << f.cells << " cells";
            // A centred text of n cells starts (n - 1) half cells before its place; its letters a pixel or two later.
            const int cellLeft = FieldCentre - 4 * (f.cells - 1);
            const int badgeRight = 20 + Glyphs::Video(Trigger.videoStandard).width();
            if (cellLeft >= badgeRight) {
                EXPECT_LE(first->first - cellLeft, 2) << "standard " << standard << ", " << f.cells << " cells";
            }
        }
    }
}

// The trigger box keeps both its rows while a bottom menu is shown: the runt trigger's second row, its low level,
// is drawn as without the menu, for the menu's keys to lie over.
TEST_F(InfoStrips, TheTriggerBoxDrawsBothRowsUnderABottomMenu) {
    constexpr int Left = 576 + 3, Width = 170, Top = 21, Height = 16;  // the second row, inside the frame
    Trigger.type = TriggerType::Runt;
    const auto box = [] {
        Panel_ShowInfoStrips();
        Panel_PaintTriggerBoxes();
        std::vector<GrPixel> pixels(Width * Height);
        GrReadArea(InfoStripWindow, Left, Top, Width, Height, pixels);
        return pixels;
    };
    const std::vector<GrPixel> alone = box();
    ASSERT_LT(std::ranges::count(alone, alone.front()), std::ssize(alone)) << "the row holds the low level";
    MenuState.pendingBottom = BottomMenu::Applications;
    EXPECT_EQ(box(), alone);
}

}  // namespace
