#include "scope/apps/view/plot_cursor.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(PlotCursor, KnobCountsBecomeSamples) {
    EXPECT_EQ(AppView_CursorKnobSteps(3), 5);
    EXPECT_EQ(AppView_CursorKnobSteps(-3), -5);
    EXPECT_EQ(AppView_CursorKnobSteps(0), 0);
    EXPECT_EQ(AppView_CursorKnobSteps(40), 650);
}

TEST(PlotCursor, VisibleSamplesAreThoseOnThePlot) {
    const std::vector<float> x{-30, -0.5f, 0, 300, 749.9f, 750, 900};
    const PlotSpan span = AppView_VisibleSamples(x);
    EXPECT_EQ(span.first, 2);
    EXPECT_EQ(span.last, 4);
    const std::vector<float> off{-5, 800};
    EXPECT_GT(AppView_VisibleSamples(off).first, AppView_VisibleSamples(off).last);
}

TEST(PlotCursor, ReanchorReturnsNearTheOldColumn) {
    // Zoomed in: samples 2 .. 5 are on the plot.
    const std::vector<float> x{-200, -100, 0, 200, 400, 600, 800, 1000};
    const PlotSpan visible{2, 5};
    EXPECT_EQ(AppView_ReanchorSample(3, visible, 10, x), 3);     // on the plot: stays
    EXPECT_EQ(AppView_ReanchorSample(7, visible, 450, x), 4);    // after it: the last at or left of column 450
    EXPECT_EQ(AppView_ReanchorSample(0, visible, 150, x), 3);    // before it: the first at or right of column 150
    EXPECT_EQ(AppView_ReanchorSample(0, visible, 700, x), 0);    // no sample qualifies
    EXPECT_EQ(AppView_ReanchorSample(9, {0, -1}, 100, x), 9);    // nothing shown
    EXPECT_EQ(AppView_ReanchorSample(120, {2, 99}, 700, x), 5);  // a span past the arrays reads only what is there
}

TEST(PlotCursor, LocateCutsToThePlotAndStaysInTheArrays) {
    const std::vector<float> x{-4, 120.7f, 812.5f};
    const std::vector<float> y{-3, 400, 99.9f};
    struct Case {
        int sample, x, y;
    };
    for (const Case& c : std::vector<Case>{{0, 0, 0}, {1, 120, 320}, {2, 749, 99}, {7, 749, 99}, {-2, 0, 0}}) {
        const CursorPixel pixel = AppView_LocateSample(x, y, c.sample);
        EXPECT_EQ(pixel.x, c.x) << c.sample;
        EXPECT_EQ(pixel.y, c.y) << c.sample;
    }
    EXPECT_EQ(AppView_LocateSample(x, y, 2, 319).x, 319);
}

TEST(PlotCursor, AStepMovesTheSelectedCursorWithinTheVisibleSamples) {
    const CursorPath path{{-200, -100, 0, 100, 200, 300, 400, 500, 600, 700, 800, 900}, std::vector<float>(12, 40), {}};
    const PlotSpan visible{2, 9};
    bool reanchor = false;
    PlotCursors cursors;
    cursors.sample = {8, 4};
    EXPECT_TRUE(AppView_StepCursorOnPath(cursors, 3, visible, reanchor, path));  // five samples down
    EXPECT_EQ(cursors.sample[0], 3);
    EXPECT_EQ(cursors.x[0], 100);  // and on its sample's column
    EXPECT_EQ(cursors.y[0], 40);
    EXPECT_TRUE(AppView_StepCursorOnPath(cursors, 1, visible, reanchor, path));  // one more reaches the first, ...
    EXPECT_EQ(cursors.sample[0], 2);
    EXPECT_FALSE(AppView_StepCursorOnPath(cursors, 1, visible, reanchor, path));  // ... past which it does not go
    EXPECT_EQ(cursors.sample[0], 2);
    EXPECT_EQ(cursors.sample[1], 4);

    // The other cursor, brought back from beyond the plot to its old column first.
    cursors.selected = 2;
    cursors.sample[1] = 11;
    cursors.x[1] = 450;
    reanchor = true;
    EXPECT_TRUE(AppView_StepCursorOnPath(cursors, -1, visible, reanchor, path));
    EXPECT_FALSE(reanchor);
    EXPECT_EQ(cursors.sample[1], 7);  // 400 is the last column at or left of 450, then one up
    EXPECT_EQ(cursors.sample[0], 2);
}

// The plane plots' cursors walk their points in the order along the horizontal axis, and keep the sweep's index.
TEST(PlotCursor, AStepWalksThePathNotTheSweep) {
    // Sweep points 0..5 sorted along x: 3, 0, 5, 1, 4, 2; places 1 .. 4 are on the plot.
    const CursorPath path{{-20, 10, 60, 150, 200, 400}, {5, 6, 7, 8, 9, 10}, {3, 0, 5, 1, 4, 2}};
    const PlotSpan visible{1, 4};
    bool reanchor = false;
    PlotCursors cursors;
    cursors.sample = {1, 2};
    EXPECT_TRUE(AppView_StepCursorOnPath(cursors, 1, visible, reanchor, path));  // place 3 to 2: point 5
    EXPECT_EQ(cursors.sample[0], 5);
    EXPECT_EQ(cursors.x[0], 60);
    EXPECT_EQ(cursors.y[0], 7);
    EXPECT_TRUE(AppView_StepCursorOnPath(cursors, -3, visible, reanchor, path));  // five up, held at place 4: point 4
    EXPECT_EQ(cursors.sample[0], 4);

    // A re-plot: points 3 and 2 (places 0 and 5, off the plot) come back near their columns, and both
    // cursors take their points' pixels.
    cursors.sample = {3, 2};
    cursors.x = {0, 170};
    reanchor = true;
    AppView_RefreshCursorsOnPath(cursors, visible, reanchor, path);
    EXPECT_FALSE(reanchor);
    EXPECT_EQ(cursors.sample[0], 0);  // place 0: the first place at or right of column 0
    EXPECT_EQ(cursors.sample[1], 1);  // column 150 is the last at or left of 170
    EXPECT_EQ(cursors.x[1], 150);
    EXPECT_EQ(cursors.y[1], 8);
}

}  // namespace
