/*
 * Checks the gate of the data log's histogram: a band around one chosen value, and the share of
 * valid samples within it. The first tests call the band, pixel, step and ranking functions with
 * plain numbers. The GatingRecord tests install a small log, set the gate in the global
 * DlogSettings and read the resulting texts. A log must be installed before the gate is computed,
 * because the sorted values are prepared from it.
 */
#include "scope/apps/dlog/gating.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "scope/apps/dlog/dlog_run.h"
#include "scope/apps/dlog/sample_log.h"
#include "scope/seams/app_hooks.h"
#include "scope/storage/setup/dlog_settings.h"

namespace {

// The width is in thousandths of the centre, so 50 means 5.0 % to each side.
constexpr DlogGateWidth Relative(std::int16_t permille) { return {.byValue = false, .permille = permille}; }
constexpr DlogGateWidth Absolute(float value) { return {.byValue = true, .value = value}; }

TEST(DlogGating, BandAroundTheCentre) {
    // The width comes from the size of the centre, 2 * 0.05 = 0.1, so a negative centre still
    // gives low below high.
    const DlogGateBand relative = Dlog_GateBand(-2.0f, Relative(50));  // 5.0 %
    EXPECT_FLOAT_EQ(relative.low, -2.1f);
    EXPECT_FLOAT_EQ(relative.high, -1.9f);
    const DlogGateBand zero = Dlog_GateBand(0, Relative(500));  // relative to nothing: the single value
    EXPECT_EQ(zero.low, 0);
    EXPECT_EQ(zero.high, 0);
    const DlogGateBand absolute = Dlog_GateBand(3, Absolute(0.5f));
    EXPECT_FLOAT_EQ(absolute.low, 2.5f);
    EXPECT_FLOAT_EQ(absolute.high, 3.5f);
}

TEST(DlogGating, BandInColumns) {
    struct Case {
        float centre, lower, upper;
        DlogGateWidth width;
        int left, columns, marker;
    };
    // The range covers 600 columns, and the marker lies 2 columns right of the centre's own
    // column. For 0 to 6, the band 2.5 to 3.5 starts at column 250 and is 100 wide, and the centre
    // 3 gives 300 + 2.
    const std::vector<Case> cases{
        {3, 0, 6, Absolute(0.5f), 250, 100, 302},  // 0.01 a column
        {0, -3, 3, Relative(100), 300, 1, 302},    // a collapsed band stays one column wide
        {0, 0, 6, Absolute(1), 0, 100, 2},         // cut at the left edge
        {6, 0, 6, Absolute(1), 500, 100, 602},     // and at the right
        {2, 2, 2, Absolute(1), 300, 1, 302},       // a range of no width: no division by it
    };
    for (const Case& c : cases) {
        const DlogGatePixels band = Dlog_GatePixels(c.centre, c.lower, c.upper, c.width);
        EXPECT_EQ(band.left, c.left) << c.centre << " " << c.lower;
        EXPECT_EQ(band.width, c.columns) << c.centre << " " << c.lower;
        EXPECT_EQ(band.marker, c.marker) << c.centre << " " << c.lower;
    }
}

TEST(DlogGating, KnobSteps) {
    EXPECT_FLOAT_EQ(Dlog_GateStepFor(6.0f / 600), 0.001f);  // not strictly above 0.01
    // The step is the power of ten strictly below the given width, so 1 gives 0.1. A very small
    // width is its own step, and a very large one is held at 1e9.
    EXPECT_FLOAT_EQ(Dlog_GateStepFor(1), 0.1f);
    EXPECT_FLOAT_EQ(Dlog_GateStepFor(5e-10f), 5e-10f);
    EXPECT_FLOAT_EQ(Dlog_GateStepFor(3e12f), 1e9f);

    std::int16_t permille = 0;
    // Positive turns narrow the gate and stop at 0; negative turns widen it and stop at 1000.
    // Faster turns take larger steps.
    for (int turn = 0; turn < 3; ++turn) permille = Dlog_StepGatePermille(permille, 1);
    EXPECT_EQ(permille, 0);
    EXPECT_EQ(Dlog_StepGatePermille(0, -3), 50);
    EXPECT_EQ(Dlog_StepGatePermille(900, -16), 1000);
    EXPECT_EQ(Dlog_StepGatePermille(900, -40), 1000);  // beyond the table: its fastest step
    EXPECT_EQ(Dlog_StepGatePermille(20, 16), 0);
}

TEST(DlogGating, CentreRanksOnlyValidValues) {
    const std::vector<float> none;
    EXPECT_FALSE(Dlog_GateCentre(none, 0));
    const std::vector<float> sorted{-1, 1, 2};
    EXPECT_EQ(Dlog_GateCentre(sorted, 1), 1);
    // An index outside the list is brought to its nearest end. The -1 expected here is the first
    // value, not the index handed back.
    EXPECT_EQ(Dlog_GateCentre(sorted, -1), -1);
    EXPECT_EQ(Dlog_GateCentre(sorted, 7), 2);
}

struct GatingRecord : ::testing::Test {
    // Gives each item of a sample the same reading, with times 100 apart. The record is installed
    // and the histogram item chosen before the buffer is prepared, since the buffer is sorted from
    // them. A failed ASSERT in here leaves this helper but not the test that called it.
    void Install(const std::vector<float>& values, const std::vector<bool>& valid) {
        auto log = std::make_unique<DlogLog>();
        AppView_ResetLog(*log);
        for (std::size_t i = 0; i < values.size(); ++i) {
            PerDlogItem<DlogReading> readings{};
            readings.fill({values[i], valid[i]});
            ASSERT_TRUE(AppView_AppendSample(*log, static_cast<std::uint32_t>(i) * 100, readings));
        }
        log->run.unitIndex.fill(DlogNoUnit);
        Dlog_InstallRecord(*log);
        DlogSettings.recordSet.histItem = 0;
        DlogSettings.recordSet.histRangeMode = 0;
        Dlog_PrepareHistogramBuffer();
    }
    // Returns to the default settings, not to those found before the test.
    void TearDown() override { DlogSettings = {}; }
};

TEST_F(GatingRecord, InvalidSamplesAreNeitherRankedNorCounted) {
    // Sorted as the histogram sorts them: -1, the invalid one as 0, 1, 2.
    Install({2, -7, 1, -1}, {true, false, true, true});
    EXPECT_EQ(Dlog_FirstValidHistogramIndex(), 0);
    EXPECT_EQ(std::vector<float>(Dlog_SortedValidValues().begin(), Dlog_SortedValidValues().end()),
              (std::vector<float>{-1, 1, 2}));
    // The index counts among the valid values, so 1 picks the value 1 and not the 0 that stands
    // for the invalid sample. The band 0.5 to 1.5 holds one of three valid values.
    DlogSettings.gateIndex = 1;
    DlogSettings.gateByValue = 1;
    DlogSettings.gateValue = 0.5f;
    const DlogGatingTexts texts = Dlog_ComputeGating();
    EXPECT_EQ(texts.inside, "33.333%");
    EXPECT_EQ(Dlog_GateCentreText().substr(0, 1), "1");
}

TEST_F(GatingRecord, RelativeBandShare) {
    Install({-2.05f, -2.0f, -1.95f, -1.5f, -2.0f, 0}, {true, true, true, true, true, false});
    DlogSettings.gateIndex = 1;  // -2.0
    // The band is -2.1 to -1.9 and holds four of the five valid samples; -1.5 lies outside, and
    // the invalid one is left out of both counts.
    DlogSettings.gatePermille = 50;
    const DlogGatingTexts texts = Dlog_ComputeGating();
    EXPECT_EQ(texts.inside, "80.000%");
    EXPECT_NE(texts.low.find("-2.1"), std::string::npos) << texts.low;
    EXPECT_NE(texts.high.find("-1.9"), std::string::npos) << texts.high;
    DlogSettings.gatePermille = 1000;  // everything within 100 %
    EXPECT_EQ(Dlog_ComputeGating().inside, "100.000%");
    EXPECT_EQ(Dlog_GateWidthText(), "\u00B1100.0%");
}

// The default setup leaves no sample to read: the views and the point count start from nothing.
TEST_F(GatingRecord, TheDefaultSetupLeavesNoSampleToRead) {
    Install({1, 2, 3}, {true, true, true});
    // Shows that the log really was installed, so the zeros below come from the reset.
    ASSERT_EQ(Dlog_PublishedCount(), 3u);
    AppView_ResetPlotState();
    EXPECT_EQ(Dlog_PublishedCount(), 0u);
    EXPECT_EQ(Dlog_Record().run.sampleCount, 0u);
}

TEST_F(GatingRecord, NoValidSampleShowsQuestionMarks) {
    Install({1, 2}, {false, false});
    EXPECT_EQ(Dlog_FirstValidHistogramIndex(), -1);
    const DlogGatingTexts texts = Dlog_ComputeGating();
    EXPECT_EQ(texts.low, "?");
    EXPECT_EQ(texts.inside, "?");
    EXPECT_EQ(Dlog_GateCentreText(), "?");
}

}  // namespace
