/*
 * Splits a float by way of its "%e" print, so that the rounding to seven digits happens in
 * decimal, and cuts printed numbers to a length.
 */
#include "base/decimal.h"

#include <array>
#include <cmath>
#include <cstdlib>

#include "base/text.h"

EngineeringForm ToEngineeringForm(float value, int maxThousands) {
    if (!std::isfinite(value)) return {};
    const std::string printed = Format("%e", value);
    const std::size_t exponentAt = printed.find('e');
    double mantissa = std::strtod(printed.substr(0, exponentAt).c_str(), nullptr);
    int exponent = std::stoi(printed.substr(exponentAt + 1));
    if (std::abs(mantissa) == 9.999999) {
        mantissa = std::copysign(1.0, mantissa);
        ++exponent;
    }

    // Floor keeps the shift within 0..2 for negative exponents too: 1.5e-4 has exponent -4, which
    // gives thousands -2, shift 2 and a mantissa of 150.
    int thousands = static_cast<int>(std::floor(exponent / 3.0));
    int shift = exponent - 3 * thousands;
    if (thousands > maxThousands) {
        thousands = maxThousands;
        shift = 2;
    }
    constexpr std::array Decades{1.0, 10.0, 100.0};
    return {mantissa * Decades[static_cast<std::size_t>(shift)], shift + 1, thousands};
}

std::string CutNumberText(std::string text, int count) {
    // The text is cut, not rounded: "-12.345" with a count of 3 keeps "-12." and comes back as
    // "-12".
    const auto kept = static_cast<std::size_t>(count + (text.starts_with('-') ? 1 : 0));
    if (text.size() > kept) text.resize(kept);
    if (text.ends_with('.')) text.pop_back();
    return text;
}
