#include "scope/apps/view/plot_cursor.h"

#include <algorithm>
#include <utility>

#include "scope/core/key_state.h"

PlotSpan AppView_VisibleSamples(std::span<const float> xPixels, int lastColumn) {
    const auto onPlot = [lastColumn](float x) { return x >= 0 && x < static_cast<float>(lastColumn + 1); };
    const auto first = std::ranges::find_if(xPixels, onPlot);
    if (first == xPixels.end()) return {0, -1};
    const auto last = std::find_if(xPixels.rbegin(), xPixels.rend(), onPlot);
    return {static_cast<std::int32_t>(first - xPixels.begin()), static_cast<std::int32_t>(xPixels.rend() - last - 1)};
}

std::int32_t AppView_ReanchorSample(std::int32_t sample, PlotSpan visible, std::int32_t column,
                                    std::span<const float> xPixels) {
    const std::int32_t size = static_cast<std::int32_t>(xPixels.size());
    const std::int32_t first = std::max(visible.first, 0);
    const std::int32_t last = std::min(visible.last, size - 1);
    if (first > last || (visible.first <= sample && sample <= visible.last)) return sample;
    const auto columnOf = [&](std::int32_t i) {
        return static_cast<std::int32_t>(xPixels[static_cast<std::size_t>(i)]);
    };
    if (sample < visible.first) {
        for (std::int32_t i = first; i <= last; ++i)
            if (columnOf(i) >= column) return i;
    } else {
        for (std::int32_t i = last; i >= first; --i)
            if (columnOf(i) <= column) return i;
    }
    return sample;
}

CursorPixel AppView_LocateSample(std::span<const float> xPixels, std::span<const float> yPixels, std::int32_t sample,
                                 int lastColumn) {
    const auto size = static_cast<std::int32_t>(std::min(xPixels.size(), yPixels.size()));
    if (size == 0) return {};
    const auto at = static_cast<std::size_t>(std::clamp(sample, 0, size - 1));
    const float x = xPixels[at];
    CursorPixel pixel;
    pixel.x = x < 0 ? 0 : (x >= static_cast<float>(lastColumn + 1) ? lastColumn : static_cast<std::int32_t>(x));
    pixel.y = static_cast<std::int32_t>(std::clamp(yPixels[at], 0.0f, static_cast<float>(CursorLastRow)));
    return pixel;
}

int AppView_CursorKnobSteps(int count) { return Key_CurveStep(KnobCurve::Position650, count); }

bool AppView_StepPlotCursor(PlotCursors& cursors, int count, PlotSpan visible, bool& reanchorRequest,
                            std::span<const float> xPixels) {
    const int steps = AppView_CursorKnobSteps(count);
    if (steps == 0 || visible.first > visible.last) return false;
    const std::size_t c = cursors.selected == 2 ? 1 : 0;
    std::int32_t& sample = cursors.sample[c];
    if (std::exchange(reanchorRequest, false)) sample = AppView_ReanchorSample(sample, visible, cursors.x[c], xPixels);
    const std::int32_t before = sample;
    sample = std::clamp(before - steps, visible.first, visible.last);
    return sample != before;
}
