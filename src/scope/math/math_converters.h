// The math waveform from the codes of its sources: sum, difference, product and quotient as screen codes of the math
// scale, and the edit function (two channels combined at full range, for the FFT).
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "scope/acq/code.h"

// Volts a division of the plus/minus scale, and of the 80-row math scale (1-2-5 from 2e-12; row 35 is 1).
inline constexpr int VoltsScaleRows = 18;
inline constexpr int MathScaleRows = 80;
inline constexpr int MultiplyDivideRows = 60;
inline constexpr int MathScaleUnitRow = 35;
float Math_VoltsScale(int row);
float Math_ScaleValue(int row);

// A scale as a 16-bit mantissa and a binary shift: mantissa x 2^-shift.
struct FixedScale {
    std::int32_t mantissa = 1;
    int shift = 0;  // negative: a left shift
};

// A source of the math: its 0 V code and its volts a division with the probe, also in fixed point.
struct MathOperand {
    int zero = CentreCode;
    float voltsPerDiv = 1;
    FixedScale fixed{};
};

// The output: scale row, the code of 0, and the range the codes are limited to.
struct MathOutput {
    int scaleIndex = 0;
    int offset = CentreCode;
    int low = 0;
    int high = MaxCode;
};
inline constexpr MathOutput EditFunctionOutput{.offset = CentreCode, .low = -32768, .high = 32767};

struct MathOperands {
    MathOperand a, b;
    MathOutput out;
    float sampleRate = 0;  // samples a second of the record that the derivative and the integral run over
};

using MathConverter = void (*)(std::span<const Code> a, std::span<const Code> b, std::span<std::uint16_t> out,
                               const MathOperands& operands);

// The four dual-source operators. As on the board's vector unit, the samples of whole groups of four truncate and
// the remainder rounds.
void Math_AddFloat(std::span<const Code> a, std::span<const Code> b, std::span<std::uint16_t> out,
                   const MathOperands& operands);
void Math_SubtractFloat(std::span<const Code> a, std::span<const Code> b, std::span<std::uint16_t> out,
                        const MathOperands& operands);
void Math_MultiplyFloat(std::span<const Code> a, std::span<const Code> b, std::span<std::uint16_t> out,
                        const MathOperands& operands);
void Math_DivideFloat(std::span<const Code> a, std::span<const Code> b, std::span<std::uint16_t> out,
                      const MathOperands& operands);

// The rate of change of a record, in units of the output scale a division: each difference is taken from a[i] to
// b[i + 1] (the same record, for a formula on one source); the last point repeats the one before it.
void Math_Differentiate(std::span<const Code> a, std::span<const Code> b, std::span<std::uint16_t> out,
                        const MathOperands& operands);
// The running integral of a record above its zero code.
void Math_Integrate(std::span<const Code> a, std::span<const Code> b, std::span<std::uint16_t> out,
                    const MathOperands& operands);

// The value of one pair of samples, before it becomes a code; 0 / 0 counts as 1 and x / 0 as x.
double Math_DualValue(int op, int dA, int dB, const MathOperands& operands);
