// The drawing rules of the sweep plots that the engine shares: which markers and joining lines a trace gets, the
// samples a full-screen view shows to its cursors, and the cursor buffers sorted along the horizontal axis.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "platform/kit/types.h"
#include "scope/storage/setup/plot_settings.h"

inline constexpr int SweepBufferPoints = 1000;

// Consecutive points are joined by a line and its copies moved by these offsets: three pixels wide.
inline constexpr std::array<GrXy, 5> BodeJoinOffsets{{{0, 0}, {0, -1}, {0, 1}, {-1, 0}, {1, 0}}};
inline constexpr std::array<GrXy, 3> ImpedanceJoinOffsets{{{0, 0}, {0, -1}, {0, 1}}};

struct PlotSegment {
    GrXy from, to;
    bool operator==(const PlotSegment&) const = default;
};
struct TraceShapes {
    std::vector<GrXy> markers;
    std::vector<PlotSegment> lines;
};
// The markers and lines of a trace whose points sit at the integer pixels `points`: a marker at every point on the
// plot (x not -1); with `join`, each point after the first is joined to the one before, also to or from x = -1.
// A point without a value (`valid` false) has neither and ends the join.
TraceShapes AppView_TraceShapes(std::span<const GrXy> points, const std::vector<bool>& valid, bool join,
                                std::span<const GrXy> offsets);

// The samples of a full-screen view that its cursors may stand on, for a plot `width` pixels wide: from the first
// point with 0 <= x < width up to the point before the first later one at x >= width (or, with `offPlotEnds`, at
// x = -1); {0, 0} when no point is on the plot.
PlotSpan AppView_SweepVisibleRange(std::span<const float> x, int width, bool offPlotEnds);

// The cursor buffers of the frequency-response views: the point's values across and up with their invalid flags,
// its frequency, gain and phase, and its place in the sweep.
struct FraCursorBuffers {
    std::array<float, SweepBufferPoints> x{}, y{};
    std::array<std::int8_t, SweepBufferPoints> xInvalid{}, yInvalid{};
    std::array<float, SweepBufferPoints> frequency{}, gain{}, phase{};
    std::array<std::int32_t, SweepBufferPoints> point{};
};
// The impedance view's: frequency across and the active quantity up.
struct ImpCursorBuffers {
    std::array<float, SweepBufferPoints> x{}, y{};
    std::array<std::int8_t, SweepBufferPoints> xInvalid{}, yInvalid{};
};
// Stable ascending order of the first n entries by the value across, an invalid one counting as 0 against a valid one
// and two invalid ones by what they hold; every buffer
// moves along. Adjacent exchanges, so equal values keep their order.
void AppView_SortFraBuffers(FraCursorBuffers& buffers, int n);
void AppView_SortImpedanceBuffers(ImpCursorBuffers& buffers, int n);
