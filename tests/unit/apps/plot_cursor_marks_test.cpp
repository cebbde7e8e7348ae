// The marks of the plot cursors, drawn on a screen of the window kit's own.
#include "scope/apps/view/plot_cursor_marks.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/kit/kit.h"
#include "scope/core/view_code.h"
#include "scope/display/display_settings.h"
#include "scope/display/redraw.h"
#include "scope/ui/gui.h"

namespace {

constexpr GrColour Black = Rgb(0, 0, 0), White = Rgb(255, 255, 255), Green = Rgb(0, 255, 0);
constexpr int PlotRows = 321;

// The data log's trend view, unless a test chooses another.
class CursorMarks : public testing::Test {
protected:
    CursorMarks() {
        GrOpen(screen);
        Gui_GcDraw = GrNewGC();
        Gui_GcCopy = GrNewGC();
        StripCopyGc = GrNewGC();
        plot = GrNewWindowEx(DrawableId::Root, {0, 0, 751, PlotRows}, Black);
        GrMapWindow(plot);
        ViewCode = View::TrendFull;
    }
    ~CursorMarks() override {
        ViewCode = before;
        for (const PlotApp app : {PlotApp::DataLog, PlotApp::FrequencyResponse, PlotApp::Impedance})
            Ovl_AppPlotCursors(app) = {};
        GrOpen({});
    }

    // The application of the view in force places its cursors so.
    void place(const PlotCursorMarks& marks, bool hidden = false) const {
        const PlotApp app = AppView_IsDataLogView() ? PlotApp::DataLog
                            : AppView_IsFraView()   ? PlotApp::FrequencyResponse
                                                    : PlotApp::Impedance;
        Ovl_AppPlotCursors(app) = {.plot = plot, .marks = marks, .on = true, .hidden = hidden};
    }
    void draw(const PlotCursorMarks& marks) const {
        place(marks);
        Ovl_DrawAppViewCursors();
    }

    GrColour at(int x, int y) const { return ToColour(screen[y * ScreenWidth + x]); }
    // A row of the plot from x0 on, '.' black, '#' white, 'g' green, '?' anything else.
    std::string row(int y, int x0, int width) const {
        std::string text;
        for (int x = x0; x < x0 + width; ++x) {
            const GrColour colour = at(x, y);
            text += colour == Black ? '.' : colour == White ? '#' : colour == Green ? 'g' : '?';
        }
        return text;
    }

    // The pixels of the plot that are neither black, nor the grid, nor see-through: what is left of the marks.
    int marked() const {
        const GrColour grid = ToColour(ToPixel(GraticuleColour)), clear = ToColour(ToPixel(SeeThroughColour));
        int count = 0;
        for (int y = 0; y < PlotRows; ++y)
            for (int x = 0; x < 751; ++x) count += at(x, y) != Black && at(x, y) != grid && at(x, y) != clear;
        return count;
    }

    std::vector<GrPixel> screen = std::vector<GrPixel>(ScreenWidth * PlotRows);
    DrawableId plot = DrawableId::None;
    const View before = ViewCode;
};

// A plot's grid of one line each way.
GridImage CrossGrid(int width) {
    GridImage grid(width, PlotRows);
    for (int y = 0; y < PlotRows; ++y) grid.set(2, y);
    for (int x = 0; x < width; ++x) grid.set(x, 8);
    return grid;
}

TEST_F(CursorMarks, LinesRunDownAndToTheAxisSideWithANumberedHandle) {
    draw({.at = {{{100, 50}, {300, 200}}}, .selected = 1});
    // Cursor 1, selected: a green box of 13 x 12 around its point, black inside but for its number.
    EXPECT_EQ(row(44, 94, 13), "ggggggggggggg");
    EXPECT_EQ(row(55, 94, 13), "ggggggggggggg");
    EXPECT_EQ(at(94, 50), Green);
    EXPECT_EQ(at(106, 50), Green);
    EXPECT_EQ(at(95, 50), Black);
    // Cursor 2 has no outline; its box covers the lines where they meet it.
    EXPECT_EQ(at(294, 194), Black);
    EXPECT_EQ(at(306, 205), Black);
    // Dashes of 6 every 10 from the left edge to the cursor, and from the handle down to the plot's bottom.
    EXPECT_EQ(row(200, 0, 20), "######....######....");
    EXPECT_EQ(at(300, 210), White);
    EXPECT_EQ(at(300, 215), White);
    EXPECT_EQ(at(300, 216), Black);
    EXPECT_EQ(at(300, 320), Black);
    EXPECT_EQ(at(320, 200), Black);  // nothing right of the cursor
}

TEST_F(CursorMarks, OnTheRightSideTheLevelLineRunsToTheRightEdge) {
    draw({.at = {{{100, 50}, {700, 200}}}, .selected = 2, .side = CursorSide::Right});
    EXPECT_EQ(row(200, 710, 20), "######....######....");
    EXPECT_EQ(at(690, 200), Black);
    EXPECT_EQ(at(700, 43), Black);  // the line down starts at the point
}

TEST_F(CursorMarks, TheSelectedCursorIsDrawnOnTopAndAHandleIsCutAtTheEdge) {
    // Two cursors on one point: the outline of the selected one shows.
    draw({.at = {{{3, 4}, {3, 4}}}, .selected = 2});
    // The box is cut to 10 of its 13 columns and 10 of its 12 rows: its right and bottom edges show.
    EXPECT_EQ(row(9, 0, 11), "gggggggggg.");
    EXPECT_EQ(row(0, 0, 11), "#....#...g.") << "the third row of the \"2\", cut with its box";
    GrSetGCForeground(Gui_GcDraw, Black);
    GrFillRect(plot, Gui_GcDraw, 0, 0, 751, PlotRows);
    draw({.at = {{{3, 4}, {3, 4}}}, .selected = 0});
    EXPECT_EQ(row(0, 0, 11), "...........") << "no cursor is selected: nothing is drawn";
}

// The plane plots have the level line only; the Bode plot a clear handle on each of its two rows and no line.
TEST_F(CursorMarks, PlanePlotsDrawTheLevelLineAndBodePlotsTwoHandles) {
    draw({.at = {{{100, 50}, {300, 200}}}, .selected = 1, .style = CursorStyle::LevelOnly});
    EXPECT_EQ(row(200, 0, 20), "######....######....");
    EXPECT_EQ(at(300, 210), Black) << "no line down";
    EXPECT_EQ(at(94, 44), Green);

    GrSetGCForeground(Gui_GcDraw, Black);
    GrFillRect(plot, Gui_GcDraw, 0, 0, 751, PlotRows);
    draw({.at = {{{100, 50}, {300, 60}}}, .selected = 2, .style = CursorStyle::TwoRows, .secondRow = {200, 250}});
    // The screen keeps 16-bit pixels.
    constexpr GrColour Grey = ToColour(ToPixel(Rgb(150, 150, 150)));
    for (const int y : {44, 194}) EXPECT_EQ(row(y, 94, 13), std::string(13, '?')) << "the grey outline of cursor 1";
    EXPECT_EQ(at(94, 44), Grey);
    for (const int y : {54, 244}) EXPECT_EQ(row(y, 294, 13), std::string(13, 'g')) << y;
    EXPECT_EQ(at(95, 46), ToColour(ToPixel(SeeThroughColour)));
    EXPECT_EQ(at(100, 70), Black) << "no dashes";
    EXPECT_EQ(row(50, 0, 20), std::string(20, '.'));

    // Gain and phase rows five apart: the second box, cleared first, leaves the first handle's frame standing on both
    // sides of the second number.
    draw({.at = {{{500, 100}, {600, 100}}}, .selected = 1, .style = CursorStyle::TwoRows, .secondRow = {105, 105}});
    EXPECT_EQ(row(105, 494, 3), "ggg");
    EXPECT_EQ(row(105, 505, 2), "gg");
}

// An erase puts the grid back under every mark where it was last drawn, whatever the marks say now, and touches
// nothing beside them.
TEST_F(CursorMarks, AnEraseTakesTheMarksAwayWhereTheyWereDrawn) {
    const GridImage grid = CrossGrid(751);
    const PlotCursorMarks drawn{.at = {{{3, 4}, {300, 200}}}, .selected = 1, .background = &grid};
    draw(drawn);
    ASSERT_GT(marked(), 0);
    PlotCursorMarks moved = drawn;
    moved.at = {{{500, 100}, {600, 150}}};
    place(moved);
    Ovl_EraseCursorLines();
    EXPECT_EQ(marked(), 0);
    const GrColour gridColour = ToColour(ToPixel(GraticuleColour)), clear = ToColour(ToPixel(SeeThroughColour));
    // The handle at x = 3 is cut to columns 0 to 9: column 10 was never drawn on and keeps the plot's black.
    EXPECT_EQ(at(9, 1), clear);
    EXPECT_EQ(at(10, 1), Black);
    EXPECT_EQ(at(2, 1), gridColour);
    // The line down from cursor 2 is put back over the plot's whole height, the grid's row with it.
    EXPECT_EQ(at(300, 320), clear);
    EXPECT_EQ(at(300, 8), gridColour);
    EXPECT_EQ(at(301, 320), Black);
}

// The square plot's level lines are 321 pixels long, the others' 751; the Bode plot has two handles a cursor and no
// lines, and both handles go.
TEST_F(CursorMarks, AnEraseFollowsTheViewsLineLengthAndHandles) {
    const GridImage square = CrossGrid(321);
    const PlotCursorMarks plane{.at = {{{100, 50}, {200, 60}}},
                                .selected = 2,
                                .lineLength = 321,
                                .style = CursorStyle::LevelOnly,
                                .background = &square};
    GrSetGCForeground(Gui_GcDraw, White);
    GrFillRect(plot, Gui_GcDraw, 0, 50, 751, 1);  // a row all across, as a trace might be
    draw(plane);
    Ovl_EraseCursorLines();
    EXPECT_EQ(at(320, 50), ToColour(ToPixel(SeeThroughColour)));
    EXPECT_EQ(at(321, 50), White);

    GrSetGCForeground(Gui_GcDraw, Black);
    GrFillRect(plot, Gui_GcDraw, 0, 0, 751, PlotRows);
    const GridImage wide = CrossGrid(751);
    const PlotCursorMarks bode{.at = {{{100, 50}, {300, 60}}},
                               .selected = 1,
                               .style = CursorStyle::TwoRows,
                               .secondRow = {200, 250},
                               .background = &wide};
    draw(bode);
    ASSERT_GT(marked(), 0);
    Ovl_EraseCursorLines();
    EXPECT_EQ(marked(), 0);
}

// Drawing the marks asks for the sweep's cursor readouts: the Bode table in every view, since it closes itself
// elsewhere, and the complex-plane table only in a sweep view.
TEST_F(CursorMarks, DrawingTheMarksAsksForTheCursorReadouts) {
    for (const auto& [view, complex] : {std::pair{View::NyquistFull, true}, std::pair{View::TrendFull, false}}) {
        SCOPED_TRACE(static_cast<int>(view));
        ViewCode = view;
        AppPanelPaintFlags.take(AppReadouts);
        draw({.at = {{{100, 50}, {300, 200}}}, .selected = 2});
        EXPECT_TRUE(AppPanelPaintFlags.take(AppPanel::FraReadouts).any());
        EXPECT_EQ(AppPanelPaintFlags.take(AppPanel::FraPlotArea).any(), complex);
    }
}

// The marks follow the view in force: the application of another view, a hidden set of cursors, cursors that are off
// and a view without plot cursors draw nothing.
TEST_F(CursorMarks, OnlyTheViewsOwnCursorsAreDrawnWhileTheyAreOnAndNotHidden) {
    const PlotCursorMarks marks{.at = {{{100, 50}, {300, 200}}}, .selected = 1};
    struct Case {
        const char* what;
        std::function<void()> arrange;
    };
    const std::vector<Case> cases{
        {"hidden", [&] { place(marks, true); }},
        {"off",
         [&] {
             place(marks);
             Ovl_AppPlotCursors(PlotApp::DataLog).on = false;
         }},
        {"another application's",
         [&] {
             ViewCode = View::BodeFull;
             place(marks);
             ViewCode = View::ImpedanceFull;
         }},
        {"a view without plot cursors",
         [&] {
             place(marks);
             ViewCode = View::TrendStrip;
         }},
    };
    for (const Case& c : cases) {
        ViewCode = View::TrendFull;
        for (const PlotApp app : {PlotApp::DataLog, PlotApp::FrequencyResponse, PlotApp::Impedance})
            Ovl_AppPlotCursors(app) = {};
        AppPanelPaintFlags.take(AppReadouts);
        c.arrange();
        Ovl_DrawAppViewCursors();
        EXPECT_EQ(marked(), 0) << c.what;
        EXPECT_FALSE(AppPanelPaintFlags.take(AppReadouts).any()) << c.what;
    }
    ViewCode = View::ImpedanceFull;
    draw(marks);
    EXPECT_GT(marked(), 0) << "the impedance view's own";
}

}  // namespace

namespace {

// Before any mark is drawn an erase works where the data log's stored cursors stand.
TEST_F(CursorMarks, AtStartTheCursorsCountAsDrawnWhereTheDataLogKeepsThem) {
    PlotCursors stored;
    stored.x = {123, 456};
    stored.y = {77, 222};
    Ovl_StartPlotCursors(stored);
    const GridImage grid = CrossGrid(751);
    GrSetGCForeground(Gui_GcDraw, White);
    GrFillRect(plot, Gui_GcDraw, 0, 0, 751, PlotRows);
    place({.background = &grid});
    Ovl_EraseCursorLines();
    const GrColour clear = ToColour(ToPixel(SeeThroughColour));
    EXPECT_EQ(at(123, 300), clear) << "the line down from cursor 1";
    EXPECT_EQ(at(456, 300), clear) << "the line down from cursor 2";
    EXPECT_EQ(at(600, 222), clear) << "the level line of cursor 2";
    EXPECT_EQ(at(124, 300), White);
    EXPECT_EQ(at(600, 223), White);
}

}  // namespace

// The dashes are drawn with the strip copy context: white in every view but the Bode plot, which draws none of its
// own and keeps the colour the context has.
TEST_F(CursorMarks, DashesAreWhiteButInTheBodePlotAndHandlesCarryTheirNumber) {
    constexpr GrColour Red = Rgb(255, 0, 0);
    for (const auto& [view, colour] : {std::pair{View::TrendFull, White}, std::pair{View::BodeFull, Red}}) {
        ViewCode = view;
        GrSetGCForeground(StripCopyGc, Red);
        Ovl_DrawDashesH(plot, 0, 300, 20);
        Ovl_DrawDashesV(plot, 400, 0, 10);
        EXPECT_EQ(at(3, 300), colour);
        EXPECT_EQ(at(400, 3), colour);
    }
    ViewCode = View::TrendFull;
    draw({.at = {{{100, 50}, {300, 200}}}, .selected = 1});
    // The tops of the "1" and of the "2", white on the black of their boxes.
    EXPECT_EQ(row(45, 94, 13), "g.....#.....g");
    EXPECT_EQ(row(195, 294, 13), "....####.....");
}
