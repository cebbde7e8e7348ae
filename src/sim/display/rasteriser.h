// Turns samples into the pixels of a trace. Pure computation.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace sim {

// A lit pixel of the screen. Density tells how much of its time the signal spent there: 255 is the most in its column.
struct TracePixel {
    std::int16_t x, y;
    std::uint8_t density;
};
using Trace = std::vector<TracePixel>;

// A waveform window on the screen.
struct Viewport {
    int left;
    int top, bottom;  // rows, inclusive
    int centreRow;    // of the middle code
    double rowsPerCode;
};

inline constexpr Viewport FullViewport{24, 18, 418, 218, 2.0};
inline constexpr Viewport OverviewViewport{24, 17, 96, 57, 0.4};
inline constexpr Viewport LowerViewport{24, 99, 419, 259, 1.6};  // the zoom window, and the square of XY

struct TraceStyle {
    bool vectors = true;
    bool skipZeros = false;  // a sample of 0 is a gap; in dots it always is
};

// Spreads the samples evenly over a range of columns. Every sample counts, so a glitch of one sample shows.
Trace RasteriseSweep(std::span<const std::uint8_t> samples, int firstColumn, int lastColumn, const Viewport& view,
                     TraceStyle style);

// Plots one source against another, in a square as tall as the viewport.
Trace RasteriseXy(std::span<const std::uint8_t> xSamples, std::span<const std::uint8_t> ySamples, const Viewport& view,
                  TraceStyle style);

}  // namespace sim
