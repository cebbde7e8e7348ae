// The trigger level, as a triangle at the right edge, and the lines that show the trigger and search levels for five
// seconds after a change.
#pragma once

#include <array>
#include <cstdint>

#include "platform/kit/types.h"
#include "scope/acq/source.h"
#include "scope/display/overlay/geometry.h"
#include "scope/trigger/trigger_settings.h"

// The size of a level marker's place, and where the places stand before anything is drawn.
inline constexpr MarkerPlace LevelMarkerStartPlace{13, 7, 743, 200};

// The places of trigger markers A (0) and B (1) and of the search lines: where they are to be painted, and where
// they were last recorded as drawn, which is where an erase puts the grid back. Each marker also keeps the window
// it goes into, since the window of a split layout follows its channel.
struct LevelMarkerRecord {
    std::array<MarkerPlace, 2> drawPlace{LevelMarkerStartPlace, LevelMarkerStartPlace};
    std::array<MarkerPlace, 2> searchPlace{};
    std::array<int, 2> drawnRow{LevelMarkerStartPlace.y, LevelMarkerStartPlace.y};
    std::array<int, 2> drawnColumn{LevelMarkerStartPlace.x, LevelMarkerStartPlace.x};
    std::array<int, 2> searchDrawnRow{}, searchDrawnColumn{};
    int lineWidth = 750;       // or 375 in the four-window layout
    int drawnLineWidth = 750;  // that of the lines last recorded as drawn

    std::array<DrawableId, 2> drawWindow{DrawableId::None, DrawableId::None};  // None where only the overview shows it
    std::array<DrawableId, 2> drawnWindow{DrawableId::None, DrawableId::None};
    bool inOverview = false, drawnInOverview = false;  // with a quarter-size copy in the overview
    DrawableId searchWindow = DrawableId::None, searchDrawnWindow = DrawableId::None;
    bool searchInOverview = false, searchDrawnInOverview = false;

    // In the two-window layout, the trigger's channel in the window whose level marker was drawn last, None in the
    // other window.
    std::array<TraceSource, 2> dualMarkerWindow{TraceSource::None, TraceSource::None};
};
inline LevelMarkerRecord LevelMarkerState;

// The trigger that the level markers were last drawn for: its type, its source and the delay type's second source
// (that of its first stage). A trigger that has no marker to draw is recorded as it stands.
struct DrawnTriggerRecord {
    TriggerType type = TriggerType::Edge;
    TriggerSource source = TriggerSource::Ch1;
    TriggerSource secondSource = TriggerSource::Ch1;
    bool operator==(const DrawnTriggerRecord&) const = default;
};
inline DrawnTriggerRecord DrawnTriggerSettings;

// Records the trigger's type and source, and its second source when asked.
void Ovl_RememberDrawnTrigger(bool withSecondSource);

// The level of trigger marker A (0) or B (1), in codes above its channel's ground. Two markers stand for the two
// levels of the runt and rise/fall types and for the two stages of the delay type; a source without a level gives 0.
int Ovl_GetTriggerLevel(int which);
// Whether the trigger has a level marker: its source is a channel that is on, or any channel in the single window.
bool Ovl_IsTriggerLevelMarkerShown();

// Whether the search has a level line, and level A (0) or B (1) of it, in codes above its source's ground; 0 for a
// source without levels.
bool Ovl_HasSearchLevel();
int Ovl_GetSearchLevel(int which);

// Place A or B of a trigger level marker, for a level `offset` pixels above the window's `centre` row: the
// triangle's tip stands its width in from `width`, the right end of the window's line, at the level's row.
void Ovl_SetLevelPlaceA(int offset, int width, int centre);
void Ovl_SetLevelPlaceB(int offset, int width, int centre);
// The same for search line A or B, `width` long.
void Ovl_SetSearchPlaceA(int offset, int width, int centre);
void Ovl_SetSearchPlaceB(int offset, int width, int centre);

// Sets the draw places, their windows and the line width from the trigger settings and the layout. In a split
// layout marker A of the external input stands three rows a level step above the centre.
void Ovl_PlaceTriggerLevelMarkers();
// The same for the search lines, in the one-window layout.
void Ovl_UpdateTriggerLevelMarker();

// The trigger-level marker that is being painted; the painter takes its channel and window from it.
enum class PaintedMarker : std::uint8_t { None = 0, B = 1, A = 2 };
inline PaintedMarker PaintingMarker = PaintedMarker::None;
// Paints the marker that PaintingMarker names at `at`, with its level line while the line shows. Once the line's
// time has run out, a marker that moved meanwhile (MarkerFlag::OldLevelMarkerErase) is first taken from its old place.
void Ovl_PaintLevelMarker(const MarkerPlace& at);

// Whether a trigger level marker may be painted at all: not while the trace rolls, nor over a view that fills the
// screen.
bool Ovl_MayPaintTriggerLevelMarkers();
// Paints markers A and B, as far as they stand for a channel, where the settings put them now, each into the window
// that shows its channel; with the level line while it is due. Records the trigger they were drawn for.
void Ovl_PaintTriggerLevelMarkers();
// One of them at its place as last computed, when it stands for a channel; A records the trigger's source, B its
// second source.
void Ovl_PaintTriggerLevelMarkerA();
void Ovl_PaintTriggerLevelMarkerB();
// Search line A, and B for the searches with two levels, at their places as last computed.
void Ovl_PaintSearchLines();

// The handlers of the two overlay objects. An update records the new places as drawn; an erase puts the grid back at
// the places recorded as drawn, so erase, update and draw take the old marker away before the new one is painted.
void Ovl_DrawTriggerLevelMarkers();
void Ovl_EraseTriggerLevelMarkers();
void Ovl_UpdateTriggerLevelMarkers();
// The same for marker A or B alone.
void Ovl_UpdateTriggerLevelMarkerA();
void Ovl_UpdateTriggerLevelMarkerB();

// For a trigger source that is no channel: the places, and their update, of both markers or of one.
void Ovl_PlaceLevelMarkersNoChannel();
void Ovl_UpdateLevelMarkersNoChannel();
void Ovl_UpdateLevelMarkerANoChannel();
void Ovl_UpdateLevelMarkerBNoChannel();

void Ovl_DrawSearchLevelMarkers();
void Ovl_EraseSearchLevelMarkers();
void Ovl_UpdateSearchLevelMarkers();

// Regenerates the grid under marker or search line n (0 or 1) at its drawn place, and writes it back there.
void Ovl_CaptureLevelGrid(int n);
void Ovl_RestoreLevelMarker(int n);
void Ovl_CaptureSearchLineGrid(int n);
// The same for the strip refresh of the split layouts, into buffers of its own.
void Ovl_CaptureErasedLevelGrid(int n);
void Ovl_RestoreErasedLevelMarker(int n);
// The strip refresh of the two- and four-window layouts: the markers drawn for the trigger remembered at the last
// drawing leave the windows they were drawn in, whatever the trigger and the windows' channels are now.
void Ovl_EraseOldLevelMarkersDual();
void Ovl_EraseOldLevelMarkersQuad();
void Ovl_RestoreSearchLine(int n);

// The places as they stand before anything is drawn; once, as the UI thread starts.
void Ovl_ResetLevelMarkerPlaces();
// The show timers of the trigger's and the search's level lines at their start count of a full show time, once
// before the UI loop (Timer_CreateUiTimers). The first drawing of a line starts its time again.
void Ovl_StartLevelLineTimers();
// Whether the trigger's level line is on show: its show time still runs.
bool Ovl_IsTriggerLineShowing();

// Where the trigger's level line stands: its level is being changed, its show time has run out, or it still runs.
// The close pass of the redraw keeps it; the marker is drawn with its line unless the time has run out.
enum class LevelLinePhase : std::uint8_t { Changing = 0, TimedOut = 1, Showing = 2 };
inline LevelLinePhase LineMode = LevelLinePhase::Changing;

// The close pass's hold of the level lines: follows the trigger's line in LineMode and draws the marker again without
// it when its time is up; asks for the search lines' refresh, which takes them away, when theirs is.
void Ovl_ServiceLevelLines();
// Ends the search lines' show time: the next service takes them away, and a change not yet drawn shows none.
void Ovl_EndSearchLevelLines();
