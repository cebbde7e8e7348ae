// The plot cursors of the full-screen analysis views sit on samples: this keeps a cursor on a sample that the view
// shows and turns the sample into its pixel. Spans of the view's sample pixels in, indices and pixels out.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "scope/storage/setup/plot_settings.h"

// Samples left of or beyond a view's plot have these x pixels.
inline constexpr int CursorLastColumn = 749;
inline constexpr int CursorLastRow = 320;

// The samples whose x pixel lies on the plot, 0 .. lastColumn; {0, -1} when none does.
PlotSpan AppView_VisibleSamples(std::span<const float> xPixels, int lastColumn = CursorLastColumn);

// A cursor whose sample left the visible span comes back at the sample nearest to the column where it was last seen:
// from the span's first sample up to the first one at or right of `column`, or from its last sample down to the first
// at or left of it. The sample stays where no sample qualifies.
std::int32_t AppView_ReanchorSample(std::int32_t sample, PlotSpan visible, std::int32_t column,
                                    std::span<const float> xPixels);

// The pixel of a sample, on the plot: x cut to 0 .. lastColumn, y to 0 .. 320. A sample index outside the arrays is
// taken as the nearest one there is.
struct CursorPixel {
    std::int32_t x = 0;
    std::int32_t y = 0;
};
CursorPixel AppView_LocateSample(std::span<const float> xPixels, std::span<const float> yPixels, std::int32_t sample,
                                 int lastColumn = CursorLastColumn);

// The samples a knob count moves a cursor by: faster the quicker the turn.
int AppView_CursorKnobSteps(int count);

// The samples a full-screen view's cursors walk, in the order they walk them: their pixels as last drawn and, where
// that order is not the samples' own (the plane plots sort their points along the horizontal axis), the sample index
// of each. A cursor keeps the sample index; the visible span counts places along the path.
struct CursorPath {
    std::vector<float> x, y;
    std::vector<std::int32_t> sample;  // empty: the path is in sample order
};

// A knob turn on the selected cursor of a full-screen view: a pending re-anchor request (cleared here) first brings
// the cursor back onto a shown sample, then it moves by the knob's steps towards lower places for a positive count,
// held within the visible span, and takes the pixel of its new sample. True when its sample changed.
bool AppView_StepCursorOnPath(PlotCursors& cursors, int count, PlotSpan visible, bool& reanchorRequest,
                              const CursorPath& path, int lastColumn = CursorLastColumn);

// After a re-plot: a pending re-anchor request (cleared here) brings both cursors back onto shown samples; then each,
// cursor 1 first, is held within the visible span and takes the pixel of its sample.
void AppView_RefreshCursorsOnPath(PlotCursors& cursors, PlotSpan visible, bool& reanchorRequest, const CursorPath& path,
                                  int lastColumn = CursorLastColumn);
