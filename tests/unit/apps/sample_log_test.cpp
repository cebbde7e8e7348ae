/*
 * Checks how the sample log stores readings and keeps running figures, and how the histogram
 * helpers bin, sort and count logged values. The log tests share a fixture that resets a new log
 * before each test and feeds one reading to the eight items at once, so looking at item 0 is
 * mostly enough. The histogram tests need no log: they pass a vector of values with a parallel
 * vector of flags, where a flag other than 0 marks a value that is not valid.
 */
#include "scope/apps/dlog/sample_log.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "scope/apps/dlog/histogram.h"

namespace {

struct LogFixture : ::testing::Test {
    std::unique_ptr<DlogLog> log = std::make_unique<DlogLog>();
    DlogItemSet items;
    void SetUp() override { AppView_ResetLog(*log); }

    // The time comes from the write index, so samples lie 100 apart and the third one is at 200. A
    // failed ASSERT_TRUE here leaves only this helper, and the calling test goes on.
    void Append(float value, bool valid = true) {
        PerDlogItem<DlogReading> readings{};
        readings.fill({value, valid});
        ASSERT_TRUE(AppView_AppendSample(*log, log->run.writeIndex * 100, readings));
    }
};

TEST_F(LogFixture, StatisticsOfValidSamples) {
    for (const float v : {2.0f, 4.0f, 6.0f}) Append(v);
    Append(-9, false);  // not valid: counts for the plot range as 0, never for the statistics
    const DlogRunData& run = log->run;
    EXPECT_EQ(run.sampleCount, 4u);
    EXPECT_EQ(run.validCount[0], 3u);
    EXPECT_FLOAT_EQ(run.statMean[0], 4);
    // The variance divides by the number of valid samples: 2, 4 and 6 lie -2, 0 and 2 from the
    // mean, which gives (4 + 0 + 4) / 3.
    EXPECT_FLOAT_EQ(run.statVariance[0], 8.0f / 3);
    EXPECT_NEAR(run.statStdDev[0], 1.633f, 5e-4);
    EXPECT_FLOAT_EQ(run.statMin[0], 2);
    EXPECT_FLOAT_EQ(run.rangeMin[0], 0);
    // The flag tells that the lower end of the range, 0, came from a sample that is not valid.
    EXPECT_EQ(run.rangeMinInvalid[0], 1);
    EXPECT_FLOAT_EQ(run.rangeMax[0], 6);
    EXPECT_EQ(Dlog_ItemFlags(*log, 3)[3], DlogInvalid);
    EXPECT_FLOAT_EQ(Dlog_ItemValues(*log, 3)[3], -9);  // stored as the reader left it
    EXPECT_EQ(log->samples.times[2], 200u);
}

TEST_F(LogFixture, FirstValidSampleReplacesARangeOfInvalidOnes) {
    Append(0, false);
    EXPECT_EQ(log->run.rangeMaxInvalid[0], 1);
    EXPECT_EQ(log->run.rangeMinInvalid[0], 1);
    Append(5);
    EXPECT_FLOAT_EQ(log->run.rangeMin[0], 5);
    EXPECT_EQ(log->run.rangeMinInvalid[0], 0);
    Append(0, false);
    // Once a valid sample is in, a later invalid one still widens the plot range, from 5 down to
    // 0, while the statistics keep 5.
    EXPECT_FLOAT_EQ(log->run.rangeMin[0], 0);
    EXPECT_FLOAT_EQ(log->run.statMin[0], 5);
}

TEST_F(LogFixture, AFullLogTakesNoMoreSamples) {
    // Moving the write index to the end stands in for filling the log sample by sample.
    log->run.writeIndex = DlogMostSamples;
    PerDlogItem<DlogReading> readings{};
    EXPECT_FALSE(AppView_AppendSample(*log, 1, readings));
    AppView_ResetLog(*log);
    EXPECT_EQ(log->run.unitIndex[7], DlogNoUnit);
    EXPECT_EQ(log->run.sampleCount, 0u);
}

TEST_F(LogFixture, EachSourceIsReadOncePerSampleAndWavesHaveNoReader) {
    // Items 0, 1 and 7 share source 0, items 4 and 5 share source 4, and item 6 has source 11.
    // Items 2 and 3 have the wave sources 7 and 8, which must not reach the reader.
    items.source = {0, 0, 7, 8, 4, 4, 11, 0};
    int reads = 0;
    const DlogReader read = [&](DlogSource source) {
        ++reads;
        // The value names its source, so a reading stored under the wrong item would show.
        return DlogReading{static_cast<float>(source) + 0.5f, true};
    };
    const DlogSampleResult result = AppView_TakeSample(*log, items, read, 50);
    EXPECT_TRUE(result.appended);
    EXPECT_TRUE(result.firstValid);
    EXPECT_EQ(reads, 3);  // CH1, MATH, Meas_1
    EXPECT_FLOAT_EQ(Dlog_ItemValues(*log, 1)[0], 0.5f);
    EXPECT_EQ(Dlog_ItemFlags(*log, 2)[0], DlogInvalid);
    EXPECT_EQ(Dlog_ItemFlags(*log, 3)[0], DlogInvalid);
    EXPECT_FLOAT_EQ(Dlog_ItemValues(*log, 6)[0], 11.5f);
}

TEST(DlogHistogram, BinsCountValidSamplesWithEdgesInTheLowerBin) {
    const std::vector<float> v{0, 1, 1.5f, 2, 3, 10, 99};
    const std::vector<std::int8_t> flags{0, 0, 0, 0, 0, 0, 1};
    // The bins are 0..1, 1..2 and 2..3. The 1 and the 2 lie on edges and go to the bin below, 10
    // is beyond the range, and 99 is flagged.
    EXPECT_EQ(Dlog_BinCounts(v, flags, 0, 3, 3), (std::vector<std::uint32_t>{2, 2, 1}));
    const std::vector<float> same{4, 4, 4};
    // A range without width has no bin width to divide by; the three equal values land in the
    // first bin.
    EXPECT_EQ(Dlog_BinCounts(same, std::vector<std::int8_t>(3), 4, 4, 30)[0], 3u);

    // Against the plain walk over every bin, on values that often fall on the float edges.
    std::vector<float> many;
    // The 1201 values span 2.52, so a bin is 40, 20 or 10 steps wide for 30, 60 or 120 bins, and
    // values keep falling next to an edge.
    for (int i = 0; i <= 1200; ++i) many.push_back(-1.3f + static_cast<float>(i) * 0.0021f);
    const std::vector<std::int8_t> none(many.size());
    const float lower = -1.3f, upper = many.back();
    for (const int bins : {30, 60, 120}) {
        std::vector<std::uint32_t> walked(bins);
        const float w = (upper - lower) / static_cast<float>(bins);
        for (const float x : many) {
            for (int k = 0; k < bins; ++k) {
                // Both ends are inclusive, so neighbouring bins share an edge; the break gives
                // such a value to the lower one.
                if (lower + static_cast<float>(k) * w <= x && x <= lower + static_cast<float>(k + 1) * w) {
                    ++walked[k];
                    break;
                }
            }
        }
        EXPECT_EQ(Dlog_BinCounts(many, none, lower, upper, bins), walked) << bins;
    }
}

TEST(DlogHistogram, SigmaBandsAndGatingCountOnlyValidSamples) {
    std::vector<float> v{-2.0f, -2.0f, -1.95f, -2.05f, 0, 0};
    std::vector<std::int8_t> flags{0, 0, 0, 0, 1, 1};
    Dlog_SortByValue(v, flags);
    EXPECT_EQ(v, (std::vector<float>{-2.05f, -2.0f, -2.0f, -1.95f, 0, 0}));
    // 5 % around -2.0: -2.1 .. -1.9
    EXPECT_EQ(Dlog_CountWithin(v, flags, -2.1f, -1.9f), 4u);
    // The percentages are of the four valid values, so one value is 25; the two flagged zeros do
    // not enter the total.
    const SigmaBandPercent bands = Dlog_ComputeSigmaBands(v, flags, -2.0f, 0.05f);
    EXPECT_FLOAT_EQ(bands[2], 25);  // -2.05, on the edge of minus one deviation
    EXPECT_FLOAT_EQ(bands[3], 50);  // the two on the mean
    EXPECT_FLOAT_EQ(bands[4], 25);  // -1.95, on the edge of one deviation
    // With no valid value there is no total to divide by, and the bands stay zero.
    const SigmaBandPercent empty = Dlog_ComputeSigmaBands(v, std::vector<std::int8_t>(6, 1), 0, 0);
    EXPECT_EQ(empty, SigmaBandPercent{});
}

TEST(DlogHistogram, SortIsStableAndInvalidSortsAsZero) {
    std::vector<float> v{3, -1, 7, 3, 2};
    std::vector<std::int8_t> flags{0, 0, 1, 0, 0};
    // The XY cursors walk the logged samples in this order.
    EXPECT_EQ(Dlog_SortXyBuffers(v, flags), (std::vector<std::uint32_t>{1, 2, 4, 0, 3}));
    Dlog_SortByValue(v, flags);
    EXPECT_EQ(v, (std::vector<float>{-1, 7, 2, 3, 3}));
    EXPECT_EQ(flags, (std::vector<std::int8_t>{0, 1, 0, 0, 0}));
}

}  // namespace
