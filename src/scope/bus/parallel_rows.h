// The parallel bus's decode row: one band of values that crosses over at every change.
#pragma once

#include <vector>

#include "platform/kit/types.h"
#include "scope/bus/decode_result.h"
#include "scope/bus/decode_view.h"

// The band's crossings and what each value's text spans, in columns of the 750-column row. A crossing that follows
// the last one by a column or less is not drawn; from the third such change in a row on, a white block marks the
// dense activity instead.
struct ParallelRowShape {
    std::vector<int> crossings;
    std::vector<int> denseBlocks;  // the first column of each 4-column white block
};
// `columns` holds the column of each value's first sample; `clocked` is true for a rising or falling clock, whose
// first value starts at a clock edge and so is a change too.
ParallelRowShape Bus_ParallelRowShape(const std::vector<int>& columns, bool clocked);

// Where value j's text goes, in display points from the centre: from its change to the next, within the screen, and
// three columns short of the crossing. A stopped record of segmented memory gives its first value (and any that
// begins off the left edge) the drawable range from its left end, and its last (and any that ends off the right
// edge) the range to its right end, with no room left for a crossing there.
struct ParallelTextSpan {
    int start = 0, end = 0;
};
ParallelTextSpan Bus_ParallelTextSpan(float xs, float xe, bool first, bool last, BusTraceSpan drawable,
                                      bool stoppedSegments);

// Draws line 0 of a parallel bus's results into a row of pass `pass` (0 main, 1 zoom) over its drawable columns, in
// the row's colour.
void Bus_DrawParallelRow(DrawableId canvas, const BusDecodeResult& result, int pass, int bus, BusTraceSpan drawable,
                         GrColour colour);

// The same line in the zoom view: one frame from the trace's first column to its last, closed and opened again at
// each change, with each value centred between its change and the next, the last up to the trace's last column.
void Bus_DrawParallelZoomRow(DrawableId canvas, const BusDecodeResult& result, int bus, BusTraceSpan drawable,
                             GrColour colour);
