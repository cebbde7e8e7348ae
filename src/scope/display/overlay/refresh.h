// Requests to redraw what lies on or beside the waveform area. Whoever changes a setting raises a bit; the UI thread
// serves all of them once a turn, so several requests cost one redraw. The word is 64 bits wide; the bits above 31
// mean nothing yet, but a request there still counts as pending.
#pragma once

#include <cstdint>

#include "base/flags.h"

enum class OverlayRefresh : std::uint64_t {
    TriggerPosition = 0x1,  // horizontal position or scale, run state or segmented mode changed
    TriggerLevel = 0x2,     // trigger level, trigger settings or roll mode changed
    EdgeMarkers = 0x4,      // a channel was switched in a split layout
    TriggerMarkers = 0x3,   // both, after a knob moved the trace under them

    // The position markers in the left strip.
    Ch1 = 0x8,
    Ch2 = 0x10,
    Ch3 = 0x20,
    Ch4 = 0x40,
    Ref1 = 0x80,
    Ref2 = 0x100,
    Ref3 = 0x200,
    Ref4 = 0x400,
    Math = 0x800,
    Bus1 = 0x1000,
    Bus2 = 0x2000,
    AllChannels = 0x78,
    AllReferences = 0x780,
    PositionMarkers = 0x3FF8,

    Ref1Horizontal = 0x4000,  // and the next three for REF2 to REF4
    RefsHorizontal = 0x3C000,

    SearchLevels = 0x40000,
    SearchMarks = 0x80000,
    SearchSwitched = 0x100000,

    // The label tags beside the traces.
    DigitalLabels = 0x200000,
    BusLabel = 0x400000,
    RefLabels = 0x800000,
    ChannelLabels = 0x1000000,
    AnalogViewLabels = 0x2000000,
    MathLabel = 0x4000000,
    AllLabels = 0x7E00000,

    // The view of an analysis application.
    AppLayer0 = 0x8000000,
    AppLayer1 = 0x10000000,
    AppPlot = 0x20000000,
    AppCursors = 0x40000000,

    SpectrumLevel = 0x80000000,
};
inline FlagWord<OverlayRefresh> OverlayRefreshBits;

// The marker and the label of a channel or a reference 0..3, after it moved or was switched.
inline void Ovl_RequestChannelMarker(int channel) {
    OverlayRefreshBits.raise(NthFlag(OverlayRefresh::Ch1, channel) | OverlayRefresh::ChannelLabels);
}
inline void Ovl_RequestRefMarker(int reference) {
    OverlayRefreshBits.raise(NthFlag(OverlayRefresh::Ref1, reference) | OverlayRefresh::RefLabels);
}

// What the markers and those who move them tell each other.
enum class MarkerFlag : std::uint32_t {
    SearchLevelChanged = 0x01,   // show the search lines for a while
    SearchLineErase = 0x02,      // their time has run out: the next drawing takes them away
    SearchLineShown = 0x04,      // their time is running
    TriggerLevelChanged = 0x08,  // show the trigger-level line for a while
    OldLevelMarkerErase = 0x10,  // the trace under the marker moved: a drawing without the line clears its old place
    TriggerLineShown = 0x40,     // its time is running
    LevelMarkersShown = 0x80,    // cleared while the cursors of one split window are redrawn
    ZoomWindowPass = 0x100,      // the lower window of the zoom display is being drawn
    LowerStripPass = 0x200,      // the lower window's half of the strip of search marks is being composed
    SplitStrips = 0x400,         // clean up the markers of the split windows in this turn
    RollErase = 0x800,           // take the level markers away although the trace rolls
    SearchMarksPass = 0x1000,    // the refresh pass redraws the search marks: compose their strip anew
    TopStripPass = 0x2000,       // the refresh pass redraws the top-edge markers: compose their strip anew
    SearchLineAMoved = 0x4000,   // search line A is to be drawn at its new place, once
    SearchLineBMoved = 0x8000,   // and line B
};
inline FlagWord<MarkerFlag> MarkerFlags{MarkerFlag::LevelMarkersShown | MarkerFlag::TriggerLevelChanged};

// After a change of the level: moves the marker and shows its line for five seconds.
inline void Ovl_ShowTriggerLevel() {
    MarkerFlags.raise(MarkerFlag::TriggerLevelChanged);
    OverlayRefreshBits.raise(OverlayRefresh::TriggerLevel);
}
inline void Ovl_ShowSearchLevels() {
    MarkerFlags.raise(MarkerFlag::SearchLevelChanged | MarkerFlag::SearchLineAMoved | MarkerFlag::SearchLineBMoved);
    OverlayRefreshBits.raise(OverlayRefresh::SearchLevels);
}

// Once every turn of the UI thread, before the display refresh: a rolling trace has no trigger markers. Rolling starts
// and ends with the timebase as well as with the run state, so the turn looks at it and raises the trigger markers'
// redraw when it changed; as rolling starts, the level markers are taken away once more.
void Ovl_FollowRollMode();

// Once every turn of the UI thread. It also takes the level lines away when their time is up.
void Ovl_ServiceDisplayRefresh();
