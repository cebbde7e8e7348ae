#include "scope/measure/levels.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "scope/math/fft_tone.h"
#include "scope/measure/sample_kernels.h"

namespace {

// A clipped extreme, by the side of the range that it left.
MeasValue ExtremeValue(int code, int zero, ClipRule rule) {
    if (code >= LowestValidCode && code <= HighestValidCode) return static_cast<float>(code - zero);
    if (rule == ClipRule::Refuse) return std::nullopt;
    return static_cast<float>((code > HighestValidCode ? HistogramHighestCode : HistogramLowestCode) - zero);
}

// How far the histogram departs from a flat one: the first Fourier coefficient of its cumulative deviation from the
// mean bin count, against the number of bins and samples. A triangle's histogram is flat, a square wave's is not.
// Fewer than three bins run no recurrence, and the coefficient keeps the unit size of its phasor.
bool HasTwoLevels(const CodeHistogram& bins, OccupiedBins occupied, std::size_t sampleCount) {
    constexpr double FlatnessLimit = -1.8;  // log10 of the ratio
    constexpr float FirstHarmonic = 1;
    const int n = occupied.highest - occupied.lowest + 1;
    const auto mean = static_cast<std::int64_t>(sampleCount) / n;
    std::vector<float> deviation(static_cast<std::size_t>(n));
    std::int64_t running = 0;
    for (int i = 0; i < n; ++i) {
        running += static_cast<std::int64_t>(bins[static_cast<std::size_t>(occupied.lowest + i)]) - mean;
        deviation[static_cast<std::size_t>(i)] = static_cast<float>(running);
    }
    std::array<float, 2> coefficient = Fft_ToneCoefficient(FirstHarmonic, static_cast<float>(n));
    Fft_Goertzel(deviation, coefficient);
    const double magnitude = std::hypot(double{coefficient[0]}, double{coefficient[1]});
    const double ratio = magnitude / (static_cast<double>(n) * static_cast<double>(sampleCount));
    return std::log10(ratio) >= FlatnessLimit;
}

}  // namespace

MeasLevels Meas_ComputeMaxMin(std::span<const Code> samples, int zero, ClipRule rule) {
    MeasLevels levels;
    if (samples.empty()) {
        // No samples (a hidden source or an empty window): the normal rule reports the clip levels, with no span.
        if (rule == ClipRule::Refuse) return levels;
        levels.max = static_cast<float>(HistogramHighestCode - zero);
        levels.min = static_cast<float>(HistogramLowestCode - zero);
        levels.peakToPeak = 0.0f;
        return levels;
    }
    const Extremes extremes = Meas_FindExtremes(samples);
    levels.max = ExtremeValue(extremes.largest, zero, rule);
    levels.min = ExtremeValue(extremes.smallest, zero, rule);
    if (levels.max && levels.min) levels.peakToPeak = static_cast<float>(extremes.largest - extremes.smallest);
    return levels;
}

void Meas_ComputeTopBase(std::span<const Code> samples, int zero, MeasTopBaseMethod method, ClipRule rule,
                         MeasLevels& levels) {
    levels.high = levels.low = levels.amplitude = std::nullopt;
    // An empty window gives no verdict on the plateaus: the flag keeps the last one.
    if (samples.empty()) return;
    levels.twoLevel = false;
    if (method == MeasTopBaseMethod::MinMax) {
        levels.high = levels.max;
        levels.low = levels.min;
    } else {
        CodeHistogram bins;
        const OccupiedBins occupied = Meas_BuildHistogram(samples, bins, TopBaseBounds);
        const int half = (occupied.highest - occupied.lowest) >> 1;
        const auto peak = [&](int start, auto search) -> MeasValue {
            const MeasValue code = search(bins, half, start, rule);
            if (!code) return std::nullopt;
            return *code - static_cast<float>(zero);
        };
        const MeasValue top = peak(occupied.highest, Meas_FindHistogramPeakBelow);
        const MeasValue base = peak(occupied.lowest, Meas_FindHistogramPeakAbove);
        levels.high = top && base ? std::max(*top, *base) : top;
        levels.low = top && base ? std::min(*top, *base) : base;
        if (method == MeasTopBaseMethod::Auto && levels.high && levels.low) {
            levels.twoLevel = HasTwoLevels(bins, occupied, samples.size());
            if (!levels.twoLevel) {
                levels.high = levels.max;
                levels.low = levels.min;
            }
        }
    }
    if (levels.high && levels.low) levels.amplitude = *levels.high - *levels.low;
}

void Meas_SetDefaultRefLevels() { MeasRefLevelRecords = {.global = {}, .voltmeter = {}}; }

MeasRefLevelWork Meas_LoadRefLevels(const MeasRefLevelsRecord& levels) {
    return {.mode = levels.mode, .high = levels.high, .low = levels.low, .mid = levels.mid, .mid2 = levels.mid2};
}

std::optional<MeasLevelSet> Meas_ComputeRefLevels(const MeasLevels& levels, int zero, const MeasRefLevelWork& reference,
                                                  const std::optional<MeasLevelSet>& previous) {
    constexpr float LeastSpan = 10;  // codes between the low and the high threshold
    constexpr float Permille = 1000;
    if (!levels.amplitude || !levels.low) return std::nullopt;
    MeasLevelSet thresholds;
    if (reference.mode == RelativeRefLevels) {
        const float base = *levels.low + static_cast<float>(zero);
        const auto at = [&](std::int32_t level) {
            return static_cast<float>(level) * *levels.amplitude / Permille + base;
        };
        thresholds = {
            .low = at(reference.low), .mid = at(reference.mid), .mid2 = at(reference.mid2), .high = at(reference.high)};
    } else if (previous) {
        thresholds = *previous;
    } else {
        return std::nullopt;
    }
    thresholds.mid2Low = thresholds.low;
    thresholds.mid2High = thresholds.high;
    if (thresholds.high - thresholds.low < LeastSpan) return std::nullopt;
    return thresholds;
}

int Meas_Hysteresis(const MeasLevels& levels) {
    constexpr float Share = 0.01f;
    const int codes = levels.amplitude ? static_cast<int>(*levels.amplitude * Share) : 0;
    return std::max(codes, 1);
}
