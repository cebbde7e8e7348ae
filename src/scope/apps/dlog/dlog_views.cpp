#include "scope/apps/dlog/dlog_views.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "base/number_format.h"
#include "platform/kit/kit.h"
#include "scope/apps/dlog/dlog_axes.h"
#include "scope/apps/dlog/dlog_run.h"
#include "scope/apps/dlog/histogram.h"
#include "scope/apps/dlog/histogram_view.h"
#include "scope/apps/dlog/limit_zoom.h"
#include "scope/apps/dlog/plot_items.h"
#include "scope/apps/dlog_settings.h"
#include "scope/apps/sweep/sweep_view.h"
#include "scope/apps/view/axis_map.h"
#include "scope/apps/view/axis_strips.h"
#include "scope/display/layout.h"
#include "scope/display/overlay/refresh.h"
#include "scope/display/redraw.h"
#include "scope/ui/gui.h"
#include "scope/ui/gui_text.h"
#include "scope/ui/menu_ids.h"
#include "scope/ui/menu_state.h"

namespace {

constexpr float MsPerSecond = 1000;
constexpr int HistLeft = 24;
constexpr int HistWidth = 600;
constexpr int HistBaseline = 300;
constexpr int HistTallest = 260;
constexpr GrColour HistBarColour = 0xFF008282;
constexpr GrColour HistOutlineColour = 0xFF006464;
constexpr int MarkerHalf = 1;
constexpr GrColour PlotBackground = 0xFF000000;

struct Mapped {
    std::vector<float> x, y;
};

void ClearPlot(DrawableId window) {
    Gui_FillBox(window, PlotBackground, {0, 0, PlotWidth, PlotHeight});
    if (const GridImage* grid = Disp_GridOf(window)) Disp_DrawGrid(window, *grid, 0, 0);
}

void DrawPolyline(DrawableId window, const Mapped& points, GrColour colour) {
    GrSetGCForeground(Gui_GcDraw, colour);
    for (std::size_t i = 0; i < points.x.size(); ++i) {
        const int x = static_cast<int>(points.x[i]);
        const int y = static_cast<int>(points.y[i]);
        if (i > 0)
            GrLine(window, Gui_GcDraw, static_cast<int>(points.x[i - 1]), static_cast<int>(points.y[i - 1]), x, y);
        GrFillRect(window, Gui_GcDraw, x - MarkerHalf, y - MarkerHalf, 2 * MarkerHalf + 1, 2 * MarkerHalf + 1);
    }
}

std::span<const std::int8_t> Flags(const DlogLog& log, int item, std::uint32_t n) {
    return Dlog_ItemFlags(log, item).first(n);
}
std::span<const float> Values(const DlogLog& log, int item, std::uint32_t n) {
    return Dlog_ItemValues(log, item).first(n);
}

void MapTrendItem(const DlogLog& log, int item, std::uint32_t n, Mapped& points) {
    const DlogItemSet& items = DlogSettings.recordSet;
    const ValueSpans spans{Values(log, item, n), Flags(log, item, n), points.y};
    const float upper = Dlog_ItemRange(log, item, 0);
    const float lower = Dlog_ItemRange(log, item, 1);
    if (Dlog_IsRunning()) {
        AppView_MapRecordingValue(spans, upper, lower);
    } else {
        AppView_MapZoomedValue(spans, upper, lower,
                               {.scale = items.scale[item], .offset = static_cast<float>(items.offset[item])});
    }
}

void MapTrendTimes(const DlogLog& log, std::uint32_t n, Mapped& points) {
    std::vector<float> seconds(n);
    for (std::uint32_t i = 0; i < n; ++i) seconds[i] = static_cast<float>(log.samples.times[i]) / MsPerSecond;
    AppView_MapTrendTime(seconds, points.x, static_cast<float>(Dlog_TimeOffset()),
                         static_cast<float>(AppView_TimeScaleSeconds(DlogSettings.timeDivIndex)));
}

void DrawTrend(DrawableId window, const DlogLog& log, std::uint32_t n) {
    const DlogItemSet& items = DlogSettings.recordSet;
    Mapped points{std::vector<float>(n), std::vector<float>(n)};
    MapTrendTimes(log, n, points);
    for (int item = 0; item < items.itemCount; ++item) {
        if (!items.enabled[item]) continue;
        MapTrendItem(log, item, n, points);
        DrawPolyline(window, points, DlogItemColours[items.colour[item] % DlogItemColours.size()]);
    }
}

LinearAxis RangeAxis(const DlogLog& log, int item, int divisions, bool vertical) {
    const float lower = Dlog_ItemRange(log, item, 1);
    const float upper = Dlog_ItemRange(log, item, 0);
    return {.range = {lower, (upper - lower) / static_cast<float>(divisions)},
            .divisions = divisions,
            .vertical = vertical};
}

void MapXyX(const DlogLog& log, int xItem, std::uint32_t n, Mapped& points) {
    AppView_MapLinearClamped({Values(log, xItem, n), Flags(log, xItem, n), points.x},
                             RangeAxis(log, xItem, PlotDivisionsX, false));
}

void MapXyY(const DlogLog& log, int yItem, std::uint32_t n, Mapped& points) {
    AppView_MapLinearClamped({Values(log, yItem, n), Flags(log, yItem, n), points.y},
                             RangeAxis(log, yItem, PlotDivisionsY, true));
}

void DrawXy(DrawableId window, const DlogLog& log, std::uint32_t n) {
    const DlogItemSet& items = DlogSettings.recordSet;
    const int xItem = Dlog_FindXItem();
    if (xItem < 0) return;
    Mapped points{std::vector<float>(n), std::vector<float>(n)};
    MapXyX(log, xItem, n, points);
    for (const int yItem : {Dlog_FindY1Item(), Dlog_FindY2Item()}) {
        if (yItem < 0) continue;  // a missing role draws nothing
        MapXyY(log, yItem, n, points);
        GrSetGCForeground(Gui_GcDraw, DlogItemColours[items.colour[yItem] % DlogItemColours.size()]);
        for (std::uint32_t i = 0; i < n; ++i) {
            GrFillRect(window, Gui_GcDraw, static_cast<int>(points.x[i]) - MarkerHalf,
                       static_cast<int>(points.y[i]) - MarkerHalf, 3, 3);
        }
    }
}

// ---- Plot cursors of the full-screen trend and XY views

constexpr GrColour CursorColour = 0xFF00FF00;
constexpr GrColour OtherCursorColour = 0xFF008000;
constexpr GrColour ReadoutBackground = 0xFF585858;
constexpr int CursorDash = 4;
constexpr int LastColumn = PlotWidth - 2;  // 749
constexpr int ReadoutX = 4;
constexpr int ReadoutY = 4;
constexpr int ReadoutRow = 16;
constexpr int ReadoutWidth = 330;

// "00:01:02.500" of a millisecond count, exact.
std::string MsClockText(std::uint32_t ms) {
    constexpr std::uint32_t PerSecond = 1000, PerMinute = 60 * PerSecond, PerHour = 60 * PerMinute;
    std::array<char, 48> text{};
    std::snprintf(text.data(), text.size(), "%02u:%02u:%02u.%03u", ms / PerHour, ms / PerMinute % 60,
                  ms / PerSecond % 60, ms % PerSecond);
    return text.data();
}

bool CursorsShown() {
    return DlogSettings.cursors.on && !DlogSettings.limits.shown &&
           (ViewCode == View::TrendFull || ViewCode == View::DataLogXyFull);
}

// The item whose value the cursors read: the trend's item, or the Y item of the active XY pair.
int CursorItem() {
    if (DlogSettings.viewKind == 0) return DlogSettings.recordSet.trendItem % DlogItemCount;
    return DlogSettings.recordSet.xyPair ? Dlog_FindY2Item() : Dlog_FindY1Item();
}

// The pixels of every published sample of the cursors' item, as the plot places them.
std::optional<Mapped> CursorPixels(const DlogLog& log, std::uint32_t n) {
    const int item = CursorItem();
    if (item < 0 || n == 0) return std::nullopt;
    Mapped points{std::vector<float>(n), std::vector<float>(n)};
    if (DlogSettings.viewKind == 0) {
        MapTrendTimes(log, n, points);
        MapTrendItem(log, item, n, points);
    } else {
        const int xItem = Dlog_FindXItem();
        if (xItem < 0) return std::nullopt;
        MapXyX(log, xItem, n, points);
        MapXyY(log, item, n, points);
    }
    return points;
}

std::string CursorValueText(const DlogLog& log, int item, int sample) {
    const auto at = static_cast<std::size_t>(item) * DlogMostSamples + static_cast<std::size_t>(sample);
    if (log.samples.flags[at] == DlogInvalid) return "?";
    return Fmt_SiValue(log.samples.values[at], "", 4).append(Dlog_UnitText(log.run.unitIndex[item]));
}

void DrawCursors(DrawableId window, const DlogLog& log, std::uint32_t n) {
    if (!CursorsShown()) return;
    const std::optional<Mapped> points = CursorPixels(log, n);
    if (!points) return;
    PlotCursors& cursors = DlogSettings.cursors;
    const int item = CursorItem();
    Gui_FillBox(window, ReadoutBackground, {ReadoutX, ReadoutY, ReadoutWidth, 3 * ReadoutRow + 4});
    std::array<float, 2> values{};
    std::array<bool, 2> valid{};
    for (int c = 0; c < 2; ++c) {
        const int sample = std::clamp<int>(cursors.sample[c], 0, static_cast<int>(n) - 1);
        cursors.sample[c] = sample;
        cursors.x[c] = std::clamp(static_cast<int>(points->x[static_cast<std::size_t>(sample)]), 0, LastColumn);
        cursors.y[c] =
            std::clamp(static_cast<int>(points->y[static_cast<std::size_t>(sample)]), 0, static_cast<int>(PlotBottomY));
        const bool selected = cursors.selected == c + 1;
        GrSetGCForeground(Gui_GcDraw, selected ? CursorColour : OtherCursorColour);
        for (int y = 0; y < PlotHeight; y += 2 * CursorDash)
            GrLine(window, Gui_GcDraw, cursors.x[c], y, cursors.x[c], y + CursorDash - 1);
        GrRect(window, Gui_GcDraw, cursors.x[c] - 3, cursors.y[c] - 3, 7, 7);
        const auto at = static_cast<std::size_t>(item) * DlogMostSamples + static_cast<std::size_t>(sample);
        values[c] = log.samples.values[at];
        valid[c] = log.samples.flags[at] != DlogInvalid;
        std::string text = std::to_string(c + 1) + ": ";
        text.append(MsClockText(log.samples.times[sample])).append("  ");
        text.append(CursorValueText(log, item, sample));
        GrSetGCForeground(Gui_GcDraw, selected ? CursorColour : OtherCursorColour);
        Gui_DrawText(window, Gui_GcDraw, ReadoutX + 4, ReadoutY + ReadoutRow * (c + 1) - 2, text, TextMode::Left);
    }
    std::string delta = "\u0394: ";
    delta.append(valid[0] && valid[1] ? Fmt_SiValue(std::fabs(values[0] - values[1]), "", 4) : std::string("?"));
    GrSetGCForeground(Gui_GcDraw, CursorColour);
    Gui_DrawText(window, Gui_GcDraw, ReadoutX + 4, ReadoutY + 3 * ReadoutRow - 2, delta, TextMode::Left);
}

constexpr std::array DataLogViews{View::TrendStrip,    View::TrendFull,      View::DataLogXyStrip,
                                  View::DataLogXyFull, View::HistogramStrip, View::HistogramFull};

}  // namespace

void AppView_SwitchView(bool fullScreen) {
    const View old = ViewCode;
    const bool inDataLog = IsBetween(MenuState.bottom, BottomMenu::DataLogMain, BottomMenu::DataLogLimits) ||
                           IsBetween(MenuState.pendingBottom, BottomMenu::DataLogMain, BottomMenu::DataLogLimits);
    if (inDataLog && DlogSettings.viewKind <= 2) {
        ViewCode = DataLogViews[DlogSettings.viewKind * 2u + (fullScreen ? 1u : 0u)];
    } else if (!inDataLog) {
        ViewCode = Sweep_ViewForMenus(fullScreen);
    }
    if (ViewCode != View::Scope) OverlayRefreshBits.raise(OverlayRefresh::AppPlot);
    if (ViewCode != old) LayoutRequestFlags.raise(LayoutRequest::Switch);
}

void AppView_Replot() {
    if (AppView_IsFraView() || AppView_IsImpedanceView()) return Sweep_Replot();
    if (!AppView_IsDataLogView()) return;
    const DrawableId window = AppPlotWindow(ViewCode);
    if (window == DrawableId::None) return;
    ClearPlot(window);
    AppView_DrawLayer(static_cast<int>(AxisStrip::Bottom));
    PanelPaintFlags.raise(Panel::DlogPoints);
    if (DlogSettings.statsShown) AppPanelPaintFlags.raise(AppPanel::DlogStats);
    const DlogLog& log = Dlog_Record();
    const std::uint32_t n = Dlog_PublishedCount();
    if (n == 0) return;
    switch (DlogSettings.viewKind) {
    case 0: DrawTrend(window, log, n); break;
    case 1: DrawXy(window, log, n); break;
    default: Dlog_DrawHistogram(window, log, n); break;
    }
    DrawCursors(window, log, n);
}

void AppView_PlotCursorStep(int count) {
    if (!CursorsShown() || count == 0) return;
    PlotCursors& cursors = DlogSettings.cursors;
    const int last = static_cast<int>(Dlog_PublishedCount()) - 1;
    if (last < 0) return;
    auto& sample = cursors.sample[cursors.selected == 2 ? 1 : 0];
    sample = std::clamp(sample - count, 0, last);
    OverlayRefreshBits.raise(OverlayRefresh::AppPlot);
}

void Dlog_StepTimeScale(int count) {
    DlogSettings.timeDivIndex = static_cast<std::uint8_t>(
        std::clamp(DlogSettings.timeDivIndex + std::clamp(count, -1, 1), 0, TimeScaleCount - 1));
    PanelPaintFlags.raise(Panel::Timebase);
    OverlayRefreshBits.raise(OverlayRefresh::AppPlot);
}

void Dlog_StepTimeOffset(int steps) {
    const double perStep = AppView_TimeScaleSeconds(DlogSettings.timeDivIndex) / 100;
    Dlog_SetTimeOffset(std::max(0.0, Dlog_TimeOffset() + perStep * steps));
    PanelPaintFlags.raise(Panel::Timebase);
    OverlayRefreshBits.raise(OverlayRefresh::AppPlot);
}

bool AppView_TimebaseKnob(int count) {
    if (ViewCode != View::TrendFull) return false;
    Dlog_StepTimeScale(count);
    return true;
}

bool AppView_PositionKnob(int count) {
    if (ViewCode != View::TrendFull) return false;
    Dlog_StepTimeOffset(count);
    return true;
}

void Dlog_SyncViewCode() {
    const auto inDataLog = [](BottomMenu menu) {
        return IsBetween(menu, BottomMenu::DataLogMain, BottomMenu::DataLogLimits);
    };
    if (!AppView_IsDataLogView() || inDataLog(MenuState.bottom) || inDataLog(MenuState.pendingBottom)) return;
    ViewCode = View::Scope;
    LayoutRequestFlags.raise(LayoutRequest::Switch);
    PanelEraseFlags.raise(Panel::DlogPoints);
    AppPanelEraseFlags.raise(AppPanel::DlogReadout | AppPanel::DlogStats);
}
