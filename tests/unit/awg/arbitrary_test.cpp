// The arbitrary waveform's shapes, levels and editor operations.
#include <gtest/gtest.h>

#include <vector>

#include "scope/awg/awg_arb.h"
#include "scope/awg/awg_driver.h"
#include "scope/awg/awg_tables.h"

namespace {

class AwgArbitrary : public testing::Test {
protected:
    AwgArbitrary() {
        AwgSettingsBlock = AwgDefaultSettings;
        Awg_Output(0).amplitude = 2;
        Awg_Output(0).offset = 0.5f;
    }
    static std::vector<int> Points(int count) { return {AwgArbPoints[0].begin(), AwgArbPoints[0].begin() + count}; }
    static void Generate(AwgModShape shape, std::uint32_t count) {
        Awg_Output(0).editor.newShape = static_cast<std::uint8_t>(shape);
        Awg_Output(0).editor.newPointCount = count;
        Awg_GenerateShape(0);
    }
};

TEST_F(AwgArbitrary, ShapesFillThePointsAsTheyShould) {
    Generate(AwgModShape::Sine, 4);
    EXPECT_EQ(Points(4), (std::vector<int>{8191, 16382, 8191, 0}));
    Generate(AwgModShape::Square, 5);
    EXPECT_EQ(Points(5), (std::vector<int>{16383, 16383, 16383, 0, 0}));
    Generate(AwgModShape::Pulse, 5);
    EXPECT_EQ(Points(5), (std::vector<int>{16383, 0, 0, 0, 0}));
    Generate(AwgModShape::Ramp, 3);
    EXPECT_EQ(Points(3), (std::vector<int>{0, 8191, 16383}));
    Generate(AwgModShape::Noise, 1000);
    EXPECT_EQ(std::ranges::count(Points(1000), 0), 0);
    EXPECT_EQ(Awg_Output(0).editor.pointCount, 1000u);
}

TEST_F(AwgArbitrary, LevelsAndCodesMapTheSpanOfTheOutput) {
    Generate(AwgModShape::Ramp, 3);
    EXPECT_FLOAT_EQ(Awg_PointToVolts(0, 1), -0.5f);
    EXPECT_FLOAT_EQ(Awg_PointToVolts(0, 3), 1.5f);
    EXPECT_EQ(Awg_VoltsToCode(0, 1.5f), 16383);
    EXPECT_EQ(Awg_VoltsToCode(0, -0.5f), 0);
    EXPECT_EQ(Awg_VoltsToCode(0, 0.5f), 8191);
}

TEST_F(AwgArbitrary, RangesStayInsideTheWaveform) {
    Generate(AwgModShape::Square, 100);
    // A clear range that reaches past the end stops at the last point, and writes nothing beyond it.
    AwgArbPoints[0][100] = 1234;
    Awg_ClearPoints(0, 98, 50);
    EXPECT_EQ(AwgArbPoints[0][97], AwgMiddleCode);
    EXPECT_EQ(AwgArbPoints[0][99], AwgMiddleCode);
    EXPECT_EQ(AwgArbPoints[0][100], 1234);
    EXPECT_EQ(AwgArbPoints[0][96], 0);

    Awg_DrawLine(0, 10, -0.5f, 1, 1.5f);  // drawn from its lower point
    EXPECT_EQ(AwgArbPoints[0][0], 16383);
    EXPECT_EQ(AwgArbPoints[0][9], 0);

    Generate(AwgModShape::Ramp, 100);
    EXPECT_FALSE(Awg_CopyPoints(0, 40, 20, 50));  // overlapping: nothing moves
    EXPECT_TRUE(Awg_CopyPoints(0, 1, 10, 91));
    EXPECT_EQ(AwgArbPoints[0][90], AwgArbPoints[0][0]);

    Awg_ScalePoints(0, 5);
    Awg_ScalePoints(0, 5);  // from the undo copy, not compounded
    EXPECT_EQ(AwgArbPoints[0][0], AwgMiddleCode - AwgMiddleCode / 2);
}

// The scale works on the table as it stood when the method was entered, so an edit made before it is scaled too.
TEST_F(AwgArbitrary, EnteringTheScaleKeepsTheEditsBeforeIt) {
    Generate(AwgModShape::Ramp, 10);
    Awg_FillPoints(0, 1, 1, 1.5f);  // the first two points at the top
    Awg_ArbEditSaveUndo(0);
    Awg_ScalePoints(0, 5);
    EXPECT_EQ(AwgArbPoints[0][1], AwgMiddleCode + (16383 - AwgMiddleCode) / 2);
}

TEST_F(AwgArbitrary, InsertingAndDeletingMoveTheRightPoints) {
    Generate(AwgModShape::Ramp, 5);
    const std::vector<int> ramp = Points(5);
    Awg_InsertPoint(0, 2);
    EXPECT_EQ(Points(6), (std::vector<int>{ramp[0], ramp[1], ramp[1], ramp[2], ramp[3], ramp[4]}));
    Awg_DeletePoint(0, 2);
    EXPECT_EQ(Points(5), ramp);
    // The last-but-one point goes, and the last one stays.
    Awg_DeletePoint(0, 4);
    EXPECT_EQ(Points(4), (std::vector<int>{ramp[0], ramp[1], ramp[2], ramp[4]}));
    Awg_DeletePoint(0, 1);
    Awg_DeletePoint(0, 1);
    Awg_DeletePoint(0, 1);  // two points are the fewest
    EXPECT_EQ(Awg_Output(0).editor.pointCount, 2u);
}

}  // namespace
