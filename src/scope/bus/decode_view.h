// Where a bus's decoded samples lie on the screen, and what lies under a cursor. The decoded record is the shown
// record or the held copy of it, so the shown channel record's view places both.
#pragma once

#include <array>
#include <optional>
#include <string>

#include "platform/kit/types.h"
#include "scope/acq/sample_record.h"
#include "scope/bus/decode_result.h"

inline constexpr int DisplayPoints = 1000;  // across a waveform window, -500..500 from its centre
inline constexpr int HalfDisplayPoints = DisplayPoints / 2;

struct BusScreenMap {
    RecordView view;
    double toRecord = 1;  // record samples per decoded sample
};

// The map of the main window (or of the zoom window) from the first shown channel's record, or nothing.
std::optional<BusScreenMap> Bus_ScreenMap(const BusDecodeResult& result, bool zoom);
// Display points from the centre, and back.
double Bus_PointOf(const BusScreenMap& map, double sample);
double Bus_SampleAt(const BusScreenMap& map, double point);

// The element of line `line` at `sample` as the cursor readout names it ("Addr:0x50", "Tx:41"), or nothing.
std::optional<std::string> Bus_ElementText(const BusDecodeResult& result, int line, int sample);

// The readouts of the two time cursors on a bus, at display points 1..1000. "---" where nothing was decoded.
std::array<std::string, 2> Bus_CursorReadout(int bus, int pointA, int pointB);

// The colour of an element's frame on bus `bus`: the bus's own, red for data cut at a glitch, and for the external
// decoder's annotations the colour of their kind. The zoom view draws every element as the main view does.
GrColour Bus_ElementColour(BusSegmentKind kind, int bus);

// The VARIABLE knob on the row position: moves the table bus's rows by `steps` screen rows (the zoom layout's
// overview rows a quarter as far), within the waveform area, and keeps the place in the settings.
void Bus_StepRowPosition(int steps);

// Redraws the decode rows of a bus in every pass of the layout (the overview and the zoomed view in the zoom layout),
// or hides them while the bus is off. `forced` redraws rows whose results and place have not changed.
void Bus_DrawSerialRows(int bus, bool forced);
// Clamps a span in display points to the screen's -500..500; returns the start.
float Bus_ClampSpan(float& start, float& end);
// An element's value inside its frame from display points xStart to xEnd, in the bus's format, or four blanks where
// it does not fit with room to spare.
void Bus_DrawValueText(DrawableId canvas, int bus, int xStart, int xEnd, int bits, std::uint32_t value);
// The name of a condition (error frame, break, sync...) inside its frame: long where it fits, else short, else blanks.
// Other kinds draw nothing.
void Bus_DrawConditionLabel(DrawableId canvas, BusSegmentKind kind, int xStart, int xEnd);
// "Overflow" across a row's drawable columns, where they are wide enough for it.
void Bus_DrawOverflowLabel(DrawableId canvas, int xFirst, int xLast);
