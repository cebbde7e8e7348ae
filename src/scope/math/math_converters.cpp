#include "scope/math/math_converters.h"

#include <algorithm>
#include <cmath>

#include "base/casts.h"

namespace {

constexpr std::array<float, 3> Series{1, 2, 5};

// 1-2-5 from 2 x 10^decade.
double SeriesValue(int row, int firstDecade) {
    const int shifted = row + 1;  // the series starts at its second step
    return Series[static_cast<std::size_t>(shifted % 3)] * std::pow(10.0, firstDecade + shifted / 3);
}

enum Operator { Plus, Minus, Times, Quotient };

// What one pair of differences becomes, in units of the output scale. The operators scale in single precision, as
// the vector unit does.
struct Factor {
    int op;
    float value;
};

Factor OperatorFactor(int op, const MathOperands& operands) {
    const float va = operands.a.voltsPerDiv, vb = operands.b.voltsPerDiv;
    const int s = operands.out.scaleIndex;
    switch (op) {
    case Times: return {op, va * vb / (Math_ScaleValue(s) * 25)};
    case Quotient: return {op, vb != 0 ? va * 25 / (vb * Math_ScaleValue(s)) : 0};
    default: return {op, 1 / Math_VoltsScale(s)};  // the reciprocal of the volts scale
    }
}

// The quotient is exact: the board's reciprocal estimate leaves exact quotients a hair low, so that 2 V / 1 V truncated
// would show a code short of two divisions.
double Apply(const Factor& factor, int dA, int dB, const MathOperands& operands) {
    const auto volts = [](int d, float voltsPerDiv) { return static_cast<float>(d) * voltsPerDiv; };
    switch (factor.op) {
    case Plus: return (volts(dA, operands.a.voltsPerDiv) + volts(dB, operands.b.voltsPerDiv)) * factor.value;
    case Minus: return (volts(dA, operands.a.voltsPerDiv) - volts(dB, operands.b.voltsPerDiv)) * factor.value;
    case Times: return static_cast<float>(dA * dB) * factor.value;
    default:
        if (dB == 0) return static_cast<float>(dA == 0 ? 1 : dA) * factor.value;
        return static_cast<float>(dA) / static_cast<float>(dB) * factor.value;
    }
}

std::int64_t Limit(std::int64_t code, const MathOutput& out) {
    return std::clamp<std::int64_t>(code, out.low, out.high);
}

void Convert(int op, std::span<const Code> a, std::span<const Code> b, std::span<std::uint16_t> out,
             const MathOperands& operands) {
    const std::size_t count = std::min({a.size(), b.size(), out.size()});
    const Factor factor = OperatorFactor(op, operands);
    const auto value = [&](std::size_t i) {
        return Apply(factor, a[i] - operands.a.zero, b[i] - operands.b.zero, operands);
    };
    const std::size_t grouped = count / 4 * 4;
    // The remainder, done first, rounds to nearest, below zero too (a half added and truncated toward zero would move
    // an exact negative value up a code); the groups of four truncate toward zero.
    for (std::size_t i = grouped; i < count; ++i)
        out[i] = static_cast<std::uint16_t>(Limit(
            SaturateCast<std::int32_t>(std::floor(value(i) + 0.5)) + std::int64_t{operands.out.offset}, operands.out));
    for (std::size_t i = 0; i < grouped; ++i)
        out[i] = static_cast<std::uint16_t>(
            Limit(SaturateCast<std::int32_t>(value(i)) + std::int64_t{operands.out.offset}, operands.out));
}

// A value in output codes, rounded to nearest in 64 bits (below zero too), then placed at the offset.
std::uint16_t RoundedCode(double value, const MathOutput& out) {
    return static_cast<std::uint16_t>(Limit(SaturateCast<std::int64_t>(std::floor(value + 0.5)) + out.offset, out));
}

}  // namespace

float Math_VoltsScale(int row) { return static_cast<float>(SeriesValue(std::clamp(row, 0, VoltsScaleRows - 1), -3)); }
float Math_ScaleValue(int row) { return static_cast<float>(SeriesValue(std::clamp(row, 0, MathScaleRows - 1), -12)); }

double Math_DualValue(int op, int dA, int dB, const MathOperands& operands) {
    return Apply(OperatorFactor(op, operands), dA, dB, operands);
}

void Math_AddFloat(std::span<const Code> a, std::span<const Code> b, std::span<std::uint16_t> out,
                   const MathOperands& operands) {
    Convert(Plus, a, b, out, operands);
}
void Math_SubtractFloat(std::span<const Code> a, std::span<const Code> b, std::span<std::uint16_t> out,
                        const MathOperands& operands) {
    Convert(Minus, a, b, out, operands);
}
void Math_MultiplyFloat(std::span<const Code> a, std::span<const Code> b, std::span<std::uint16_t> out,
                        const MathOperands& operands) {
    Convert(Times, a, b, out, operands);
}
void Math_DivideFloat(std::span<const Code> a, std::span<const Code> b, std::span<std::uint16_t> out,
                      const MathOperands& operands) {
    Convert(Quotient, a, b, out, operands);
}

void Math_Differentiate(std::span<const Code> a, std::span<const Code> b, std::span<std::uint16_t> out,
                        const MathOperands& operands) {
    const std::size_t count = std::min({a.size(), b.size(), out.size()});
    if (count == 0) return;
    const double k =
        double{operands.a.voltsPerDiv} * operands.sampleRate / double{Math_ScaleValue(operands.out.scaleIndex)};
    for (std::size_t i = 0; i + 1 < count; ++i) out[i] = RoundedCode((b[i + 1] - a[i]) * k, operands.out);
    // One point has no neighbour to differ from: it stays at the offset.
    out[count - 1] = count > 1 ? out[count - 2] : RoundedCode(0, operands.out);
}

void Math_Integrate(std::span<const Code> a, std::span<const Code> /*b*/, std::span<std::uint16_t> out,
                    const MathOperands& operands) {
    const std::size_t count = std::min(a.size(), out.size());
    // Without a sample rate there is no time to integrate over: the result stays at the offset.
    const double k = operands.sampleRate > 0 ? double{operands.a.voltsPerDiv} * (1 / double{operands.sampleRate}) /
                                                   double{Math_ScaleValue(operands.out.scaleIndex)}
                                             : 0;
    std::int32_t sum = 0;
    for (std::size_t i = 0; i < count; ++i) {
        sum += a[i] - operands.a.zero;
        out[i] = RoundedCode(sum * k, operands.out);
    }
}
