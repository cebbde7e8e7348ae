// The walks over a record that every measurement shares. They take samples and return values, and allocate nothing.
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "scope/acq/code.h"
#include "scope/measure/measure_result.h"

// How the extremes treat clipped codes.
enum class ClipRule : std::uint8_t {
    Clamp,   // a clipped side reports the clip level
    Refuse,  // a clipped side has no value: the strict rule of the native command set
};

struct Extremes {
    Code largest = 0;
    Code smallest = 0;
};

// The largest and smallest of at least one sample.
Extremes Meas_FindExtremes(std::span<const Code> samples);

// The codes that a histogram counts, each in a bin of its own: a code below the lower bound counts in the first bin,
// one above the upper bound in the last.
struct HistogramBounds {
    std::int16_t upper = 0;
    std::int16_t lower = 0;
    constexpr int binCount() const { return upper - lower + 1; }
};

// Codes below 3 count as 3 and codes above 253 as 253: the bins of the top and base search.
inline constexpr int HistogramLowestCode = 3;
inline constexpr int HistogramHighestCode = 253;
inline constexpr HistogramBounds TopBaseBounds{.upper = HistogramHighestCode, .lower = HistogramLowestCode};
inline constexpr int HistogramBinCount = TopBaseBounds.binCount();
using CodeHistogram = std::array<std::uint32_t, HistogramBinCount>;

struct OccupiedBins {
    int highest = 0;
    int lowest = 0;
};

// Zeroes and fills the bins of `bounds` (bins holds one for each code of them) from at least one sample, and returns
// the highest and the lowest bin that holds any.
OccupiedBins Meas_BuildHistogram(std::span<const Code> samples, std::span<std::uint32_t> bins, HistogramBounds bounds);

// The fullest bin of start, start + 1 .. start + span; ties keep the lower bin. As a code. Under the strict rule a
// search that starts in a clipped end bin finds none: the trace left the range on that side.
MeasValue Meas_FindHistogramPeakAbove(const CodeHistogram& bins, int span, int start, ClipRule rule);
// The fullest bin of start, start - 1 .. start - span; ties keep the higher bin. As a code, under the same rule.
MeasValue Meas_FindHistogramPeakBelow(const CodeHistogram& bins, int span, int start, ClipRule rule);

// Sum of (sample - offset), and of its square. Wide enough for any record at any position.
std::int64_t Meas_SumOffsetSamplesVec(std::span<const Code> samples, int offset);
std::uint64_t Meas_SumSquaredOffsetSamples(std::span<const Code> samples, int offset);
// The same sum of (sample - offset) one sample at a time, in 32 bits that wrap as the processor's do.
std::int32_t Meas_SumOffsetSamplesScalar(std::span<const Code> samples, int offset);

// Both sums in one pass.
struct OffsetSums {
    std::int64_t sum = 0;
    std::uint64_t squares = 0;
};
OffsetSums Meas_SumOffsetSamplesAndSquares(std::span<const Code> samples, int offset);
