// The axis strips of the data log's trend and XY views: the value ranges of the shown items and the time axis.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "platform/kit/types.h"
#include "scope/apps/view/axis_map.h"
#include "scope/seams/dlog_hooks.h"

// By unit index of an item; none for DlogNoUnit.
std::string_view Dlog_UnitText(std::uint8_t unitIndex);

// The value range that the trend's value strip labels: bottom and step, zoomed when no recording runs.
AxisRange Dlog_TrendAxisRange(int item);
// "00:01:02.500" of seconds.
std::string Dlog_ClockText(double seconds);

void Dlog_DrawTrendValueAxis(DrawableId window);
void Dlog_DrawTrendTimeAxis(DrawableId window);
void Dlog_DrawXyLeftAxis(DrawableId window);
void Dlog_DrawXyRightAxis(DrawableId window);
void Dlog_DrawXyBottomAxis(DrawableId window);
// The boxes beside the strips that tell how far apart the two plot cursors are; the painters make them again.
void Dlog_DestroyDeltaBoxes();

// Hands the engine the painters of the data log's views.
void Dlog_RegisterAxisPainters();
