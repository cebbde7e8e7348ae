/*
 * Keeps two cursors on samples inside a visible span and derives their pixels from the path's
 * arrays. A knob turn and a re-plot share one route: the stored sample becomes a place along the
 * path, a pending request may re-anchor it, the place is clamped to the span, and PutCursor stores
 * sample and pixel together. Re-anchoring reads the column stored by the previous placement, so it
 * has to run before PutCursor overwrites it.
 */
#include "scope/apps/view/plot_cursor.h"

#include <algorithm>
#include <utility>

#include "scope/core/key_state.h"

PlotSpan AppView_VisibleSamples(std::span<const float> xPixels, int lastColumn) {
    // The bound is lastColumn + 1, exclusive, so a fractional pixel such as 749.6 still counts as
    // on column 749.
    const auto onPlot = [lastColumn](float x) { return x >= 0 && x < static_cast<float>(lastColumn + 1); };
    const auto first = std::ranges::find_if(xPixels, onPlot);
    if (first == xPixels.end()) return {0, -1};
    const auto last = std::find_if(xPixels.rbegin(), xPixels.rend(), onPlot);
    // The reverse iterator is turned back into a forward index: with 5 samples and the last hit at
    // index 3, rend - last is 4, less 1 gives 3. Samples between the two ends may themselves lie
    // off the plot.
    return {static_cast<std::int32_t>(first - xPixels.begin()), static_cast<std::int32_t>(xPixels.rend() - last - 1)};
}

std::int32_t AppView_ReanchorSample(std::int32_t sample, PlotSpan visible, std::int32_t column,
                                    std::span<const float> xPixels) {
    const std::int32_t size = static_cast<std::int32_t>(xPixels.size());
    // The span is cut to the array here, so columnOf never reads outside xPixels even when the
    // span is longer than the path.
    const std::int32_t first = std::max(visible.first, 0);
    const std::int32_t last = std::min(visible.last, size - 1);
    if (first > last || (visible.first <= sample && sample <= visible.last)) return sample;
    const auto columnOf = [&](std::int32_t i) {
        return static_cast<std::int32_t>(xPixels[static_cast<std::size_t>(i)]);
    };
    // Example: sample 2, span 5..9, column 100 and pixels 90, 98, 103 at 5, 6, 7 give 7, the first
    // at or right of the column.
    if (sample < visible.first) {
        for (std::int32_t i = first; i <= last; ++i)
            if (columnOf(i) >= column) return i;
    } else {
        for (std::int32_t i = last; i >= first; --i)
            if (columnOf(i) <= column) return i;
    }
    // The result may still lie outside the span; both callers clamp it afterwards.
    return sample;
}

CursorPixel AppView_LocateSample(std::span<const float> xPixels, std::span<const float> yPixels, std::int32_t sample,
                                 int lastColumn) {
    const auto size = static_cast<std::int32_t>(std::min(xPixels.size(), yPixels.size()));
    if (size == 0) return {};
    const auto at = static_cast<std::size_t>(std::clamp(sample, 0, size - 1));
    const float x = xPixels[at];
    CursorPixel pixel;
    // The range is tested on the float before the cast, since converting a value too large for the
    // integer is undefined.
    pixel.x = x < 0 ? 0 : (x >= static_cast<float>(lastColumn + 1) ? lastColumn : static_cast<std::int32_t>(x));
    pixel.y = static_cast<std::int32_t>(std::clamp(yPixels[at], 0.0f, static_cast<float>(CursorLastRow)));
    return pixel;
}

int AppView_CursorKnobSteps(int count) { return Key_CurveStep(KnobCurve::Position650, count); }

namespace {

// The place of a cursor's sample along the path; a sample the path does not hold keeps its index, to be held within
// the visible span.
std::int32_t PlaceOf(const CursorPath& path, std::int32_t sample) {
    if (path.sample.empty()) return sample;
    const auto found = std::ranges::find(path.sample, sample);
    return found == path.sample.end() ? sample : static_cast<std::int32_t>(found - path.sample.begin());
}

// Puts cursor c on the sample at `place` along the path, with that sample's pixel.
void PutCursor(PlotCursors& cursors, std::size_t c, std::int32_t place, const CursorPath& path, int lastColumn) {
    const auto size = static_cast<std::int32_t>(path.sample.size());
    const bool mapped = !path.sample.empty() && place >= 0 && place < size;
    cursors.sample[c] = mapped ? path.sample[static_cast<std::size_t>(place)] : place;
    const CursorPixel pixel = AppView_LocateSample(path.x, path.y, place, lastColumn);
    cursors.x[c] = pixel.x;
    cursors.y[c] = pixel.y;
}

bool IsEmpty(PlotSpan visible) { return visible.first > visible.last; }

}  // namespace

bool AppView_StepCursorOnPath(PlotCursors& cursors, int count, PlotSpan visible, bool& reanchorRequest,
                              const CursorPath& path, int lastColumn) {
    const int steps = AppView_CursorKnobSteps(count);
    // Returning here leaves a re-anchor request pending for a later call. It also guards
    // std::clamp below, which needs first <= last.
    if (steps == 0 || IsEmpty(visible)) return false;
    const std::size_t c = cursors.selected == 2 ? 1 : 0;
    std::int32_t place = PlaceOf(path, cursors.sample[c]);
    if (std::exchange(reanchorRequest, false)) place = AppView_ReanchorSample(place, visible, cursors.x[c], path.x);
    const std::int32_t before = place;
    place = std::clamp(before - steps, visible.first, visible.last);
    PutCursor(cursors, c, place, path, lastColumn);
    // In span 10..50, place 11 with 3 steps stops at 10 and reports true; the same turn again
    // stays at 10 and reports false.
    return place != before;
}

void AppView_RefreshCursorsOnPath(PlotCursors& cursors, PlotSpan visible, bool& reanchorRequest, const CursorPath& path,
                                  int lastColumn) {
    // Read once into a local because one request serves both cursors; it is used up even when the
    // span is empty.
    const bool reanchor = std::exchange(reanchorRequest, false);
    if (IsEmpty(visible)) return;
    for (const std::size_t c : {0u, 1u}) {
        std::int32_t place = PlaceOf(path, cursors.sample[c]);
        if (reanchor) place = AppView_ReanchorSample(place, visible, cursors.x[c], path.x);
        PutCursor(cursors, c, std::clamp(place, visible.first, visible.last), path, lastColumn);
    }
}
