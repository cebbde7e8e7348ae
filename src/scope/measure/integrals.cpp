/*
 * Turns a run of sample codes into RMS, mean, area and flicker figures, all measured as offsets
 * from the zero code. The whole-trace and one-period functions share the same two helpers, and the
 * period ones first cut the trace down to the given span. A missing period, empty samples or a
 * zero divisor travels on as an empty value, so callers must test the result before using it.
 */
#include "scope/measure/integrals.h"

#include <algorithm>
#include <cmath>

#include "scope/measure/sample_kernels.h"

namespace {

// Refuses a span that starts before the samples or whose last index falls outside them, because
// subspan does not check its bounds. The order of first and last is left to the caller.
std::optional<std::span<const Code>> CycleSamples(std::span<const Code> samples, std::optional<SampleSpan> cycle) {
    if (!cycle || cycle->first < 0 || cycle->last >= static_cast<int>(samples.size())) return std::nullopt;
    return samples.subspan(static_cast<std::size_t>(cycle->first), static_cast<std::size_t>(cycle->count()));
}

// The square root in single precision of the sum of squares, itself converted to float first.
MeasValue RmsOver(std::span<const Code> samples, int zero) {
    // Without this an empty run would divide 0 by 0 and yield NaN instead of no value.
    if (samples.empty()) return std::nullopt;
    const auto squares = static_cast<float>(Meas_SumSquaredOffsetSamples(samples, zero));
    return std::sqrt(squares / static_cast<float>(samples.size()));
}

MeasMeanArea MeanAreaOver(std::span<const Code> samples, int zero) {
    if (samples.empty()) return {};
    const auto area = static_cast<float>(Meas_SumOffsetSamplesVec(samples, zero));
    // Both figures come from one sum: offsets 10, 20 and 30 give an area of 60 and a mean of 20.
    return {.mean = area / static_cast<float>(samples.size()), .area = area};
}

}  // namespace

MeasValue Meas_ComputeRms(std::span<const Code> samples, int zero, bool rmsAllowed) {
    return rmsAllowed ? RmsOver(samples, zero) : std::nullopt;
}

MeasValue Meas_ComputeCycleRms(std::span<const Code> samples, int zero, std::optional<SampleSpan> cycle,
                               bool rmsAllowed) {
    const auto period = CycleSamples(samples, cycle);
    return rmsAllowed && period ? RmsOver(*period, zero) : std::nullopt;
}

MeasMeanArea Meas_ComputeMeanArea(std::span<const Code> samples, int zero) { return MeanAreaOver(samples, zero); }

MeasMeanArea Meas_ComputeCycleMeanArea(std::span<const Code> samples, int zero, std::optional<SampleSpan> cycle) {
    const auto period = CycleSamples(samples, cycle);
    // The empty struct holds neither mean nor area, so the mean-only variant can read its field
    // without a test.
    return period ? MeanAreaOver(*period, zero) : MeasMeanArea{};
}

MeasValue Meas_ComputeMean(std::span<const Code> samples, int zero) { return MeanAreaOver(samples, zero).mean; }

MeasValue Meas_ComputeCycleMean(std::span<const Code> samples, int zero, std::optional<SampleSpan> cycle) {
    return Meas_ComputeCycleMeanArea(samples, zero, cycle).mean;
}

MeasValue Meas_AcRms(MeasValue mean, MeasValue rms) {
    if (!mean || !rms) return std::nullopt;
    // An RMS of 5 with a mean of 3 leaves 4. The clamp keeps a slightly negative difference from
    // becoming NaN in the square root.
    return std::sqrt(std::max(*rms * *rms - *mean * *mean, 0.0f));
}

namespace {

// The flicker items look at the period from the list's first crossing to the one six later, whatever their kind.
std::optional<std::span<const Code>> FlickerPeriod(std::span<const Code> samples, const MeasEdgeList& list) {
    // Slot 6 is read below, so at least seven crossings are needed.
    if (list.count <= CrossingKindCount) return std::nullopt;
    const SampleSpan span{static_cast<int>(list.slots[0].position),
                          static_cast<int>(list.slots[CrossingKindCount].position)};
    return CycleSamples(samples, span.last >= span.first ? std::optional(span) : std::nullopt);
}

}  // namespace

MeasValue Meas_ComputePercentFlicker(std::span<const Code> samples, int zero, const MeasEdgeList& list) {
    const auto period = FlickerPeriod(samples, list);
    if (!period) return std::nullopt;
    const Extremes extremes = Meas_FindExtremes(*period);
    // The sum of both extremes, each taken from zero: with zero 20, extremes of 170 and 70 give
    // 200, and 100 * 100 / 200 is 50 percent.
    const int depth = extremes.largest + extremes.smallest - 2 * zero;
    if (depth == 0) return std::nullopt;
    constexpr int Percent = 100;
    return static_cast<float>((extremes.largest - extremes.smallest) * Percent) / static_cast<float>(depth);
}

MeasValue Meas_ComputeFlickerIndex(std::span<const Code> samples, int zero, const MeasEdgeList& list, MeasValue mean) {
    const auto period = FlickerPeriod(samples, list);
    if (!period || !mean) return std::nullopt;
    const std::int64_t total = Meas_SumOffsetSamplesVec(*period, zero);
    if (total == 0) return std::nullopt;
    // The mean is relative to zero, so zero is added back to compare with raw codes; the cast
    // drops its fraction. With zero 0 and mean 100, samples 50 and 150 give 50 / 200 = 0.25.
    const int level = static_cast<int>(*mean) + zero;
    std::int64_t above = 0;
    for (const Code sample : *period) above += std::max(sample - level, 0);
    return static_cast<float>(above) / static_cast<float>(total);
}
