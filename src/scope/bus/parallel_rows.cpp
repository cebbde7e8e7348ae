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
    const bool stoppedSegments = SegmentStatSettings.on != 0 && !Hor_IsRunning();
    for (std::size_t j = 0; j < values.size(); ++j) {
        const auto xs = static_cast<float>(points[j]), xe = static_cast<float>(points[j + 1]);
        if (xe < -HalfWindowPoints || xs > HalfWindowPoints) continue;
        const ParallelTextSpan text =
            Bus_ParallelTextSpan(xs, xe, j == 0, j + 1 == values.size(), drawable, stoppedSegments);
        Bus_DrawValueText(canvas, bus, text.start, text.end, values[j].bits, values[j].value);
    }
}

namespace {

constexpr int ZoomPass = 1;
constexpr int MostBits = 16;
// Far enough outside the view for any column or text; keeps the points of a deep zoom within an int.
constexpr double FarPoint = 1e8;
// The fill of the last value stops this many columns short of the trace's last column.
constexpr int LastFillShort = 4;

// Each value's change in points of the zoom view, whole points as the frames are placed.
std::vector<int> ZoomPoints(const BusDecodeResult& result) {
    std::vector<int> points;
    points.reserve(result.segments[0].size() + 1);
    for (const BusSegment& s : result.segments[0])
        points.push_back(
            static_cast<int>(std::clamp(Search_PointOf(ZoomPass, s.start, result.length), -FarPoint, FarPoint)));
    return points;
}

void DrawZoomBand(DrawableId canvas, const std::vector<int>& points, BusTraceSpan drawable, GrColour colour) {
    const std::size_t n = points.size();
    if (n == 1) return Bus_DrawFrameFill(canvas, drawable.first, drawable.last, colour);
    const int lastFill = drawable.last - LastFillShort;
    int filled = drawable.first;
    // The first value starts no crossing: it is in force at the left end.
    for (std::size_t k = 1; k < n; ++k) {
        const int p = Bus_ColumnOfPoint(points[k]);
        const bool last = k + 1 == n;
        if (p < 0) {
            if (last) Bus_DrawFrameFill(canvas, 0, lastFill, colour);
            filled = p;
        } else if (p < RowWidth) {
            const int from = std::max(filled, 0);
            Bus_DrawFrameFill(canvas, from, p, colour);
            const int x = std::max(from, p);
            Bus_DrawFramePiece(canvas, FramePiece::Right, x - CrossingInset, colour);
            Bus_DrawFramePiece(canvas, FramePiece::Left, x, colour);
            filled = p + CrossingInset;
            if (last) Bus_DrawFrameFill(canvas, p + CrossingInset, lastFill + CrossingInset, colour);
        } else if (last) {
            Bus_DrawFrameFill(canvas, filled, lastFill + CrossingInset, colour);
        }
    }
}

}  // namespace

void Bus_DrawParallelZoomRow(DrawableId canvas, const BusDecodeResult& result, int bus, BusTraceSpan drawable,
                             GrColour colour) {
    const auto& values = result.segments[0];
    if (values.empty()) return;
    std::vector<int> points = ZoomPoints(result);
    DrawZoomBand(canvas, points, drawable, colour);
    // The last value's text ends with the trace.
    points.push_back(static_cast<int>((drawable.last + 1) / ColumnsPerPoint - HalfWindowPoints));
    for (std::size_t k = 0; k < values.size(); ++k) {
        points[k] = std::max(points[k], -HalfWindowPoints);
        points[k + 1] = std::min(points[k + 1], HalfWindowPoints);
        Bus_DrawValueText(canvas, bus, points[k], points[k + 1], std::min<int>(values[k].bits, MostBits),
                          values[k].value);
    }
}
