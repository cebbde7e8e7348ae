// The redraw dispatch on the real windows: which requests a turn serves, and in which order.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "base/casts.h"
#include "scope/acq/handshake.h"
#include "scope/acq/status.h"
#include "scope/calibration/calibration.h"
#include "scope/core/key_state.h"
#include "scope/core/view_code.h"
#include "scope/display/acq_badges.h"
#include "scope/display/badge_row.h"
#include "scope/display/display_settings.h"
#include "scope/display/panel_drawing.h"
#include "scope/display/redraw.h"
#include "scope/horizontal/run_state.h"
#include "scope/math/math_settings.h"
#include "scope/search/search_results.h"
#include "scope/search/search_settings.h"
#include "scope/search/segment_settings.h"
#include "scope/storage/system_info.h"
#include "scope/ui/badges.h"
#include "scope/ui/gui.h"
#include "scope/ui/menu.h"
#include "scope/ui/menu_state.h"
#include "scope/vertical/channel.h"
#include "scope/vertical/channel_settings.h"
#include "sim/board.h"
#include "unit/screen_in_memory.h"

namespace {

std::vector<GrPixel>& ScreenMemory = ScreenInMemory();

// The sample rate in the top row.
bool ShowsSampleRate() {
    constexpr GrBox Readout{237, 1, 70, 15};
    long white = 0;
    for (int y = Readout.y; y < Readout.y + Readout.height; ++y) {
        const auto row = ScreenMemory.begin() + y * ScreenWidth + Readout.x;
        white += std::count(row, row + Readout.width, ToPixel(Colour::White));
    }
    return white > 0;
}

void Turn(void (*betweenThePasses)() = [] {}) {
    Disp_ErasePanels();
    betweenThePasses();
    Disp_PaintPanels();
}

// The scope's screen with its windows, and no panel asked for: only the panels under test are, since the others,
// such as the top row's clock, need a board.
void OpenScopeScreen() {
    OpenScreenInMemory(3);
    Gui_CreateWindows();
    ViewCode = View::Scope;
    for (auto* flags : {&PanelPaintFlags, &PanelEraseFlags}) flags->clear();
    for (auto* flags : {&AppPanelPaintFlags, &AppPanelEraseFlags}) flags->clear();
}

// A service between the erase and the paint pass may ask for a panel to be built again. The paint pass paints only:
// the panel waits for the next turn's erase and is built again after it, rather than painted now and erased then.
TEST(RedrawPasses, ARebuildAskedForBetweenThePassesLeavesThePanelShown) {
    OpenScopeScreen();

    Disp_RebuildPanels(AppPanel::SampleRate);
    Turn();
    ASSERT_TRUE(ShowsSampleRate());

    Turn([] { Disp_RebuildPanels(AppPanel::SampleRate); });
    EXPECT_TRUE(ShowsSampleRate());
    EXPECT_TRUE(AppPanelEraseFlags.test(AppPanel::SampleRate)) << "the erase waits for the next turn";
    EXPECT_TRUE(AppPanelPaintFlags.test(AppPanel::SampleRate)) << "and the paint with it";
    Turn();
    EXPECT_TRUE(ShowsSampleRate());
    EXPECT_FALSE(AppPanelEraseFlags.any());

    AppPanelEraseFlags.raise(AppPanel::SampleRate);
    Turn();
    EXPECT_FALSE(ShowsSampleRate());
}

// The maker's logo in the top row is the instrument's own brand's alone; the request is served for any other too.
TEST(RedrawPasses, OnlyTheOwnBrandShowsTheLogo) {
    const auto savedMaker = SystemInfoRecord.manufacturer;
    for (const char* maker : {"Ostrivel", "Other"}) {
        OpenScopeScreen();
        SystemInfoRecord.manufacturer = maker;
        PanelPaintFlags.raise(Panel::Logo);
        Disp_PaintPanels();
        const GrBox logo{24, 1, 90, 13};
        long white = 0;
        for (int y = logo.y; y < logo.y + logo.height; ++y) {
            const auto row = ScreenMemory.begin() + y * ScreenWidth + logo.x;
            white += std::count(row, row + logo.width, ToPixel(Colour::White));
        }
        EXPECT_EQ(white > 0, std::string_view(maker) == "Ostrivel") << maker;
        EXPECT_FALSE(PanelPaintFlags.test(Panel::Logo)) << maker;
        PanelEraseFlags.raise(Panel::Logo);
        Disp_ErasePanels();
    }
    SystemInfoRecord.manufacturer = savedMaker;
}

// The picture of the 250 x 20 panel at (24, y) of the screen.
std::vector<GrPixel> PanelAt(int y) {
    std::vector<GrPixel> pixels;
    for (int row = y; row < y + 20; ++row) {
        const auto start = ScreenMemory.begin() + row * ScreenWidth + 24;
        pixels.insert(pixels.end(), start, start + 250);
    }
    return pixels;
}

// The search panel follows the badge stack on every paint, but draws its text only when the results ask for it: a
// bottom menu that pushes the stack up moves the panel with the text it had.
TEST(RedrawPasses, TheSearchPanelMovesWithTheBadgeStackAndKeepsItsText) {
    OpenScopeScreen();
    MenuState.pendingBottom = BottomMenu::None;
    DisplayModeState = DisplayMode::Normal;
    DisplaySettings.displayLayout = DisplayLayout::Single;
    SearchSettings.on = true;
    SearchState.valid = true;
    SearchState.total = SearchState.listed = 3;
    SearchState.currentMark = 2;
    Gui_ClearBadges();
    Gui_AddBadge(Badge::Search);

    const auto paint = [](bool newText) {
        if (newText) SearchRefreshFlags.raise(SearchRefresh::ResultPanel);
        PanelPaintFlags.raise(Panel::SearchResult);
        Turn();
    };
    const auto panelY = [] { return Panel_BadgePlace(Badge::Search).value().y; };
    paint(true);
    const int y = panelY();
    const std::vector<GrPixel> shown = PanelAt(y);
    ASSERT_NE(std::ranges::count(shown, ToPixel(Colour::White)), 0);
    EXPECT_FALSE(SearchRefreshFlags.test(SearchRefresh::ResultPanel));

    SearchState.total = 7;
    MenuState.pendingBottom = BottomMenu::Ch1;
    paint(false);
    const int moved = panelY();
    ASSERT_LT(moved, y);
    EXPECT_EQ(PanelAt(moved), shown);
    paint(true);
    EXPECT_NE(PanelAt(moved), shown);

    SearchSettings.on = false;
    Gui_ClearBadges();
    MenuState.pendingBottom = BottomMenu::None;
}

// A window that stopped by itself changes what the record-length side menu offers: its choices are drawn again.
TEST(RedrawPasses, AStopByItselfRedrawsTheRecordLengthChoices) {
    OpenScopeScreen();
    RunState = RunMode::Stopped;

    for (const SideMenu side : {SideMenu::None, SideMenu::RecordLength}) {
        MenuState.side = side;
        MenuRequests.clear();
        AcqStopBadgeRequest.raise(StopMark::Window1);
        Disp_PaintPanels();
        EXPECT_EQ(MenuRequests.test(MenuRequest::RedrawSideItems), side == SideMenu::RecordLength);
        AcqStopBadgeRequest.clear();
    }
    MenuState.side = SideMenu::None;
    MenuRequests.clear();
    RunState = RunMode::Running;
}

// A new transform plan repaints the math box; the FFT menu's Horizontal key, which shows its span and centre, is drawn
// again with it, but not while a calibration runs, and no other menu's key.
TEST(RedrawPasses, TheMathBoxRedrawsTheFftSpanKeyOfTheOpenFftMenu) {
    OpenScopeScreen();
    const MathSettingsRecord math = MathSettings;
    MathSettings.shown = 1;
    MathSettings.type = MathType::Fft;
    constexpr std::uint32_t HorizontalKey = 1u << 4;
    const struct {
        SideMenu side;
        bool calibrating, redrawn;
    } cases[] = {
        {SideMenu::Fft, false, true},
        {SideMenu::Fft, true, false},
        {SideMenu::Math, false, false},
    };
    for (const auto& c : cases) {
        MenuState.side = c.side;
        CalRunning = c.calibrating;
        SideItemRedrawMask = 0;
        PanelPaintFlags.raise(Panel::Math);
        Disp_PaintPanels();
        EXPECT_EQ((SideItemRedrawMask & HorizontalKey) != 0, c.redrawn) << Index(c.side) << " " << c.calibrating;
    }
    CalRunning = false;
    MenuState.side = SideMenu::None;
    SideItemRedrawMask = 0;
    MenuRequests.clear();
    MathSettings = math;
}

// Run/stop tells the segment panel's run glyph what to clear: a start wipes the stop square at once, a stop brings it
// back, and the painter takes the word either way.
TEST(RedrawPasses, TheSegmentRunGlyphClearsWhatRunStopLeft) {
    OpenScopeScreen();
    MenuState.pendingBottom = BottomMenu::None;
    DisplaySettings.displayLayout = DisplayLayout::Single;
    SegmentStatSettings.on = true;
    SegmentStatSettings.playing = 0;
    Gui_ClearBadges();
    Gui_AddBadge(Badge::Segments);
    RunState = RunMode::Stopped;
    PanelPaintFlags.raise(Panel::SegmentCounter);
    Turn();

    // The white pixels of the 12 x 12 glyph at (225, 4) of the panel.
    const GrBox panel = Panel_BadgePlace(Badge::Segments).value();
    const auto white = [&panel] {
        long count = 0;
        for (int y = panel.y + 4; y < panel.y + 16; ++y) {
            const auto row = ScreenMemory.begin() + y * ScreenWidth + panel.x + 225;
            count += std::count(row, row + 12, ToPixel(Colour::White));
        }
        return count;
    };
    SegRunGlyphState = SegRunGlyph::Nothing;
    Disp_PaintSegmentRunGlyph();
    EXPECT_EQ(white(), 144);

    RunState = RunMode::Running;
    SegRunGlyphState = SegRunGlyph::StopSquare;
    Disp_PaintSegmentRunGlyph();
    EXPECT_EQ(white(), 0);
    EXPECT_EQ(SegRunGlyphState, SegRunGlyph::RunTriangle);

    RunState = RunMode::Stopped;
    Disp_PaintSegmentRunGlyph();
    EXPECT_EQ(white(), 144);
    EXPECT_EQ(SegRunGlyphState, SegRunGlyph::Nothing);

    SegmentStatSettings.on = false;
    Gui_ClearBadges();
    RunState = RunMode::Running;
}

// The hint on replaying the segments comes once, on the turn that a capture ends with the segment menu open; the
// stopped turns after it leave a closed hint closed.
TEST(RedrawPasses, TheSegmentPlayHintComesOnceAsTheCaptureEnds) {
    OpenScopeScreen();
    DisplaySettings.displayLayout = DisplayLayout::Single;
    SegmentStatSettings.on = true;
    SegmentStatSettings.playing = 0;
    SegmentStatSettings.playHintShown = 1;
    MenuState.bottom = BottomMenu::Segments;
    SegmentPlayNotePending = false;

    RunState = RunMode::Running;
    Disp_PaintSegmentRunGlyph();
    EXPECT_FALSE(SegmentPlayNotePending);
    RunState = RunMode::Stopped;
    Disp_PaintSegmentRunGlyph();
    EXPECT_TRUE(SegmentPlayNotePending);
    SegmentPlayNotePending = false;
    Disp_PaintSegmentRunGlyph();
    EXPECT_FALSE(SegmentPlayNotePending);

    SegmentStatSettings = {};
    MenuState.bottom = BottomMenu::None;
    RunState = RunMode::Running;
}

}  // namespace

namespace {

// The white of a badge's frame and text in the window of the four-window layout's third channel.
bool ShowsThirdWindowBadge() {
    constexpr GrBox Badge{330, 292, 50, 18};
    long white = 0;
    for (int y = Badge.y; y < Badge.y + Badge.height; ++y) {
        const auto row = ScreenMemory.begin() + y * ScreenWidth + Badge.x;
        white += std::count(row, row + Badge.width, ToPixel(Colour::White));
    }
    return white > 0;
}

// A channel switched off in the four-window layout takes its window's acquisition badge with it.
TEST(RedrawPasses, AChannelSwitchedOffInFourWindowsLosesItsBadge) {
    static sim::Board board{4};
    platform::InstallBoard(board);
    Acq_BecomeServer();  // no acquisition thread serves the passes that switching asks for
    OpenScopeScreen();
    DisplaySettings.displayLayout = DisplayLayout::FourWindows;
    for (int channel = 0; channel < MaxChannels; ++channel) Channels[channel].display = 1;

    PanelPaintFlags.raise(Panel::AcqStateAll);
    Turn();
    ASSERT_TRUE(ShowsThirdWindowBadge());

    Chan_SetDisplay(2, false);
    PanelPaintFlags.raise(Panel::AcqStateAll);
    Turn();
    EXPECT_FALSE(ShowsThirdWindowBadge());

    Chan_SetDisplay(2, true);
    PanelPaintFlags.raise(Panel::AcqStateAll);
    Turn();
    EXPECT_TRUE(ShowsThirdWindowBadge());
    DisplaySettings.displayLayout = DisplayLayout::Single;
}

}  // namespace

namespace {

// Every application panel has its eraser, which takes the bit: none is left over for ever. (The data log's run
// indicator is no panel: its bit asks the paint pass for a blink.)
TEST(RedrawPasses, EveryApplicationPanelEraseIsServed) {
    OpenScopeScreen();
    AppPanelEraseFlags.raise(AllAppPanels.without(AppPanel::DlogRunIndicator));
    Disp_ErasePanels();
    EXPECT_FALSE(AppPanelEraseFlags.any());
}

// The zoom window's automatic play shows the low triangle, eleven rows from row 3, in the top row's indicator at
// (525, 0); it goes with the play.
TEST(RedrawPasses, TheZoomPlayIndicatorShowsTheLowTriangle) {
    OpenScopeScreen();
    const DisplayMode mode = DisplayModeState;
    DisplayModeState = DisplayMode::Zoom;
    ZoomPlayState.running = true;
    Panel_ServiceZoomPlayIndicator();

    const auto red = [](int x, int y) {
        const GrPixel pixel = ScreenMemory[static_cast<std::size_t>(y * ScreenWidth + x)];
        return pixel == ToPixel(Colour::Red) || pixel == ToPixel(Blinker::Dark);
    };
    constexpr int Left = 525 + 5, Top = 3;
    for (int row = 0; row < 11; ++row) EXPECT_TRUE(red(Left, Top + row)) << row;
    EXPECT_FALSE(red(Left, Top + 11));
    EXPECT_TRUE(red(Left + 10, Top + 5));
    EXPECT_FALSE(red(Left + 10, Top + 4));

    ZoomPlayState.running = false;
    Panel_ServiceZoomPlayIndicator();
    EXPECT_FALSE(red(Left, Top + 5));
    DisplayModeState = mode;
}

}  // namespace

namespace {

// The counts of the search panel keep the colon after the total in one column, and "OV" three blanks or more after
// the current mark's number when the event table has overflowed.
TEST(RedrawPasses, TheSearchPanelTextsKeepTheirColumns) {
    struct Case {
        bool valid;
        int total, listed, mark;
        const char* text;
    };
    constexpr Case Cases[] = {
        {false, 0, 0, 0, "Overall: ?       : ?"},
        {true, 3, 3, 0, "Overall: 3       : ?"},
        {true, 3, 3, 2, "Overall: 3       : 2"},
        {true, 12345, 1500, 0, "Overall: 9999    : ?      OV"},
        {true, 1234, 1500, 12, "Overall: 1234    : 12     OV"},
        {true, 1234, 1500, 1234, "Overall: 1234    : 1234   OV"},
        {true, 20000, 1500, 12345, "Overall: 9999    : 12345   OV"},
    };
    OpenScopeScreen();
    MenuState.pendingBottom = BottomMenu::None;
    DisplayModeState = DisplayMode::Normal;
    DisplaySettings.displayLayout = DisplayLayout::Single;
    SearchSettings.on = true;
    Gui_ClearBadges();
    Gui_AddBadge(Badge::Search);
    for (const Case& c : Cases) {
        SearchState.valid = c.valid;
        SearchState.total = c.total;
        SearchState.listed = c.listed;
        SearchState.currentMark = static_cast<std::int16_t>(c.mark);
        GrTakeDrawnTexts();
        SearchRefreshFlags.raise(SearchRefresh::ResultPanel);
        PanelPaintFlags.raise(Panel::SearchResult);
        Turn();
        const std::vector<std::string> texts = GrTakeDrawnTexts();
        EXPECT_NE(std::ranges::find(texts, c.text), texts.end()) << c.text;
        EXPECT_EQ(SearchState.total, c.total) << "the panel shows at most 9999 and leaves the count alone";
    }
    SearchSettings.on = false;
    SearchState = {};
    Gui_ClearBadges();
}

}  // namespace
