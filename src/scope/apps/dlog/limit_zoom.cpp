/*
 * Computes value ranges for the data log's plots. The zoom functions turn two pixel positions into
 * the values under them and depend on nothing but their arguments. Dlog_ItemRange picks the range
 * that the current view and its range mode call for, and in window mode it scans the published
 * samples through Dlog_WindowRange. Dlog_FreezeRanges gives the plot limits their starting values,
 * in the layouts that Dlog_ItemRange reads back.
 */
#include "scope/apps/dlog/limit_zoom.h"

#include <algorithm>
#include <initializer_list>

#include "scope/apps/dlog/dlog_run.h"
#include "scope/apps/view/axis_map.h"
#include "scope/storage/setup/dlog_settings.h"

namespace {

constexpr float TrendMarginSteps = 6;  // the range fills six divisions, one spare below and above
constexpr float TrendDivisions = 8;

// A line moved alone can pass the other, so the zooms sort the pair first.
std::pair<int, int> Ordered(const LimitLines& lines) {
    return {std::min(lines[0], lines[1]), std::max(lines[0], lines[1])};
}

// Stored in the settings by number; limit_window.cpp compares with the value 1 for PlotLimits.
enum RangeMode : std::uint8_t { RecordRange, PlotLimits, WindowRange };

constexpr float MsPerSecond = 1000;
constexpr float TrendDivisionsX = 10;

// The trend's visible window in ms of the recording: from the time offset at the left edge, ten divisions on.
std::uint32_t WindowStartMs() { return static_cast<std::uint32_t>(Dlog_TimeOffset() * MsPerSecond); }
std::uint32_t WindowEndMs() {
    const auto perDivision = static_cast<float>(AppView_TimeScaleSeconds(DlogSettings.timeDivIndex));
    // An offset of 2 s at 0.5 s per division gives the window 2000 to 7000 ms.
    return WindowStartMs() + static_cast<std::uint32_t>(perDivision * TrendDivisionsX * MsPerSecond);
}

// The published samples of an item: the acquisition thread appends beyond them.
DlogWindowSamples TrendWindowSamples(const DlogLog& log, int item) {
    // The count is read once, so the three spans have the same length even while samples are being
    // added.
    const std::size_t n = std::min<std::size_t>(Dlog_PublishedCount(), DlogMostSamples);
    return {std::span(log.samples.times).first(n), Dlog_ItemValues(log, item).first(n),
            Dlog_ItemFlags(log, item).first(n)};
}

}  // namespace

// For the range 6 to 0 the margin is 1, so the plot shows 7 down to -1 at 0.025 per row. Rows 40
// and 280 lie at a = 6 and b = 0, and the result is 5.25 to 0.75. With its own margin of 0.75 that
// range again shows exactly 6 to 0.
ValueRange Dlog_ZoomTrendItem(ValueRange range, LimitLines rows) {
    const auto [lo, hi] = Ordered(rows);
    const float margin = (range.upper - range.lower) / TrendMarginSteps;
    const float top = range.upper + margin;
    const float perPixel = ((range.upper + margin) - (range.lower - margin)) / static_cast<float>(TrendLastRow);
    const float a = top - static_cast<float>(lo) * perPixel;
    const float b = top - static_cast<float>(hi) * perPixel;
    // a to b is to fill all eight divisions, so one eighth comes off at each end to leave the six
    // that the range itself covers.
    return {a - (a - b) / TrendDivisions, b + (a - b) / TrendDivisions};
}

ValueRange Dlog_ZoomXyX(ValueRange range, LimitLines columns) {
    const auto [lo, hi] = Ordered(columns);
    const float perPixel = (range.upper - range.lower) / static_cast<float>(XyLastColumn);
    // Values grow with the column, so the right line gives the upper value: for 0 to 7.5, columns
    // 150 and 600 give 1.5 and 6.
    return {range.lower + static_cast<float>(hi) * perPixel, range.lower + static_cast<float>(lo) * perPixel};
}

ValueRange Dlog_ZoomXyY(ValueRange range, LimitLines rows) {
    const auto [lo, hi] = Ordered(rows);
    const float perPixel = (range.upper - range.lower) / static_cast<float>(TrendLastRow);
    // Rows count downwards, so the smaller row gives the upper value: for 0 to 3.2, rows 40 and
    // 280 give 2.8 and 0.4.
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
    // The shift is cut before it is applied, so the distance survives at the edge: lines at 40 and
    // 280 with a delta of 60 and a last row of 320 move by 40, to 80 and 320. Both lines must
    // already lie within 0 to last, or the clamp's bounds could be reversed.
    const int shift = std::clamp(delta, -lo, last - hi);
    lines[0] += shift;
    lines[1] += shift;
}

namespace {

// The range of the samples accumulated so far; an invalid one widens it to 0.
class WindowAccumulator {
public:
    explicit WindowAccumulator(const DlogWindowSamples& samples) : samples_(samples) {}

    void add(std::size_t j) {
        if (samples_.flags[j] == DlogInvalid) {
            invalidSeen_ = true;
            if (!validSeen_) range_ = {};
        } else {
            const float value = samples_.values[j];
            // The first valid sample replaces the initial 0 to 0, which would otherwise pull every
            // range to zero.
            range_ = validSeen_ ? ValueRange{std::max(range_.upper, value), std::min(range_.lower, value)}
                                : ValueRange{value, value};
            validSeen_ = true;
        }
        // Repeated after each sample because the first valid one replaces the range: an invalid
        // sample followed by 5 gives 5 to 5, widened here to 5 to 0.
        if (invalidSeen_) range_ = {std::max(range_.upper, 0.0f), std::min(range_.lower, 0.0f)};
    }
    ValueRange range() const { return range_; }

private:
    // Held by reference, so the samples must outlive the accumulator.
    const DlogWindowSamples& samples_;
    ValueRange range_;
    bool validSeen_ = false;
    bool invalidSeen_ = false;
};

// The range of a few chosen samples alone.
ValueRange RangeOf(const DlogWindowSamples& samples, std::initializer_list<std::size_t> picks) {
    WindowAccumulator range(samples);
    for (const std::size_t j : picks) range.add(j);
    return range.range();
}

}  // namespace

// Expects times in ascending order, since the neighbours in the arrays are taken as the neighbours
// in time.
ValueRange Dlog_WindowRange(const DlogWindowSamples& samples, std::uint32_t startMs, std::uint32_t endMs) {
    const std::size_t n = std::min({samples.times.size(), samples.values.size(), samples.flags.size()});
    // From here on indices 1 and n - 2 exist, which the picks below rely on.
    if (n < 2) return {};
    const auto& t = samples.times;
    const auto inside = [&](std::size_t j) { return startMs <= t[j] && t[j] <= endMs; };
    WindowAccumulator range(samples);
    std::size_t count = 0, first = 0, last = 0;
    for (std::size_t j = 0; j < n; ++j) {
        if (!inside(j)) continue;
        if (count++ == 0) first = j;
        last = j;
        range.add(j);
    }
    if (count >= 2) {
        // With samples at 0, 100, 200, 300 and 400 ms and a window of 150 to 350, those at 200 and
        // 300 are inside and those at 100 and 400 are added.
        if (first > 0) range.add(first - 1);
        if (last + 1 < n) range.add(last + 1);
        return range.range();
    }
    if (count == 1) {
        const std::size_t j = first;
        // At either end of the record only one neighbour exists; elsewhere the sample is taken
        // with both.
        if (j == 0 && t[1] > endMs) return RangeOf(samples, {0, 1});
        if (j == n - 1 && t[j - 1] < startMs) return RangeOf(samples, {j - 1, j});
        if (j == 0) return RangeOf(samples, {0, 1});
        if (j == n - 1) return RangeOf(samples, {j - 1, j});
        return RangeOf(samples, {j - 1, j, j + 1});
    }
    // A window wholly before or after the record takes the two samples nearest to it.
    if (t[0] > endMs) return RangeOf(samples, {0, 1});
    if (t[n - 1] < startMs) return RangeOf(samples, {n - 2, n - 1});
    // The window lies between two samples.
    for (std::size_t j = 0; j + 1 < n; ++j)
        if (t[j] < startMs && t[j + 1] > endMs) return RangeOf(samples, {j, j + 1});
    // Not reached with ascending times and startMs no later than endMs: some pair must then
    // enclose the window.
    return {};
}

// For the record's extremes and the window, which is 0 for the upper value and anything else for
// the lower. For the plot limits it is an index from 0 to 3, whose meaning depends on the view's
// layout.
float Dlog_ItemRange(const DlogLog& log, int item, int which) {
    const DlogItemSet& items = DlogSettings.recordSet;
    const DlogRunData& run = log.run;
    const int kind = DlogSettings.viewKind;
    const std::uint8_t mode = kind == 0 ? items.trendRangeMode : kind == 1 ? items.xyRangeMode : items.histRangeMode;
    if (mode == RecordRange) {
        if (kind <= 1) return which == 0 ? run.rangeMax[item] : run.rangeMin[item];
        return which == 0 ? run.histRange[item].max : run.histRange[item].min;
    }
    // Only the trend has a time window; the other views get 0 for both values.
    if (mode == WindowRange && kind != 0) return 0;
    if (mode == WindowRange) {
        const ValueRange window = Dlog_WindowRange(TrendWindowSamples(log, item), WindowStartMs(), WindowEndMs());
        return which == 0 ? window.upper : window.lower;
    }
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
        // An item may serve on either axis, so its extremes go in twice, for X and then for Y: 6
        // and 0 become 6, 0, 6, 0, whereas the trend limits become 6, 0, 3, 6.
        run.xyLimits[item] = {upper, lower, upper, lower};
        const float most = run.histRange[item].max, least = run.histRange[item].min;
        run.histLimits[item] = {most, least, (most + least) / 2, most - least};
    }
}
