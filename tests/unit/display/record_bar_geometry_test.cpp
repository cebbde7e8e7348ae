#include "scope/display/record_bar_geometry.h"

#include <gtest/gtest.h>

namespace {

constexpr RecordSpan WholeScreen{.samples = 10'000, .samplesPerPoint = 10};

TEST(RecordBarGeometry, PlannedViewIsItsShareOfTheRecord) {
    EXPECT_EQ(PlannedBarGeometry(WholeScreen), (RecordBarGeometry{{37, 75}, {37, 75}, 75}));
    // A fifth of the record, with the trigger one screen to the left.
    EXPECT_EQ(PlannedBarGeometry({.samples = 10'000, .samplesPerPoint = 2, .position = 1000}),
              (RecordBarGeometry{{37, 75}, {67, 15}, 60}));
    EXPECT_EQ(PlannedBarGeometry({.samples = 1e7, .samplesPerPoint = 0.01}).view.width, 2);
}

TEST(RecordBarGeometry, ZoomingIntoARecordMovesTheView) {
    EXPECT_EQ(RecordedBarGeometry(WholeScreen, 0.2, 2000), (RecordBarGeometry{{37, 75}, {97, 15}, 75}));
}

TEST(RecordBarGeometry, ZoomingOutOfARecordMovesTheBand) {
    EXPECT_EQ(RecordedBarGeometry(WholeScreen, 5, 400), (RecordBarGeometry{{37, 15}, {37, 75}, 45}));
}

TEST(RecordBarGeometry, TwoPixelsStayOnTheBar) {
    EXPECT_EQ(RecordedBarGeometry(WholeScreen, 0.2, 2e9).view.start, 148);
    const BarSpan band = RecordedBarGeometry(WholeScreen, 1, 2e9).band;
    EXPECT_EQ(band.start + band.width, 2);
}

}  // namespace
