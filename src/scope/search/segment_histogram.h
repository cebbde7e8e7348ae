// How one measured value spreads over the captured segments: its extremes, mean and a histogram of 1 to 20 bins.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>

inline constexpr int MaxHistogramBins = 20;

struct SegmentHistogram {
    bool valid = false;  // a computation has finished
    int binCount = MaxHistogramBins;
    int segmentOfMax = 0;  // the first to reach it, counted from 0
    int segmentOfMin = 0;
    int measured = 0;
    int unmeasured = 0;  // segments without a value
    float max = 0;
    float min = 0;
    float mean = 0;
    std::array<std::uint32_t, MaxHistogramBins> bins{};
};

// 1 for 0, 20 for anything above.
void Meas_SetHistogramBins(SegmentHistogram& histogram, unsigned bins);

// From the value of each segment, none where it was not measured. The bins keep their count.
void Meas_ComputeSegmentHistogram(std::span<const std::optional<float>> values, SegmentHistogram& histogram);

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
