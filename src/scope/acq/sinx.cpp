#include "scope/acq/sinx.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

namespace {

using Taps = std::array<std::int16_t, SinxTaps>;

// A sinc under a Hann window that reaches SinxLead samples to either side.
std::int16_t Coefficient(int tap, int phase) {
    const double x = std::numbers::pi * (tap - SinxLead + static_cast<double>(phase) / SinxPhases);
    const double sinc = x == 0 ? 1 : std::sin(x) / x;
    const double window = 0.5 + 0.5 * std::cos(x / SinxLead);
    return static_cast<std::int16_t>(std::min(32767.0, std::floor(32768 * sinc * window + 0.5)));
}

std::array<Taps, SinxPhases> MakeCoefficientTable() {
    std::array<Taps, SinxPhases> taps{};
    for (int phase = 0; phase < SinxPhases; ++phase) {
        for (int tap = 0; tap < SinxTaps; ++tap) taps[phase][tap] = Coefficient(tap, phase);
    }
    return taps;
}

// By phase, the taps of that phase next to each other: one phase is one read.
const std::array<Taps, SinxPhases> SinxCoefficientTable = MakeCoefficientTable();

Code Acq_SinxDotProduct(std::span<const std::int16_t, SinxTaps> coefficients, std::span<const Code> window) {
    std::int64_t sum = 0;
    for (int tap = 0; tap < SinxTaps; ++tap) sum += coefficients[tap] * window[tap];
    return static_cast<Code>(((sum >> 14) + 1) >> 1);
}

}  // namespace

std::span<const std::int16_t, SinxTaps> SinxCoefficients(int phase) { return SinxCoefficientTable[phase]; }

void Acq_InterpolateSinxStep(std::span<const Code> source, std::span<Code> out, int first, int factor, int step) {
    if (factor < 1 || step < 1) return;
    // The phase is counted in 1/factor of a sample, so that a factor that does not divide SinxPhases cannot drift.
    int phase = std::clamp(first, 0, factor - 1);
    std::size_t start = 0;
    Code point = 0;
    for (Code& result : out) {
        if (start + SinxTaps <= source.size()) {
            const auto column = static_cast<int>(std::int64_t{phase} * SinxPhases / factor);
            point = column == 0 ? source[start + SinxLead]
                                : Acq_SinxDotProduct(SinxCoefficients(column), source.subspan(start));
        }
        result = point;
        for (phase -= step; phase < 0; phase += factor) ++start;
    }
}

void Acq_InterpolateSinx(std::span<const Code> source, std::span<Code> out, int first, int factor) {
    Acq_InterpolateSinxStep(source, out, first, factor, 1);
}

void Acq_PadWindow(std::span<const Code> part, std::span<Code> window, int leading, Code fill) {
    std::ranges::fill(window, fill);
    std::ranges::copy(part.first(std::min(part.size(), window.size() - static_cast<std::size_t>(leading))),
                      window.begin() + leading);
}

std::span<const Code> Acq_PrepareInterpolatedRange(std::span<const Code> record, std::span<Code> scratch, int start,
                                                   int length, Code fill) {
    const auto stored = std::ssize(record);
    const std::int64_t end = std::int64_t{start} + length;
    const bool startInside = start >= 0 && start < stored;
    const bool endInside = end > 0 && end <= stored;
    if (length < 1) return {};
    if (startInside && endInside) return record.subspan(start, length);
    if ((!startInside && !endInside) || length > std::ssize(scratch)) return {};

    const auto window = scratch.first(length);
    if (startInside) {
        Acq_PadWindow(record.subspan(start), window, 0, fill);
    } else {
        Acq_PadWindow(record.first(end), window, -start, fill);
    }
    return window;
}
