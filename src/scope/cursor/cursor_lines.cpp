// The lines of the active cursor set over its waveform window, with the handles that tell them apart.
#include <algorithm>
#include <array>

#include "base/casts.h"
#include "scope/cursor/cursor.h"
#include "scope/cursor/cursor_geometry.h"
#include "scope/display/display_settings.h"
#include "scope/display/layout.h"
#include "scope/display/overlay/pen.h"

namespace {

constexpr GrColour LineColour = Rgb(255, 65, 0);
constexpr GrColour KnobColour = Rgb(255, 255, 255);  // the handle of a line that the knob moves
constexpr int HandleSize = 6;

std::array<Footprint, OverlayObjectCount> Footprints;

// The window of a split layout whose set is the active one.
int SplitWindowOfActiveSet() {
    const int slot = static_cast<int>(ActiveCursorSet - CursorSets.split.data());
    if (slot < 0 || slot >= MaxChannels) return -1;
    if (DisplaySettings.layout == DisplayLayout::FourWindows) return slot;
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
    if (static_cast<bool>(set.levelLinesActive) != level) return false;
    const CursorLine line = level ? set.levelLine : set.timeLine;
    return line == CursorLine::Both || (line == CursorLine::Second) == second;
}

void DrawTimeLine(const Pen& pen, int column, int height) { pen.box({column, 0, 1, height}, LineColour); }
void DrawLevelLine(const Pen& pen, int row, int width) { pen.box({0, row, width, 1}, LineColour); }

// A small triangle on the top edge over a time line, and on the right edge beside a level line.
void DrawTimeHandle(const Pen& pen, int column, bool knob) {
    const std::array<GrXy, 3> corners{{{column - HandleSize, 0}, {column + HandleSize, 0}, {column, HandleSize}}};
    pen.polygon(corners, knob ? KnobColour : LineColour, LineColour);
}

void DrawLevelHandle(const Pen& pen, int row, int width, bool knob) {
    const int right = width - 1;
    const std::array<GrXy, 3> corners{
        {{right, row - HandleSize}, {right, row + HandleSize}, {right - HandleSize, row}}};
    pen.polygon(corners, knob ? KnobColour : LineColour, LineColour);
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
