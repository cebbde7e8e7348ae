#include "scope/apps/view/plot_cursor_marks.h"

#include "platform/kit/kit.h"
#include "scope/display/glyph.h"
#include "scope/display/glyphs.h"
#include "scope/display/interface_colours.h"
#include "scope/ui/gui.h"
#include "scope/ui/gui_text.h"

namespace {

constexpr GrColour DashColour = Colour::White;
constexpr GrColour HandleColour = Colour::Black;
constexpr GrColour LabelColour = Colour::White;
constexpr GrColour SelectedColour = Rgb(0, 255, 0);
constexpr GrColour TwoRowOtherColour = Rgb(150, 150, 150);  // the outline and number of a Bode handle not selected
constexpr int TwoRowTextX = 3, TwoRowTextY = 7;             // the number's place, left of and above the point
constexpr int DashLength = 5;                               // both end points are drawn: 6 pixels
constexpr int DashPeriod = 10;
constexpr int LastRow = 319;

// The numbers on the handles, as large as the box.
constexpr std::array<Glyph, 2> HandleLabels{
    Glyph(R"(
        .............
        ......#......
        .....##......
        ....#.#......
        ......#......
        ......#......
        ......#......
        ......#......
        ......#......
        ....#####....
        .............
        .............)"),
    Glyph(R"(
        .............
        ....####.....
        ...#....#....
        ........#....
        .......#.....
        ......#......
        .....#.......
        ....#........
        ...#.........
        ...######....
        .............
        .............)"),
};
static_assert(HandleLabels[0].width() == CursorHandleWidth && HandleLabels[0].height() == CursorHandleHeight);

enum class CursorLine { Down, Across };

void DrawHandle(DrawableId plot, CursorPixel at, int cursor, bool selected) {
    const int x = at.x - CursorHandleOffset;
    const int y = at.y - CursorHandleOffset;
    GrSetGCForeground(Gui_GcDraw, HandleColour);
    GrFillRect(plot, Gui_GcDraw, x, y, CursorHandleWidth, CursorHandleHeight);
    Disp_DrawGlyph(plot, HandleLabels[static_cast<std::size_t>(cursor)], x, y, LabelColour);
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

// One line of a cursor, then its handle over it.
void Ovl_DrawPlotCursor(DrawableId plot, const PlotCursorMarks& marks, CursorLine line, int cursor) {
    const auto c = static_cast<std::size_t>(cursor);
    const CursorPixel at = marks.at[c];
    const bool selected = marks.selected == cursor + 1;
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

}  // namespace

void Ovl_DrawDashesV(DrawableId plot, int x, int y, int end) {
    GrSetGCForeground(Gui_GcDraw, DashColour);
    for (int from = y; from < end; from += DashPeriod) GrLine(plot, Gui_GcDraw, x, from, x, from + DashLength);
}

void Ovl_DrawDashesH(DrawableId plot, int x, int y, int length) {
    GrSetGCForeground(Gui_GcDraw, DashColour);
    for (int from = x; from < x + length; from += DashPeriod) GrLine(plot, Gui_GcDraw, from, y, from + DashLength, y);
}

void Ovl_DrawAppViewCursors(DrawableId plot, const PlotCursorMarks& marks) {
    // The selected cursor's lines and handle come last; the first cursor's level lines go before the lines down, the
    // second's after them.
    if (marks.selected == 1) {
        for (const CursorLine line : {CursorLine::Across, CursorLine::Down}) {
            Ovl_DrawPlotCursor(plot, marks, line, 1);
            Ovl_DrawPlotCursor(plot, marks, line, 0);
        }
    } else if (marks.selected == 2) {
        for (const CursorLine line : {CursorLine::Down, CursorLine::Across}) {
            Ovl_DrawPlotCursor(plot, marks, line, 0);
            Ovl_DrawPlotCursor(plot, marks, line, 1);
        }
    }
}
