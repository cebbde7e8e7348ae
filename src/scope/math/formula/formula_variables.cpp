// VAR1 and VAR2 of formulas: a mantissa DD.DDDD with a sign, edited a digit at a time, and a decimal exponent.
#include <algorithm>
#include <array>
#include <cmath>

#include "scope/math/formula/formula.h"

namespace {

constexpr int MinExponent = -18, MaxExponent = 15;
constexpr int SignDigit = 0, LastDigit = 6;
constexpr std::int32_t LargestMantissa = 100000;  // 10.0000
constexpr std::array<std::int32_t, LastDigit> DigitWeights{100000, 10000, 1000, 100, 10, 1};
constexpr float MantissaScale = 10000;

}  // namespace

// A positive step lowers the value, as the knob does everywhere.
void Expr_StepNumberField(ExprVariable& variable, bool exponent, int step) {
    step = std::clamp(step, -1, 1);
    variable.exponentSelected = exponent;
    if (exponent) {
        variable.exponent = static_cast<std::int8_t>(std::clamp(variable.exponent - step, MinExponent, MaxExponent));
    } else if (variable.digit == SignDigit) {
        const int negative = std::clamp(variable.negative - step, 0, 1);
        if (negative != variable.negative) variable.scaledMantissa = -variable.scaledMantissa;
        variable.negative = static_cast<std::int8_t>(negative);
    } else {
        const std::int32_t weight = DigitWeights[std::clamp<int>(variable.digit, 1, LastDigit) - 1];
        std::int32_t mantissa = variable.scaledMantissa - step * weight;
        // The sign stays as it is set: a value does not cross zero, and stops at the largest mantissa.
        mantissa =
            variable.negative ? std::clamp(mantissa, -LargestMantissa, 0) : std::clamp(mantissa, 0, LargestMantissa);
        variable.scaledMantissa = mantissa;
    }
    variable.mantissa = static_cast<float>(variable.scaledMantissa) / MantissaScale;
    variable.value = variable.mantissa * std::pow(10.0, variable.exponent);
    Expr_ArmAutoRange();
}

void Expr_MoveEditedDigit(ExprVariable& variable, int step) {
    variable.digit = static_cast<std::int8_t>(std::clamp(variable.digit + step, SignDigit, LastDigit));
    variable.exponentSelected = 0;
}
