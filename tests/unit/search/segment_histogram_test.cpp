// The spread of a measured value over the segments, and the bars that the plot reads from it.
#include "scope/search/segment_histogram.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <vector>

namespace {

using Values = std::vector<std::optional<float>>;

SegmentHistogram Compute(const Values& values, unsigned bins, MeasItemId item = MeasItemId::PeakToPeak) {
    SegmentHistogram histogram;
    Meas_SetHistogramBins(histogram, bins);
    Meas_HistogramOfValues(values, item, histogram);
    return histogram;
}

TEST(SegmentHistogram, ExtremesMeanAndBins) {
    // Segment 0 and 5 are not measured; the maximum 4 is reached first in segment 3, the minimum 1 in segment 1.
    const Values values{std::nullopt, 1.0f, 2.0f, 4.0f, 1.0f, std::nullopt, 4.0f, 3.0f};
    const SegmentHistogram h = Compute(values, 3);
    EXPECT_EQ(h.status, SegmentHistogramStatus::Computed);
    EXPECT_EQ(h.measured, 6);
    EXPECT_EQ(h.unmeasured, 2);
    EXPECT_FLOAT_EQ(h.max, 4);
    EXPECT_FLOAT_EQ(h.min, 1);
    EXPECT_EQ(h.segmentOfMax, 3);
    EXPECT_EQ(h.segmentOfMin, 1);
    EXPECT_FLOAT_EQ(h.mean, 15.0f / 6);
    // Bins of 1 wide from 1; the top edge goes into the last one.
    EXPECT_EQ(h.bins[0], 2u);
    EXPECT_EQ(h.bins[1], 1u);
    EXPECT_EQ(h.bins[2], 3u);
}

TEST(SegmentHistogram, EqualValuesAndNoValues) {
    const SegmentHistogram same = Compute({2.5f, 2.5f, 2.5f}, 10);
    EXPECT_EQ(same.bins[0], 3u);
    EXPECT_EQ(same.bins[1], 0u);
    EXPECT_FLOAT_EQ(same.mean, 2.5f);

    const SegmentHistogram none = Compute({std::nullopt, std::nullopt}, 10);
    EXPECT_EQ(none.status, SegmentHistogramStatus::Computed);
    EXPECT_EQ(none.measured, 0);
    EXPECT_EQ(none.unmeasured, 2);
    HistogramBin bin;
    EXPECT_EQ(Disp_GetHistogramBin(none, 4, bin), 4u);  // one bar for all, and the walk ends
    EXPECT_EQ(bin.count, 2u);
    EXPECT_FLOAT_EQ(bin.percent, 100);
}

// Without any value the extremes and the mean are the invalid mark of the item, and the bins keep their counts.
TEST(SegmentHistogram, NoValueGivesTheInvalidMarkOfTheItem) {
    for (const auto& [item, mark] : {std::pair{MeasItemId::PeakToPeak, 30000.0f},
                                     {MeasItemId::Frequency, 600.0f},
                                     {MeasItemId::PercentFlicker, 30000.0f},
                                     {MeasItemId::PositivePulses, 4294967295.0f}}) {
        SegmentHistogram h = Compute({1.0f, 2.0f}, 2, item);
        Meas_HistogramOfValues(Values{std::nullopt, std::nullopt, std::nullopt}, item, h);
        EXPECT_FLOAT_EQ(h.max, mark) << static_cast<int>(item);
        EXPECT_FLOAT_EQ(h.min, mark) << static_cast<int>(item);
        EXPECT_FLOAT_EQ(h.mean, mark) << static_cast<int>(item);
        EXPECT_EQ(h.segmentOfMax, 0);
        EXPECT_EQ(h.segmentOfMin, 0);
        EXPECT_THAT(h.bins, testing::ElementsAre(1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0));
    }
}

TEST(SegmentHistogram, BinCountIsKeptInRange) {
    SegmentHistogram h;
    for (const auto& [asked, kept] : {std::pair{0u, 1}, {25u, 20}, {7u, 7}, {~0u, 20}}) {
        Meas_SetHistogramBins(h, asked);
        EXPECT_EQ(h.binCount, kept) << asked;
    }
}

// A histogram made with less room than the plot asks for counts into the room it has.
TEST(SegmentHistogram, ANewHistogramUsesItsRoom) {
    std::optional<SegmentHistogram> small = Meas_NewHistogram(4);
    ASSERT_TRUE(small);
    EXPECT_EQ(small->binCount, 4);
    EXPECT_EQ(small->bins.size(), 4u);
    Meas_SetHistogramBins(*small, 10);
    EXPECT_EQ(small->binCount, 4);
    Meas_HistogramOfValues(Values{0.0f, 1.0f, 2.0f, 3.0f, 4.0f}, MeasItemId::Mean, *small);
    EXPECT_THAT(small->bins, testing::ElementsAre(1, 1, 1, 2));

    ASSERT_NE(Meas_CreateSegmentHistogram(), nullptr);
    EXPECT_EQ(SegmentStatsHistogram->bins.size(), std::size_t{MaxHistogramBins});
}

TEST(SegmentHistogram, BarsOfTheWalk) {
    SegmentHistogram h{.status = SegmentHistogramStatus::Computed, .binCount = 10, .measured = 200, .max = 1, .min = 0};
    h.bins[3] = 50;
    HistogramBin bin;
    EXPECT_EQ(Disp_GetHistogramBin(h, 3, bin), 4u);
    EXPECT_EQ(bin.count, 50u);
    EXPECT_FLOAT_EQ(bin.percent, 25);
    EXPECT_FLOAT_EQ(bin.low, 0.3f);
    EXPECT_FLOAT_EQ(bin.high, 0.4f);
    EXPECT_EQ(Disp_GetHistogramBin(h, 9, bin), 9u);  // the last
    bin = {.count = 7};
    EXPECT_EQ(Disp_GetHistogramBin(h, 10, bin), 10u);  // beyond: nothing written
    EXPECT_EQ(bin.count, 7u);
}

}  // namespace
