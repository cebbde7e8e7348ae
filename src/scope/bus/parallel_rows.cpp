// The parallel bus's decode row: a band between two lines that crosses over (">" then "<") where a new value begins,
// with each value in white between its change and the next.
#include "scope/bus/parallel_rows.h"

#include <algorithm>

#include "scope/bus/decode_view.h"
#include "scope/display/interface_colours.h"
#include "scope/horizontal/run_state.h"
#include "scope/search/screen_mapping.h"
#include "scope/search/segment_settings.h"
#include "scope/storage/setup/bus_settings.h"
#include "scope/ui/gui.h"

namespace {

constexpr int RowWidth = 750;
constexpr int BandTop = 1, BandBottom = 22, BandMiddle = 12;
constexpr int CrossingInset = 3;  // the slant of a crossing, each side of its column
constexpr int DenseAfter = 2;     // changes a column or less apart that still draw nothing
constexpr int DenseBlockWidth = 4, BlockHeight = 24;
constexpr int NoClockEdge = 3;
constexpr GrColour DenseColour = Colour::White;

bool StartsAtClockEdge(int bus) {
    const int edge = ParallelBusSettings.clockEdge[static_cast<std::size_t>(bus % BusCount)];
    return edge == 0 || edge == 1;  // rise or fall; either edge and no clock take the first sample's value
}

void DrawBand(DrawableId canvas, const ParallelRowShape& shape, GrColour colour) {
    GrSetGCForeground(Gui_GcDecode, colour);
    int from = 0;
    for (const int c : shape.crossings) {
        if (c - CrossingInset > from) {
            GrLine(canvas, Gui_GcDecode, from, BandTop, c - CrossingInset, BandTop);
            GrLine(canvas, Gui_GcDecode, from, BandBottom, c - CrossingInset, BandBottom);
        }
        // The old value's ">" and the new one's "<".
        GrLine(canvas, Gui_GcDecode, c - CrossingInset, BandTop, c, BandMiddle);
        GrLine(canvas, Gui_GcDecode, c, BandMiddle, c - CrossingInset, BandBottom);
        GrLine(canvas, Gui_GcDecode, c + CrossingInset, BandTop, c, BandMiddle);
        GrLine(canvas, Gui_GcDecode, c, BandMiddle, c + CrossingInset, BandBottom);
        from = c + CrossingInset;
    }
    if (from < RowWidth - 1) {
        GrLine(canvas, Gui_GcDecode, from, BandTop, RowWidth - 2, BandTop);
        GrLine(canvas, Gui_GcDecode, from, BandBottom, RowWidth - 2, BandBottom);
    }
    for (const int x : shape.denseBlocks) Gui_FillBox(canvas, DenseColour, {x, 0, DenseBlockWidth, BlockHeight});
}

}  // namespace

ParallelRowShape Bus_ParallelRowShape(const std::vector<int>& columns, bool clocked) {
    ParallelRowShape shape;
    int lastCrossing = -RowWidth, dense = 0;
    for (std::size_t j = 0; j < columns.size(); ++j) {
        const int c = columns[j];
        // The first value of an unclocked bus, or one clocked on either edge, is the record's first sample.
        if (j == 0 && !clocked) continue;
        if (c < 0 || c >= RowWidth) continue;
        if (c - lastCrossing > 1) {
            dense = 0;
            shape.crossings.push_back(c);
        } else if (++dense > DenseAfter) {
            shape.denseBlocks.push_back(std::max(c - CrossingInset, 0));
        }
        lastCrossing = c + 1;
    }
    return shape;
}

ParallelTextSpan Bus_ParallelTextSpan(float xs, float xe, bool first, bool last, BusTraceSpan drawable,
                                      bool stoppedSegments) {
    constexpr float Half = HalfWindowPoints, LastColumn = RowWidth - 2;
    const auto pointOf = [](int column) { return static_cast<float>(column) / 0.75f - Half; };
    if (stoppedSegments && (first || xs <= -Half)) {
        const float start = drawable.first > 0 ? pointOf(drawable.first) : -Half;
        return {static_cast<int>(start), static_cast<int>(std::min(xe, Half))};
    }
    if (stoppedSegments && (last || xe >= Half)) {
        const float end = drawable.last <= LastColumn ? pointOf(drawable.last) : Half;
        return {static_cast<int>(std::max(xs, -Half)), static_cast<int>(end)};
    }
    Bus_ClampSpan(xs, xe);
    return {static_cast<int>(xs), static_cast<int>(xe) - CrossingInset};
}

void Bus_DrawParallelRow(DrawableId canvas, const BusDecodeResult& result, int pass, int bus, BusTraceSpan drawable,
                         GrColour colour) {
    const auto& values = result.segments[0];
    std::vector<double> points;
    std::vector<int> columns;
    points.reserve(values.size() + 1);
    for (const BusSegment& s : values) points.push_back(Search_PointOf(pass, s.start, result.length));
    for (const double p : points) columns.push_back(Bus_ColumnOfPoint(p));
    DrawBand(canvas, Bus_ParallelRowShape(columns, StartsAtClockEdge(bus)), colour);
    // Each value from its change to the next, the last to the record's end.
    points.push_back(Search_PointOf(pass, result.length, result.length));
    const bool stoppedSegments = SegmentSettings.on != 0 && !Hor_IsRunning();
    for (std::size_t j = 0; j < values.size(); ++j) {
        const auto xs = static_cast<float>(points[j]), xe = static_cast<float>(points[j + 1]);
        if (xe < -HalfWindowPoints || xs > HalfWindowPoints) continue;
        const ParallelTextSpan text =
            Bus_ParallelTextSpan(xs, xe, j == 0, j + 1 == values.size(), drawable, stoppedSegments);
        Bus_DrawValueText(canvas, bus, text.start, text.end, values[j].bits, values[j].value);
    }
}
