// The automatic choice of the math scale for advanced math, whose formula works on its source over time.
#pragma once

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
