// The automatic choice of the math scale for advanced math, whose formula works on its source over time.
#pragma once

#include <array>
#include <optional>

#include "scope/math/math_settings.h"

// x as a mantissa of magnitude 1 to 10, with its sign, times 10 to the exponent.
struct DecimalParts {
    double mantissa = 0;
    int exponent = 0;
};
// Empty for 0, an infinity and not-a-number.
std::optional<DecimalParts> Math_NormaliseDecimal(double x);

// The row of the 80-row scale for the derivative, the integral or the square root of a source whose value a division,
// over time, is `valuePerDiv`; empty when that value has no decimal exponent.
std::optional<int> Math_AdvancedScaleRow(MathOperation kind, double valuePerDiv);

// Forgets the sources and values that the rescale handlers last chose from, so that each one's next rescale counts as
// a change.
void Spec_InitCaches();

// The rescale of each math function index (plus and minus share one); each tells whether it changed its target.
// Dual math and the edit function take their scale from the volts a division of the sources, the derivative, the
// integral and the square root of a formula from its source's value a division over time.
using MathRescaleHandler = bool (*)();
bool Math_RescalePlusMinus();
bool Math_RescaleMultiply();
bool Math_RescaleDivide();
bool Math_RescaleFft();
bool Math_RescaleDerivative();
bool Math_RescaleIntegral();
bool Math_RescaleSquareRoot();
inline constexpr std::array<MathRescaleHandler, 8> MathRescaleHandlers{
    Math_RescalePlusMinus, Math_RescalePlusMinus,  Math_RescaleMultiply, Math_RescaleDivide,
    Math_RescaleFft,       Math_RescaleDerivative, Math_RescaleIntegral, Math_RescaleSquareRoot};
