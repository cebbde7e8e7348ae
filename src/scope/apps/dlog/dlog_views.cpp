#include "scope/apps/dlog/dlog_views.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/number_format.h"
#include "platform/kit/kit.h"
#include "scope/apps/dlog/dlog_axes.h"
#include "scope/apps/dlog/dlog_run.h"
#include "scope/apps/dlog/gating.h"
#include "scope/apps/dlog/histogram.h"
#include "scope/apps/dlog/histogram_view.h"
#include "scope/apps/dlog/limit_zoom.h"
#include "scope/apps/dlog/plot_items.h"
#include "scope/apps/dlog/stats_table.h"
#include "scope/apps/dlog_settings.h"
#include "scope/apps/sweep/sweep_view.h"
#include "scope/apps/view/axis_map.h"
#include "scope/apps/view/axis_strips.h"
#include "scope/apps/view/plot_cursor.h"
#include "scope/display/layout.h"
#include "scope/display/overlay/refresh.h"
#include "scope/display/redraw.h"
#include "scope/ui/gui.h"
#include "scope/ui/gui_text.h"
#include "scope/ui/menu.h"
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
    std::vector<std::uint32_t> sample{};  // the logged sample of each entry, when they are sorted; else the same
};

std::uint32_t SampleOf(const Mapped& points, int entry) {
    const auto at = static_cast<std::size_t>(entry);
    return points.sample.empty() ? static_cast<std::uint32_t>(entry) : points.sample[at];
}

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

// The XY view's cursors walk the samples in the order of their X value.
void SortByX(const DlogLog& log, int xItem, std::uint32_t n, Mapped& points) {
    points.sample = Dlog_SortXyBuffers(Values(log, xItem, n), Flags(log, xItem, n));
    std::vector<float> x(n), y(n);
    for (std::uint32_t i = 0; i < n; ++i) {
        x[i] = points.x[points.sample[i]];
        y[i] = points.y[points.sample[i]];
    }
    points.x = std::move(x);
    points.y = std::move(y);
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

// Set by each re-plot of the full-screen trend and XY views: the cursors are brought back onto the plot.
std::array<bool, 2> ReanchorRequested{};
constexpr int TrendCursors = 0;
constexpr int XyCursors = 1;

void DrawTrend(DrawableId window, const DlogLog& log, std::uint32_t n) {
    const DlogItemSet& items = DlogSettings.recordSet;
    Mapped points{std::vector<float>(n), std::vector<float>(n)};
    MapTrendTimes(log, n, points);
    DlogSettings.trendVisible = AppView_VisibleSamples(points.x);
    ReanchorRequested[TrendCursors] = true;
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
    DlogSettings.xyVisible = {0, static_cast<std::int32_t>(n) - 1};  // every sample is drawn, at the edge if need be
    ReanchorRequested[XyCursors] = true;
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
        SortByX(log, xItem, n, points);
    }
    return points;
}

std::string CursorValueText(const DlogLog& log, int item, int sample) {
    const auto at = static_cast<std::size_t>(item) * DlogMostSamples + static_cast<std::size_t>(sample);
    if (log.samples.flags[at] == DlogInvalid) return "?";
    return Fmt_SiValue(log.samples.values[at], "", 4).append(Dlog_UnitText(log.run.unitIndex[item]));
}

int CursorView() { return ViewCode == View::DataLogXyFull ? XyCursors : TrendCursors; }
PlotSpan VisibleSpan() { return CursorView() == XyCursors ? DlogSettings.xyVisible : DlogSettings.trendVisible; }
std::int32_t LimitToVisible(std::int32_t sample) {
    const PlotSpan span = VisibleSpan();
    return span.first > span.last ? sample : std::clamp(sample, span.first, span.last);
}

void Reanchor(const Mapped& points, int cursor) {
    PlotCursors& cursors = DlogSettings.cursors;
    cursors.sample[cursor] = AppView_ReanchorSample(cursors.sample[cursor], VisibleSpan(), cursors.x[cursor], points.x);
}

// Both cursors after a re-plot, the first one first.
void ServeReanchorRequest(const Mapped& points) {
    if (!std::exchange(ReanchorRequested[CursorView()], false)) return;
    for (int c = 0; c < 2; ++c) Reanchor(points, c);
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
    ServeReanchorRequest(*points);
    for (int c = 0; c < 2; ++c) {
        if (ViewCode == View::DataLogXyFull) cursors.sample[c] = LimitToVisible(cursors.sample[c]);
        cursors.sample[c] = std::clamp<int>(cursors.sample[c], 0, static_cast<int>(n) - 1);
        const int sample = cursors.sample[c];
        const CursorPixel pixel = AppView_LocateSample(points->x, points->y, sample);
        cursors.x[c] = pixel.x;
        cursors.y[c] = pixel.y;
        const bool selected = cursors.selected == c + 1;
        GrSetGCForeground(Gui_GcDraw, selected ? CursorColour : OtherCursorColour);
        for (int y = 0; y < PlotHeight; y += 2 * CursorDash)
            GrLine(window, Gui_GcDraw, cursors.x[c], y, cursors.x[c], y + CursorDash - 1);
        GrRect(window, Gui_GcDraw, cursors.x[c] - 3, cursors.y[c] - 3, 7, 7);
        const std::uint32_t logged = SampleOf(*points, sample);
        const auto at = static_cast<std::size_t>(item) * DlogMostSamples + logged;
        values[c] = log.samples.values[at];
        valid[c] = log.samples.flags[at] != DlogInvalid;
        std::string text = std::to_string(c + 1) + ": ";
        text.append(MsClockText(log.samples.times[logged])).append("  ");
        text.append(CursorValueText(log, item, static_cast<int>(logged)));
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
    if (ViewCode != old) {
        LayoutRequestFlags.raise(LayoutRequest::Switch);
        Dlog_DestroyGatingPanel();
        Dlog_DestroyHistLiveValue();
    }
}

void AppView_Replot() {
    if (AppView_IsFraView() || AppView_IsImpedanceView()) return Sweep_Replot();
    if (!AppView_IsDataLogView()) return;
    const DrawableId window = AppPlotWindow(ViewCode);
    if (window == DrawableId::None) return;
    ClearPlot(window);
    AppView_DrawLayer(static_cast<int>(AxisStrip::Bottom));
    PanelPaintFlags.raise(Panel::DlogPoints);
    if (DlogSettings.statsShown) {
        AppPanelPaintFlags.raise(AppPanel::DlogStats);
        Dlog_RequestStatsWindow(DlogTableRebuild);
    }
    if (ViewCode == View::TrendFull && DlogSettings.infoShown) Dlog_RequestOverviewWindow(DlogTableRebuild);
    const DlogLog& log = Dlog_Record();
    const std::uint32_t n = Dlog_PublishedCount();
    if (n == 0) return Dlog_RefreshGatingPanel();
    switch (DlogSettings.viewKind) {
    case 0: DrawTrend(window, log, n); break;
    case 1: DrawXy(window, log, n); break;
    default: Dlog_DrawHistogram(window, log, n); break;
    }
    DrawCursors(window, log, n);
    Dlog_RefreshGatingPanel();
}

void AppView_PlotCursorReanchor(int cursor) {
    const std::optional<Mapped> points = CursorPixels(Dlog_Record(), Dlog_PublishedCount());
    if (points) Reanchor(*points, std::clamp(cursor, 0, 1));
}

void AppView_PlotCursorLocate(int cursor) {
    const std::optional<Mapped> points = CursorPixels(Dlog_Record(), Dlog_PublishedCount());
    if (!points) return;
    PlotCursors& cursors = DlogSettings.cursors;
    const int c = std::clamp(cursor, 0, 1);
    const CursorPixel pixel = AppView_LocateSample(points->x, points->y, cursors.sample[c]);
    cursors.x[c] = pixel.x;
    cursors.y[c] = pixel.y;
}

void AppView_PlotCursorStep(int count) {
    if (!CursorsShown() || MenuState.bottom == BottomMenu::DataLogLimits) return;
    const int steps = AppView_CursorKnobSteps(count);
    if (steps == 0) return OverlayRefreshBits.raise(OverlayRefresh::AppPlot);  // the re-plot locates both
    PlotCursors& cursors = DlogSettings.cursors;
    const int c = cursors.selected == 2 ? 1 : 0;
    if (std::exchange(ReanchorRequested[CursorView()], false)) AppView_PlotCursorReanchor(c);
    const std::int32_t before = cursors.sample[c];
    cursors.sample[c] = LimitToVisible(before - steps);
    AppView_PlotCursorLocate(c);
    if (cursors.sample[c] != before) OverlayRefreshBits.raise(OverlayRefresh::AppPlot);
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

void Dlog_HorPosResetHook() {
    if (ViewCode != View::TrendFull) return;
    Dlog_SetTimeOffset(0);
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

void AppView_ShowCursorDeltaBoxes() {
    if (AppView_IsDataLogView() && CursorsShown()) OverlayRefreshBits.raise(OverlayRefresh::AppCursors);
}

// The cursors are drawn with the plot; in the full-screen histogram the gate takes their place.
void AppView_RedrawCursors() {
    if (ViewCode == View::HistogramFull) return Dlog_RefreshGatingPanel();
    if (AppView_IsDataLogView()) AppView_Replot();
}

void AppView_ReturnToScope() {
    Menu_CloseAll();
    ViewCode = View::Scope;
    LayoutRequestFlags.raise(LayoutRequest::Switch);
    Dlog_DestroyGatingPanel();
    Dlog_DestroyHistLiveValue();
}

void Dlog_SyncViewCode() {
    const auto inDataLog = [](BottomMenu menu) {
        return IsBetween(menu, BottomMenu::DataLogMain, BottomMenu::DataLogLimits);
    };
    if (!AppView_IsDataLogView() || inDataLog(MenuState.bottom) || inDataLog(MenuState.pendingBottom)) return;
    ViewCode = View::Scope;
    LayoutRequestFlags.raise(LayoutRequest::Switch);
    Dlog_DestroyGatingPanel();
    Dlog_DestroyHistLiveValue();
    Dlog_RequestStatsWindow(static_cast<std::uint8_t>(DlogTableRequest::Destroy));
    Dlog_RequestOverviewWindow(static_cast<std::uint8_t>(DlogTableRequest::Destroy));
    PanelEraseFlags.raise(Panel::DlogPoints);
    AppPanelEraseFlags.raise(AppPanel::DlogReadout | AppPanel::DlogStats);
}
