// The small windows round the data log's plots: the "Data Logging Info" pop-up, the point count with its run mark,
// the legend of the logged items, and the highest and lowest value of each trend item.
#pragma once

#include "platform/board/panel.h"
#include "platform/kit/types.h"
#include "scope/seams/dlog_hooks.h"

// A small diamond in the current foreground of Gui_GcDraw, centred on (x, y).
void Dlog_DrawDiamondMarker(DrawableId drawable, int x, int y);

// The information pop-up: opened by its key, drawn and destroyed by the pop-up passes, closed by any key.
void Dlog_OpenInfoPopup();
bool Dlog_InfoKeyClose(Key key);  // true only for the key that opened it
void Dlog_DrawInfoPopup();
bool Dlog_IsInfoPopupShown();

void Dlog_DrawPointCount();

// One item of a legend: two marks in its colour and its name; a row of the small legend is one a row.
void Dlog_DrawLegendEntry(DrawableId drawable, int item, int x, int y);
void Dlog_DrawLegendRow(DrawableId drawable, int item, int row);
void Dlog_DrawWideLegend();

void Dlog_DrawTrendStatsBox();

// The badge, legend and statistics windows of the data-log menus, asked for or taken away by the current menu.
void AppView_RequestRedraw();
void AppView_RequestPanelRedraws();
