// The limit window's arithmetic: the value range that the band between two limit lines becomes when the plot is
// zoomed to it, and the stepping of the lines. Values in, values out.
#pragma once

#include <array>
#include <cstdint>
#include <span>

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

// The extremes of an item's samples inside the trend's visible window [startMs, endMs], with the samples just outside
// it so that the lines that leave the window stay on the plot. An invalid sample counts as 0. With one sample or none
// in the window, the range is built from its neighbours; with fewer than two samples it is empty.
struct DlogWindowSamples {
    std::span<const std::uint32_t> times;  // ms, as many as are published
    std::span<const float> values;
    std::span<const std::int8_t> flags;
};
ValueRange Dlog_WindowRange(const DlogWindowSamples& samples, std::uint32_t startMs, std::uint32_t endMs);

// The item's upper and lower value in the current view's range mode: the record's extremes, the plot limits or the
// visible window of the trend.
float Dlog_ItemRange(const DlogLog& log, int item, int which);
// The recording's extremes become every item's plot limits.
void Dlog_FreezeRanges(DlogLog& log);
