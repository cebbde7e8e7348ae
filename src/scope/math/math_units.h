// The units of a math result. The published math record names its unit by an index of MathUnitTexts; the math
// texts name it by a code of the readouts' unit texts.
#pragma once

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdint>
#include <string_view>

#include "scope/math/formula/formula_unit.h"
#include "scope/measure/unit_texts.h"

inline constexpr std::array<std::string_view, 20> MathUnitTexts{"V",   "A",   "?",   "VV", "VA",  "AA", "V/V",
                                                                "V/A", "A/V", "A/A", "dB", "s",   "Hz", "°",
                                                                "%",   "W",   "WV",  "WA", "W/V", "W/A"};
inline constexpr std::uint8_t UnknownMathUnit = 2;

// The unit of the math result as the last scale text was built, a code of the readouts' unit texts (UnitTexts): of
// the sources under the operator, of the FFT (the spectrum view's own in that view), or of the formula, whose code is
// -1 while there is none.
inline std::atomic<int> MathResultUnit{static_cast<int>(UnitCode::Unknown)};

// The index of MathUnitTexts that names unit `code` in a math record: a level in decibels of any reference as "dB",
// and "?" for a unit that the table has not. The acquisition thread names the unit of the math record by it.
inline std::uint8_t Math_RecordUnitIndex(int code) {
    if (code < 0 || code >= static_cast<int>(UnitTexts.size())) return UnknownMathUnit;
    std::string_view text = UnitTexts[static_cast<std::size_t>(code)];
    if (text.starts_with("dB")) text = "dB";
    const auto found = std::ranges::find(MathUnitTexts, text);
    return found == MathUnitTexts.end() ? UnknownMathUnit
                                        : static_cast<std::uint8_t>(std::distance(MathUnitTexts.begin(), found));
}
