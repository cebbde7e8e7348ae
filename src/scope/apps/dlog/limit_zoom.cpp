#include "scope/apps/dlog/limit_zoom.h"

#include <algorithm>

#include "scope/apps/dlog_settings.h"

namespace {

constexpr float TrendMarginSteps = 6;  // the range fills six divisions, one spare below and above
constexpr float TrendDivisions = 8;

std::pair<int, int> Ordered(const LimitLines& lines) {
    return {std::min(lines[0], lines[1]), std::max(lines[0], lines[1])};
}

enum RangeMode : std::uint8_t { RecordRange, PlotLimits, WindowRange };

}  // namespace

ValueRange Dlog_ZoomTrendItem(ValueRange range, LimitLines rows) {
    const auto [lo, hi] = Ordered(rows);
    const float margin = (range.upper - range.lower) / TrendMarginSteps;
    const float top = range.upper + margin;
    const float perPixel = ((range.upper + margin) - (range.lower - margin)) / static_cast<float>(TrendLastRow);
    const float a = top - static_cast<float>(lo) * perPixel;
    const float b = top - static_cast<float>(hi) * perPixel;
    return {a - (a - b) / TrendDivisions, b + (a - b) / TrendDivisions};
}

ValueRange Dlog_ZoomXyX(ValueRange range, LimitLines columns) {
    const auto [lo, hi] = Ordered(columns);
    const float perPixel = (range.upper - range.lower) / static_cast<float>(XyLastColumn);
    return {range.lower + static_cast<float>(hi) * perPixel, range.lower + static_cast<float>(lo) * perPixel};
}

ValueRange Dlog_ZoomXyY(ValueRange range, LimitLines rows) {
    const auto [lo, hi] = Ordered(rows);
    const float perPixel = (range.upper - range.lower) / static_cast<float>(TrendLastRow);
    return {range.upper - static_cast<float>(lo) * perPixel, range.upper - static_cast<float>(hi) * perPixel};
}

ValueRange Dlog_ZoomHistogram(ValueRange range, LimitLines columns) {
    const auto [lo, hi] = Ordered(columns);
    const float perPixel = (range.upper - range.lower) / static_cast<float>(HistLastColumn);
    return {range.lower + static_cast<float>(hi) * perPixel, range.lower + static_cast<float>(lo) * perPixel};
}

void Dlog_MoveLimitLines(LimitLines& lines, int selection, int delta, int last) {
    if (selection == 1 || selection == 2) {
        auto& line = lines[static_cast<std::size_t>(selection - 1)];
        line = std::clamp(line + delta, 0, last);
        return;
    }
    const auto [lo, hi] = Ordered(lines);
    const int shift = std::clamp(delta, -lo, last - hi);
    lines[0] += shift;
    lines[1] += shift;
}

float Dlog_ItemRange(const DlogLog& log, int item, int which) {
    const DlogItemSet& items = DlogSettings.recordSet;
    const DlogRunData& run = log.run;
    const int kind = DlogSettings.viewKind;
    const std::uint8_t mode = kind == 0 ? items.trendRangeMode : kind == 1 ? items.xyRangeMode : items.histRangeMode;
    if (mode == RecordRange) {
        if (kind <= 1) return which == 0 ? run.rangeMax[item] : run.rangeMin[item];
        return which == 0 ? run.histRange[item].max : run.histRange[item].min;
    }
    if (mode == WindowRange && kind != 0) return 0;
    if (mode == WindowRange) return which == 0 ? run.rangeMax[item] : run.rangeMin[item];  // the whole record's
    const DlogPlotLimits& limits = kind == 0   ? run.trendLimits[item]
                                   : kind == 1 ? run.xyLimits[item]
                                               : run.histLimits[item];
    return limits[static_cast<std::size_t>(std::clamp(which, 0, 3))];
}

void Dlog_FreezeRanges(DlogLog& log) {
    DlogRunData& run = log.run;
    for (int item = 0; item < DlogItemCount; ++item) {
        const float upper = run.rangeMax[item], lower = run.rangeMin[item];
        run.trendLimits[item] = {upper, lower, (upper + lower) / 2, upper - lower};
        run.xyLimits[item] = {upper, lower, upper, lower};
        const float most = run.histRange[item].max, least = run.histRange[item].min;
        run.histLimits[item] = {most, least, (most + least) / 2, most - least};
    }
}
