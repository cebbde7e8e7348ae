#include "scope/dmm/dmm_autocal.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/board/meter.h"
#include "scope/dmm/dmm_calibration.h"
#include "scope/dmm/dmm_measure.h"

namespace {

using F = DmmFunction;
using platform::meter::CodeSpan;

// Feeds the averager from a list of codes, the last repeated; the number of calls until it completes.
int CallsToComplete(DmmAverager& averager, const std::vector<std::int64_t>& codes, int limit = 10'000) {
    std::size_t next = 0;
    const auto read = [&] { return codes[std::min(next++, codes.size() - 1)]; };
    for (int call = 1; call <= limit; ++call)
        if (Dmm_AverageStep(averager, read)) return call;
    return -1;
}

TEST(DmmAverager, SteadyCodesCompleteAfterElevenRoundsWithTheCodeAsResult) {
    DmmAverager averager;
    // 110 samples and the ten evaluations between the rounds.
    EXPECT_EQ(CallsToComplete(averager, {1'234'567}), 110 + 10);
    EXPECT_EQ(averager.result, 1'234'567);
    EXPECT_EQ(averager.samples, AverageSamples);
    EXPECT_EQ(averager.rounds, AverageRounds);
}

TEST(DmmAverager, ARoundOutsideTheBandRestartsTheCount) {
    DmmAverager averager;
    std::vector<std::int64_t> codes(30, 1000);  // three rounds at 1000
    codes.resize(40, 1100);                     // then one above: the band widens, the count starts again
    EXPECT_EQ(CallsToComplete(averager, codes), 40 + 4 + 100 + 9);
    EXPECT_EQ(averager.result, 1100);
    EXPECT_FLOAT_EQ(averager.highest, 1100);
    EXPECT_FLOAT_EQ(averager.lowest, 1000);
}

TEST(DmmAverager, CodesAtTheTopOfTheScale) {
    EXPECT_EQ(Dmm_SignedMainCode(8'388'606), 8'388'606);
    EXPECT_EQ(Dmm_SignedMainCode(8'388'607), -8'388'609);
    EXPECT_EQ(Dmm_ClippedRms(8'388'606), 8'388'606);
    EXPECT_EQ(Dmm_ClippedRms(8'388'607), 0);
}

// A zero of either sign, in any DC function, cancels: the reading of 0 V is 0 and of a value, the value.
TEST(DmmCalibrationConstants, DcZerosCancelAZeroOfEitherSign) {
    for (const F function : {F::DcV, F::DcMv, F::DcMa, F::DcA}) {
        for (const std::int64_t zero : {-40, 0, 40}) {
            DmmCalibration = {};
            const DcConstants slots = Dmm_DcConstants(function, 1);
            DmmCalibration.slots[slots.gainPositive] = 1e-6;
            DmmCalibration.slots[slots.gainNegative] = -1e-6;
            ASSERT_TRUE(Dmm_CalComputeZero(function, 1, zero));
            const auto code = [](std::int64_t signedCode) {
                return signedCode < 0 ? signedCode + CodeSpan : signedCode;
            };
            EXPECT_NEAR(Dmm_ScaleDc(slots, code(zero)), 0, 1e-9) << int(function) << " " << zero;
            EXPECT_NEAR(Dmm_ScaleDc(slots, code(zero + 1'000'000)), 1.0, 1e-6) << int(function) << " " << zero;
            EXPECT_NEAR(Dmm_ScaleDc(slots, code(zero - 1'000'000)), -1.0, 1e-6) << int(function) << " " << zero;
        }
    }
    DmmCalibration = {};
}

struct GainCase {
    F function;
    int range;
    double value;
    std::int64_t average;  // signed
};

// After the gain step the reading at the calibrator's output is the output, through the measurement's own scaling.
TEST(DmmCalibrationConstants, GainsMakeTheReadingTheCalibratorOutput) {
    const GainCase cases[] = {
        {F::DcV, 1, 4.8, 1'000'000},  {F::DcV, 1, -4.8, -1'010'000}, {F::DcV, 4, 9.6, 1'200'000},
        {F::DcMv, 2, -4.8, -990'000}, {F::DcA, 1, 4.8, 2'000'000},   {F::AcV, 3, 4.8, 1'000'000},
        {F::AcMa, 1, 4.8, 1'500'000},
    };
    for (const GainCase& c : cases) {
        DmmCalibration = {};
        const DcConstants slots = Dmm_DcConstants(c.function, c.range);
        DmmCalibration.slots[slots.zeroPositive] = -25;
        DmmCalibration.slots[slots.zeroNegative] = 25;
        ASSERT_TRUE(Dmm_CalComputeGain(c.function, c.range, c.value, c.average));
        const bool ac = c.function == F::AcV || c.function == F::AcMa;
        if (ac) {
            const int zero = c.function == F::AcV ? dmmslot::AcVZero : dmmslot::AcMaZero;
            const int gain = c.function == F::AcV ? dmmslot::AcVGain : dmmslot::AcMaGain;
            EXPECT_NEAR(Dmm_ScaleAc(zero + c.range - 1, gain + c.range - 1, c.average), c.value, 1e-5);
        } else {
            const std::int64_t code = c.average < 0 ? c.average + CodeSpan : c.average;
            EXPECT_NEAR(Dmm_ScaleDc(slots, code), c.value, 1e-5) << int(c.function) << " " << c.average;
        }
    }
    // The example of the top DC volt range: 9.6 V over 1,200,000 counts.
    DmmCalibration = {};
    ASSERT_TRUE(Dmm_CalComputeGain(F::DcV, 4, 9.6, 1'200'000));
    EXPECT_DOUBLE_EQ(DmmCalibration.slots[Dmm_DcConstants(F::DcV, 4).gainPositive], 0.000008);
    DmmCalibration = {};
}

// An average of 0 (or, for the one-signed functions, below it) gives no gain: nothing is stored and the step fails.
TEST(DmmCalibrationConstants, AnAverageWithoutAGainStoresNothing) {
    for (const F function : {F::DcV, F::AcV, F::AcA, F::Ohm}) {
        DmmCalibration = {};
        DmmCalibration.slots[dmmslot::OhmGain] = 0.5;
        DmmCalibration.slots[dmmslot::AcVGain] = 0.5;
        DmmCalibration.slots[dmmslot::AcAGain] = 0.5;
        DmmCalibration.slots[dmmslot::DcVGainPositive] = 0.5;
        const DmmCalibrationRecord before = DmmCalibration;
        EXPECT_FALSE(Dmm_CalComputeGain(function, 1, 4.8, 0)) << int(function);
        EXPECT_EQ(DmmCalibration.slots, before.slots) << int(function);
    }
    EXPECT_FALSE(Dmm_CalComputeContinuity(0));
    EXPECT_TRUE(Dmm_CalComputeContinuity(51'000));
    EXPECT_EQ(DmmCalibration.slots[dmmslot::ContinuityCount], 51'000);
    DmmCalibration = {};
}

TEST(DmmCalibrationConstants, AcZerosAboveTheirLimitCountAsZero) {
    DmmCalibration = {};
    ASSERT_TRUE(Dmm_CalComputeZero(F::AcMv, 2, 8'388'607));
    EXPECT_EQ(DmmCalibration.slots[dmmslot::AcMvZero + 1], 0);
    ASSERT_TRUE(Dmm_CalComputeZero(F::AcMa, 1, 9'000'000));
    EXPECT_EQ(DmmCalibration.slots[dmmslot::AcMaZero], -9'000'000);
    ASSERT_TRUE(Dmm_CalComputeZero(F::Ohm, 4, 300));
    EXPECT_EQ(DmmCalibration.slots[dmmslot::OhmZero + 3], -300);
    DmmCalibration = {};
}

}  // namespace

namespace {

struct TrimCase {
    F function;
    int range;
    double trimmed;       // in the function's unit
    std::int64_t counts;  // signed
};

// The trimmed reading becomes the next reading: the range's factor and a negative point's magnitude are in the gain.
TEST(DmmHandTune, TheTrimmedReadingBecomesTheNextReading) {
    const TrimCase cases[] = {
        {F::DcV, 2, 48.02, 1'000'000}, {F::DcV, 1, -4.81, -1'000'000}, {F::DcMv, 2, -480.5, -1'000'000},
        {F::AcV, 3, 480.1, 1'000'000}, {F::Ohm, 4, 48'010, 1'000'000},
    };
    for (const TrimCase& c : cases) {
        DmmCalibration = {};
        const std::int64_t raw = c.counts < 0 ? c.counts + CodeSpan : c.counts;
        ASSERT_TRUE(Dmm_CalibrateFromTrimmedReading(c.function, c.range, c.trimmed, raw)) << int(c.function);
        double reading = 0;
        if (c.function == F::AcV)
            reading = Dmm_ScaleAc(dmmslot::AcVZero + 2, dmmslot::AcVGain + 2, raw) * Dmm_RangeMultiplier(c.function, 3);
        else if (c.function == F::Ohm)
            reading = c.counts * DmmCalibration.slots[dmmslot::OhmGain + 3] * Dmm_OhmScale(4);
        else
            reading = Dmm_ScaleDc(Dmm_DcConstants(c.function, c.range), raw) * Dmm_RangeMultiplier(c.function, c.range);
        EXPECT_NEAR(reading, c.trimmed, std::abs(c.trimmed) * 1e-6) << int(c.function);
    }
    // A raw count of 0, or a trimmed value of the other sign, stores nothing.
    DmmCalibration = {};
    EXPECT_FALSE(Dmm_CalibrateFromTrimmedReading(F::DcV, 1, 4.8, 0));
    EXPECT_FALSE(Dmm_CalibrateFromTrimmedReading(F::DcV, 1, -4.8, 1'000'000));
    EXPECT_EQ(DmmCalibration.slots, DmmCalibrationRecord{}.slots);
    EXPECT_EQ(Dmm_HandTuneStep(0), 0.0001);
    EXPECT_EQ(Dmm_HandTuneStep(6), 100);
    EXPECT_EQ(Dmm_HandTuneStep(7), 0);
}

}  // namespace
