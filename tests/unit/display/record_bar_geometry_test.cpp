#include "scope/display/record_bar_geometry.h"

#include <gtest/gtest.h>

#include <optional>
#include <tuple>
#include <utility>

namespace {

// A record of 10,000 samples that fills the window at 10 samples a point.
constexpr RecordBarTerms WholeScreen{.spanValue = 10, .fullRatio = 10, .memoryLength = 10'000};

RecordBarTerms Shown(RecordBarTerms terms, double timeRatio, double position) {
    terms.timeRatio = timeRatio;
    terms.position = position;
    return terms;
}

TEST(RecordBarGeometry, PlannedViewIsItsShareOfTheRecord) {
    // A view of the whole record starts at 75 less the whole pixels of half its width: one right of the band's start,
    // which is 75 less half of 75.
    EXPECT_EQ(PlannedBarGeometry(WholeScreen, 10), (RecordBarGeometry{37, 75, 112, 38, 75, 113, 75}));
    // A fifth of the record, with the trigger one screen to the left.
    EXPECT_EQ(PlannedBarGeometry(Shown(WholeScreen, 1, 1000), 2), (RecordBarGeometry{37, 75, 112, 68, 15, 83, 60}));
    // The pre-decimation in force counts as much as the ratio.
    RecordBarTerms decimated = Shown(WholeScreen, 1, 1000);
    decimated.currentFactor = 5;
    EXPECT_EQ(PlannedBarGeometry(decimated, 0.4), PlannedBarGeometry(Shown(WholeScreen, 1, 1000), 2));
    EXPECT_EQ(PlannedBarGeometry({.memoryLength = 1e7}, 0.01).viewWidth, 2);
}

TEST(RecordBarGeometry, ZoomingIntoARecordMovesTheView) {
    EXPECT_EQ(RecordedBarGeometry(Shown(WholeScreen, 0.2, 2000)), (RecordBarGeometry{37, 75, 112, 98, 15, 113, 75}));
    // A record taken with a pre-decimation of 10 is scaled by the factor and ratio of the whole memory: the same
    // samples give the same picture.
    RecordBarTerms decimated = Shown(WholeScreen, 0.2, 2000);
    decimated.spanValue = 1;
    decimated.recordFactor = 10;
    decimated.fullRatio = 1;
    decimated.fullFactor = 10;
    EXPECT_EQ(RecordedBarGeometry(decimated), RecordedBarGeometry(Shown(WholeScreen, 0.2, 2000)));
}

TEST(RecordBarGeometry, TheViewMovesByWholePointsOfTheFullMemory) {
    // 6.6 points of the record are 6.9 of the full memory's: the view moves by 6 of them, 0.45 pixels.
    RecordBarTerms terms = Shown(WholeScreen, 0.2, 33);
    terms.fullRatio = 9.5;
    const RecordBarGeometry geometry = RecordedBarGeometry(terms);
    EXPECT_EQ(std::pair(geometry.viewStart, geometry.viewWidth), std::pair(68, 15));
}

TEST(RecordBarGeometry, ZoomingOutOfARecordMovesTheBand) {
    EXPECT_EQ(RecordedBarGeometry(Shown(WholeScreen, 5, 400)), (RecordBarGeometry{38, 15, 53, 37, 75, 112, 45}));
    // The band moves by the factor in force over that of the whole memory.
    RecordBarTerms terms = Shown(WholeScreen, 5, 400);
    terms.currentFactor = 2;
    const RecordBarGeometry geometry = RecordedBarGeometry(terms);
    EXPECT_EQ(std::pair(geometry.bandStart, geometry.bandEnd), std::pair(8, 23));
}

TEST(RecordBarGeometry, TwoPixelsStayOnTheBar) {
    const RecordBarGeometry late = RecordedBarGeometry(Shown(WholeScreen, 0.2, 2e9));
    EXPECT_EQ(std::pair(late.viewStart, late.viewEnd), std::pair(148, 151));
    // A band beyond either end is its two pixels there.
    const RecordBarGeometry before = RecordedBarGeometry(Shown(WholeScreen, 1, 2e9));
    EXPECT_EQ(std::pair(before.bandStart, before.bandEnd), std::pair(0, 2));
    const RecordBarGeometry after = RecordedBarGeometry(Shown(WholeScreen, 1, -2e9));
    EXPECT_EQ(std::pair(after.bandStart, after.bandEnd), std::pair(148, 150));
    // A view far before the record keeps two pixels on the bar, not its whole width.
    const RecordBarGeometry early = RecordedBarGeometry(Shown(WholeScreen, 0.2, -2e9));
    EXPECT_EQ(early.viewStart + early.viewWidth, 2);
    EXPECT_EQ(early.viewEnd, 2);
}

TEST(RecordBarGeometry, TheFftZoomGoesByTheTransformLength) {
    const std::tuple<int, int, std::optional<int>> cases[] = {
        {1000, 4, 20},           {10'000, 4, 25},    {10'000, 7, 25},
        {100'000, 7, 250},       {1'000'000, 5, 50}, {4000, 2, std::nullopt},  // no zoom: the bar keeps what it showed
        {2048, 0, std::nullopt},
    };
    for (const auto& [length, index, zoom] : cases)
        EXPECT_EQ(FftBarZoom(length, index), zoom) << length << " " << index;
}

TEST(RecordBarGeometry, AnFftViewIsItsZoomsShare) {
    EXPECT_EQ(FftBarGeometry(5, 0), (RecordBarGeometry{37, 75, 112, 68, 15, 83, 75}));
    const RecordBarGeometry moved = FftBarGeometry(5, 1000);
    EXPECT_EQ(std::pair(moved.viewStart, moved.viewWidth), std::pair(83, 15));
}

}  // namespace
