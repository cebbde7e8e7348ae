// The edit function in integer arithmetic: two channels combined by an operator into a record at the edit function's
// own scale, centred on 128 and kept to 16 bits, which the FFT or a formula then reads. Scales are a 16-bit mantissa
// and a binary shift (m x 2^-s); products are formed in 64 bits and brought down with a rounding shift.
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "scope/acq/code.h"
#include "scope/math/math_converters.h"

// A channel of the edit function: its 0 V code, its volts a division with the probe, and the indices they come from.
struct MathFixedOperand {
    int zero = CentreCode;
    FixedScale scale{};
    int scaleIndex = 0;
    int probeIndex = 0;
};

struct MathFixedOperands {
    MathFixedOperand a, b;
    MathOutput out;
};

// 1 / the output scale: of the plus/minus table (18 rows) and of the 80-row math table.
FixedScale Math_VoltsReciprocal(int row);
FixedScale Math_ScaleReciprocal(int row);
// 10^m for m >= 0, and 32768 x 10^m for m < 0 (whose users add 15 to the shift), for m = -11..9.
FixedScale Math_DecadeScale(int decade);

using MathOperatorFn = void (*)(std::span<const Code> a, std::span<const Code> b, std::span<Code> out,
                                const MathFixedOperands& operands);
void Math_AddFixed(std::span<const Code> a, std::span<const Code> b, std::span<Code> out,
                   const MathFixedOperands& operands);
void Math_SubtractFixed(std::span<const Code> a, std::span<const Code> b, std::span<Code> out,
                        const MathFixedOperands& operands);
void Math_MultiplyFixed(std::span<const Code> a, std::span<const Code> b, std::span<Code> out,
                        const MathFixedOperands& operands);
void Math_DivideFixed(std::span<const Code> a, std::span<const Code> b, std::span<Code> out,
                      const MathFixedOperands& operands);
// The square root of a record above its zero code, in fixed point; code 0 is kept for samples below the zero code.
void Math_SquareRoot(std::span<const Code> a, std::span<const Code> b, std::span<std::uint16_t> out,
                     const MathOperands& operands);
// The value a division of the edit function's scale row, as the square root takes it for its input: of the plus/minus
// table, or of the 80-row math table.
FixedScale Math_EditFunctionScale(bool multiplyDivide, int row);

// By the edit function's operator.
inline constexpr std::array<MathOperatorFn, 4> MathOperatorHandlers{Math_AddFixed, Math_SubtractFixed,
                                                                    Math_MultiplyFixed, Math_DivideFixed};
