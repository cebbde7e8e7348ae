#include "scope/measure/sample_kernels.h"

#include <algorithm>
#include <limits>

#include "base/vector_clones.h"

// The loops are written so that the compiler can take several samples a step: twice as many where the processor has
// 256-bit lanes.

DSO_VECTOR_CLONES Extremes Meas_FindExtremes(std::span<const Code> samples) {
    // Plain loops without an early exit over a span of int16: the compiler takes a vector of samples a step.
    Code largest = std::numeric_limits<Code>::min();
    Code smallest = std::numeric_limits<Code>::max();
    const Code* data = samples.data();
    const std::size_t count = samples.size();
    for (std::size_t i = 0; i < count; ++i) {
        largest = std::max(largest, data[i]);
        smallest = std::min(smallest, data[i]);
    }
    return {largest, smallest};
}

namespace {

// Neighbouring samples mostly fall in one bin: counted into two tables in turn, they do not wait for each other. A
// block of codes 0..255, as nearly every record is, is counted by code and folded into the bins afterwards; any
// other is clamped sample by sample.
constexpr std::size_t HistogramWays = 2;
constexpr std::size_t HistogramBlock = 4096;
using CodeCounts = std::array<std::array<std::uint32_t, MaxCode + 1>, HistogramWays>;

void CountBlock(const Code* data, std::size_t count, CodeCounts& counts) {
    const std::size_t whole = count / HistogramWays * HistogramWays;
    for (std::size_t i = 0; i < whole; i += HistogramWays) {
        ++counts[0][static_cast<std::uint8_t>(data[i])];
        ++counts[1][static_cast<std::uint8_t>(data[i + 1])];
    }
    for (std::size_t i = whole; i < count; ++i) ++counts[0][static_cast<std::uint8_t>(data[i])];
}

}  // namespace

OccupiedBins Meas_BuildHistogram(std::span<const Code> samples, std::span<std::uint32_t> bins, HistogramBounds bounds) {
    // Bounds wider than the bins count their upper codes in the last bin.
    const int lower = bounds.lower;
    const int upper = std::min(int{bounds.upper}, lower + static_cast<int>(bins.size()) - 1);
    const auto binOf = [lower, upper](int code) {
        return static_cast<std::size_t>(std::clamp(code, lower, upper) - lower);
    };
    CodeCounts counts{};
    std::ranges::fill(bins, 0);
    for (std::size_t first = 0; first < samples.size(); first += HistogramBlock) {
        const auto block = samples.subspan(first, std::min(HistogramBlock, samples.size() - first));
        const Extremes extremes = Meas_FindExtremes(block);
        if (extremes.smallest >= 0 && extremes.largest <= MaxCode) {
            CountBlock(block.data(), block.size(), counts);
            continue;
        }
        for (const Code sample : block) ++bins[binOf(sample)];
    }
    for (int code = 0; code <= MaxCode; ++code) {
        bins[binOf(code)] += counts[0][static_cast<std::size_t>(code)] + counts[1][static_cast<std::size_t>(code)];
    }
    const auto occupied = [](std::uint32_t count) { return count != 0; };
    const auto first = std::find_if(bins.begin(), bins.end(), occupied);
    if (first == bins.end()) return {};
    const auto last = std::find_if(bins.rbegin(), bins.rend(), occupied);
    return {.highest = static_cast<int>(bins.rend() - last) - 1, .lowest = static_cast<int>(first - bins.begin())};
}

namespace {

// The bins of the end codes hold every clipped sample.
constexpr bool IsClippedBin(int bin) { return bin < 1 || bin > HistogramBinCount - 2; }

MeasValue PeakAlong(const CodeHistogram& bins, int span, int start, int direction, ClipRule rule) {
    if (rule == ClipRule::Refuse && IsClippedBin(start)) return std::nullopt;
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

MeasValue Meas_FindHistogramPeakAbove(const CodeHistogram& bins, int span, int start, ClipRule rule) {
    return PeakAlong(bins, span, start, 1, rule);
}

MeasValue Meas_FindHistogramPeakBelow(const CodeHistogram& bins, int span, int start, ClipRule rule) {
    return PeakAlong(bins, span, start, -1, rule);
}

namespace {

// Partial sums of a block are kept in 32 bits, so that a step takes a whole vector of samples. With no sample beyond
// this magnitude, a block's sum of squares stays below 2^31.
constexpr std::size_t SumBlock = 1024;
constexpr int NarrowMagnitude = 1448;

struct PlainSums {
    std::int64_t sum = 0;
    std::int64_t squares = 0;  // of the samples themselves, which are int16: at most 2^30 each
};

// The block's sums in 32 bits, which wrap without harm, along with its extremes; when those show that the sums may
// have wrapped, the block is summed again in 64 bits.
DSO_VECTOR_CLONES void AddBlock(const Code* data, std::size_t count, PlainSums& sums) {
    Code largest = 0, smallest = 0;
    std::uint32_t sum = 0, squares = 0;
    for (std::size_t i = 0; i < count; ++i) {
        largest = std::max(largest, data[i]);
        smallest = std::min(smallest, data[i]);
        sum += static_cast<std::uint32_t>(data[i]);
        squares += static_cast<std::uint32_t>(data[i] * data[i]);
    }
    if (largest <= NarrowMagnitude && smallest >= -NarrowMagnitude) {
        sums.sum += static_cast<std::int32_t>(sum);
        sums.squares += squares;
        return;
    }
    for (std::size_t i = 0; i < count; ++i) {
        sums.sum += data[i];
        sums.squares += std::int64_t{data[i]} * data[i];
    }
}

PlainSums SumSamples(std::span<const Code> samples) {
    PlainSums sums;
    for (std::size_t first = 0; first < samples.size(); first += SumBlock)
        AddBlock(samples.data() + first, std::min(SumBlock, samples.size() - first), sums);
    return sums;
}

}  // namespace

OffsetSums Meas_SumOffsetSamplesAndSquares(std::span<const Code> samples, int offset) {
    // The sum of (s - o)^2 is that of s^2, less 2 o times that of s, plus n o^2. Worked out modulo 2^64, which gives
    // the exact value whenever it fits, as it always does.
    const PlainSums plain = SumSamples(samples);
    const auto n = static_cast<std::uint64_t>(samples.size());
    const auto o = static_cast<std::uint64_t>(static_cast<std::int64_t>(offset));
    const auto sum = static_cast<std::uint64_t>(plain.sum);
    return {.sum = static_cast<std::int64_t>(sum - o * n),
            .squares = static_cast<std::uint64_t>(plain.squares) - 2 * o * sum + n * o * o};
}

std::int64_t Meas_SumOffsetSamplesVec(std::span<const Code> samples, int offset) {
    return Meas_SumOffsetSamplesAndSquares(samples, offset).sum;
}

std::uint64_t Meas_SumSquaredOffsetSamples(std::span<const Code> samples, int offset) {
    return Meas_SumOffsetSamplesAndSquares(samples, offset).squares;
}

std::int32_t Meas_SumOffsetSamplesScalar(std::span<const Code> samples, int offset) {
    std::uint32_t sum = 0;
    for (const Code sample : samples) sum += static_cast<std::uint32_t>(sample - offset);
    return static_cast<std::int32_t>(sum);
}
