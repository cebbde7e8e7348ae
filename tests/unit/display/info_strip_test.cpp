// The information strip of the single layout and the box bars of the split layouts.
#include "scope/display/info_strip.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "scope/core/view_code.h"
#include "scope/display/layout.h"
#include "scope/display/redraw.h"
#include "scope/horizontal/horizontal_settings.h"
#include "scope/measure/measure_settings.h"
#include "scope/storage/setup_image.h"
#include "scope/ui/gui.h"
#include "scope/ui/menu_state.h"
#include "scope/vertical/channel_settings.h"

namespace {

std::vector<GrPixel> ScreenMemory(ScreenWidth * 3 * ScreenHeight);

class InfoStrips : public testing::Test {
protected:
    void SetUp() override {
        GrOpen(ScreenMemory);
        Gui_CreateGraphicsContexts();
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

// In a split layout a window without a shown channel says so in its bar; a window with one shows its scale instead.
TEST_F(InfoStrips, ABarWithoutAShownChannelShowsTheOffText) {
    const auto offTexts = [] {
        const std::vector<std::string> texts = PaintedTexts();
        return std::ranges::count(texts, "Ch Off");
    };
    DisplaySettings.layout = DisplayLayout::TwoWindows;
    DisplaySettings.splitWindowSource = {TraceSource::Ch1, TraceSource::None};
    Channels[0].display = 1;
    Panel_ShowInfoStrips();
    EXPECT_EQ(offTexts(), 1);

    DisplaySettings.layout = DisplayLayout::FourWindows;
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

}  // namespace
