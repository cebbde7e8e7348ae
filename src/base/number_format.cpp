/*
 * Turns numbers into short texts with an SI prefix or a decimal exponent, and rewrites such texts
 * from one form to the other. Some functions take the exponent from a "%e" print, so the prefix
 * fits the rounded digits; others compare the value with thresholds or scale it by 1000 in a loop.
 * Nothing is kept between calls, and results are returned by value, except that Fmt_TextToSiText
 * also rewrites its argument.
 */
#include "base/number_format.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>

#include "base/casts.h"
#include "base/decimal.h"
#include "base/numeric.h"
#include "base/text.h"

namespace {

constexpr int LowestExponent = -12;      // of the pico range
constexpr int HighestGigaExponent = 12;  // 1e12 still reads "1000G"

// Fmt_CounterFrequency writes this text and Fmt_SiTextToExponent recognises it, so both must use
// the same constant.
constexpr std::string_view BelowCounterRange = "<2Hz";

// Needs a "%e" print of a finite number; "inf" or "nan" has no exponent and would make stoi throw,
// so callers test for finite values first.
int ExponentOf(const std::string& printed) { return std::stoi(printed.substr(printed.find('e') + 1)); }

// The number shown is magnitude x multiplier / divisor. With both factors, the small ranges scale
// by a large whole number instead of dividing by a fraction such as 0.001, which binary cannot
// hold exactly.
struct PrefixRange {
    SiRange range;
    double from;  // the thresholds below 1 are floats, so exactly 0.001 reads "1000u"
    double multiplier;
    double divisor;
    const char* letter;
};

constexpr std::array<PrefixRange, 7> PrefixRanges{{
    {SiRange::Mega, 1e6, 1, 1e6, "M"},
    {SiRange::Kilo, 1e3, 1, 1e3, "k"},
    {SiRange::Units, 1, 1, 1, ""},
    {SiRange::Milli, 1e-3f, 1e3, 1, "m"},
    {SiRange::Micro, 1e-6f, 1e6, 1, "u"},
    {SiRange::Nano, 1e-9f, 1e9, 1, "n"},
    {SiRange::Pico, 1e-12f, 1e12f, 1, "p"},
}};

// The lowest range never has decimals; what lies below it reads as zero.
std::string FormatByRange(double value, int decimals, SiRange whole, SiRange lowest) {
    // Rows run from large to small, so the first threshold reached decides: 1500 with two decimals
    // reads "1.50k". The choice precedes rounding, so 999.999 reads "1000.00" without a prefix.
    // NaN reaches no threshold and reads as zero.
    const double magnitude = Sys_AbsDouble(value);
    for (const PrefixRange& row : PrefixRanges) {
        if (row.range > lowest) break;
        if (!(magnitude >= row.from)) continue;
        const int shown = row.range == whole || row.range == lowest ? 0 : decimals;
        return Format("%s%.*f%s", value < 0 ? "-" : "", shown, magnitude * row.multiplier / row.divisor, row.letter);
    }
    return "0.0";
}

std::string FormatStyled(double mantissa, SiTextStyle style) {
    switch (style) {
    case SiTextStyle::Shortest: {
        // The fraction carries the sign of the mantissa, so a negative one takes the "%g" branch:
        // 2.5 reads "2.50", but -2.5 reads "-2.5".
        const auto fraction = static_cast<float>(mantissa - std::trunc(mantissa));
        return fraction >= 0.01f ? Format("%.2f", mantissa) : Format("%g", mantissa);
    }
    case SiTextStyle::TwoDecimals: return Format("%.2f", mantissa);
    case SiTextStyle::OneDecimal: return Format("%.1f", mantissa);
    case SiTextStyle::FiveCharacters: break;
    }
    // The cut drops digits without rounding again and counts a minus sign: 123.456 gives "123.4",
    // and -123.456 gives "-123." and then "-123".
    std::string text = Format("%.3f", mantissa).substr(0, 5);
    if (text.ends_with('.')) text.pop_back();
    return text;
}

int PrefixExponent(char letter) {
    switch (letter) {
    case 'T': return 12;
    case 'G': return 9;
    case 'M': return 6;
    case 'k':
    case 'K': return 3;
    case 'm': return -3;
    case 'u': return -6;
    case 'n': return -9;
    case 'p': return -12;
    // The end of the text, a blank or the first letter of a plain unit lands here and leaves the
    // number unscaled.
    default: return 0;
    }
}

}  // namespace

// Keeps `digits` significant digits by cutting the seven that "%e" rounded to: 12345.678 prints as
// "1.234568e+04", and with 4 digits and the unit "V" gives "12.34kV". NaN and infinity give an
// empty text.
std::string Fmt_SiValue(double value, std::string_view unit, int digits) {
    if (!std::isfinite(value)) return {};
    std::string text = Format("%e", value);
    const std::size_t point = text.find('.');
    std::size_t kept = point + static_cast<std::size_t>(std::max(digits, 0));
    const int exponent = ExponentOf(text);

    std::string_view prefix = " ";
    if (exponent < LowestExponent) {
        text = "0.000000";
    } else {
        constexpr std::array<std::string_view, 9> Prefixes{"p", "n", "u", "m", "", "k", "M", "G", "T"};
        // Exponent 12 would fall in the T row, but min() holds it at G with a shift of 3; from 13
        // on the T row is used, with a shift that may pass 3.
        const int row = exponent > HighestGigaExponent ? 8 : std::min((exponent - LowestExponent) / 3, 7);
        const auto shift = static_cast<std::size_t>(exponent - LowestExponent - 3 * row);
        prefix = Prefixes[static_cast<std::size_t>(row)];
        text.erase(text.find('e'));
        text.erase(point, 1);
        // Seven digits are too few for a large shift: 1e20 needs nine before the point, and
        // insert() throws on a position beyond the end.
        text.resize(std::max(text.size(), point + shift), '0');
        text.insert(point + shift, ".");
        kept = std::max(kept, point + shift);  // cutting a digit before the point would change the magnitude
    }
    // Pads with zeros when more digits are asked for than the print holds.
    text.resize(kept, '0');
    if (text.ends_with('.')) text.pop_back();
    return text.append(prefix).append(unit);
}

std::string Fmt_SiValueUnchecked(double value, std::string_view unit, int digits) {
    // The finite test must come first, as it guards ExponentOf. Values whose print has an exponent
    // above 12 give an empty text, without even the unit.
    if (!std::isfinite(value) || ExponentOf(Format("%e", value)) > HighestGigaExponent) return {};
    // The unit is left out here so that the blank Fmt_SiValue writes for values below the pico
    // range is the last character and can be removed.
    std::string text = Fmt_SiValue(value, {}, digits);
    if (text.ends_with(' ')) text.pop_back();
    return text.append(unit);
}

// Stops at nano: 2.7e-9 with two decimals reads "3n", and 2.7e-12 reads "0.0".
std::string Fmt_SiNumber(double value, int decimals, SiRange whole) {
    return FormatByRange(value, decimals, whole, SiRange::Nano);
}

// Goes one range lower than Fmt_SiNumber, so 2.7e-9 with two decimals reads "2.70n" and 2.7e-12
// reads "3p".
std::string Fmt_SiNumberExt(double value, int decimals, SiRange whole) {
    return FormatByRange(value, decimals, whole, SiRange::Pico);
}

// `start` is the prefix index that the value is already in: 4700 with start 1 and lastPrefix 3
// gives "4.700" and 2. At either end of the index the mantissa may stay outside 1..1000.
SiMantissa Fmt_SiMantissa(float value, int start, int lastPrefix, int zeroPrefix) {
    int prefix = start;
    for (; std::abs(value) >= 1000.0f && prefix < lastPrefix; ++prefix) value /= 1000.0f;
    for (; std::abs(value) < 1.0f && prefix > 0; --prefix) value *= 1000.0f;
    // Zero has run down to index 0 in the loop above, so the caller's own index replaces it.
    if (value == 0) return {"0.000", zeroPrefix};
    return {Format("%.3f", value), prefix};
}

// The mantissa is read back from its "%e" print as a float and scaled in single precision, which decides the last
// digit of a value that lies halfway: 123.4565 reads 123.457.
SiMantissa Fmt_SignificantDigits(float value, int width, int start) {
    constexpr int MostThousands = 4;
    constexpr std::size_t SignedMantissaLength = 9;  // "+1.234567"
    constexpr float AlmostTen = 9.999999f;
    // NaN and infinity keep these zeros and so print as zero.
    float mantissa = 0;
    int exponent = 0;
    if (std::isfinite(value)) {
        const std::string printed = Format("%+7e", value);
        exponent = ExponentOf(printed);
        mantissa = std::strtof(printed.substr(0, SignedMantissaLength).c_str(), nullptr);
        if (std::abs(mantissa) == AlmostTen) {
            mantissa = std::copysign(1.0f, mantissa);
            ++exponent;
        }
    }
    // Division rounds toward zero, so a negative remainder takes one more off: exponent -4 gives
    // -2 and a shift of 2.
    int thousands = exponent / 3 - (exponent % 3 < 0 ? 1 : 0);
    int shift = exponent - 3 * thousands;
    if (thousands > MostThousands) {  // no prefix beyond: the value keeps three integer digits
        thousands = MostThousands;
        shift = 2;
    }
    constexpr std::array<float, 3> Decades{1, 10, 100};
    const float scaled = mantissa * Decades[static_cast<std::size_t>(shift)];
    // Six significant digits whatever the shift: 1.23457, 12.3457 or 123.457. The cut below then
    // allows one character more than `width`, for the point.
    const std::string text = Format("%*.*f", width, 5 - shift, scaled);
    return {CutNumberText(text, width + 1), value == 0 ? 1 : std::clamp(start + thousands, 0, 5)};
}

std::string Fmt_CounterFrequency(float hertz) {
    // Written as a negation so that NaN is caught as well.
    if (!(hertz >= 2.0f)) return std::string(BelowCounterRange);
    // Index 1 stands for the unscaled value: 1500 gives "1.50000" and index 2.
    const auto [text, prefix] = Fmt_SignificantDigits(hertz, 6, 1);
    return text + std::string(ClampedAt(Fmt_FrequencyUnits, prefix));
}

int Fmt_SiStepCount(float value) {
    // Zero and infinity do not change when scaled, so the loops below would not end. Otherwise
    // 0.002 gives 1 and 5000 gives -1.
    if (value == 0 || !std::isfinite(value)) return 0;
    int steps = 0;
    for (; std::abs(value) >= 1000.0f; --steps) value /= 1000.0f;
    for (; std::abs(value) < 1.0f; ++steps) value *= 1000.0f;
    return steps;
}

float Fmt_TextToSiText(SiTextStyle style, std::string& text) {
    constexpr std::array Prefixes{"p", "n", "u", "m", "", "K", "M", "G", "T"};
    // Reading stops behind the number, so a prefix already in the text is ignored: "5k" counts as
    // 5. The unscaled value is what the function returns, while "2500" in the TwoDecimals style
    // becomes "2.50K".
    const double value = std::strtod(text.c_str(), nullptr);
    double mantissa = value;
    std::size_t prefix = Prefixes.size() / 2;
    // Zero never reaches 1, so it takes the lowest prefix: "0p".
    for (; std::abs(mantissa) >= 1000 && prefix + 1 < Prefixes.size(); ++prefix) mantissa /= 1000;
    for (; std::abs(mantissa) < 1 && prefix > 0; --prefix) mantissa *= 1000;
    text = FormatStyled(mantissa, style) + Prefixes[prefix];
    return static_cast<float>(value);
}

std::string Fmt_SiTextToExponent(std::string_view text, int decimals) {
    // Tested first because strtod reads nothing at "<" and would give zero; `decimals` has no
    // effect here.
    if (text == BelowCounterRange) return "2.000E+00";
    const std::string source(text);
    if (text.find_first_of("0123456789%") == std::string_view::npos) return source;

    char* behindNumber = nullptr;
    auto mantissa = static_cast<float>(std::strtod(source.c_str(), &behindNumber));
    if (!std::isfinite(mantissa)) return source;
    int exponent = 0;
    // Zero would never reach 1 in the second loop, and its prefix is dropped: "0mV" with three
    // decimals gives "0.000E+00". For "250m" the exponent goes from -3 to -1, which gives
    // "2.500E-01".
    if (mantissa != 0) {
        exponent = PrefixExponent(*behindNumber);
        for (; std::abs(mantissa) >= 10.0f; ++exponent) mantissa /= 10.0f;
        for (; std::abs(mantissa) < 1.0f; --exponent) mantissa *= 10.0f;
    }
    return Format("%.*fE%+.2d", decimals, mantissa, exponent);
}

// Meant for a text with a decimal point: "1.500" gives "1.5" and "2.000" gives "2", but "100"
// would shrink to "1".
std::string Fmt_StripTrailingZeros(std::string_view text) {
    while (text.ends_with('0')) text.remove_suffix(1);
    if (text.ends_with('.')) text.remove_suffix(1);
    return std::string(text);
}

std::string Fmt_GroupedNanoseconds(double seconds, std::string_view unit) {
    constexpr double LongestNanoseconds = 9e18;
    // Negative times and NaN become 0, and the cap keeps the conversion to a 64-bit integer in
    // range.
    const double nanoseconds = seconds > 0 ? std::min(seconds * 1e9, LongestNanoseconds) : 0;
    std::string text = std::to_string(Fmt_TruncToMultipleOf4(static_cast<std::int64_t>(nanoseconds)));
    // Works from the right, so the positions still to come stay valid: "1234568" becomes
    // "1234,568", then "1,234,568".
    for (std::size_t end = text.size(); end > 3; end -= 3) text.insert(end - 3, ",");
    return text.append(unit);
}

std::string Fmt_FixedDigitsText(double value, int digits) {
    // Fifteen digits are printed and cut, so that a value just below a round one in binary does not lose its last
    // digit.
    const std::string printed = Format("%+.14e", std::isfinite(value) ? value : 0.0);
    // The 2 covers the sign, which is printed for positive numbers too, and the point: 1.234 with
    // 4 digits gives "+1.234E+00" and a line end.
    const auto kept = static_cast<std::size_t>(2 + std::clamp(digits, 1, 15));
    return printed.substr(0, kept) + Format("E%+.2d\r\n", ExponentOf(printed));
}
