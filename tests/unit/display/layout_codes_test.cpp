// The waveform area is built for a layout code: the split layout in the scope view, the view's own code in an
// application view. What each code shows does not depend on the settings that have not caught up with it yet.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <vector>

#include "scope/core/view_code.h"
#include "scope/display/fft_labels.h"
#include "scope/display/interface_colours.h"
#include "scope/display/layout.h"
#include "scope/display/marker_strips.h"
#include "scope/math/math_settings.h"
#include "scope/storage/setup_image.h"
#include "scope/ui/badges.h"
#include "scope/ui/gui.h"
#include "unit/screen_in_memory.h"

namespace {

std::vector<GrPixel>& Screen = ScreenInMemory();

bool Mapped(DrawableId window) {
    const GrWindowInfo info = GrGetWindowInfo(window);
    return info.id != DrawableId::None && info.mapped;
}

bool Exists(DrawableId window) { return GrGetWindowInfo(window).id != DrawableId::None; }

class LayoutCodes : public testing::Test {
protected:
    static void SetUpTestSuite() {
        OpenScreenInMemory();
        Gui_CreateWindows();
    }
    void SetUp() override {
        Setup_UnpackDefaults();
        DisplayModeState = DisplayMode::Normal;
    }
    void TearDown() override {
        Setup_UnpackDefaults();
        apply(Disp_CurrentLayoutCode());
    }
    static void apply(LayoutCode code) {
        Disp_ApplyLayout(code);
        Disp_ApplyMarkerStrips(code);
    }
};

TEST_F(LayoutCodes, TheScopeViewTakesTheSplitLayoutAndAnApplicationViewItsOwnCode) {
    EXPECT_EQ(Disp_LayoutCodeOf(View::Scope, DisplayLayout::Single), 0);
    EXPECT_EQ(Disp_LayoutCodeOf(View::Scope, DisplayLayout::FourWindows), 2);
    EXPECT_EQ(Disp_LayoutCodeOf(View::TrendStrip, DisplayLayout::FourWindows), 51);
    EXPECT_EQ(Disp_LayoutCodeOf(View::ImpedanceFull, DisplayLayout::Single), 64);
}

// The code, not the layout setting, chooses the windows: the four-window code shows the quad windows and strips,
// and the single code after it leaves none of them.
TEST_F(LayoutCodes, EachCodeShowsItsOwnWindowsAndStrips) {
    DisplaySettings.displayLayout = DisplayLayout::Single;
    apply(static_cast<LayoutCode>(DisplayLayout::FourWindows));
    for (const DrawableId window : QuadWaveWindow) EXPECT_TRUE(Mapped(window));
    for (const DrawableId strip : QuadStripWindow) EXPECT_TRUE(Mapped(strip));
    EXPECT_FALSE(Mapped(MainWaveWindow));

    apply(static_cast<LayoutCode>(DisplayLayout::Single));
    for (const DrawableId window : QuadWaveWindow) EXPECT_FALSE(Mapped(window));
    for (const DrawableId strip : QuadStripWindow) EXPECT_FALSE(Exists(strip));
    EXPECT_TRUE(Mapped(MainWaveWindow));
    EXPECT_TRUE(Mapped(SingleStripWindow));
}

// An application view under an overview makes its three covers anew each time, and so paints them again; a
// full-screen view keeps the covers it has; the histogram views have none. A Bode plot has its side windows.
TEST_F(LayoutCodes, ApplicationViewsHaveTheirOwnCoversAndSideWindows) {
    const std::array lower{&AppLeftCoverWindow, &AppRightCoverWindow, &AppBottomCoverWindow};
    const std::array full{&FullLeftCoverWindow, &FullRightCoverWindow, &FullBottomCoverWindow};
    const auto all = [](const auto& covers, bool (*test)(DrawableId)) {
        return std::ranges::all_of(covers, [test](const DrawableId* window) { return test(*window); });
    };
    const auto none = [](const auto& covers) {
        return std::ranges::none_of(covers, [](const DrawableId* window) { return Exists(*window); });
    };
    const auto trendStrip = static_cast<LayoutCode>(View::TrendStrip);
    const auto trendFull = static_cast<LayoutCode>(View::TrendFull);

    apply(trendStrip);
    EXPECT_TRUE(all(lower, Mapped));
    EXPECT_TRUE(none(full));
    EXPECT_TRUE(Mapped(XyOverviewStripWindow));
    EXPECT_EQ(GrGetWindowInfo(AppBottomCoverWindow).y, 421);
    const DrawableId firstLeft = AppLeftCoverWindow;
    apply(trendStrip);
    EXPECT_NE(AppLeftCoverWindow, firstLeft);

    apply(trendFull);
    EXPECT_TRUE(all(full, Mapped));
    EXPECT_TRUE(none(lower));
    EXPECT_EQ(GrGetWindowInfo(FullBottomCoverWindow).y, 339);
    const DrawableId fullLeft = FullLeftCoverWindow;
    apply(trendFull);
    EXPECT_EQ(FullLeftCoverWindow, fullLeft);

    apply(static_cast<LayoutCode>(View::HistogramFull));
    EXPECT_TRUE(none(lower));
    EXPECT_TRUE(none(full));

    apply(static_cast<LayoutCode>(View::BodeStrip));
    EXPECT_TRUE(Mapped(FraRightSideWindow));
    EXPECT_EQ(GrGetWindowInfo(FraRightSideWindow).x, FraRightSideX);
    EXPECT_EQ(GrGetWindowInfo(FraLeftSideWindow).y, 99);
}

// A change of graticule makes the split windows again: none of the old grid's pixels stays, and the markers draw into
// the new upper window.
TEST_F(LayoutCodes, TheSplitWindowsAreMadeAgainForANewGraticule) {
    const auto axisDots = [] {  // along the centre row of the upper window
        constexpr int LayoutPageTop = ScreenHeight;
        const GrBox upper = DualWaveBoxes[0];
        const auto from = Screen.begin() + (LayoutPageTop + upper.y + upper.height / 2) * ScreenWidth + upper.x + 100;
        return std::count(from, from + 500, ToPixel(GraticuleColour));
    };
    DisplaySettings.displayLayout = DisplayLayout::TwoWindows;
    DisplaySettings.graticuleType = GraticuleType::Full;
    apply(static_cast<LayoutCode>(DisplayLayout::TwoWindows));
    EXPECT_GT(axisDots(), 0);
    const DrawableId before = DualWaveWindow[0];
    EXPECT_EQ(OverlayTarget, before);

    DisplaySettings.graticuleType = GraticuleType::Frame;
    Disp_RedrawGrids(DisplayLayout::TwoWindows);
    EXPECT_NE(DualWaveWindow[0], before);
    EXPECT_FALSE(Exists(before));
    EXPECT_TRUE(Mapped(DualWaveWindow[0]) && Mapped(DualWaveWindow[1]));
    EXPECT_EQ(OverlayTarget, DualWaveWindow[0]);
    EXPECT_EQ(axisDots(), 0);
}

// A code outside the tables empties the waveform area and leaves the strips and covers as they were.
TEST_F(LayoutCodes, ACodeOutsideTheTablesOnlyClearsTheArea) {
    apply(static_cast<LayoutCode>(DisplayLayout::Single));
    for (const LayoutCode code : {LayoutCode{3}, LayoutCode{50}, LayoutCode{65}}) {
        SCOPED_TRACE(code);
        Disp_ApplyLayout(code);
        EXPECT_FALSE(Mapped(MainWaveWindow));
        Disp_ApplyMarkerStrips(code);
        EXPECT_TRUE(Exists(SingleStripWindow));
    }
}

// In the zoom view an FFT's grid keeps room for its level labels at the start of every other division line, counted
// from the bottom, in whichever graticule is chosen; the lines between keep their dots. Without the FFT the grid is
// drawn whole again.
TEST_F(LayoutCodes, TheZoomWindowOfAnFftLeavesGapsForItsLabelsInEveryGraticule) {
    const auto gridDots = [](int row) {  // of the zoom window, in the columns of the gap
        constexpr int LayoutPageTop = ScreenHeight;
        const auto from = Screen.begin() + (LayoutPageTop + ZoomWaveBox.y + row) * ScreenWidth + ZoomWaveBox.x + 8;
        return std::count(from, from + 48, ToPixel(GraticuleColour));
    };
    constexpr int CutLine = 280, WholeLine = 240;
    DisplayModeState = DisplayMode::Zoom;
    MathSettings.shown = true;
    MathSettings.type = MathType::Fft;
    ASSERT_TRUE(Disp_IsMathFftShown());
    apply(static_cast<LayoutCode>(DisplayLayout::Single));
    EXPECT_EQ(gridDots(CutLine), 0);
    EXPECT_EQ(gridDots(WholeLine), 3);  // a dot every 15 pixels

    DisplaySettings.graticuleType = GraticuleType::Frame;
    Disp_RedrawGrids(DisplayLayout::Single);
    EXPECT_EQ(gridDots(CutLine), 0);
    EXPECT_EQ(gridDots(WholeLine), 0);
    DisplaySettings.graticuleType = GraticuleType::Grid;
    Disp_RedrawGrids(DisplayLayout::Single);
    EXPECT_EQ(gridDots(CutLine), 0);
    EXPECT_EQ(gridDots(WholeLine), 3);

    MathSettings.shown = false;
    apply(static_cast<LayoutCode>(DisplayLayout::Single));
    EXPECT_EQ(gridDots(CutLine), 3);
}

// Each level label of an FFT in the main window lies on a see-through box of 75 x 20 from twelve rows above its
// division line, which clears the trace under it and leaves the rows around it.
TEST_F(LayoutCodes, TheLevelLabelsOfAnFftClearTheirBoxesOnTheTracePage) {
    const auto seeThrough = [](int row, int column) {  // of the main trace window
        constexpr int TracePageTop = 2 * ScreenHeight;
        const auto pixel = Screen.begin() + (TracePageTop + MainWaveBox.y + row) * ScreenWidth + MainWaveBox.x + column;
        return *pixel == ToPixel(SeeThroughColour);
    };
    MathSettings.shown = true;
    MathSettings.type = MathType::Fft;
    Gui_ClearBadges();
    apply(static_cast<LayoutCode>(DisplayLayout::Single));
    Panel_PaintFftScaleLabels();  // the first paint maps the window afresh
    Gui_FillBox(MainTraceWindow, Colour::Red, {0, 0, MainWaveBox.width, MainWaveBox.height});
    Panel_PaintFftScaleLabels();

    constexpr int DivisionRows = 50, BoxHeight = 20, BoxRight = 10 + 75 - 1;
    for (const int line : {1, 3, 5, 7}) {
        SCOPED_TRACE(line);
        const int top = DivisionRows * line - 12;
        EXPECT_FALSE(seeThrough(top - 1, BoxRight));
        EXPECT_TRUE(seeThrough(top, BoxRight));
        EXPECT_TRUE(seeThrough(top + BoxHeight - 1, BoxRight));
        EXPECT_FALSE(seeThrough(top + BoxHeight, BoxRight));
        EXPECT_FALSE(seeThrough(top, BoxRight + 1));
    }
}

// A new graticule intensity recolours the overview above an application view's plot too.
TEST_F(LayoutCodes, AGridRedrawRecoloursTheOverviewOfAnApplicationView) {
    const auto overviewCorner = [] {
        constexpr int LayoutPageTop = ScreenHeight;
        return Screen[static_cast<std::size_t>((LayoutPageTop + OverviewBox.y) * ScreenWidth + OverviewBox.x)];
    };
    const GrColour before = GraticuleColour;
    ViewCode = View::TrendStrip;
    apply(static_cast<LayoutCode>(View::TrendStrip));
    ASSERT_EQ(overviewCorner(), ToPixel(before));
    GraticuleColour = Rgb(200, 200, 200);
    Disp_RedrawGrids(DisplayLayout::Single);
    EXPECT_EQ(overviewCorner(), ToPixel(GraticuleColour));
    GraticuleColour = before;
    ViewCode = View::Scope;
}

}  // namespace
