// The objects that are drawn over the waveform area and must go away again without a repaint of it.
//
// To move one: Ovl_Erase, change its setting, Ovl_Update, then Ovl_RedrawAll, which also mends whatever the erase cut
// into. UI thread only.
#pragma once

#include <array>
#include <cstdint>

#include "base/flags.h"
#include "scope/acq/source.h"
#include "scope/display/overlay/refresh.h"

// In drawing order, the last on top.
enum class OverlayId : std::uint8_t {
    TriggerLevel,
    SearchLevel,
    SearchMarks,
    TriggerPosition,
    TimeCursorA,
    TimeCursorB,
    LevelCursorA,
    LevelCursorB,
    LevelHandleA,
    LevelHandleB,
    TraceDotA,  // where a time cursor meets the trace; disabled unless a caller enables them for a redraw
    TraceDotB,
    TimeHandleA,
    TimeHandleB,
    ZoomBracket,
    XyCh1,
    XyCh3,
    XyRef1,
    XyRef3,
};
inline constexpr int OverlayObjectCount = 19;

// A set of objects, bit n for id n.
using OverlayMask = std::uint32_t;
constexpr OverlayMask OverlayBit(OverlayId id) { return OverlayMask{1} << static_cast<int>(id); }

// Takes the object's picture away, if it is shown or was so at the last look.
void Ovl_Erase(OverlayId id);
// Recomputes its place from the settings.
void Ovl_Update(OverlayId id);
// Asks every object whether the settings show it.
void Ovl_QueryAll();
// Draws every object that is enabled and shown; in the XY view as Ovl_RedrawAllXy.
void Ovl_RedrawAll();
// The XY view's order: the XY axis markers last, by the order the traces are drawn in.
void Ovl_RedrawAllXy();
void Ovl_RedrawAllWithTop(OverlayId top);
void Ovl_UpdateEraseAll();

OverlayMask Ovl_GetEnabledMask();
void Ovl_SetEnabledMask(OverlayMask mask);

// ---- Each erases, updates and redraws one object at once. Prefer a request in OverlayRefreshBits.

void Ovl_RefreshTriggerLevelMarker();
void Ovl_RefreshTriggerPositionMarker();
void Ovl_RefreshSearchLevelLines();
void Ovl_RefreshSearchMarks();
// Composes the strip of search marks again while the refresh pass asks for it (MarkerFlag::TopStripPass).
void Ovl_CopyTopStripIfPass();
// Brings one XY axis marker (XyCh1..XyRef3) up to date and to the top, with the trace dots of the cursors.
void Ovl_RefreshXyAxisMarker(OverlayId id);
// The XY axis marker of the pair that a channel or reference belongs to.
OverlayId Ovl_XyAxisMarkerOf(TraceSource source);

// ---- After the windows or their grids were drawn anew

// Takes every marker off the window that it was drawn in and draws it where the layout and the settings put it now.
void Ovl_RefreshAllEdgeMarkers();
// In the split layouts, takes the markers on the top edge and the level markers off every window and keeps the
// grid under their new places, for Ovl_DrawTriggerLevelMarker to paint them; by the layout, one of the two below.
// The service does it when MarkerFlag::SplitStrips asks for it.
void Ovl_RefreshSplitTriggerStrips();
void Ovl_RefreshDualStrips();
void Ovl_RefreshQuadStrips();
void Ovl_ServiceSplitStrips();
// The edge markers of every window, and the position markers beside them; by the layout, one of the three below.
void Ovl_DrawTriggerLevelMarker();
void Ovl_DrawTriggerLevelMarkerSingle();
void Ovl_DrawTriggerLevelMarkerDual();
void Ovl_DrawTriggerLevelMarkerQuad();

// Gives the grid buffers of the markers their room and sets the markers' places as they stand before anything is
// drawn. Once, as the UI thread starts.
void Ovl_AllocMarkerBuffers();

// Composes the strip of position markers at the left of each window, all of it anew, and copies it into the strip
// windows of the layout. Nothing changes while the spectrum or the FFT fills the screen.
void Ovl_DrawPositionMarkers();

// The trace whose top-edge marks the last two-window draw put into the upper and the lower window, None for an empty
// window; the next strip refresh takes the marks off those windows.
inline std::array<TraceSource, 2> SplitMarkerSource{TraceSource::None, TraceSource::None};

// Set after a vertical move in a split layout, so that only the cursors of the window concerned are redrawn.
inline bool MarkerPositionStepFlag = false;
