#include "scope/measure/sample_kernels.h"

#include <algorithm>
#include <limits>

// The loops are written so that the compiler can take several samples a step.

Extremes Meas_FindExtremes(std::span<const Code> samples) {
    Code largest = std::numeric_limits<Code>::min();
    Code smallest = std::numeric_limits<Code>::max();
    for (const Code sample : samples) {
        largest = std::max(largest, sample);
        smallest = std::min(smallest, sample);
    }
    return {largest, smallest};
}

OccupiedBins Meas_BuildHistogram(std::span<const Code> samples, CodeHistogram& bins) {
    bins.fill(0);
    for (const Code sample : samples) {
        ++bins[static_cast<std::size_t>(std::clamp<int>(sample, HistogramLowestCode, HistogramHighestCode) -
                                        HistogramLowestCode)];
    }
    const auto occupied = [](std::uint32_t count) { return count != 0; };
    const auto first = std::find_if(bins.begin(), bins.end(), occupied);
    if (first == bins.end()) return {};
    const auto last = std::find_if(bins.rbegin(), bins.rend(), occupied);
    return {.highest = static_cast<int>(bins.rend() - last) - 1, .lowest = static_cast<int>(first - bins.begin())};
}

namespace {

float PeakAlong(const CodeHistogram& bins, int span, int start, int direction) {
    std::uint32_t best = 0;
    int bestBin = direction > 0 ? 0 : start;
    for (int step = 0; step <= span; ++step) {
        const int bin = start + direction * step;
        if (bin < 0 || bin >= HistogramBinCount) break;
        if (bins[static_cast<std::size_t>(bin)] > best) {
            best = bins[static_cast<std::size_t>(bin)];
            bestBin = bin;
        }
    }
    return static_cast<float>(bestBin + HistogramLowestCode);
}

}  // namespace

float Meas_FindHistogramPeakAbove(const CodeHistogram& bins, int span, int start) {
    return PeakAlong(bins, span, start, 1);
}

float Meas_FindHistogramPeakBelow(const CodeHistogram& bins, int span, int start) {
    return PeakAlong(bins, span, start, -1);
}

std::int64_t Meas_SumOffsetSamples(std::span<const Code> samples, int offset) {
    // Partial sums stay small enough for 32 bits, so that the inner loop can be vectorised.
    constexpr std::size_t Block = 4096;
    std::int64_t sum = 0;
    for (std::size_t first = 0; first < samples.size(); first += Block) {
        std::int32_t partial = 0;
        for (const Code sample : samples.subspan(first, std::min(Block, samples.size() - first))) partial += sample;
        sum += partial;
    }
    return sum - static_cast<std::int64_t>(offset) * static_cast<std::int64_t>(samples.size());
}

std::uint64_t Meas_SumSquaredOffsetSamples(std::span<const Code> samples, int offset) {
    std::uint64_t sum = 0;
    for (const Code sample : samples) {
        const std::int64_t difference = sample - offset;
        sum += static_cast<std::uint64_t>(difference * difference);
    }
    return sum;
}
