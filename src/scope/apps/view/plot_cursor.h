// The plot cursors of the full-screen analysis views sit on samples: this keeps a cursor on a sample that the view
// shows and turns the sample into its pixel. Spans of the view's sample pixels in, indices and pixels out.
#pragma once

#include <cstdint>
#include <span>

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

// A knob turn on the selected cursor of a full-screen view: a pending re-anchor request (cleared here) first brings
// the cursor back onto a shown sample, then it moves by the knob's steps towards lower samples for a positive count,
// held within the visible span. `xPixels` are the samples' columns as last drawn. True when its sample changed.
bool AppView_StepPlotCursor(PlotCursors& cursors, int count, PlotSpan visible, bool& reanchorRequest,
                            std::span<const float> xPixels);
