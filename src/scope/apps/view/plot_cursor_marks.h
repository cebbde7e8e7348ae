// The marks of the two plot cursors of a full-screen analysis view, drawn on top of its plot: from the cursor's point
// a dashed line down to the bottom of the plot and one to a side of it, and on the point a handle with its number.
#pragma once

#include <array>
#include <cstdint>

#include "platform/kit/types.h"
#include "scope/apps/view/plot_cursor.h"
#include "scope/display/grid_image.h"

// The side of the plot that a cursor's level line runs to: that of the value axis the cursor reads.
enum class CursorSide : std::uint8_t { Left, Right };

// How a view marks its cursors. Lines: a dashed line down and a dashed level line, under a black handle with the
// number (the data log's views and the impedance plot). LevelOnly: the level line from the left edge and the handle
// (the complex-plane and gain-over-phase plots). TwoRows: no lines, and a clear handle with the number on each of the
// cursor's two rows (the Bode plot's gain and phase).
enum class CursorStyle : std::uint8_t { Lines, LevelOnly, TwoRows };

struct PlotCursorMarks {
    std::array<CursorPixel, 2> at{};  // the points of cursors 1 and 2, in the plot window
    int selected = 1;                 // 1 or 2: that cursor is drawn last, on top; any other value draws nothing
    CursorSide side = CursorSide::Left;
    int lineLength = 751;  // pixels of a row across the plot (a square plot has 321)
    CursorStyle style = CursorStyle::Lines;
    std::array<std::int32_t, 2> secondRow{};  // TwoRows: the row of each cursor's second point
    // The plot's empty grid, which an erase puts back under the marks; without one nothing is put back.
    const GridImage* background = nullptr;
};

// What a re-plot of an analysis view paints: the whole plot, or all but its background, over a plot whose cursor
// marks have just been taken away.
enum class PlotPass : std::uint8_t { Whole, OverErasedCursors };

// The handle box, centred on the point and cut by the window at the plot's edges.
inline constexpr int CursorHandleWidth = 13;
inline constexpr int CursorHandleHeight = 12;
inline constexpr int CursorHandleOffset = 6;

// The applications whose full-screen plots have the two plot cursors.
enum class PlotApp : std::uint8_t { DataLog, FrequencyResponse, Impedance };

// An application's plot cursors as it last placed them: the plot it draws them on, their marks, whether they are on,
// and whether the application hides them for now. Each application keeps its own up to date as it plots; the
// operations below read the one of the view in force, and do nothing in a view without plot cursors.
struct AppPlotCursors {
    DrawableId plot = DrawableId::None;
    PlotCursorMarks marks{};
    bool on = false;
    bool hidden = false;
};
AppPlotCursors& Ovl_AppPlotCursors(PlotApp app);
// The application whose plot an application view shows: the data log's, else the sweep's of that view.
PlotApp Ovl_PlotAppOfView();

// At start the cursors count as last drawn where the data log's stored cursors stand.
void Ovl_StartPlotCursors(const PlotCursors& dataLog);

// Both cursors of the view, the selected one last, on top; then the sweep's cursor readouts are asked for.
void Ovl_DrawAppViewCursors();

// The two kinds of a cursor's line, with its handle.
enum class PlotCursorLine : std::uint8_t { Down = 1, Across = 2 };
// One line of a cursor 0 or 1 and its handle over it. Where the line lies is kept for the erase.
void Ovl_DrawPlotCursor(PlotCursorLine line, int cursor);

// Takes both cursors' marks away where they were last drawn, whatever has moved since, by putting the plot's grid
// back under their lines and handles. Only the view's style, line length and background are read.
void Ovl_EraseCursorLines();

// The grid under the last drawn line of that kind and under the handle, into the cursor's save buffers.
void Ovl_CapturePlotCursor(PlotCursorLine line, int cursor);
// Those buffers back into the plot.
void Ovl_RestorePlotCursor(PlotCursorLine line, int cursor);

// Dashes of 6 pixels every 10: down from (x, y) while above `end`, and across from (x, y) for `length` pixels.
void Ovl_DrawDashesV(DrawableId plot, int x, int y, int end);
void Ovl_DrawDashesH(DrawableId plot, int x, int y, int length);
