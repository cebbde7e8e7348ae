// The generator's calibration data: its grid, its corrections between the points, and its failed blocks.
#include <gtest/gtest.h>

#include "scope/awg/awg_calibration.h"
#include "scope/awg/awg_model.h"

namespace {

class AwgCalibrationData : public testing::Test {
protected:
    AwgCalibrationData() {
        AwgSettingsBlock = AwgDefaultSettings;
        AwgCalData = {};
    }
    ~AwgCalibrationData() override { AwgCalData = {}; }
};

TEST_F(AwgCalibrationData, TheGridEndsWhereItSays) {
    EXPECT_FLOAT_EQ(Awg_CalDcPoint(false, 25), 1.0f);
    EXPECT_FLOAT_EQ(Awg_CalDcPoint(true, 0), 1.0f);
    EXPECT_FLOAT_EQ(Awg_CalDcPoint(true, 37), 2.48f);
    EXPECT_FLOAT_EQ(Awg_CalDcPoint(true, 38), 2.5f);
    EXPECT_EQ(Awg_CalAmplitudePoints(0).size(), 8u);
    EXPECT_EQ(Awg_CalAmplitudePoints(1).size(), 9u);
    EXPECT_FLOAT_EQ(Awg_CalMeasuredAmplitude(1, 8), 1.599f);
    EXPECT_EQ(Awg_CalNominalAmplitudeCode(1, 1.0f), 43067);
}

TEST_F(AwgCalibrationData, CorrectionsAreInterpolatedBetweenTheirPoints) {
    AwgCalBlock& block = AwgCalData[0];
    AwgChannelSettings& s = Awg_Output(0);
    s.highImpedance = 1;
    // Range type 1: amplitude 0.3 V lies halfway from 0.2 V to 0.4 V.
    block.amplitudeCorrection[1][1] = 100;
    block.amplitudeCorrection[1][2] = 200;
    s.amplitude = 0.3f;
    s.offset = 0;
    EXPECT_EQ(Awg_LevelCorrections(0).amplitude, 150);
    // Offset -0.50 V: between -0.48 V and -0.52 V, points 12 and 13 of the negative set A.
    block.correctionA[1].values[1][12] = -40;
    block.correctionA[1].values[1][13] = -80;
    s.offset = -0.5f;
    EXPECT_NEAR(Awg_LevelCorrections(0).offset, -60, 1);
    // A large offset takes set B and the large-offset amplitude case.
    block.correctionB[0].values[1][5] = 30;
    block.correctionB[0].values[1][6] = 30;
    s.offset = 1.22f;
    EXPECT_EQ(Awg_LevelCorrections(0).offset, 30);
    // The other output has none.
    EXPECT_EQ(Awg_LevelCorrections(1).amplitude, 0);
}

TEST_F(AwgCalibrationData, AFailedBlockLosesItsTablesAndKeepsItsTexts) {
    Awg_CalResetAndSave(1);  // the file cannot be written here, which loses nothing in memory
    AwgCalData[0].amplitudeCorrection[0][0] = 7;
    AwgCalData[1].amplitudeCorrection[0][0] = 9;
    AwgCalData[1].correctionB[1].values[2][20] = 11;
    Awg_CalDiscardFailed();
    EXPECT_EQ(AwgCalData[0].amplitudeCorrection[0][0], 7);
    EXPECT_EQ(AwgCalData[1].amplitudeCorrection[0][0], 0);
    EXPECT_EQ(AwgCalData[1].correctionB[1].values[2][20], 0);
    EXPECT_EQ(Awg_CalStatusText(1), "[Failure]");
    EXPECT_EQ(Awg_CalStatusText(0), "");
    Awg_CalMarkSuccess(AwgCalBoth);
    EXPECT_EQ(Awg_CalStatusText(0), "[Success]");
}

}  // namespace
