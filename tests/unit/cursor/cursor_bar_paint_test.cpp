// When the readout bar of the single window is painted: a set that is off is left alone, and nothing is painted over
// the arbitrary editor's preview.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "scope/core/view_code.h"
#include "scope/cursor/cursor.h"
#include "scope/display/display_settings.h"
#include "scope/display/panel_drawing.h"
#include "scope/display/redraw.h"
#include "scope/horizontal/horizontal_settings.h"
#include "scope/seams/awg_hooks.h"
#include "scope/ui/gui.h"
#include "scope/ui/menu_state.h"
#include "unit/screen_in_memory.h"

namespace {

std::vector<GrPixel>& ScreenMemory = ScreenInMemory();

constexpr std::string_view Readout = "-12.50us";

struct CursorBarPaint : testing::Test {
    void SetUp() override {
        OpenScreenInMemory(3);
        Gui_CreateWindows();
        ViewCode = View::Scope;
        DisplayModeState = DisplayMode::Normal;
        CursorTimeTextA[0] = std::string(Readout);
        WaveAreaRequestFlags.clear();
        GrTakeDrawnTexts();
    }
    void TearDown() override {
        ActiveCursorSet->mode = CursorMode::Off;
        ActiveCursorSet->source = CursorSource::Ch1;
        CursorBarRebuildFlag = 0;
        CursorReadoutTexts[0] = {};
        CursorTimeTextA[0].clear();
        MenuState.bottom = BottomMenu{};
        WaveAreaRequestFlags.raise(WaveArea::CloseAllCursorBars);
        Disp_ProcessWindowCloseRequests();
        WaveAreaRequestFlags.clear();
    }

    // Serves one paint request of the bar and tells whether its readout was drawn.
    static bool PaintDrawsTheReadout() {
        WaveAreaRequestFlags.raise(WaveArea::PaintCursorBar);
        Disp_UpdateWindowInfoBars();
        EXPECT_FALSE(WaveAreaRequestFlags.test(WaveArea::PaintCursorBar)) << "the request is served either way";
        const std::vector<std::string> drawn = GrTakeDrawnTexts();
        return std::ranges::any_of(drawn, [](const std::string& text) { return text.starts_with(Readout); });
    }
};

TEST_F(CursorBarPaint, ASetThatIsOffGetsNoPaintAndItsBarWaitsForTheCloseRequest) {
    ActiveCursorSet->mode = CursorMode::Time;
    EXPECT_TRUE(PaintDrawsTheReadout());

    ActiveCursorSet->mode = CursorMode::Off;
    EXPECT_FALSE(PaintDrawsTheReadout());
}

TEST_F(CursorBarPaint, NothingIsPaintedWhileTheArbitraryEditorsPreviewIsShown) {
    ActiveCursorSet->mode = CursorMode::Time;
    MenuState.bottom = BottomMenu::ArbitraryCh1;
    Awg_PreviewService();
    Awg_PreviewService();
    ASSERT_TRUE(Awg_ArbEditorShown());
    EXPECT_FALSE(PaintDrawsTheReadout());

    MenuState.bottom = BottomMenu{};
    Awg_ClosePreview();
    ASSERT_FALSE(Awg_ArbEditorShown());
    EXPECT_TRUE(PaintDrawsTheReadout());
}

// The first bar's window, as the window kit has it; a destroyed window has no id.
GrWindowInfo FirstBar() {
    for (int id = 1; id < 4096; ++id) {
        const GrWindowInfo info = GrGetWindowInfo(static_cast<DrawableId>(id));
        if (info.id != DrawableId::None && info.x == 51 && info.y == 31) return info;
    }
    return {};
}

TEST_F(CursorBarPaint, TheFirstBarIsMadeAnewAtTheSizeOfANewSourceAndOnRequest) {
    ActiveCursorSet->mode = CursorMode::Time;
    ASSERT_TRUE(PaintDrawsTheReadout());
    EXPECT_EQ(ActiveCursorSet->barSource, CursorSource::Ch1);
    const GrWindowInfo channel = FirstBar();
    EXPECT_EQ(std::pair(channel.width, channel.height), std::pair(232, 84));

    ActiveCursorSet->source = CursorSource::Bus1;
    ASSERT_TRUE(PaintDrawsTheReadout());
    const GrWindowInfo bus = FirstBar();
    EXPECT_EQ(std::pair(bus.width, bus.height), std::pair(288, 64));
    EXPECT_EQ(ActiveCursorSet->barSource, CursorSource::Bus1);

    // Another module asks for a new window: the old one goes, and the flag is taken.
    Panel_RequestCursorBarRebuild();
    Disp_ProcessWindowCloseRequests();
    EXPECT_EQ(FirstBar().id, DrawableId::None);
    Disp_UpdateWindowInfoBars();
    EXPECT_NE(FirstBar().id, DrawableId::None);
    EXPECT_EQ(CursorBarRebuildFlag, 0);
}

TEST_F(CursorBarPaint, OnePaintRequestIsServedATurnTheSelectedBarFirst) {
    ActiveCursorSet->mode = CursorMode::Time;
    WaveAreaRequestFlags.raise(WaveArea::PaintCursorBar | WaveArea::PaintAllCursorBars);
    Disp_UpdateWindowInfoBars();
    EXPECT_FALSE(WaveAreaRequestFlags.test(WaveArea::PaintCursorBar));
    EXPECT_TRUE(WaveAreaRequestFlags.test(WaveArea::PaintAllCursorBars));
    Disp_UpdateWindowInfoBars();
    EXPECT_FALSE(WaveAreaRequestFlags.test(WaveArea::PaintAllCursorBars));
}

// A readout refresh draws the texts alone over what the bar shows: a pixel that another painter left in the bar's edge
// stays, and the bar's next paint takes it away with the whole frame.
TEST_F(CursorBarPaint, AReadoutRefreshDrawsTheTextsAloneOverWhatTheBarShows) {
    ActiveCursorSet->mode = CursorMode::TimeAndLevel;
    ASSERT_TRUE(PaintDrawsTheReadout());
    const GrWindowInfo bar = FirstBar();
    ASSERT_NE(bar.id, DrawableId::None);
    const auto pixelAt = [&bar] {
        std::array<GrPixel, 1> pixel{};
        GrReadArea(bar.id, 2, 40, 1, 1, pixel);
        return pixel[0];
    };
    const std::array<GrPixel, 1> red{ToPixel(Colour::Red)};
    GrArea(bar.id, Gui_GcCopy, 2, 40, 1, 1, red);

    CursorTimeTextA[0] = "-7.50us";
    WaveAreaRequestFlags.raise(WaveArea::CursorReadout1);
    Disp_UpdateWindowInfoBars();
    const std::vector<std::string> drawn = GrTakeDrawnTexts();
    EXPECT_TRUE(std::ranges::any_of(drawn, [](const std::string& text) { return text.starts_with("-7.50us"); }));
    EXPECT_EQ(pixelAt(), red[0]);
    EXPECT_EQ(FirstBar().id, bar.id);
    EXPECT_FALSE(WaveAreaRequestFlags.test(WaveArea::CursorReadout1)) << "a level readout is not due any longer";

    // Unchanged texts are not drawn again.
    WaveAreaRequestFlags.raise(WaveArea::CursorReadout1);
    Disp_UpdateWindowInfoBars();
    EXPECT_TRUE(GrTakeDrawnTexts().empty());

    CursorTimeTextA[0] = std::string(Readout);
    ASSERT_TRUE(PaintDrawsTheReadout());
    EXPECT_NE(pixelAt(), red[0]);
}

// The time lines read a trace that changes: their readout stays due after it is drawn, so that the periodic cursor
// refresh, which looks for a due readout, recomputes it; without it the values would stay those of the first trace.
TEST_F(CursorBarPaint, ATimeReadoutStaysDueForThePeriodicRefresh) {
    ActiveCursorSet->mode = CursorMode::Time;
    ASSERT_TRUE(PaintDrawsTheReadout());
    WaveAreaRequestFlags.raise(WaveArea::CursorReadout1);
    Disp_UpdateWindowInfoBars();
    EXPECT_TRUE(WaveAreaRequestFlags.test(WaveArea::CursorReadout1));
}

// A window of the two-window layout whose trace has no cursors (math, the digital channels, a bus) shows no bar, and a
// bar that its former trace had goes, rather than go on showing the readout of a trace that is no longer there.
TEST_F(CursorBarPaint, ASplitWindowWhoseTraceHasNoCursorsShowsNoBar) {
    const auto barOfLowerWindow = [] {
        for (int id = 1; id < 4096; ++id) {
            const GrWindowInfo info = GrGetWindowInfo(static_cast<DrawableId>(id));
            if (info.id != DrawableId::None && info.x == 36 && info.y == 292) return true;
        }
        return false;
    };
    const DisplaySettingsRecord saved = DisplaySettings;
    DisplaySettings.displayLayout = DisplayLayout::TwoWindows;
    DisplaySettings.splitWindowSource = {TraceSource::Ch1, TraceSource::Ch2};
    CursorSets.split[0].mode = CursorSets.split[1].mode = CursorMode::Time;
    WaveAreaRequestFlags.raise(WaveArea::PaintAllCursorBars);
    Disp_UpdateWindowInfoBars();
    EXPECT_TRUE(barOfLowerWindow());

    for (const TraceSource source : {TraceSource::Math, TraceSource::Digital, TraceSource::Bus1}) {
        DisplaySettings.splitWindowSource[1] = source;
        WaveAreaRequestFlags.raise(WaveArea::PaintAllCursorBars);
        Disp_UpdateWindowInfoBars();
        EXPECT_FALSE(barOfLowerWindow()) << static_cast<int>(source);
        DisplaySettings.splitWindowSource[1] = TraceSource::Ch2;
        WaveAreaRequestFlags.raise(WaveArea::PaintAllCursorBars);
        Disp_UpdateWindowInfoBars();
        EXPECT_TRUE(barOfLowerWindow());
    }
    CursorSets.split[0].mode = CursorSets.split[1].mode = CursorMode::Off;
    WaveAreaRequestFlags.raise(WaveArea::CloseAllCursorBars);
    Disp_ProcessWindowCloseRequests();
    DisplaySettings = saved;
}

// A bar is made where its layout puts it at its first paint and stays there until its close request: entering the
// zoom view, whose bar stands lower, moves it only once the bar was closed.
TEST_F(CursorBarPaint, ABarKeepsItsPlaceUntilItsCloseRequest) {
    const auto edgeOnRow = [](int y) {  // the white top edge of the frame, along the middle of the bar
        return std::count(ScreenMemory.begin() + y * ScreenWidth + 80, ScreenMemory.begin() + y * ScreenWidth + 200,
                          ToPixel(Colour::White)) > 100;
    };
    constexpr int NormalTop = 31, ZoomTop = 112;
    ActiveCursorSet->mode = CursorMode::Time;
    ASSERT_TRUE(PaintDrawsTheReadout());
    ASSERT_TRUE(edgeOnRow(NormalTop));

    DisplayModeState = DisplayMode::Zoom;
    EXPECT_TRUE(PaintDrawsTheReadout());
    EXPECT_TRUE(edgeOnRow(NormalTop));
    EXPECT_FALSE(edgeOnRow(ZoomTop));

    WaveAreaRequestFlags.raise(WaveArea::CloseCursorBar);
    Disp_ProcessWindowCloseRequests();
    EXPECT_TRUE(PaintDrawsTheReadout());
    EXPECT_TRUE(edgeOnRow(ZoomTop));
}

}  // namespace
