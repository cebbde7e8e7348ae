// The strips at the left of the waveform windows, where a tag points at the zero level of every source that is shown.
// Ovl_DrawPositionMarkers (overlay.h) composes them in a pixmap and copies them, so they change without flicker.
#pragma once

#include <array>
#include <cstdint>

#include "scope/acq/source.h"
#include "scope/display/interface_colours.h"

// Where a window's row 0 lies in Gui_Pixmap20x426 and Gui_Pixmap36x426. All other windows start at (0, 0).
inline constexpr int LowerStripRow = 104;   // the window under an overview
inline constexpr int SecondStripRow = 264;  // the bottom windows of the split layouts
inline constexpr int QuadStripWidth = 17;   // and so the column of the right windows

// The background of every strip window, and of the tags of the sources that are not selected: the screen's own.
inline constexpr GrColour MarkerStripBackground = Colour::ScreenBackground;

// The row at which each source's marker last pointed, by source code up to the second bus: clamped to the strip's
// range, before a painter moves an arrow to its end. The digital entry has no row of its own.
inline std::array<std::int32_t, 12> PositionMarkerY{};

// Whether a channel, a reference, math or a bus is switched on.
bool Ovl_IsSourceShown(TraceSource source);

// Paints the marker of a channel, a reference, math or a bus into the strip pixmap, at the source's row brought
// into the strip's range; in the XY view an X source's marker on the plot's top edge follows.
void Ovl_DrawSourceMarker(TraceSource source);
