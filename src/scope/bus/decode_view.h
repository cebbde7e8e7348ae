// Where a bus's decoded samples lie on the screen, and what lies under a cursor. The decoded record is the shown
// record or the held copy of it, so the shown channel record's view places both.
#pragma once

#include <algorithm>
#include <array>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "base/casts.h"
#include "platform/kit/types.h"
#include "scope/acq/sample_record.h"
#include "scope/bus/decode_result.h"
#include "scope/horizontal/horizontal_settings.h"
#include "scope/seams/bus_hooks.h"

// A decode row has a column for each pixel of the window: 0.75 of one a display point.
inline constexpr double ColumnsPerPoint = static_cast<double>(WindowPixels) / WindowPoints;
// Columns this far beyond either end of a row are as good as any further ones: nothing drawn there shows, and sums of
// a few of them stay in range.
inline constexpr int FarColumn = 1 << 24;
// The column of a decode row under a display point counted from the window's centre. A point far off the screen (a
// zoom window deep inside a long record, a sample of another record's scale) gives a far column.
inline int Bus_ColumnOfPoint(double point) {
    return std::clamp(SaturateCast<int>((point + HalfWindowPoints) * ColumnsPerPoint), -FarColumn, FarColumn);
}

// The map of the main window (or of the zoom window) from the first shown channel's record, or nothing.
std::optional<BusScreenMap> Bus_ScreenMap(const BusDecodeResult& result, bool zoom);
// The columns of a decode row under which a trace lies, first and last: the rows draw their idle lines there only, so
// that over a roll record still filling the screen, or a zoom window that passes the record's ends, they stop where
// the trace does.
struct BusTraceSpan {
    int first = 0;
    int last = 749;
    bool operator==(const BusTraceSpan&) const = default;
};
// By source kind (analog, digital), for the main pass and the zoom pass.
inline std::array<std::array<BusTraceSpan, 2>, 2> BusTraceSpans{};
// The span of pass `pass` (0 main, 1 zoom): of the first shown analog channel's trace, or of the logic analyzer's.
// With no analog channel shown the analog spans stay as they were; without the module the digital span is the row.
void Bus_TraceSpan(int pass, bool analog, std::array<BusTraceSpan, 2>& spans);

// Display points from the centre, and back.
double Bus_PointOf(const BusScreenMap& map, double sample);
double Bus_SampleAt(const BusScreenMap& map, double point);

// A bisection over events ordered by `key` (an event's first sample, or the display point it is drawn at): the last
// event whose key is at most `t`, where several share the key `t` the one the bisection meets first; the first event
// when all lie later, the last when all lie earlier, -1 when there are none.
template <class Key>
int Cursor_FindBusEventAt(std::span<const BusSegment> events, int t, Key key) {
    const auto at = [&](int i) { return static_cast<int>(key(events[static_cast<std::size_t>(i)])); };
    int lo = 0, hi = static_cast<int>(events.size()) - 1;
    while (lo <= hi) {
        const int mid = (lo + hi) / 2;
        if (mid == lo) return at(lo) <= t && at(hi) <= t ? hi : lo;
        if (at(mid) == t) return mid;
        (at(mid) < t ? lo : hi) = mid;
        if (hi - 1 == lo) return at(hi) <= t ? hi : lo;
        if (lo == hi) return lo;
    }
    return -1;
}

// The same search on the events' first samples.
int Cursor_FindBusEventIndex(std::span<const BusSegment> events, int t);

// The element of line `line` at `sample` as the cursor readout names it ("Addr:0x50", "Tx:41"), or nothing.
std::optional<std::string> Bus_ElementText(const BusDecodeResult& result, int line, int sample);

// The rows of the result that the readout's two parts (Tx and Rx, MOSI and MISO) read; -1 for a line without one.
std::array<int, 2> Bus_CursorLineRows(int bus, BusType type);

// A cursor's value text at `sample`, or with nothing at the cursor when there is none: on the two-line buses both
// lines by name ("Tx:41 Rx:---", "MOSI:--- MISO:---"), on the others the element alone ("Addr:0x50", "---").
std::string Bus_CursorValueText(const BusDecodeResult& result, std::array<int, 2> rows, std::optional<int> sample);

// The colour of an element's frame on bus `bus`: the bus's own, red for data cut at a glitch, and for the external
// decoder's annotations the colour of their kind. The zoom view draws every element as the main view does.
GrColour Bus_ElementColour(BusSegmentKind kind, int bus);

// Redraws the decode rows of a bus in every pass of the layout (the overview and the zoomed view in the zoom layout),
// or hides them while the bus is off. `forced` redraws rows whose results and place have not changed.
void Bus_DrawSerialRows(int bus, bool forced);
// A row of the zoom window in the zoom layout: every element as in the main window (glitched data and imported
// annotations too), placed by the zoom pass.
void Bus_DrawZoomRow(DrawableId canvas, const BusDecodeResult& result, int line, int bus);
// Clamps a span in display points to the screen's -500..500; returns the start.
float Bus_ClampSpan(float& start, float& end);
// An element's value inside its frame from display points xStart to xEnd, in the bus's format, or four blanks where
// it does not fit with room to spare.
void Bus_DrawValueText(DrawableId canvas, int bus, int xStart, int xEnd, int bits, std::uint32_t value);
// The pieces of a frame, each three columns wide from column x in the colour given: its left end, one step of its
// edges (the inside left see-through) and its right end.
enum class FramePiece { Left, Fill, Right };
void Bus_DrawFramePiece(DrawableId canvas, FramePiece piece, int x, GrColour colour);
// The edges' step drawn at every column x with from <= x < to.
void Bus_DrawFrameFill(DrawableId canvas, int from, int to, GrColour colour);
// The name of a condition (error frame, break, sync...) inside its frame: long where it fits, else short, else blanks.
// Other kinds draw nothing.
void Bus_DrawConditionLabel(DrawableId canvas, BusSegmentKind kind, int xStart, int xEnd);
// An imported annotation, from column pxs to pxe and display points xs to xe: its frame in the colour of its kind, then
// its text within the span that it keeps on the screen.
void Bus_DrawAnnotation(DrawableId canvas, const BusDecodeResult& result, const BusSegment& segment, int bus, int pxs,
                        int pxe, float xs, float xe);
// An imported annotation's frame from column x0 to x1, and its text within display points x0..x1: as many characters
// as Bus_AnnotationFit leaves (three blanks for none), centred.
void Bus_DrawAnnotationFrame(DrawableId canvas, GrColour colour, int x0, int x1);
void Bus_DrawAnnotationText(DrawableId canvas, std::string_view text, int x0, int x1);
// The characters of a text of `length` that an annotation `span` display points wide shows: 0 below 16 points, else
// at least one.
int Bus_AnnotationFit(int length, int span);
// "Overflow" across a row's drawable columns, where they are wide enough for it.
void Bus_DrawOverflowLabel(DrawableId canvas, int xFirst, int xLast);
