// What the base instrument asks of the applications' plot view, shared by the data logger and the sweeps, which
// define it: the knobs and keys it takes over, and its layers in the redraw.
#pragma once

#include "platform/kit/types.h"

void AppView_Replot();
// The horizontal knobs of the full-screen trend.
bool AppView_TimebaseKnob(int count);
bool AppView_PositionKnob(int count);
// The cursor layer of the display refresh.
void AppView_RedrawCursors();
// Closes the application's menus and shows the scope view again, for a key that needs it.
void AppView_ReturnToScope();

// The side panels of the data-log views, hidden while the layout is rebuilt; the full-screen histogram shows its own
// again once its plot is up.
void AppView_HideOverlayWindows();
void Dlog_ShowGatingPanel();
// The panels beside the full-screen trend and XY plots: the cursors' readouts, once the plot is up.
void AppView_ShowTrendPanels();

// Paints the strip of `kind` (0 left, 1 right, 2 bottom) for the current view; other kinds and views without a
// painter leave the window as it is.
void AppView_DrawArea(DrawableId window, int kind);
// The same into the strip of that kind of the full-screen view when AppView_IsFullScreen, else of the small one.
void AppView_DrawLayer(int kind);
