/*
 * Turns sweep points into line segments and markers, finds the index range that lies on the plot,
 * and sorts cursor buffers by x. The sort exchanges whole entries across parallel arrays, so one
 * index keeps naming the same point in all of them.
 */
#include "scope/apps/view/sweep_plot.h"

#include <algorithm>
#include <utility>

#include "scope/apps/view/axis_map.h"

TraceShapes AppView_TraceShapes(std::span<const GrXy> points, const std::vector<bool>& valid, bool join,
                                std::span<const GrXy> offsets) {
    constexpr int OffPlotColumn = static_cast<int>(OffPlotX);
    TraceShapes shapes;
    bool joined = false;
    for (std::size_t i = 0; i < points.size(); ++i) {
        // Points beyond the end of `valid` count as valid. An invalid one breaks the trace, so no
        // line bridges the gap.
        if (i < valid.size() && !valid[i]) {
            joined = false;
            continue;
        }
        const GrXy point = points[i];
        if (join && joined) {
            // `joined` is true only when the previous point was valid, so i is at least 1 here.
            const GrXy from = points[i - 1];
            for (const GrXy offset : offsets)
                shapes.lines.push_back(
                    {{from.x + offset.x, from.y + offset.y}, {point.x + offset.x, point.y + offset.y}});
        }
        // A point in the off-plot column gets no marker but still takes part in the joining lines.
        if (point.x != OffPlotColumn) shapes.markers.push_back(point);
        joined = true;
    }
    return shapes;
}

PlotSpan AppView_SweepVisibleRange(std::span<const float> x, int width, bool offPlotEnds) {
    const auto w = static_cast<float>(width);
    const auto inside = [w](float v) { return v >= 0 && v < w; };
    // With no point inside, the result is {0, 0}, a span of one place, unlike the {0, -1} of
    // AppView_VisibleSamples.
    const auto first = std::ranges::find_if(x, inside);
    if (first == x.end()) return {0, 0};
    const auto ends = [&](float v) { return v >= w || (offPlotEnds && v == OffPlotX); };
    const auto end = std::find_if(first + 1, x.end(), ends);
    const auto firstIndex = static_cast<std::int32_t>(first - x.begin());
    // Example: width 100 and x of -5, 10, 50, 120 give first 1 and end 3, so the range is 1..2.
    if (end != x.end()) return {firstIndex, static_cast<std::int32_t>(end - x.begin()) - 1};
    // No later point leaves the plot: the range ends before the first point beyond it, counted from the start.
    const auto beyond = std::ranges::find_if(x, [w](float v) { return v >= w; });
    return {firstIndex, static_cast<std::int32_t>(beyond - x.begin()) - 1};
}

namespace {

template <typename Buffers, typename Swap>
void ExchangeSort(Buffers& buffers, int n, Swap swapEntries) {
    // The count is held to the buffers' capacity; 0 or 1 entries make no pass.
    n = std::clamp(n, 0, SweepBufferPoints);
    // An invalid value counts as 0 against a valid one; two invalid ones compare by what they hold.
    const auto after = [&](std::size_t a, std::size_t b) {
        const bool aInvalid = buffers.xInvalid[a] == SampleInvalid, bInvalid = buffers.xInvalid[b] == SampleInvalid;
        if (aInvalid && bInvalid) return buffers.x[a] > buffers.x[b];
        // Example: an invalid entry holding 50 ahead of a valid -3 compares as 0 > -3 and is
        // swapped behind it. Equal keys are not swapped.
        return (aInvalid ? 0.0f : buffers.x[a]) > (bInvalid ? 0.0f : buffers.x[b]);
    };
    for (int pass = n - 1; pass > 0; --pass) {
        bool swapped = false;
        for (int i = 0; i < pass; ++i) {
            if (!after(static_cast<std::size_t>(i), static_cast<std::size_t>(i + 1))) continue;
            swapEntries(static_cast<std::size_t>(i), static_cast<std::size_t>(i + 1));
            swapped = true;
        }
        // A pass without a swap ends the sort, so buffers already in order cost a single sweep.
        if (!swapped) break;
    }
}

}  // namespace

// All eight arrays must move together; one left out would pair its values with another point's x.
void AppView_SortFraBuffers(FraCursorBuffers& b, int n) {
    ExchangeSort(b, n, [&b](std::size_t i, std::size_t j) {
        std::swap(b.x[i], b.x[j]);
        std::swap(b.y[i], b.y[j]);
        std::swap(b.xInvalid[i], b.xInvalid[j]);
        std::swap(b.yInvalid[i], b.yInvalid[j]);
        std::swap(b.frequency[i], b.frequency[j]);
        std::swap(b.gain[i], b.gain[j]);
        std::swap(b.phase[i], b.phase[j]);
        std::swap(b.point[i], b.point[j]);
    });
}

void AppView_SortImpedanceBuffers(ImpCursorBuffers& b, int n) {
    ExchangeSort(b, n, [&b](std::size_t i, std::size_t j) {
        std::swap(b.x[i], b.x[j]);
        std::swap(b.y[i], b.y[j]);
        std::swap(b.xInvalid[i], b.xInvalid[j]);
        std::swap(b.yInvalid[i], b.yInvalid[j]);
    });
}
