/*
 * Checks the conversions between numbers and readouts by comparing whole strings. Most cases turn
 * a value into digits with an SI prefix; the last two tests go the other way and start from text
 * that is already printed. The expected strings fix details that callers see, such as whether
 * digits are cut or rounded, where the prefix changes, and what zero, NaN and out-of-range values
 * give. Cutting and rounding differ from function to function, so an expectation cannot be carried
 * over from one to another.
 */
#include "base/number_format.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <tuple>

#include "base/time_format.h"
#include "base/unit_text.h"

namespace {

// Puts the digits and the prefix index into one string, so that a single comparison covers both.
// The index is a place in the unit row, not a power of ten: -0.05 gives "-50.000@1", with 1 for
// milli and 2 for no prefix.
std::string Joined(const SiMantissa& mantissa) { return mantissa.text + "@" + std::to_string(mantissa.prefix); }

// Three significant digits are cut, so 1.2399 gives 1.23. A value a hair below a prefix step is
// the exception: 999.99999 becomes 1.00k, not 999. NaN and infinity give an empty text.
TEST(NumberFormat, SiValueCutsItsDigits) {
    const std::pair<double, const char*> cases[] = {
        {1234.5, "1.23kV"}, {123456, "123kV"},  {0.00123, "1.23mV"}, {-0.5, "-500mV"},    {12.5, "12.5V"},
        {0, "0.00V"},       {1.2399, "1.23V"},  {1e-13, "0.00 V"},   {-1e-13, "0.000 V"}, {999.99999, "1.00kV"},
        {1e-12, "1.00pV"},  {2.5e13, "25.0TV"}, {NAN, ""},           {INFINITY, ""},
    };
    for (const auto& [value, text] : cases) EXPECT_EQ(Fmt_SiValue(value, "V", 3), text) << value;
    // Hertz stop at giga, while volts go on to tera.
    EXPECT_EQ(Fmt_SiValue(1.5e12, "Hz", 4), "1500GHz");
    EXPECT_EQ(Fmt_SiValueUnchecked(1e-13, "s", 3), "0.00s");
    EXPECT_EQ(Fmt_SiValueUnchecked(1e13, "s", 3), "");
}

// The digit count limits the decimals, not the whole part: -250 with two digits stays -250.
TEST(NumberFormat, SiValueKeepsTheMagnitudeWhenDigitsAreShort) {
    EXPECT_EQ(Fmt_SiValue(1e12, "Hz", 3), "1000GHz");
    EXPECT_EQ(Fmt_SiValue(-250, "V", 2), "-250V");
    EXPECT_EQ(Fmt_SiValue(123456, "V", 1), "123kV");
}

TEST(NumberFormat, SiNumberPicksItsRangeByFloatThresholds) {
    // As a float, 0.001 is slightly above the double 0.001, so this value falls below the milli
    // threshold and stays in micro.
    EXPECT_EQ(Fmt_SiNumber(0.001, 2), "1000u");
    EXPECT_EQ(Fmt_SiNumber(0.0015, 2), "1.50m");
    EXPECT_EQ(Fmt_SiNumber(-2500, 3), "-2.500k");
    EXPECT_EQ(Fmt_SiNumber(2.4e6, 2, SiRange::Mega), "2M");
    EXPECT_EQ(Fmt_SiNumber(4.4e-9, 2), "4n");
    EXPECT_EQ(Fmt_SiNumber(0, 2), "0.0");
    EXPECT_EQ(Fmt_SiNumberExt(4.4e-9, 6), "4.400000n");
    EXPECT_EQ(Fmt_SiNumberExt(5e-12, 3), "5p");
}

TEST(NumberFormat, MantissasStayInTheirUnitRow) {
    EXPECT_EQ(Joined(Fmt_SiMantissa(-0.05f, 2)), "-50.000@1");
    EXPECT_EQ(Joined(Fmt_SiMantissa(5e6f, 3)), "5000000.000@3");
    EXPECT_EQ(Joined(Fmt_SiMantissa(0, 0)), "0.000@2");
    EXPECT_EQ(Joined(Hor_FormatMantissa(1e-5f, 5, 2)), "10.00@0");
    EXPECT_EQ(Joined(Hor_FormatMantissa(0.1234567f, 5, 2)), "123.5@1");
    EXPECT_EQ(Joined(Hor_FormatMantissa(9.999999e-4f, 5, 2)), "1.000@1");
    EXPECT_EQ(Joined(Hor_FormatMantissa(-0.5f, 4, 2)), "-500@1");
    EXPECT_EQ(Joined(Hor_FormatMantissa(5e-7f, 5, 2)), "0.500@0");
    // The digits come from the value as "%e" rounds it: 731.150031 is not cut to a tie that rounds down.
    EXPECT_EQ(Joined(Hor_FormatMantissa(0.73115003f, 5, 2)), "731.2@1");
    EXPECT_EQ(Joined(Hor_FormatMantissa(2.5e14f, 5, 2)), "250.0@6");  // the last row: 100 times the mantissa
    // Counts the factors of 1000 that bring the magnitude to between 1 and 1000: two up for 2e-6,
    // one down for 4000. The sign of the value plays no part.
    EXPECT_EQ(Fmt_SiStepCount(2e-6f), 2);
    EXPECT_EQ(Fmt_SiStepCount(-4000), -1);
    EXPECT_EQ(UnitText(UnitRow::Microvolts, 1) + UnitText(54) + UnitText(162), "mVV/AdBm");
}

TEST(NumberFormat, CounterAndTimeReadouts) {
    EXPECT_EQ(Fmt_CounterFrequency(1.99f), "<2Hz");
    EXPECT_EQ(Fmt_CounterFrequency(2), "2.00000Hz");
    EXPECT_EQ(Fmt_CounterFrequency(12500), "12.5000kHz");
    // The mantissa is scaled as a float: the halfway digit goes the way single precision takes it.
    EXPECT_EQ(Fmt_CounterFrequency(123.4565f), "123.457Hz");
    EXPECT_EQ(Fmt_CounterFrequency(333333.5f), "333.333kHz");
    EXPECT_EQ(Fmt_SignificantDigits(-0.0456f, 4, 1).text, "-45.60");
    EXPECT_EQ(Fmt_SignificantDigits(-0.0456f, 4, 1).prefix, 0);
    EXPECT_EQ(Hor_FormatEngText(0.001f), "1.00000ms");
    EXPECT_EQ(Hor_FormatEngText(-2.5e-8f), "-25.0000ns");
    EXPECT_EQ(Hor_FormatEngText(0), "0.00000s");
    // Round values whose float sits a hair below them, scaled to tens and units of their prefix.
    EXPECT_EQ(Hor_FormatEngText(26.2e-9f), "26.2000ns");
    EXPECT_EQ(Hor_FormatEngText(6.6e-9f), "6.60000ns");
    EXPECT_EQ(Hor_FormatEngText(-131.4e-6f), "-131.400us");
    EXPECT_EQ(Hor_FormatEngText(26.19996e-9f), "26.1999ns");  // the digits are cut, not rounded
    // The index climbs in 1-2-5 steps from 1 ns, three to a decade: index 12 is four decades up,
    // 10 us. The text ends with a newline.
    for (const auto& [index, seconds, shown] : {std::tuple{0, 1e-9f, "1.000ns\n"},
                                                {12, 10e-6f, "10.00us\n"},
                                                {26, 0.5f, "500.0ms\n"},
                                                {36, 1000.0f, "1.000ks\n"}}) {
        std::string text;
        EXPECT_FLOAT_EQ(Hor_IndexToSecPerDiv(index, &text), seconds) << index;
        EXPECT_EQ(text, shown) << index;
    }
    // The count is cut to a multiple of 4 ns: 1,234,567 becomes 1,234,564, and 123 becomes 120.
    EXPECT_EQ(Fmt_GroupedNanoseconds(0.001234567), "1,234,564ns");
    EXPECT_EQ(Fmt_GroupedNanoseconds(123e-9), "120ns");
    EXPECT_EQ(Fmt_FixedDigitsText(-0.0012349, 4), "-1.234E-03\r\n");
}

// A text without a number comes back unchanged. The exponent is chosen before the mantissa is
// rounded, so 9.9996 gives 10.000E+00 and not 1.000E+01.
TEST(NumberFormat, ReadoutsBecomeReplies) {
    const std::pair<const char*, const char*> cases[] = {
        {"2.00mV", "2.000E-03"}, {"12.5kHz", "1.250E+04"},  {"-500us", "-5.000E-04"}, {"0.00mV", "0.000E+00"},
        {"<2Hz", "2.000E+00"},   {"9.9996V", "10.000E+00"}, {"Off", "Off"},           {"----", "----"},
    };
    for (const auto& [text, reply] : cases) EXPECT_EQ(Fmt_SiTextToExponent(text), reply);
}

TEST(NumberFormat, PlainNumbersGetAPrefix) {
    const std::tuple<SiTextStyle, std::string, const char*> cases[] = {
        {SiTextStyle::FiveCharacters, "1.23456E+03", "1.235K"},
        {SiTextStyle::FiveCharacters, "-1.234E-04", "-123u"},
        {SiTextStyle::Shortest, "-1.5E+00", "-1.5"},
        {SiTextStyle::Shortest, "2.5E-03", "2.50m"},
        {SiTextStyle::Shortest, "5E+02", "500"},
        {SiTextStyle::OneDecimal, "0", "0.0p"},
        {SiTextStyle::Shortest, "0.000000e+00", "0p"},
    };
    // Taken by copy because the call overwrites the text with its result; for the same reason the
    // number is parsed before the call.
    for (auto [style, text, expected] : cases) {
        const float value = std::stof(text);
        EXPECT_EQ(Fmt_TextToSiText(style, text), value);
        EXPECT_EQ(text, expected);
    }
}

}  // namespace
