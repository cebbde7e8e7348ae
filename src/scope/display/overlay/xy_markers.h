// The markers on the top edge of the XY plot, which show the position of each pair's X source.
#pragma once

#include <array>

#include "scope/acq/source.h"
#include "scope/display/overlay/geometry.h"

// The X sources of the four pairs.
inline constexpr std::array XyAxisSources{TraceSource::Ch1, TraceSource::Ch3, TraceSource::Ref1, TraceSource::Ref3};

// By X source in XyAxisSources order: while set, the erase of that source's marker leaves it where it is. Every
// composition of the position-marker strip in the XY view clears them.
inline std::array<bool, XyAxisSources.size()> XyMarkerEraseSkip{};
// The skip of the X source that a channel or reference pairs with.
bool& Ovl_XyMarkerEraseSkipOf(TraceSource source);

// For CH1, CH3, REF1 and REF3, while the source is shown: its object's draw step asks that. The save keeps the grid
// under the place the marker goes to now, the erase writes it back.
void Ovl_DrawXyAxisMarker(TraceSource source);
void Ovl_EraseXyAxisMarker(TraceSource source);
// Gives the grid blocks under the four markers their room, once, as the UI thread starts.
void Ovl_ReserveXyMarkerBlocks();
void Ovl_SaveXyAxisMarker(TraceSource source);
// The update step of a marker's object: a reference that is hidden keeps the block of the place where its marker was
// last drawn, so that the erase takes that marker along.
void Ovl_UpdateXyAxisMarker(TraceSource source);
// The saves of all four, in the scope's XY view only, each with the row of its position marker noted.
void Ovl_SaveXyAxisMarkers();

// The painters of the channels' and of the references' markers, for a source whose geometry has its row brought into
// the range of the position markers: the marker stands at the column that mirrors that row. Each paints only in the
// XY view, and only for its own two sources.
void Ovl_PaintXyChannelMarker(const TraceGeometry& geometry, TraceSource source);
void Ovl_PaintXyRefMarker(const TraceGeometry& geometry, TraceSource source);
