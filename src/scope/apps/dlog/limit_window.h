// The limit window of the full-screen views: two lines per axis over the plot, through which the user zooms the
// plot ranges of the current view to the band between them, resets them to the record's extremes or undoes a zoom.
#pragma once

#include "scope/seams/dlog_hooks.h"

void Dlog_RegisterLimitMenus();

void Dlog_ApplyLimitZoom();
void Dlog_ResetLimits();
void Dlog_ToggleZoomAllItems();
void Dlog_UndoLimitZoom();
// The keys of the limit window's menu that pick lines, and which lines they are: the X lines (the histogram's
// lines) and the Y lines.
namespace LimitLinesKey {
inline constexpr int X = 1;
inline constexpr int Y = 2;
}  // namespace LimitLinesKey
// The lines of `kind`, by the knob's count.
void Dlog_StepLimitLines(int kind, int count);
void Dlog_LimitSelectKeyAction(int key);

// Back in the full-screen view after the limit window closed: the cursors and the gate on the plot again.
void AppView_LeaveLimitWindow();

// Whether the current view's range is its plot limits, which the window edits.
bool Dlog_ShowsPlotLimits();
