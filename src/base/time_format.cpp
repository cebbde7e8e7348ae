#include "base/time_format.h"

#include <algorithm>
#include <array>
#include <cmath>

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

}  // namespace

float Hor_IndexToSecPerDiv(int index) {
    constexpr std::array Factors{1e-9f, 1e-6f, 1e-3f, 1.0f, 1000.0f};
    const std::size_t row = TimebaseRow(index);
    return TimebaseMantissas[row % TimebaseMantissas.size()] * Factors[row / TimebaseMantissas.size()];
}

std::string Hor_SecPerDivText(int index) {
    constexpr std::array Units{"ns", "us", "ms", "s", "ks"};
    const std::size_t row = TimebaseRow(index);
    const std::size_t step = row % TimebaseMantissas.size();
    const int decimals = 3 - static_cast<int>(step / 3);
    return Format("%.*f%s\n", decimals, TimebaseMantissas[step], Units[row / TimebaseMantissas.size()]);
}

SiMantissa Hor_FormatMantissa(float value, int width, int start) {
    const EngineeringForm form = WithinPrefixes(value, -2, 4);
    const std::string text = Format("%*.*f", width, 4 - form.integerDigits, form.mantissa);
    return {CutNumberText(text, width), value == 0 ? 1 : start + form.thousands};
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
