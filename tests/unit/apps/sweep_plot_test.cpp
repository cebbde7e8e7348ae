// The drawing rules that the sweep plots share: joining lines, the samples a view shows, the cursor buffers' order.
#include "scope/apps/view/sweep_plot.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "scope/apps/view/axis_map.h"

namespace {

TEST(SweepPlot, APointOutsideTheDecadesKeepsTheJoinButHasNoMarker) {
    const std::vector<GrXy> points{{10, 20}, {-1, 30}, {40, 50}};
    const TraceShapes shapes = AppView_TraceShapes(points, {true, true, true}, true, BodeJoinOffsets);
    EXPECT_EQ(shapes.markers, (std::vector<GrXy>{{10, 20}, {40, 50}}));
    ASSERT_EQ(shapes.lines.size(), 10u);  // five lines for each of the two joins
    EXPECT_EQ(shapes.lines[0], (PlotSegment{{10, 20}, {-1, 30}}));
    EXPECT_EQ(shapes.lines[5], (PlotSegment{{-1, 30}, {40, 50}}));
    // The copies lie one pixel up, down, left and right: a line three pixels wide.
    EXPECT_EQ(shapes.lines[6], (PlotSegment{{-1, 29}, {40, 49}}));
    EXPECT_EQ(shapes.lines[7], (PlotSegment{{-1, 31}, {40, 51}}));
    EXPECT_EQ(shapes.lines[8], (PlotSegment{{-2, 30}, {39, 50}}));
    EXPECT_EQ(shapes.lines[9], (PlotSegment{{0, 30}, {41, 50}}));
}

TEST(SweepPlot, JoiningOffOrAMissingValueLeavesMarkersAlone) {
    const std::vector<GrXy> points{{10, 20}, {20, 30}, {30, 40}, {40, 50}};
    const TraceShapes off = AppView_TraceShapes(points, {true, true, true, true}, false, ImpedanceJoinOffsets);
    EXPECT_EQ(off.markers.size(), 4u);
    EXPECT_TRUE(off.lines.empty());
    const TraceShapes gap = AppView_TraceShapes(points, {true, false, true, true}, true, ImpedanceJoinOffsets);
    EXPECT_EQ(gap.markers.size(), 3u);
    ASSERT_EQ(gap.lines.size(), 3u);  // only points 2 and 3 are joined, straight, one up and one down
    EXPECT_EQ(gap.lines[0], (PlotSegment{{30, 40}, {40, 50}}));
    EXPECT_EQ(gap.lines[1], (PlotSegment{{30, 39}, {40, 49}}));
    EXPECT_EQ(gap.lines[2], (PlotSegment{{30, 41}, {40, 51}}));
}

TEST(SweepPlot, TheVisibleRangeRunsFromTheFirstPointOnThePlotToTheOneBeforeItsEnd) {
    struct Case {
        std::vector<float> x;
        int width;
        bool offPlotEnds;
        PlotSpan expected;
    };
    const std::vector<Case> cases{
        {{-1, -1, 10, 200, 749.9f, 750, 760}, 750, true, {2, 4}},
        {{10, 20, -1, 30}, 750, true, {0, 1}},       // a frequency outside the decades ends the range
        {{-5, 10, 20, -1, 30}, 320, false, {1, 4}},  // not in the complex view
        {{0, 319.9f, 320}, 320, false, {0, 1}},      // 319.9 is inside, 320 is not
        {{10, 20, 30}, 750, true, {0, 2}},           // every point inside
        {{-1, 800, 900}, 750, true, {0, 0}},         // none inside
        {{}, 750, true, {0, 0}},
    };
    for (const Case& c : cases) {
        const PlotSpan range = AppView_SweepVisibleRange(c.x, c.width, c.offPlotEnds);
        EXPECT_EQ(range.first, c.expected.first) << c.x.size();
        EXPECT_EQ(range.last, c.expected.last) << c.x.size();
    }
}

TEST(SweepPlot, TheSortOrdersByTheValueAcrossStablyWithInvalidAsZero) {
    auto b = std::make_unique<FraCursorBuffers>();
    const std::vector<float> x{3, -2, 5, -4, 1, 0, -9};
    for (std::size_t i = 0; i < x.size(); ++i) {
        b->x[i] = x[i];
        b->y[i] = static_cast<float>(i);
        b->frequency[i] = static_cast<float>(100 * i);
        b->gain[i] = -static_cast<float>(i);
        b->phase[i] = static_cast<float>(10 * i);
        b->yInvalid[i] = static_cast<std::int8_t>(i % 2);
    }
    // 5 and -4 count as 0 against the valid 0 of point 5, which stays after them; between themselves they keep
    // the order of what they hold.
    b->xInvalid[2] = b->xInvalid[3] = SampleInvalid;
    AppView_SortFraBuffers(*b, 6);  // point 6 lies beyond the count and stays where it is
    const std::vector<std::size_t> order{1, 3, 2, 5, 4, 0, 6};
    for (std::size_t i = 0; i < order.size(); ++i) {
        const std::size_t from = order[i];
        EXPECT_EQ(b->x[i], x[from]) << i;
        EXPECT_EQ(b->y[i], static_cast<float>(from)) << i;
        EXPECT_EQ(b->frequency[i], static_cast<float>(100 * from)) << i;
        EXPECT_EQ(b->gain[i], -static_cast<float>(from)) << i;
        EXPECT_EQ(b->phase[i], static_cast<float>(10 * from)) << i;
        EXPECT_EQ(b->yInvalid[i], static_cast<std::int8_t>(from % 2)) << i;
        EXPECT_EQ(b->xInvalid[i], from == 2 || from == 3 ? SampleInvalid : SampleValid) << i;
    }

    auto imp = std::make_unique<ImpCursorBuffers>();
    imp->x[0] = 1000, imp->x[1] = 10, imp->x[2] = 100;
    imp->y[0] = 1, imp->y[1] = 2, imp->y[2] = 3;
    AppView_SortImpedanceBuffers(*imp, 3);
    EXPECT_EQ(imp->y[0], 2);
    EXPECT_EQ(imp->y[1], 3);
    EXPECT_EQ(imp->y[2], 1);
}

}  // namespace
