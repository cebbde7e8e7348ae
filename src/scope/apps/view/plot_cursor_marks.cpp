#include "scope/apps/view/plot_cursor_marks.h"

#include <algorithm>

#include "platform/kit/image.h"
#include "platform/kit/kit.h"
#include "scope/core/view_code.h"
#include "scope/display/display_settings.h"
#include "scope/display/interface_colours.h"
#include "scope/display/overlay/footprint.h"
#include "scope/display/overlay/shape.h"
#include "scope/display/redraw.h"
#include "scope/display/screen_blocks.h"
#include "scope/ui/gui.h"
#include "scope/ui/gui_text.h"

namespace {

constexpr GrColour DashColour = Colour::White;
constexpr GrColour HandleColour = Colour::Black;
constexpr GrColour SelectedColour = Rgb(0, 255, 0);
constexpr GrColour TwoRowOtherColour = Rgb(150, 150, 150);      // the outline and number of a Bode handle not selected
constexpr GrColour TwoRowOtherLineColour = Rgb(112, 112, 112);  // a Bode cursor not selected, as it is taken
constexpr int TwoRowTextX = 3, TwoRowTextY = 7;                 // the number's place, left of and above the point
constexpr int DashLength = 5;                                   // both end points are drawn: 6 pixels
constexpr int DashPeriod = 10;
constexpr int LastRow = 319;

// The numbers on the handles, one-bit images as large as the box: ink where the number is, paper around it.
std::array<MWIMAGEHDR, 2>& PlotCursorLabels() {
    static std::array<MWIMAGEHDR, 2> labels{
        GrImageFromRows({".............", "......#......", ".....##......", "....#.#......", "......#......",
                         "......#......", "......#......", "......#......", "......#......", "....#####....",
                         ".............", "............."}),
        GrImageFromRows({".............", "....####.....", "...#....#....", "........#....", ".......#.....",
                         "......#......", ".....#.......", "....#........", "...#.........", "...######....",
                         ".............", "............."}),
    };
    return labels;
}

constexpr int PlotRows = 321;
constexpr int WidestLine = 751;

// Where each cursor's lines and handles were last drawn: its column, its row and, in the two-row style, its second
// row.
std::array<std::int32_t, 2> PlotCursorX{}, PlotCursorY{}, PlotCursorY2{};

// The grid that belongs under a cursor's last drawn marks.
struct PlotCursorSaves {
    SpriteBlock line = Ovl_NewSpriteBlock(0, 0, 0, 0);
    SpriteBlock handle = Ovl_NewSpriteBlock(0, 0, 0, 0);
    SpriteBlock secondLine = Ovl_NewSpriteBlock(0, 0, 0, 0);
    SpriteBlock secondHandle = Ovl_NewSpriteBlock(0, 0, 0, 0);
};
std::array<PlotCursorSaves, 2> Saves;

std::size_t Slot(int cursor) { return cursor == 1 ? 1 : 0; }
PlotCursorSaves& SavesOf(int cursor) { return Saves[Slot(cursor)]; }

// Fills `block` with the grid under the box, row after row, a column at a time for a box one pixel wide.
void CaptureGrid(const GridImage& grid, SpriteBlock& block, int x, int y, int width, int height) {
    Ovl_SetRect(block, x, y, width, height);
    block.pixels.resize(std::size_t{block.width} * block.height);
    if (width == 1) {
        Ovl_ExpandGridRun(grid, x, y, block.pixels, GridRun::Down);
        return;
    }
    for (int row = 0; row < block.height; ++row) {
        const auto run =
            std::span(block.pixels).subspan(std::size_t{block.width} * static_cast<std::size_t>(row), block.width);
        Ovl_ExpandGridRun(grid, x, y + row, run);
    }
}

void Restore(DrawableId plot, const SpriteBlock& block) {
    if (block.pixels.empty()) return;
    AreaRecord area{plot, Gui_GcCopy, {block.x, block.y, block.width, block.height}, block.pixels};
    Disp_TransferArea(AreaTransfer::Restore, area);
}

using CursorLine = PlotCursorLine;

void DrawHandle(DrawableId plot, CursorPixel at, int cursor, bool selected) {
    const int x = at.x - CursorHandleOffset;
    const int y = at.y - CursorHandleOffset;
    GrSetGCForeground(Gui_GcDraw, HandleColour);
    GrFillRect(plot, Gui_GcDraw, x, y, CursorHandleWidth, CursorHandleHeight);
    MWIMAGEHDR& label = PlotCursorLabels()[static_cast<std::size_t>(cursor)];
    GrDrawImageBits(plot, Gui_GcDraw, x, y, Disp_SetImageColor(label, PaperIndex, ColourId::White));
    if (!selected) return;
    GrSetGCForeground(Gui_GcDraw, SelectedColour);
    GrRect(plot, Gui_GcDraw, x, y, CursorHandleWidth, CursorHandleHeight);
}

void ClearHandleBox(DrawableId plot, int x, int y) {
    GrSetGCForeground(Gui_GcDraw, SeeThroughColour);
    GrFillRect(plot, Gui_GcDraw, x - CursorHandleOffset, y - CursorHandleOffset, CursorHandleWidth, CursorHandleHeight);
}

// The number in the trace's text font on a see-through box, outlined.
void DrawClearHandle(DrawableId plot, int x, int y, int cursor, bool selected) {
    GrSetGCForeground(Gui_GcDraw, selected ? SelectedColour : TwoRowOtherColour);
    Gui_DrawTextAuxFont(plot, Gui_GcDraw, cursor == 0 ? "1" : "2", x - TwoRowTextX, y - TwoRowTextY);
    GrSetGCForeground(Gui_GcDraw, selected ? SelectedColour : TwoRowOtherColour);
    GrRect(plot, Gui_GcDraw, x - CursorHandleOffset, y - CursorHandleOffset, CursorHandleWidth, CursorHandleHeight);
}

void DrawLine(DrawableId plot, const PlotCursorMarks& marks, CursorLine line, CursorPixel at) {
    if (line == CursorLine::Down) {
        if (marks.style == CursorStyle::Lines) Ovl_DrawDashesV(plot, at.x, at.y, LastRow);
    } else if (marks.side == CursorSide::Left || marks.style == CursorStyle::LevelOnly) {
        Ovl_DrawDashesH(plot, 0, at.y, at.x);
    } else {
        Ovl_DrawDashesH(plot, at.x, at.y, marks.lineLength - 2 - at.x);
    }
}

// The sweep's cursor readouts are painted after the marks: the complex-plane table only in a sweep view, the Bode
// table always, since it closes itself in every other view.
void RequestCursorReadouts() {
    AppPanelPaintFlags.raise(AppPanel::FraReadouts);
    if (AppView_IsFraView()) AppPanelPaintFlags.raise(AppPanel::FraPlotArea);
}

std::array<AppPlotCursors, 3> PublishedCursors;

// The dashes are drawn with the strip copy context, which the Bode plot leaves in the colour it has.
void UseDashColour() {
    if (ViewCode != View::BodeFull) GrSetGCForeground(StripCopyGc, DashColour);
}

// The full-screen views with plot cursors.
bool HasPlotCursors(View view) {
    switch (view) {
    case View::TrendFull:
    case View::DataLogXyFull:
    case View::BodeFull:
    case View::NyquistFull:
    case View::NicholsFull:
    case View::ImpedanceFull: return true;
    default: return false;
    }
}

// The cursors of the view in force; none outside the views with plot cursors.
const AppPlotCursors* ViewCursors() {
    return HasPlotCursors(ViewCode) ? &Ovl_AppPlotCursors(Ovl_PlotAppOfView()) : nullptr;
}

}  // namespace

PlotApp Ovl_PlotAppOfView() {
    if (AppView_IsDataLogView()) return PlotApp::DataLog;
    return AppView_IsFraView() ? PlotApp::FrequencyResponse : PlotApp::Impedance;
}

void Ovl_DrawDashesV(DrawableId plot, int x, int y, int end) {
    UseDashColour();
    for (int from = y; from < end; from += DashPeriod) GrLine(plot, StripCopyGc, x, from, x, from + DashLength);
}

void Ovl_DrawDashesH(DrawableId plot, int x, int y, int length) {
    UseDashColour();
    for (int from = x; from < x + length; from += DashPeriod) GrLine(plot, StripCopyGc, from, y, from + DashLength, y);
}

AppPlotCursors& Ovl_AppPlotCursors(PlotApp app) { return PublishedCursors[static_cast<std::size_t>(app)]; }

void Ovl_StartPlotCursors(const PlotCursors& dataLog) {
    PlotCursorX = dataLog.x;
    PlotCursorY = dataLog.y;
}

void Ovl_DrawPlotCursor(CursorLine line, int cursor) {
    const AppPlotCursors* view = ViewCursors();
    if (!view) return;
    const PlotCursorMarks& marks = view->marks;
    const DrawableId plot = view->plot;
    const auto c = static_cast<std::size_t>(cursor);
    const CursorPixel at = marks.at[c];
    const bool selected = marks.selected == cursor + 1;
    if (marks.style == CursorStyle::TwoRows)
        GrSetGCForeground(Gui_GcDraw, selected ? SelectedColour : TwoRowOtherLineColour);
    if (line == CursorLine::Down) {
        PlotCursorX[c] = at.x;
    } else {
        PlotCursorY[c] = at.y;
        if (marks.style == CursorStyle::TwoRows) PlotCursorY2[c] = marks.secondRow[c];
    }
    if (marks.style == CursorStyle::TwoRows) {
        // Both boxes are cleared first: the gain and phase rows may lie closer than a handle's height.
        ClearHandleBox(plot, at.x, at.y);
        ClearHandleBox(plot, at.x, marks.secondRow[c]);
        DrawClearHandle(plot, at.x, at.y, cursor, selected);
        DrawClearHandle(plot, at.x, marks.secondRow[c], cursor, selected);
        return;
    }
    DrawLine(plot, marks, line, at);
    DrawHandle(plot, at, cursor, selected);
}

void Ovl_DrawAppViewCursors() {
    const AppPlotCursors* view = ViewCursors();
    if (!view || !view->on || view->hidden) return;
    // The selected cursor's lines and handle come last; the first cursor's level lines go before the lines down, the
    // second's after them.
    if (view->marks.selected == 1) {
        for (const CursorLine line : {CursorLine::Across, CursorLine::Down}) {
            Ovl_DrawPlotCursor(line, 1);
            Ovl_DrawPlotCursor(line, 0);
        }
    } else if (view->marks.selected == 2) {
        for (const CursorLine line : {CursorLine::Down, CursorLine::Across}) {
            Ovl_DrawPlotCursor(line, 0);
            Ovl_DrawPlotCursor(line, 1);
        }
    }
    RequestCursorReadouts();
}

void Ovl_CapturePlotCursor(PlotCursorLine line, int cursor) {
    const AppPlotCursors* cursors = ViewCursors();
    if (!cursors || !cursors->marks.background || !cursors->marks.background->usable()) return;
    const PlotCursorMarks& view = cursors->marks;
    const GridImage& grid = *view.background;
    const std::size_t c = Slot(cursor);
    PlotCursorSaves& saves = SavesOf(cursor);
    const bool twoRows = view.style == CursorStyle::TwoRows;
    if (line == CursorLine::Down) {
        CaptureGrid(grid, saves.line, PlotCursorX[c], 0, 1, PlotRows);
        if (twoRows) CaptureGrid(grid, saves.secondLine, PlotCursorX[c], 0, 1, PlotRows);
    } else {
        const int length = std::clamp(view.lineLength, 0, WidestLine);
        CaptureGrid(grid, saves.line, 0, PlotCursorY[c], length, 1);
        if (twoRows) CaptureGrid(grid, saves.secondLine, 0, PlotCursorY2[c], length, 1);
    }
    // The handle, cut where it reaches over the left or top edge.
    const int left = PlotCursorX[c] - CursorHandleOffset;
    const int top = PlotCursorY[c] - CursorHandleOffset;
    const int width = left < 0 ? CursorHandleWidth + left : CursorHandleWidth;
    const auto rows = [](int top) { return top < 0 ? CursorHandleHeight + top : CursorHandleHeight; };
    CaptureGrid(grid, saves.handle, std::max(left, 0), std::max(top, 0), std::max(width, 0), std::max(rows(top), 0));
    if (!twoRows) return;
    const int secondTop = PlotCursorY2[c] - CursorHandleOffset;
    CaptureGrid(grid, saves.secondHandle, std::max(left, 0), std::max(secondTop, 0), CursorHandleWidth,
                std::max(rows(secondTop), 0));
}

// The buffers hold the line of the kind last captured, and know its place: the kind needs no second look.
void Ovl_RestorePlotCursor(PlotCursorLine /*line*/, int cursor) {
    const AppPlotCursors* view = ViewCursors();
    if (!view) return;
    const DrawableId plot = view->plot;
    const PlotCursorSaves& saves = SavesOf(cursor);
    const bool twoRows = view->marks.style == CursorStyle::TwoRows;
    Restore(plot, saves.line);
    if (twoRows) Restore(plot, saves.secondLine);
    Restore(plot, saves.handle);
    if (twoRows) Restore(plot, saves.secondHandle);
}

void Ovl_EraseCursorLines() {
    for (const CursorLine line : {CursorLine::Down, CursorLine::Across}) {
        Ovl_CapturePlotCursor(line, 0);
        Ovl_CapturePlotCursor(line, 1);
        Ovl_RestorePlotCursor(line, 0);
        Ovl_RestorePlotCursor(line, 1);
    }
}
