// The lines of the active cursor set over its waveform window, with the handles that tell them apart.
#include <algorithm>
#include <array>
#include <cstdlib>
#include <span>
#include <variant>

#include "base/casts.h"
#include "scope/cursor/cursor.h"
#include "scope/cursor/cursor_geometry.h"
#include "scope/display/display_settings.h"
#include "scope/display/layout.h"
#include "scope/display/overlay/pen.h"
#include "scope/display/overlay/shape.h"

namespace {

constexpr GrColour LineColour = Rgb(255, 65, 0);
constexpr GrColour KnobColour = Rgb(255, 255, 255);  // the handle of a line that the knob moves
constexpr int HandleSize = 6;

std::array<Footprint, OverlayObjectCount> Footprints;

// The window of a split layout whose set is the active one.
int SplitWindowOfActiveSet() {
    const int slot = static_cast<int>(ActiveCursorSet - CursorSets.split.data());
    if (slot < 0 || slot >= MaxChannels) return -1;
    if (DisplaySettings.displayLayout == DisplayLayout::FourWindows) return slot;
    for (int window = 0; window < 2; ++window) {
        const TraceSource source = DisplaySettings.splitWindowSource[window];
        if ((IsChannel(source) && ChannelOf(source) == slot) || (IsReference(source) && ReferenceOf(source) == slot)) {
            return window;
        }
    }
    return -1;
}

DrawableId TargetWindow() {
    switch (ActiveCursorSet->window) {
    case WindowKind::Dual:
    case WindowKind::Quad: {
        const int window = SplitWindowOfActiveSet();
        if (window < 0) return DrawableId::None;
        return ActiveCursorSet->window == WindowKind::Quad ? QuadWaveWindow[window] : DualWaveWindow[window];
    }
    case WindowKind::ZoomOverview:
    case WindowKind::XyOverview: return OverviewWindow;
    case WindowKind::Lower: return ZoomWaveWindow;
    case WindowKind::XyPlot: return XyWaveWindow;
    default: return MainWaveWindow;
    }
}

int ColumnOf(int point) {
    const WindowKind kind = ActiveCursorSet->window;
    return Cursor_PermilleToPixel(kind, kind == WindowKind::XyPlot ? point : point - 1, Rounding::Nearest);
}

bool KnobMoves(bool level, bool second) {
    const CursorSet& set = *ActiveCursorSet;
    if (static_cast<bool>(set.badgeColumn) != level) return false;
    const CursorLine line = level ? set.levelLine : set.timeLine;
    return line == CursorLine::Both || (line == CursorLine::Second) == second;
}

void DrawTimeLine(const Pen& pen, int column, int height) { pen.box({column, 0, 1, height}, LineColour); }
void DrawLevelLine(const Pen& pen, int row, int width) { pen.box({0, row, width, 1}, LineColour); }

// A handle is a small triangle, built row by row: each row a line in the outline's colour with the body's colour
// inside it, so that its edges are one pixel wide. The rows are kept relative to the handle's point.
Shape Row(int left, int right, int row) {
    Shape shape = Ovl_NewShape(ShapeKind::HorizontalLine);
    Ovl_SetShapeLine(shape, left, row, right, row);
    return shape;
}

// Pointing down at a time line, from the top edge; its first row is that edge.
const std::array<Shape, HandleSize + 1> TimeHandleRows = [] {
    std::array<Shape, HandleSize + 1> rows{};
    for (int row = 0; row <= HandleSize; ++row) ClampedAt(rows, row) = Row(row - HandleSize, HandleSize - row, row);
    return rows;
}();

// Pointing left at a level line, from the right edge.
const std::array<Shape, 2 * HandleSize + 1> LevelHandleRows = [] {
    std::array<Shape, 2 * HandleSize + 1> rows{};
    for (int row = -HandleSize; row <= HandleSize; ++row)
        ClampedAt(rows, row + HandleSize) = Row(std::abs(row) - HandleSize, 0, row);
    return rows;
}();

// Paints a shape in `colour`: a rectangle's edge, a circle's rim, a line; an anchored box only marks a place.
void Cursor_PaintShape(const Pen& pen, const Shape& shape, GrColour colour) {
    if (const auto* box = std::get_if<ShapeBox>(&shape.geometry); box && shape.kind == ShapeKind::Rectangle) {
        pen.frame({box->x, box->y, box->width, box->height}, colour);
    } else if (const auto* circle = std::get_if<ShapeCircle>(&shape.geometry)) {
        pen.circle({circle->x, circle->y}, circle->radius, colour);
    } else if (const auto* line = std::get_if<ShapeLine>(&shape.geometry)) {
        pen.line({line->x1, line->y1}, {line->x2, line->y2}, colour);
    }
}

// A shape of a handle, moved from its place relative to the handle's point to the point `at`.
Shape Placed(Shape shape, ShapePoint at) {
    int x = 0, y = 0;
    Ovl_GetShapeCentre(shape, x, y);
    Ovl_MoveShapeTo(shape, at.x + x, at.y + y);
    return shape;
}

// The handle's tip touches its line at (x, y). With `topEdge` the first row is an edge of the triangle, all in the
// outline's colour.
void DrawHandle(const Pen& pen, std::span<const Shape> rows, int x, int y, bool knob, bool topEdge) {
    ShapePoint at;
    Ovl_SetPoint(at, x, y);
    for (std::size_t index = 0; index < rows.size(); ++index) {
        const Shape row = Placed(rows[index], at);
        Cursor_PaintShape(pen, row, LineColour);
        const auto* line = std::get_if<ShapeLine>(&row.geometry);
        if (!knob || !line || line->x2 - line->x1 < 2 || (topEdge && index == 0)) continue;
        Shape inside = row;
        Ovl_SetShapeLine(inside, line->x1 + 1, line->y1, line->x2 - 1, line->y2);
        Cursor_PaintShape(pen, inside, KnobColour);
    }
}

void DrawTimeHandle(const Pen& pen, int column, bool knob) { DrawHandle(pen, TimeHandleRows, column, 0, knob, true); }

void DrawLevelHandle(const Pen& pen, int row, int width, bool knob) {
    DrawHandle(pen, LevelHandleRows, width - 1, row, knob, false);
}

}  // namespace

void Cursor_EraseObject(OverlayId id) { Footprints[static_cast<std::size_t>(id)].erase(); }

// The places follow the set whenever the objects are drawn, so there is nothing to compute beforehand.
void Cursor_UpdateObject(OverlayId) {}

void Cursor_DrawObject(OverlayId id) {
    const DrawableId window = TargetWindow();
    if (window == DrawableId::None || ActiveCursorSet->mode == CursorMode::Off) return;
    const CursorSet& set = *ActiveCursorSet;
    const CursorWindow geometry = Cursor_WindowOf(set.window);
    const Pen pen(window, &Footprints[static_cast<std::size_t>(id)]);
    switch (id) {
    case OverlayId::TimeCursorA: DrawTimeLine(pen, ColumnOf(set.timePosA), geometry.height); break;
    case OverlayId::TimeCursorB: DrawTimeLine(pen, ColumnOf(set.timePosB), geometry.height); break;
    case OverlayId::TimeHandleA: DrawTimeHandle(pen, ColumnOf(set.timePosA), KnobMoves(false, false)); break;
    case OverlayId::TimeHandleB: DrawTimeHandle(pen, ColumnOf(set.timePosB), KnobMoves(false, true)); break;
    case OverlayId::LevelCursorA: DrawLevelLine(pen, set.levelPosA, geometry.width); break;
    case OverlayId::LevelCursorB: DrawLevelLine(pen, set.levelPosB, geometry.width); break;
    case OverlayId::LevelHandleA: DrawLevelHandle(pen, set.levelPosA, geometry.width, KnobMoves(true, false)); break;
    case OverlayId::LevelHandleB: DrawLevelHandle(pen, set.levelPosB, geometry.width, KnobMoves(true, true)); break;
    default: break;  // the trace dots are only drawn on request, and nothing here requests them
    }
}
