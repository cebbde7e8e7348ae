// The pods' thresholds: knob steps within the converter's span, and the logic-family presets.
#include "scope/la/la_threshold.h"

#include <gtest/gtest.h>

#include "scope/la/la_layout.h"
#include "scope/seams/la_hooks.h"

namespace {

// The thresholds live in the global settings block, so it is reset on both sides of a test and
// neither a preset nor a user value carries over.
class Thresholds : public testing::Test {
protected:
    void SetUp() override { LaSettingsBlock = {}; }
    void TearDown() override { LaSettingsBlock = {}; }
    // ASSERT_TRUE needs a function that returns void, and on failure it leaves only this helper;
    // the calling test goes on.
    static void setPod(int pod, float volts) { ASSERT_TRUE(La_SetPodThreshold(pod, 0, volts)); }
};

TEST_F(Thresholds, KnobStepsStopAtTheSpanAndJustBelowZeroIsZero) {
    // From 4.99 V a step of 30 mV would reach 5.02 V and is cut to 5.0 V. That still moves the
    // threshold, so the step returns true; the next one starts at the limit, changes nothing and
    // returns false.
    setPod(0, 4.99f);
    // Step 2 is 30 mV in the pods' own menu.
    EXPECT_TRUE(La_SourceThresholdStep(2, 1, ThresholdAction::PodKnob));
    EXPECT_FLOAT_EQ(La_ThresholdVolts(3), 5.0f);
    EXPECT_FALSE(La_SourceThresholdStep(1, 1, ThresholdAction::PodKnob));
    // Pod 2 covers channels 8 to 11, so a step made through channel 8 is read back on channel 11.
    // One step down from 5 mV would pass zero and lands on it.
    setPod(2, 0.005f);
    EXPECT_TRUE(La_SourceThresholdStep(-1, 8, ThresholdAction::LineKnob));
    EXPECT_FLOAT_EQ(La_ThresholdVolts(11), 0.0f);
    // The line menus' step 3 is 50 mV, the pods' 100 mV.
    EXPECT_TRUE(La_SourceThresholdStep(3, 8, ThresholdAction::LineKnob));
    EXPECT_FLOAT_EQ(La_ThresholdVolts(8), 0.05f);
    EXPECT_TRUE(La_SourceThresholdStep(3, 8, ThresholdAction::PodKnob));
    EXPECT_FLOAT_EQ(La_ThresholdVolts(8), 0.15f);
}

TEST_F(Thresholds, APresetSetsItsPodAloneAndTheKnobGoesBackToUser) {
    // Preset 6 gives 3.7 V to channels 4 to 7, while pod 0 stays at its 1.4 V and the stored user
    // threshold at 1.3 V.
    La_ThresholdPresetKey(1, 6);
    for (int channel = 4; channel < 8; ++channel) EXPECT_FLOAT_EQ(La_ThresholdVolts(channel), 3.7f);
    EXPECT_FLOAT_EQ(La_ThresholdVolts(0), 1.4f);
    EXPECT_FLOAT_EQ(LaSettingsBlock.userThreshold, 1.3f);
    EXPECT_FLOAT_EQ(La_PodPresetThreshold(1), 3.7f);
    La_ThresholdPresetKey(1, 7);
    EXPECT_FLOAT_EQ(La_ThresholdVolts(5), 0.0f);
    // The knob starts from the preset's 0 V, not from the stored 1.3 V, so one 10 mV step leaves
    // 0.01 V as the new user threshold.
    EXPECT_TRUE(La_SourceThresholdStep(1, 5, ThresholdAction::PodKnob));
    EXPECT_EQ(LaSettingsBlock.thresholdPreset[1], 0);
    EXPECT_FLOAT_EQ(LaSettingsBlock.userThreshold, 0.01f);
    EXPECT_FLOAT_EQ(La_PodPresetThreshold(1), 0.01f);
}

}  // namespace
