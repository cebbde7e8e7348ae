// How one measured value spreads over the captured segments: its extremes, mean and a histogram of 1 to 20 bins.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "scope/measure/measure_items.h"

inline constexpr int MaxHistogramBins = 20;

// Whether the figures of a histogram are a result: set to NoResult at the start of every drawing of the plot or the
// table, and to Computed once its data was found. The status line reads it.
enum class SegmentHistogramStatus : std::uint16_t { Computed = 0, NoResult = 1 };

struct SegmentHistogram {
    SegmentHistogramStatus status = SegmentHistogramStatus::NoResult;
    int binCount = MaxHistogramBins;
    int segmentOfMax = 0;  // the first to reach it, counted from 0
    int segmentOfMin = 0;
    int measured = 0;
    int unmeasured = 0;  // segments without a value
    float max = 0;
    float min = 0;
    float mean = 0;
    std::vector<std::uint32_t> bins = std::vector<std::uint32_t>(MaxHistogramBins);  // room for the bins
};

// A histogram with room for `capacity` bins, all in use; nothing when there is no memory for them.
std::optional<SegmentHistogram> Meas_NewHistogram(unsigned capacity);

// The segment histogram, which the segment plot and table read: made with room for 20 bins when the measurement
// thread starts. Init is the thread's name for the same call.
inline std::optional<SegmentHistogram> SegmentStatsHistogram;
SegmentHistogram* Meas_CreateSegmentHistogram();
SegmentHistogram* Meas_InitSegmentHistogram();

// 1 for 0, 20 for anything above, and never more than the histogram has room for.
void Meas_SetHistogramBins(SegmentHistogram& histogram, unsigned bins);

// From the value of each segment of the item, none where it was not measured. Without any value the extremes and
// the mean carry the item's invalid mark, and the bins keep their count.
void Meas_HistogramOfValues(std::span<const std::optional<float>> values, MeasItemId item, SegmentHistogram& histogram);

// One bar of the plot.
struct HistogramBin {
    std::uint32_t count = 0;
    float low = 0;
    float high = 0;
    float percent = 0;
};

// Fills `bin` with bar `index` and returns the next index; the last bar returns its own index, which ends a walk.
// Without any measured segment one bar covers the whole range. An index beyond the bars is returned untouched.
unsigned Disp_GetHistogramBin(const SegmentHistogram& histogram, unsigned index, HistogramBin& bin);
