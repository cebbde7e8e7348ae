/*
 * Checks the stages between a converter code and a reading on the display or in the data log:
 * scaling, the choice of the next range and formatting, and also the calibration's way into file
 * bytes and back. Ranging and formatting get their input as arguments, from tables of cases.
 * Scaling reads the global DmmCalibration, which its test clears before and after. The file test
 * packs and unpacks in one go, so it shows that the two agree, not how the bytes are laid out.
 */
#include <gtest/gtest.h>

#include "platform/board/meter.h"
#include "scope/dmm/dmm_calibration.h"
#include "scope/dmm/dmm_measure.h"
#include "scope/dmm/dmm_texts.h"

namespace {

using F = DmmFunction;
namespace slot = dmmslot;

TEST(DmmScaling, DcCodesTakeTheirSignsPairAndTheZeroOnlyNearZero) {
    DmmCalibration = {};
    // Holds slot numbers, not values, so it can be fetched before the slots are filled:
    // Dmm_ScaleDc finds what is written below.
    const DcConstants dcv = Dmm_DcConstants(F::DcV, 1);
    DmmCalibration.slots[dcv.gainPositive] = 1e-6;
    // The negative gain carries the sign itself, because it multiplies a magnitude.
    DmmCalibration.slots[dcv.gainNegative] = -2e-6;
    DmmCalibration.slots[dcv.zeroPositive] = 10;
    DmmCalibration.slots[dcv.zeroNegative] = 20;
    // Below 3,000,000 the zero is added before the gain: 2,999,999 + 10 gives 3.000009. The next
    // code no longer takes it and gives exactly 3.
    EXPECT_FLOAT_EQ(Dmm_ScaleDc(dcv, 2'999'999), float(3'000'009 * 1e-6));
    EXPECT_FLOAT_EQ(Dmm_ScaleDc(dcv, 3'000'000), float(3.0));
    // 8,388,607 is already negative: its magnitude is 8,388,609.
    EXPECT_TRUE(Dmm_IsNegativeCode(8'388'607));
    EXPECT_FLOAT_EQ(Dmm_ScaleDc(dcv, 8'388'607), float(8'388'609 * -2e-6));
    // The magnitude is CodeSpan less the code, here 100, small enough to take the negative zero of
    // 20: 120 * -2e-6 is -0.00024.
    EXPECT_FLOAT_EQ(Dmm_ScaleDc(dcv, platform::meter::CodeSpan - 100), float(120 * -2e-6));
    DmmCalibration = {};
}

// The sign is given apart from the reading, as Dmm_NextRange takes it, so a row must keep the two
// in step. A next equal to range means that the meter stays.
struct RangeCase {
    F function;
    int range;
    double reading;
    bool negative;
    int next;
};

TEST(DmmRanging, StepsAtItsThresholds) {
    // Stepping up and down have separate limits, so a reading near an edge does not flip: 5.21 on
    // DcV range 1 goes up to 2, where 5 still stays and 4.9 goes back to 1.
    const RangeCase cases[] = {
        {F::DcV, 1, 5.21, false, 2},
        {F::DcV, 2, 52, false, 2},
        {F::DcV, 2, 5, false, 2},
        {F::DcV, 2, 4.9, false, 1},
        {F::DcV, 1, -5.3, true, 2},
        {F::DcV, 3, 520.5, false, 4},
        {F::DcV, 4, 499, false, 3},
        {F::AcV, 2, 4.9, false, 1},
        {F::DcMv, 1, 53, false, 2},
        {F::DcMa, 2, -49, true, 1},
        {F::Ohm, 1, 60, false, 6},
        {F::Ohm, 6, 5.9, false, 7},
        // Between 5.6 and 6 Mohm the two top ranges agree, and nothing flips.
        {F::Ohm, 7, 5.9, false, 7},
        {F::Ohm, 7, 5.5, false, 6},
        {F::Ohm, 6, 0.4, false, 5},
    };
    for (const RangeCase& c : cases) {
        EXPECT_EQ(Dmm_NextRange(c.function, c.range, c.reading, c.negative, false), c.next)
            << static_cast<int>(c.function) << " " << c.range << " " << c.reading;
    }
    // With the last argument true, the same 60 on Ohm range 1 goes up one range to 2, where the
    // table has it jump to 6.
    EXPECT_EQ(Dmm_NextRange(F::Ohm, 1, 60, false, true), 2);
}

struct TextCase {
    F function;
    int range;
    bool manual;
    double value;
    const char* reading;
};

TEST(DmmTexts, FormatsByRangeAndMarksOverload) {
    // A manual range overloads at its own limit, so 5.3 V on range 1 is OL, while without manual
    // it still reads 5.300. Resistance comes in ohms and is scaled for its range: 1234 on range 3
    // reads 1.234.
    const TextCase cases[] = {
        {F::DcV, 1, true, 5.3, "OL"},       {F::DcV, 1, false, 5.3, "5.300"},
        {F::DcV, 4, false, -1071, "-OL"},   {F::AcV, 1, false, -0.0004, "0.001"},
        {F::Ohm, 3, false, 1234, "1.234"},  {F::Ohm, 7, false, 52'000'001, "OL"},
        {F::Diode, 0, false, 2.51, "OL"},   {F::Continuity, 0, false, 30.1, "OL"},
        {F::AcA, 1, false, 9.999, "9.999"}, {F::AcA, 1, false, 10, "10.00"},
        {F::DcMv, 1, true, -53, "-OL"},     {F::DcV, 3, false, 120, "120.0"},
    };
    for (const TextCase& c : cases) {
        const DmmTexts texts = Dmm_FormatTexts({.function = c.function,
                                                .range = c.range,
                                                .manual = c.manual,
                                                .value = c.value,
                                                .maxValue = c.value,
                                                .minValue = c.value},
                                               {});
        EXPECT_EQ(texts.reading, c.reading) << static_cast<int>(c.function) << " " << c.value;
    }
    // The top of a temperature comes with the input, not from the range: 1400 is over the 1371
    // given here.
    const DmmTexts temperature = Dmm_FormatTexts({.function = F::Temperature,
                                                  .range = 1,
                                                  .manual = false,
                                                  .value = 1400,
                                                  .maxValue = 1400,
                                                  .minValue = 1400,
                                                  .tempLowLimit = 271,
                                                  .tempHighLimit = 1371},
                                                 {});
    EXPECT_EQ(temperature.reading, "OL");
    const DmmTexts extremes = Dmm_FormatTexts(
        {.function = F::DcV, .range = 3, .manual = false, .value = 12.34, .maxValue = 12.34, .minValue = 12.34}, {});
    EXPECT_EQ(extremes.max, "12.34");
    EXPECT_EQ(extremes.min, "12.34");
}

// The MIN/MAX texts take their decimals from their own magnitude, and mark what lies beyond the function's top.
TEST(DmmTexts, TheExtremesHaveTheirOwnFormatsAndMarks) {
    struct ExtremeCase {
        F function;
        int range;
        bool manual;
        double maxValue, minValue;
        const char *max, *min;
    };
    // The two texts are judged apart, and "OL" has no sign here even for -530. In the manual rows
    // an extreme within the limit stays empty. A maximum of -1 depends on the function: 0.00 in
    // AcMa, "---" in AcMv. Each resistance gets its own unit, 5.90M beside 1.200k.
    const ExtremeCase cases[] = {
        {F::AcV, 3, false, 600, 60, "600.0", "60.0"},
        {F::AcV, 3, false, 751, -1, "OL", "0.001"},
        {F::DcV, 4, false, 600, -600, "600", "-600"},
        {F::AcMv, 2, false, 530, 2, "OL", "2.00"},
        {F::AcMa, 2, false, 600, 530, "OL", "OL"},
        {F::AcMa, 2, false, 630, 630, "OL", "---"},
        {F::AcMa, 2, false, -1, 1, "0.00", "1.00"},
        {F::AcMv, 2, false, -1, 1, "---", "1.00"},
        {F::DcMa, 2, true, 530, 10, "OL", ""},
        {F::DcMa, 2, true, 500, -530, "", "OL"},
        {F::Ohm, 6, false, 5'900'000, 1200, "5.90M", "1.200k"},
    };
    for (const ExtremeCase& c : cases) {
        const DmmTexts texts = Dmm_FormatTexts({.function = c.function,
                                                .range = c.range,
                                                .manual = c.manual,
                                                .value = c.minValue,
                                                .maxValue = c.maxValue,
                                                .minValue = c.minValue},
                                               {});
        EXPECT_EQ(texts.max, c.max) << static_cast<int>(c.function) << " " << c.maxValue;
        EXPECT_EQ(texts.min, c.min) << static_cast<int>(c.function) << " " << c.minValue;
    }
}

// The data log keeps amperes to a hundredth and continuity in whole ohms, and still marks what is over the range.
TEST(DmmTexts, TheDataLogsReadingHasItsOwnDecimalsAndTheSameOverloadMarks) {
    const TextCase cases[] = {
        {F::AcA, 1, false, 9.999, "10.00"},    {F::DcA, 1, false, -2.5, "-2.50"}, {F::Continuity, 0, false, 14.6, "15"},
        {F::Continuity, 0, false, 30.1, "OL"}, {F::DcV, 1, true, 5.3, "OL"},      {F::DcV, 2, false, 12.346, "12.35"},
    };
    for (const TextCase& c : cases) {
        const std::string text = Dmm_FormatLogReading({.function = c.function,
                                                       .range = c.range,
                                                       .manual = c.manual,
                                                       .value = c.value,
                                                       .maxValue = c.value,
                                                       .minValue = c.value});
        EXPECT_EQ(text, c.reading) << static_cast<int>(c.function) << " " << c.value;
    }
}

TEST(DmmCalibrationFile, RoundTripsEverySlotAndKeepsTheTrailer) {
    DmmCalibrationRecord record;
    // Real slots get quarters, which binary holds exactly, so the comparison below can be exact.
    // The others get whole negative numbers, which truncation leaves alone and which show a lost
    // sign.
    for (int n = 0; n < DmmCalSlotCount; ++n) record.slots[n] = Dmm_SlotType(n) == DmmSlotType::Real ? n * 0.25 : -n;
    record.referenceTemp = 23;
    record.trailer = {1, 2, 3, 4};
    const auto bytes = Dmm_PackCalibration(record);
    ASSERT_EQ(bytes.size(), DmmCalFileBytes);
    const DmmCalibrationRecord back = Dmm_UnpackCalibration(bytes, {});
    EXPECT_EQ(back.slots, record.slots);
    EXPECT_EQ(back.referenceTemp, 23);
    EXPECT_EQ(back.trailer, record.trailer);

    // Integer slots truncate toward zero and saturate; a NaN is 0.
    DmmCalibrationRecord odd;
    odd.slots[slot::OhmZero] = 12.9;
    odd.slots[slot::OhmZero + 1] = -12.9;
    odd.slots[slot::OhmZero + 2] = NAN;
    odd.slots[slot::OhmZero + 3] = INFINITY;
    odd.slots[slot::OhmGain] = NAN;  // a damaged gain keeps the one before
    odd.slots[slot::OhmGain + 1] = -INFINITY;
    DmmCalibrationRecord before;
    // The fallback for both damaged gains: the infinite one must return to 1.25 just like the NaN.
    before.slots[slot::OhmGain] = before.slots[slot::OhmGain + 1] = 1.25;
    const DmmCalibrationRecord loaded = Dmm_UnpackCalibration(Dmm_PackCalibration(odd), before);
    EXPECT_EQ(loaded.slots[slot::OhmZero], 12);
    EXPECT_EQ(loaded.slots[slot::OhmZero + 1], -12);
    EXPECT_EQ(loaded.slots[slot::OhmZero + 2], 0);
    // The largest signed 32-bit integer, where infinity saturates.
    EXPECT_EQ(loaded.slots[slot::OhmZero + 3], 2147483647);
    EXPECT_EQ(loaded.slots[slot::OhmGain], 1.25);
    EXPECT_EQ(loaded.slots[slot::OhmGain + 1], 1.25);
}

}  // namespace
