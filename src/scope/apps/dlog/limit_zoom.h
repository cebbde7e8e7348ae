// The limit window's arithmetic: the value range that the band between two limit lines becomes when the plot is
// zoomed to it, and the stepping of the lines. Values in, values out.
#pragma once

#include <array>
#include <cstdint>

#include "scope/apps/dlog/sample_log.h"

struct ValueRange {
    float upper = 0;
    float lower = 0;
};
using LimitLines = std::array<std::int32_t, 2>;  // pixel positions on the plot

inline constexpr int TrendLastRow = 320;
inline constexpr int XyLastColumn = 750;
inline constexpr int HistLastColumn = 600;

// The trend shows [lower, upper] over six of its eight divisions: after the zoom the rows between the lines fill it.
ValueRange Dlog_ZoomTrendItem(ValueRange range, LimitLines rows);
// The XY axes have no margin; the histogram's 600 columns span its range.
ValueRange Dlog_ZoomXyX(ValueRange range, LimitLines columns);
ValueRange Dlog_ZoomXyY(ValueRange range, LimitLines rows);
ValueRange Dlog_ZoomHistogram(ValueRange range, LimitLines columns);

// Moves the selected line (1 or 2) within 0..last, or with 0 both together, keeping their distance.
void Dlog_MoveLimitLines(LimitLines& lines, int selection, int delta, int last);

// The item's upper and lower value in the current view's range mode: the record's extremes, the plot limits or the
// visible window of the trend.
float Dlog_ItemRange(const DlogLog& log, int item, int which);
// The recording's extremes become every item's plot limits.
void Dlog_FreezeRanges(DlogLog& log);
