/*
 * Drives Meas_FastLevelCheck with a made-up channel 1 record and reads the results from shared
 * globals: extremes, fresh count, busy mask and mean. The check goes by the snapshot's acquisition
 * number, so a new record needs a new number before the check returns true again. That state
 * outlives a test, so the fixture resets it before and after.
 */
#include "scope/measure/fast_levels.h"

#include <gtest/gtest.h>

#include <vector>

#include "scope/calibration/calibration.h"
#include "scope/core/sample_snapshot.h"
#include "scope/vertical/channel_settings.h"

namespace {

// Channel 1's snapshot: a record at mid-scale with one sample at `peak` and one at `dip`, inside the margins.
struct FastLevels_ : testing::Test {
    std::vector<Code> codes = std::vector<Code>(1000, CentreCode);
    std::uint32_t acquisition = 0;

    void SetUp() override {
        // The fixture's own counter restarts at 0 for each test, so a number left by an earlier
        // test could make the first record look already checked.
        MeasFastLevels[0].acquisition = 0;
        AutorangeFresh[0] = 0;
        Channels[0].display = 1;
        MeasSnapshot[0] = {};
        MeasSnapshot[0].samples = codes;
        MeasSnapshot[0].recordLength = static_cast<int>(codes.size());
    }
    void TearDown() override {
        // The snapshot only views codes, so it must let go before the fixture frees them.
        MeasSnapshot[0] = {};
        Channels[0].display = 1;
        AutorangeFresh[0] = 0;
        CalRunning = false;
        TempCalRunning = false;
    }

    void Acquire(Code peak, Code dip) {
        // Refilling at the same size keeps the buffer, so the snapshot's view stays valid.
        codes.assign(codes.size(), CentreCode);
        codes[500] = peak;
        codes[600] = dip;
        codes[50] = 255;  // in the margin: not counted
        MeasSnapshot[0].acquisition = ++acquisition;
    }
};

TEST_F(FastLevels_, ExtremesBeyond120CodesFromMidScaleAreMarkedOverRange) {
    struct Case {
        Code peak, dip;
        int top, bottom;
    };
    // From mid-scale 128, codes 248 and 8 lie exactly 120 away and keep their values; 250 and 6
    // lie 122 away and are marked.
    for (const Case& c :
         {Case{248, 8, 120, -120}, Case{250, 6, OverRangeMark, UnderRangeMark}, Case{140, 100, 12, -28}}) {
        Acquire(c.peak, c.dip);
        ASSERT_TRUE(Meas_FastLevelCheck(0));
        EXPECT_EQ(MeasFastLevels[0].top, c.top) << int{c.peak};
        EXPECT_EQ(MeasFastLevels[0].bottom, c.bottom) << int{c.dip};
    }
}

TEST_F(FastLevels_, EveryCheckOfANewAcquisitionCountsUpToTwo) {
    Acquire(140, 100);
    EXPECT_TRUE(Meas_FastLevelCheck(0));
    EXPECT_EQ(AutorangeFresh[0], 1);
    EXPECT_FALSE(Meas_FastLevelCheck(0)) << "the same acquisition again";
    EXPECT_EQ(AutorangeFresh[0], 1);
    // A hidden channel is marked over range and still counts.
    Channels[0].display = 0;
    Acquire(140, 100);
    EXPECT_TRUE(Meas_FastLevelCheck(0));
    EXPECT_EQ(MeasFastLevels[0].top, OverRangeMark);
    EXPECT_EQ(MeasFastLevels[0].bottom, OverRangeMark);
    EXPECT_EQ(AutorangeFresh[0], 2);
    Acquire(140, 100);
    EXPECT_TRUE(Meas_FastLevelCheck(0));
    EXPECT_EQ(AutorangeFresh[0], MeasFastFreshLimit);
}

TEST_F(FastLevels_, NothingIsCountedWhileACalibrationRuns) {
    CalRunning = true;
    Acquire(140, 100);
    EXPECT_TRUE(Meas_FastLevelCheck(0));
    // The levels are still measured (140 - 128 = 12); only the fresh count stands still.
    EXPECT_EQ(MeasFastLevels[0].top, 12);
    EXPECT_EQ(AutorangeFresh[0], 0);
}

}  // namespace

TEST_F(FastLevels_, AFinishedCheckSetsItsBusyBitAndATemperatureCalibrationTakesTheMean) {
    MeasFastBusyMask = 0;
    MeasFastMean[0] = -1.0F;
    MeasSnapshot[0].position = -20;  // 0 V at code 108
    Acquire(140, 100);
    ASSERT_TRUE(Meas_FastLevelCheck(0));
    EXPECT_EQ(MeasFastBusyMask, 1U);
    EXPECT_EQ(MeasFastMean[0], -1.0F) << "no mean outside a temperature calibration";

    TempCalRunning = true;
    Acquire(140, 100);
    ASSERT_TRUE(Meas_FastLevelCheck(0));
    // 800 samples at 128, one at 140 and one at 100 (the margins are left out): mean 127.985 from 108.
    EXPECT_NEAR(MeasFastMean[0], (798 * 128 + 140 + 100) / 800.0 - 108, 1e-4);

    // A record too short for the margins keeps the previous mean.
    codes.assign(150, 200);
    // The view must be taken again, since the vector's length has changed.
    MeasSnapshot[0].samples = codes;
    MeasSnapshot[0].recordLength = 150;
    MeasSnapshot[0].acquisition = ++acquisition;
    MeasFastBusyMask = 0;
    ASSERT_TRUE(Meas_FastLevelCheck(0));
    // Still 19.98; the new record of 200s would have given 200 - 108 = 92.
    EXPECT_NEAR(MeasFastMean[0], (798 * 128 + 140 + 100) / 800.0 - 108, 1e-4);
    EXPECT_EQ(MeasFastBusyMask, 1U);
}
