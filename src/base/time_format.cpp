#include "base/time_format.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>

#include "base/decimal.h"
#include "base/text.h"
#include "base/unit_text.h"

namespace {

constexpr int LastTimebaseIndex = 36;
constexpr std::array<float, 9> TimebaseMantissas{1, 2, 5, 10, 20, 50, 100, 200, 500};
constexpr int SecondsPrefix = 4;  // in the row that starts at picoseconds

std::size_t TimebaseRow(int index) { return static_cast<std::size_t>(std::clamp(index, 0, LastTimebaseIndex)); }

// A value below the lowest prefix is shown as a fraction of that prefix.
EngineeringForm WithinPrefixes(float value, int minThousands, int maxThousands) {
    EngineeringForm form = ToEngineeringForm(value, maxThousands);
    if (form.thousands >= minThousands) return form;
    return {form.mantissa * std::pow(1000.0, form.thousands - minThousands), 1, minThousands};
}

// The value as "%e" prints it: a mantissa of seven digits and its decimal exponent. A mantissa that prints as 9.999999
// is taken as 1 of the next decade.
struct ScientificForm {
    float mantissa;
    int exponent;
};
ScientificForm ToScientificForm(float value) {
    const std::string text = Format("%e", value);
    const std::size_t mark = text.find('e');
    ScientificForm form{std::strtof(text.substr(0, mark).c_str(), nullptr), std::atoi(text.c_str() + mark + 1)};
    constexpr float AlmostTen = 9.999999f;
    if (std::abs(form.mantissa) == AlmostTen) {
        form.mantissa = form.mantissa > 0 ? 1 : -1;
        ++form.exponent;
    }
    return form;
}

constexpr int FloorDiv(int a, int b) { return a / b - (a % b < 0 ? 1 : 0); }
constexpr int FloorMod(int a, int b) { return a - FloorDiv(a, b) * b; }

}  // namespace

float Hor_IndexToSecPerDiv(int index, std::string* text) {
    constexpr std::array Factors{1e-9f, 1e-6f, 1e-3f, 1.0f, 1000.0f};
    constexpr std::array Units{"ns", "us", "ms", "s", "ks"};
    const std::size_t row = TimebaseRow(index);
    const std::size_t step = row % TimebaseMantissas.size(), unit = row / TimebaseMantissas.size();
    if (text) {
        const int decimals = 3 - static_cast<int>(step / 3);
        *text = Format("%.*f%s\n", decimals, TimebaseMantissas[step], Units[unit]);
    }
    return TimebaseMantissas[step] * Factors[unit];
}

SiMantissa Hor_FormatMantissa(float value, int width, int start) {
    constexpr int LowestDecade = -5, HighestDecade = 15;  // E, the digits before the point of the plain value
    constexpr int LowestThousands = -2, HighestThousands = 4;
    const ScientificForm form = ToScientificForm(value);
    const int decade = form.exponent + 1;
    if (decade < LowestDecade) {
        const EngineeringForm small = WithinPrefixes(value, LowestThousands, HighestThousands);
        return {CutNumberText(Format("%*.*f", width, 4 - small.integerDigits, small.mantissa), width),
                start + small.thousands};
    }
    // The "%e" mantissa, moved to one, two or three digits before the point in single precision.
    constexpr std::array<float, 3> Shifts{1, 10, 100};
    const int place = decade >= HighestDecade ? 2 : FloorMod(decade - 1, 3);
    const std::string text = Format("%*.*f", width, 3 - place, form.mantissa * Shifts[place]);
    const int thousands = std::min(FloorDiv(decade - 1, 3), HighestThousands);
    return {CutNumberText(text, width), value == 0 ? 1 : start + thousands};
}

SiMantissa Hor_FormatMantissaWide(float value, int width, int start) {
    const EngineeringForm form = WithinPrefixes(value, -4, 3);
    const std::string text = Format("%*.*f", width, width, form.mantissa);
    return {CutNumberText(text, width), value == 0 ? SecondsPrefix : std::clamp(start + form.thousands, 0, 7)};
}

std::string Hor_FormatEngText(float seconds) {
    const auto [text, prefix] = Hor_FormatMantissaWide(seconds, 7, SecondsPrefix);
    return text + UnitText(UnitRow::Picoseconds, prefix);
}

std::string Hor_TimebaseText(int index) {
    constexpr std::array Steps{1, 2, 5, 10, 20, 50, 100, 200, 500};
    constexpr std::array Units{"ns", "us", "ms", "s", "ks"};
    constexpr int StepsPerUnit = Steps.size();
    index = std::clamp(index, 0, 4 * StepsPerUnit);
    return Format("%d%s", Steps[index % StepsPerUnit], Units[index / StepsPerUnit]);
}
