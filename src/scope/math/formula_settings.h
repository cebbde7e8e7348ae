// The stored formulas of advanced math and of the data log, with their numeric variables.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

// NUL-terminated.
using StoredFormula = std::array<char, 300>;
inline constexpr StoredFormula DefaultFormula{"CH1+CH1"};
// The formula's text, up to its terminator or the end of its room.
inline std::string_view Expr_StoredText(const StoredFormula& slot) {
    return {slot.data(), static_cast<std::size_t>(std::ranges::find(slot, '\0') - slot.begin())};
}

#pragma pack(push, 4)
// VAR1 or VAR2 of a formula, as the knob edits it: a mantissa DD.DDDD and a decimal exponent.
struct ExprVariable {
    std::uint8_t exponentSelected = 0;  // the knob edits the exponent, not the mantissa
    std::int8_t exponent = 0;           // -18..15
    std::int8_t digit = 6;              // edited position: 0 the sign, 1..6 the digits from the tens down
    std::int8_t negative = 0;
    float mantissa = 0;
    std::int32_t scaledMantissa = 0;  // mantissa x 10000
    double value = 0;
};

struct AdvancedMathRecord {
    StoredFormula formula = DefaultFormula;
    std::array<ExprVariable, 2> variables{};
    // 1 when the evaluator left the math data lock (MathDataMutex) held for the compiler to release. Here the lock is
    // taken only in scopes, so it is never left held; a setup may still bring a 1, which the next compile clears.
    std::uint8_t lockLeftMark = 0;
    std::array<std::uint8_t, 3> reserved{};
};

struct DlogExpressionsRecord {
    std::array<StoredFormula, 2> formulas{DefaultFormula, DefaultFormula};
    std::array<ExprVariable, 2> variables{};
    // 1 when the logging engine left the rows' lock (DlogExprMutex) held. Here the lock is taken only in scopes, so
    // it is never left held; a setup may still bring a 1, which the next compile clears.
    std::uint8_t lockLeftMark = 0;
    std::array<std::uint8_t, 3> reserved{};
};
#pragma pack(pop)
static_assert(sizeof(ExprVariable) == 20 && offsetof(ExprVariable, value) == 12);
static_assert(sizeof(AdvancedMathRecord) == 344 && sizeof(DlogExpressionsRecord) == 644);

inline AdvancedMathRecord AdvancedMathSettings;
inline DlogExpressionsRecord DlogExpressions;

// The last applied advanced-math formula. It outlives setup changes.
inline StoredFormula ParkedFormula{};
