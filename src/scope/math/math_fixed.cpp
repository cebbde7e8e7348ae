#include "scope/math/math_fixed.h"

#include <algorithm>
#include <cmath>

#include "base/casts.h"
#include "scope/math/fixed_point.h"
#include "scope/vertical/scale_arithmetic.h"

namespace {

constexpr int ExactReciprocalLimit = 20'000;  // reciprocals up to this are kept as integers
constexpr double MantissaLimit = 32'768;
constexpr int ShiftLimit = 64;  // a total shift this large leaves nothing of a value
constexpr int SmallestDecade = -11, LargestDecade = 9;
constexpr int SmallDecadeShift = 15;
constexpr int SmallDecadeMaxShift = 22;        // of the decade entries below 10^0
constexpr int VoltsFractionShift = 15;         // the plus/minus scale below 1 V, in 1/32768 of a volt
constexpr std::int64_t OneTwentyFifth = 1310;  // 1310 / 32768: the two factors of 25 codes a division become one

// A positive value as mantissa x 2^-shift: an integer up to the limit as it is, a larger one shifted down below
// 32768, a smaller one shifted up as far as 32768 (which then becomes 32767).
FixedScale FixedOf(double value) {
    if (value >= 1 && value <= ExactReciprocalLimit && value == std::floor(value))
        return {static_cast<std::int32_t>(value), 0};
    int shift = 0;
    if (value > ExactReciprocalLimit) {
        while (value >= MantissaLimit) {
            value /= 2;
            --shift;
        }
    } else {
        while (value * 2 <= MantissaLimit) {
            value *= 2;
            ++shift;
        }
    }
    return {std::min(static_cast<std::int32_t>(std::floor(value + 0.5)), std::int32_t{32767}), shift};
}

std::int64_t Limit(std::int64_t code, const MathOutput& out) {
    return std::clamp<std::int64_t>(code, out.low, out.high);
}

template <class Value>
void Convert(std::span<const Code> a, std::span<const Code> b, std::span<Code> out, const MathFixedOperands& operands,
             Value value) {
    const std::size_t count = std::min({a.size(), b.size(), out.size()});
    for (std::size_t i = 0; i < count; ++i) {
        const std::int64_t code = value(a[i] - operands.a.zero, b[i] - operands.b.zero) + operands.out.offset;
        out[i] = static_cast<Code>(Limit(code, operands.out));
    }
}

void Flat(std::span<Code> out, const MathOutput& output) {
    std::ranges::fill(out, static_cast<Code>(Limit(output.offset, output)));
}

// The plus/minus terms at one shift: the one with the larger shift is brought to the smaller by `align`.
template <class Align>
void AddOrSubtract(std::span<const Code> a, std::span<const Code> b, std::span<Code> out,
                   const MathFixedOperands& operands, int sign, Align align) {
    const FixedScale sa = operands.a.scale, sb = operands.b.scale;
    const int e0 = std::min(sa.shift, sb.shift);
    const int e = std::max(sa.shift, sb.shift) - e0;
    const FixedScale k = Math_VoltsReciprocal(operands.out.scaleIndex);
    Convert(a, b, out, operands, [&](std::int64_t dA, std::int64_t dB) {
        std::int64_t termA = dA * sa.mantissa, termB = dB * sb.mantissa;
        if (e != 0) (sa.shift < sb.shift ? termB : termA) = align((sa.shift < sb.shift ? termB : termA), e);
        return RoundShift((termA + sign * termB) * k.mantissa, k.shift + e0);
    });
}

}  // namespace

// 1 / (2 mV .. 1000 V).
constexpr std::array<FixedScale, VoltsScaleRows> VoltsReciprocals{{{500, 0},
                                                                   {200, 0},
                                                                   {100, 0},
                                                                   {50, 0},
                                                                   {20, 0},
                                                                   {10, 0},
                                                                   {5, 0},
                                                                   {2, 0},
                                                                   {1, 0},
                                                                   {16384, 15},
                                                                   {26214, 17},
                                                                   {26214, 18},
                                                                   {26214, 19},
                                                                   {20971, 20},
                                                                   {20971, 21},
                                                                   {20971, 22},
                                                                   {16777, 23},
                                                                   {16777, 24}}};

FixedScale Math_VoltsReciprocal(int row) { return ClampedAt(VoltsReciprocals, row); }

FixedScale Math_ScaleReciprocal(int row) {
    // Row r is 1, 2 or 5 times 10^(r + 1) / 3 - 12 (row 0 is 2e-12): its reciprocal from the decimal itself.
    constexpr std::array<double, 3> Series{1, 2, 5};
    constexpr int FirstDecade = -12;
    const int shifted = std::clamp(row, 0, MathScaleRows - 1) + 1;
    return FixedOf(std::pow(10.0, -(FirstDecade + shifted / 3)) / Series[static_cast<std::size_t>(shifted % 3)]);
}

FixedScale Math_DecadeScale(int decade) {
    decade = std::clamp(decade, SmallestDecade, LargestDecade);
    // 10^m kept within 16384; 32768 x 10^m kept below 32768, both truncated. The small decades shift by at most
    // SmallDecadeMaxShift, so that below 10^-6 their mantissas shrink (10^-11 is 1 at a shift of 22).
    double value = decade >= 0 ? std::pow(10.0, decade) : MantissaLimit * std::pow(10.0, decade);
    const double limit = decade >= 0 ? MantissaLimit / 2 : MantissaLimit;
    int shift = 0;
    while (value > limit) {
        value /= 2;
        --shift;
    }
    if (decade >= 0) {
        while (value * 2 <= limit) {
            value *= 2;
            ++shift;
        }
    } else {
        while (value * 2 < limit && shift < SmallDecadeMaxShift) {
            value *= 2;
            ++shift;
        }
    }
    return {static_cast<std::int32_t>(value), shift};
}

void Math_AddFixed(std::span<const Code> a, std::span<const Code> b, std::span<Code> out,
                   const MathFixedOperands& operands) {
    AddOrSubtract(a, b, out, operands, 1, [](std::int64_t term, int e) { return RoundShift(term, e); });
}

// The aligned term of a difference is shifted down without rounding.
void Math_SubtractFixed(std::span<const Code> a, std::span<const Code> b, std::span<Code> out,
                        const MathFixedOperands& operands) {
    AddOrSubtract(a, b, out, operands, -1, [](std::int64_t term, int e) { return term >> std::min(e, 31); });
}

void Math_MultiplyFixed(std::span<const Code> a, std::span<const Code> b, std::span<Code> out,
                        const MathFixedOperands& operands) {
    const FixedScale sa = operands.a.scale, sb = operands.b.scale;
    const FixedScale k = Math_ScaleReciprocal(operands.out.scaleIndex);
    const int g = sa.shift + sb.shift + k.shift;
    if (g >= ShiftLimit) return Flat(out.first(std::min({a.size(), b.size(), out.size()})), operands.out);
    const std::int64_t factor = std::int64_t{sa.mantissa} * sb.mantissa * OneTwentyFifth;
    Convert(a, b, out, operands, [&](std::int64_t dA, std::int64_t dB) {
        return RoundShift(RoundShift(dA * dB * factor, 15) * k.mantissa, g);
    });
}

void Math_DivideFixed(std::span<const Code> a, std::span<const Code> b, std::span<Code> out,
                      const MathFixedOperands& operands) {
    const DecimalValue probes = Chan_ScaleQuotient(operands.a.probeIndex, operands.b.probeIndex);
    const DecimalValue scales = Chan_ScaleQuotientFine(operands.a.scaleIndex, operands.b.scaleIndex);
    const std::int64_t q = std::int64_t{probes.mantissa} * scales.mantissa;
    const int m = probes.exponent + scales.exponent;
    const FixedScale decade = Math_DecadeScale(m);
    const FixedScale k = Math_ScaleReciprocal(operands.out.scaleIndex);
    const int e = k.shift + decade.shift + (m < 0 ? SmallDecadeShift : 0);
    if (e >= ShiftLimit) return Flat(out.first(std::min({a.size(), b.size(), out.size()})), operands.out);
    const std::int64_t w = std::int64_t{static_cast<std::uint16_t>(q * 25)} * decade.mantissa;
    Convert(a, b, out, operands, [&](std::int64_t dA, std::int64_t dB) {
        // 0 / 0 counts as 1, and x / 0 as x.
        const std::int64_t x = dB == 0 ? (dA == 0 ? w : dA * w) : dA * w / dB;
        return RoundShift(x * k.mantissa, e);
    });
}

FixedScale Math_EditFunctionScale(bool multiplyDivide, int row) {
    if (!multiplyDivide) {
        // 2 mV .. 500 mV in 1/32768 of a volt, truncated; whole volts as they are.
        const double volts = Math_VoltsScale(row);
        if (volts >= 1) return {static_cast<std::int32_t>(volts), 0};
        return {static_cast<std::int32_t>(volts * MantissaLimit), VoltsFractionShift};
    }
    // Whole values up to 16 bits as they are; a larger one shifted down below 65536, a smaller one shifted up to at
    // least 32768, both rounded.
    double value = Math_ScaleValue(row);
    if (value >= 1 && value < 2 * MantissaLimit && value == std::floor(value))
        return {static_cast<std::int32_t>(value), 0};
    int shift = 0;
    while (value >= 2 * MantissaLimit) {
        value /= 2;
        --shift;
    }
    while (value < MantissaLimit && shift < ShiftLimit) {
        value *= 2;
        ++shift;
    }
    return {static_cast<std::int32_t>(std::floor(value + 0.5)), shift};
}

void Math_SquareRoot(std::span<const Code> a, std::span<const Code> /*b*/, std::span<std::uint16_t> out,
                     const MathOperands& operands) {
    constexpr std::int64_t Lowest = 1, Highest = MaxCode;  // code 0 marks a sample below the zero code
    FixedScale input = operands.a.fixed;
    // An even shift halves exactly under the root.
    if (input.shift % 2 != 0) {
        ++input.shift;
        input.mantissa *= 2;
    }
    const FixedScale k = Math_ScaleReciprocal(operands.out.scaleIndex);
    const std::int64_t p =
        (std::int64_t{Math_SqrtQ16(static_cast<std::uint32_t>(std::max(input.mantissa, 0)))} * (k.mantissa * 5)) >> 8;
    const int e = k.shift + input.shift / 2 + 24;
    const std::int64_t offset = operands.out.offset;
    const std::size_t count = std::min(a.size(), out.size());
    for (std::size_t i = 0; i < count; ++i) {
        const int d = a[i] - operands.a.zero;
        std::int64_t code = 0;
        if (d == 0) {
            code = std::clamp(offset, Lowest, Highest);
        } else if (d > 0) {
            code = RoundShift(p * Math_SqrtQ16(static_cast<std::uint32_t>(d)), e) + offset;
            code = code > Highest ? Highest : code <= 0 ? Lowest : code;
        }
        out[i] = static_cast<std::uint16_t>(code);
    }
}
