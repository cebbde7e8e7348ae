// The markers on the top edge of the XY plot, which show the position of each pair's X source.
#pragma once

#include "scope/acq/source.h"

// For CH1, CH3, REF1 and REF3. One that is switched off draws nothing.
void Ovl_DrawXyAxisMarker(TraceSource source);
void Ovl_EraseXyAxisMarker(TraceSource source);

// The painters of the channels' and of the references' markers, for a source on row `row` of the Y axis. Each paints
// only in the XY view, and only for its own two sources.
void Ovl_PaintXyChannelMarker(int row, TraceSource source);
void Ovl_PaintXyRefMarker(int row, TraceSource source);
