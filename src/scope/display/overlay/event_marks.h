// The search's events (filled triangles) and the user's marks (open ones) in the top rows of the waveform windows.
#pragma once

#include <array>
#include <cstdint>

#include "scope/display/overlay/footprint.h"
#include "scope/display/overlay/geometry.h"

// The strips that keep the grid of their window's top rows: the single window's, the overview's and the lower
// window's of the zoom display (the lower one also of the split spectrum and FFT views), and the XY view's.
enum class EventStrip : std::uint8_t { Single, ZoomOverview, Lower, Xy };
inline constexpr int EventStripCount = 4;
inline std::array<AreaRecord, EventStripCount> EventStripBuffer;

// The mark being painted: x is its column.
inline MarkerPlace EventMarkCursor;
// Whether the mark being painted is the selected one, which is green.
inline bool EventMarkSelected = false;

enum class EventList : std::uint8_t { Events, Marks };
// Which of a list's entries a column is read from. Only the views with an overview tell the two apart: there Main
// reads the overview's entries and any other the lower window's; elsewhere every one reads the main window's.
enum class EventEntry : std::uint8_t { Own, Lower, Main };
// The part of a strip that a mark goes to; a mark for the lower window is painted into the lower half of the zoom
// display's pixmap.
enum class EventStripPart : std::uint8_t { Main, Overview, Lower };
enum class EventShape : std::uint8_t { Event, Mark };

// The column of entry `index` of a list, from the position in display points from the centre; kept in
// EventMarkCursor.
int Ovl_GetEventMarkColumn(EventList list, int index, EventEntry entry);

// Gives each strip's buffer its room, once, as the UI thread starts.
void Ovl_ReserveEventStrips();
// Regenerates the grid of the strip's top rows into its buffer. A window without a grid leaves the buffer as it was.
void Ovl_CaptureEventStrip(EventStrip strip);
// Those of the current view; the lower window's while MarkerFlag::LowerStripPass is raised.
void Ovl_CaptureEventStrips();
// Writes the kept grid into OverlayTargetWindow, a strip pixmap: in its lower half for the lower window's strip.
void Ovl_RestoreEventStrip(EventStrip strip);
// Gives the pixmap of the current view its background again, which takes the marks painted there away.
void Ovl_EraseEventMarks();

// One mark at EventMarkCursor's column, into OverlayTargetWindow: a window, or a strip pixmap when `toPixmap`.
void Ovl_PaintEventMark(EventStripPart where, EventShape shape, bool toPixmap);
// Every event and mark of the view, while the search is on.
void Ovl_DrawEventMarks(bool toPixmap = false);

// Composes the strips of the view in their pixmaps from the kept grid and the current marks and copies each into
// its window, so that marks that stay do not flicker. The other overlays must be redrawn afterwards.
void Ovl_RefreshTopStrip();
