// The units of a math result, by a code of the readouts' unit texts, which the published math record names too.
#pragma once

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdint>
#include <string_view>

#include "scope/math/formula/formula_unit.h"
#include "scope/measure/unit_texts.h"

// The unit of the math result as the last scale text was built, a code of the readouts' unit texts (UnitTexts): of
// the sources under the operator, of the FFT (the spectrum view's own in that view), or of the formula, whose code is
// -1 while there is none.
inline std::atomic<int> MathResultUnit{static_cast<int>(UnitCode::Unknown)};

// The index of UnitTexts that names unit `code` in a math record, "?" for a code beyond the table. The acquisition
// thread names the unit of the math record by it.
inline std::uint8_t Math_RecordUnitIndex(int code) {
    if (code < 0 || code >= static_cast<int>(UnitTexts.size())) code = static_cast<int>(UnitCode::Unknown);
    return static_cast<std::uint8_t>(code);
}
