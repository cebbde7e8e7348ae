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
#include "scope/apps/sweep/sweep_view.h"
#include "scope/apps/view/axis_map.h"
#include "scope/apps/view/axis_strips.h"
#include "scope/apps/view/plot_cursor.h"
#include "scope/apps/view/plot_cursor_marks.h"
#include "scope/apps/view/plot_markers.h"
#include "scope/display/interface_colours.h"
#include "scope/display/layout.h"
#include "scope/display/overlay/refresh.h"
#include "scope/display/redraw.h"
#include "scope/storage/setup/dlog_settings.h"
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
constexpr GrColour HistBarColour = Rgb(130, 130, 0);
constexpr GrColour HistOutlineColour = Rgb(100, 100, 0);
constexpr int MarkerHalf = 1;
constexpr GrColour PlotBackground = Colour::Black;

struct Mapped {
    std::vector<float> x, y;
    std::vector<std::uint32_t> sample{};  // the logged sample of each entry, when they are sorted; else the same
};

std::uint32_t SampleOf(const Mapped& points, int entry) {
    const auto at = static_cast<std::size_t>(entry);
    return points.sample.empty() ? static_cast<std::uint32_t>(entry) : points.sample[at];
}

void ClearPlot(DrawableId window, PlotPass pass) {
    if (pass == PlotPass::Whole) Gui_FillBox(window, PlotBackground, {0, 0, PlotWidth, PlotHeight});
    if (const GridImage* grid = Disp_GridOf(window)) Disp_DrawGrid(window, *grid, 0, 0);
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

void AppView_MapTrendValue(const DlogLog& log, int item, std::uint32_t n, Mapped& points) {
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

// The trend's line and marker colours, by item slot.
constexpr std::array<GrColour, DlogItemCount> TrendLineColours{Rgb(98, 98, 98),  Rgb(96, 48, 0),    Rgb(196, 0, 0),
                                                               Rgb(210, 53, 0),  Rgb(168, 168, 18), Rgb(0, 204, 0),
                                                               Rgb(0, 196, 196), Rgb(117, 0, 117)};
constexpr std::array<GrColour, DlogItemCount> TrendMarkerColours{Rgb(128, 128, 128), Rgb(128, 64, 0),  Rgb(255, 0, 0),
                                                                 Rgb(255, 65, 0),    Rgb(255, 255, 0), Rgb(0, 255, 0),
                                                                 Rgb(0, 255, 255),   Rgb(153, 0, 153)};
constexpr float TrendEdge = 750;      // the first column right of the lines
constexpr float TrendLastLine = 749;  // lines are cut here; markers reach column 750

// A segment cut to the columns 0..749, its rows interpolated at the cuts; nothing when both ends lie beyond one edge.
void DrawClippedSegment(DrawableId window, float x0, float y0, float x1, float y1) {
    if ((x0 < 0 && x1 < 0) || (x0 >= TrendEdge && x1 >= TrendEdge)) return;
    const auto rowAt = [&](float x) { return y0 + (y1 - y0) * (x - x0) / (x1 - x0); };
    const float ax = x0 < 0 ? 0 : x0, ay = x0 < 0 ? rowAt(0) : y0;
    const float bx = x1 >= TrendEdge ? TrendLastLine : x1, by = x1 >= TrendEdge ? rowAt(TrendLastLine) : y1;
    GrLine(window, Gui_GcDraw, static_cast<int>(ax), static_cast<int>(ay), static_cast<int>(bx), static_cast<int>(by));
}

// The item's samples joined by lines, then a marker on each sample up to the first one right of the plot.
void DrawTrendItem(DrawableId window, const DlogLog& log, int item, std::uint32_t n, Mapped& points) {
    AppView_MapTrendValue(log, item, n, points);
    const auto slot = static_cast<std::size_t>(item);
    GrSetGCForeground(Gui_GcDraw, TrendLineColours[slot]);
    for (std::size_t i = 1; i < n; ++i)
        DrawClippedSegment(window, points.x[i - 1], points.y[i - 1], points.x[i], points.y[i]);
    GrSetGCForeground(Gui_GcDraw, TrendMarkerColours[slot]);
    for (std::size_t i = 0; i < n; ++i) {
        if (points.x[i] > TrendEdge) break;
        if (points.x[i] >= 0)
            AppView_DrawDotMarker5(window, Gui_GcDraw, static_cast<int>(points.x[i]), static_cast<int>(points.y[i]));
    }
}

// The shown items from the last to the first, the trend's own item last, on top.
void DrawTrend(DrawableId window, const DlogLog& log, std::uint32_t n) {
    const DlogItemSet& items = DlogSettings.recordSet;
    Mapped points{std::vector<float>(n), std::vector<float>(n)};
    MapTrendTimes(log, n, points);
    DlogSettings.trendVisible = AppView_VisibleSamples(points.x);
    ReanchorRequested[TrendCursors] = true;
    const int own = items.trendItem % DlogItemCount;
    for (int k = Dlog_CountEnabledItems(items); k >= 1; --k) {
        const int item = Dlog_EnabledItemAt(k, items);
        if (item != own) DrawTrendItem(window, log, item, n, points);
    }
    if (items.enabled[static_cast<std::size_t>(own)] == 1) DrawTrendItem(window, log, own, n, points);
}

// ---- The XY view: the X item against the Y1 item (pair 0) and the Y2 item (pair 1)

constexpr std::array<GrColour, 2> XyPairColours{Rgb(13, 104, 255), Rgb(237, 28, 36)};

int YItemOf(int pair) { return pair == 0 ? Dlog_FindY1Item() : Dlog_FindY2Item(); }

// Each pair's axes over its extremes, or over the plot limits in that range mode. A pair without its items keeps its
// record.
void Dlog_AutoRangeXyPairs(DlogLog& log, std::uint32_t n) {
    const int xItem = Dlog_FindXItem();
    if (xItem < 0) return;
    for (int pair = 0; pair < 2; ++pair) {
        const int yItem = YItemOf(pair);
        if (yItem < 0) continue;
        XyExtremes e;
        if (DlogSettings.recordSet.xyRangeMode == 1) {
            const DlogPlotLimits& x = log.run.xyLimits[static_cast<std::size_t>(xItem)];
            const DlogPlotLimits& y = log.run.xyLimits[static_cast<std::size_t>(yItem)];
            e = {x[0], x[1], y[2], y[3]};
        } else {
            e = AppView_XyExtremes(Values(log, xItem, n), Flags(log, xItem, n), Values(log, yItem, n),
                                   Flags(log, yItem, n));
        }
        const XyAxes axes = AppView_AutoRangeXy(e, XyPlotShape::Plain);
        DlogXyAxis& record = log.run.xyAxis[static_cast<std::size_t>(pair)];
        record.xBottom = axes.x.bottom;
        record.xPerDivision = axes.x.perDivision;
        record.yBottom = axes.y.bottom;
        record.yPerDivision = axes.y.perDivision;
    }
}

// While recording the points are held inside the plot; a finished record is shifted and zoomed as the menu says.
void MapXyPair(const DlogLog& log, int xItem, int yItem, int pair, std::uint32_t n, Mapped& points) {
    const DlogXyAxis& r = log.run.xyAxis[static_cast<std::size_t>(pair)];
    const LinearAxis x{.range = {r.xBottom, r.xPerDivision}, .divisions = PlotDivisionsX, .vertical = false};
    const LinearAxis y{.range = {r.yBottom, r.yPerDivision}, .divisions = PlotDivisionsY, .vertical = true};
    const ValueSpans xSpans{Values(log, xItem, n), Flags(log, xItem, n), points.x};
    const ValueSpans ySpans{Values(log, yItem, n), Flags(log, yItem, n), points.y};
    if (Dlog_IsRunning()) {
        AppView_MapLinearClamped(xSpans, x);
        AppView_MapLinearClamped(ySpans, y);
        return;
    }
    const DlogItemSet& items = DlogSettings.recordSet;
    const auto p = static_cast<std::size_t>(pair);
    AppView_MapLinearZoomed(xSpans, x, {.scale = items.xyXScale[p], .offset = static_cast<float>(items.xyXOffset[p])});
    AppView_MapLinearZoomed(ySpans, y, {.scale = items.xyYScale[p], .offset = static_cast<float>(items.xyYOffset[p])});
}

void DrawXyPair(DrawableId window, const DlogLog& log, int pair, std::uint32_t n, Mapped& points) {
    const int xItem = Dlog_FindXItem(), yItem = YItemOf(pair);
    if (xItem < 0 || yItem < 0) return;
    MapXyPair(log, xItem, yItem, pair, n, points);
    GrSetGCForeground(Gui_GcDraw, XyPairColours[static_cast<std::size_t>(pair)]);
    for (std::uint32_t i = 0; i < n; ++i)
        AppView_DrawSquareMarker(window, Gui_GcDraw, static_cast<int>(points.x[i]), static_cast<int>(points.y[i]));
}

// One pair: the one whose Y role is there. Two: the active pair last, on top.
void Dlog_DrawXyPlot(DrawableId window, DlogLog& log, std::uint32_t n) {
    const DlogItemSet& items = DlogSettings.recordSet;
    if (items.xyPairCount == 0) return;
    Mapped points{std::vector<float>(n), std::vector<float>(n)};
    Dlog_AutoRangeXyPairs(log, n);
    ReanchorRequested[XyCursors] = true;
    if (items.xyPairCount == 1) {
        DrawXyPair(window, log, Dlog_HasY1Item(items) ? 0 : 1, n, points);
    } else {
        const int active = items.xyPair % 2;
        DrawXyPair(window, log, 1 - active, n, points);
        DrawXyPair(window, log, active, n, points);
    }
}

// The active pair sorted by its X value, as the cursors walk it, and the part of it inside the plot.
std::optional<Mapped> Dlog_PrepareXyBuffers(const DlogLog& log, std::uint32_t n) {
    const int xItem = Dlog_FindXItem();
    const int pair = DlogSettings.recordSet.xyPair % 2;
    const int yItem = YItemOf(pair);
    if (xItem < 0 || yItem < 0) return std::nullopt;
    Mapped points{std::vector<float>(n), std::vector<float>(n)};
    MapXyPair(log, xItem, yItem, pair, n, points);
    SortByX(log, xItem, n, points);
    DlogSettings.xyVisible = AppView_VisibleSamples(points.x, static_cast<int>(TrendEdge));
    return points;
}

// ---- Plot cursors of the full-screen trend and XY views

constexpr GrColour CursorColour = Rgb(0, 255, 0);
constexpr GrColour OtherCursorColour = Rgb(0, 128, 0);
constexpr GrColour ReadoutBackground = Colour::Grey;
constexpr int LastColumn = PlotWidth - 2;  // 749
constexpr int ReadoutX = 4;
constexpr int ReadoutY = 4;
constexpr int ReadoutRow = 16;
constexpr int ReadoutWidth = 330;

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
    if (DlogSettings.viewKind != 0) return Dlog_PrepareXyBuffers(log, n);
    MapTrendTimes(log, n, points);
    AppView_MapTrendValue(log, item, n, points);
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

// How the data log's views mark their cursors, over the plot's grid.
PlotCursorMarks ViewMarks(DrawableId window) { return {.background = Disp_GridOf(window)}; }

void DrawCursors(DrawableId window, const DlogLog& log, std::uint32_t n) {
    if (!CursorsShown()) return;
    const std::optional<Mapped> points = CursorPixels(log, n);
    if (!points) return;
    PlotCursors& cursors = DlogSettings.cursors;
    const int item = CursorItem();
    std::array<float, 2> values{};
    std::array<bool, 2> valid{};
    ServeReanchorRequest(*points);
    // In the XY view the level lines run to the axis of the pair's Y item: the second pair's is on the right.
    PlotCursorMarks marks = ViewMarks(window);
    marks.selected = cursors.selected;
    marks.side =
        ViewCode == View::DataLogXyFull && DlogSettings.recordSet.xyPair != 0 ? CursorSide::Right : CursorSide::Left;
    for (int c = 0; c < 2; ++c) {
        if (ViewCode == View::DataLogXyFull) cursors.sample[c] = LimitToVisible(cursors.sample[c]);
        cursors.sample[c] = std::clamp<int>(cursors.sample[c], 0, static_cast<int>(n) - 1);
        const CursorPixel pixel = AppView_LocateSample(points->x, points->y, cursors.sample[c]);
        cursors.x[c] = pixel.x;
        cursors.y[c] = pixel.y;
        marks.at[static_cast<std::size_t>(c)] = pixel;
    }
    Gui_FillBox(window, ReadoutBackground, {ReadoutX, ReadoutY, ReadoutWidth, 3 * ReadoutRow + 4});
    for (int c = 0; c < 2; ++c) {
        const int sample = cursors.sample[c];
        const bool selected = cursors.selected == c + 1;
        const std::uint32_t logged = SampleOf(*points, sample);
        const auto at = static_cast<std::size_t>(item) * DlogMostSamples + logged;
        values[c] = log.samples.values[at];
        valid[c] = log.samples.flags[at] != DlogInvalid;
        std::string text = std::to_string(c + 1) + ": ";
        text.append(Dlog_MsClockText(log.samples.times[logged])).append("  ");
        text.append(CursorValueText(log, item, static_cast<int>(logged)));
        GrSetGCForeground(Gui_GcDraw, selected ? CursorColour : OtherCursorColour);
        Gui_DrawText(window, Gui_GcDraw, ReadoutX + 4, ReadoutY + ReadoutRow * (c + 1) - 2, text, TextMode::Left);
    }
    std::string delta = "\u0394: ";
    delta.append(valid[0] && valid[1] ? Fmt_SiValue(std::fabs(values[0] - values[1]), "", 4) : std::string("?"));
    GrSetGCForeground(Gui_GcDraw, CursorColour);
    Gui_DrawText(window, Gui_GcDraw, ReadoutX + 4, ReadoutY + 3 * ReadoutRow - 2, delta, TextMode::Left);
    Ovl_AppPlotCursors(PlotApp::DataLog) = {
        .plot = window, .marks = marks, .on = cursors.on != 0, .hidden = DlogSettings.limits.shown != 0};
    Ovl_DrawAppViewCursors();
}

// The scope view again: the windows that only the application views show go with them.
void ShowScopeView() {
    ViewCode = View::Scope;
    LayoutRequestFlags.raise(LayoutRequest::Switch);
    Dlog_DestroyGatingPanel();
    Dlog_DestroyHistLiveValue();
    Dlog_RequestStatsWindow(DlogTableRequest::Destroy);
    Dlog_RequestOverviewWindow(DlogTableRequest::Destroy);
    // A limit window left open by closing the menus would hide the cursors when the log is shown again; the APP key
    // then brings back the full-screen view that the window was opened from.
    DlogSettings.limits.shown = 0;
    if (MenuState.applicationKeyMenu == BottomMenu::DataLogLimits)
        MenuState.applicationKeyMenu = BottomMenu::DataLogAnalyze;
    PanelEraseFlags.raise(Panel::DlogPoints);
    AppPanelEraseFlags.raise(AppPanel::DlogReadout | AppPanel::DlogStats | AppPanel::DlogPlot);
}

constexpr std::array DataLogViews{View::TrendStrip,    View::TrendFull,      View::DataLogXyStrip,
                                  View::DataLogXyFull, View::HistogramStrip, View::HistogramFull};

}  // namespace

// "00:01:02.500" of a millisecond count, exact.
std::string Dlog_MsClockText(std::uint32_t ms) {
    constexpr std::uint32_t PerSecond = 1000, PerMinute = 60 * PerSecond, PerHour = 60 * PerMinute;
    std::array<char, 48> text{};
    std::snprintf(text.data(), text.size(), "%02u:%02u:%02u.%03u", ms / PerHour, ms / PerMinute % 60,
                  ms / PerSecond % 60, ms % PerSecond);
    return text.data();
}

void Dlog_PrepareXyView() { Dlog_PrepareXyBuffers(Dlog_Record(), Dlog_PublishedCount()); }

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
    // The spectrum view's panel is laid over again in the new layout.
    if (DisplayModeState == DisplayMode::Spectrum) {
        AppPanelEraseFlags.raise(AppPanel::SpectrumInfo);
        AppPanelPaintFlags.raise(AppPanel::SpectrumInfo);
    }
    if (ViewCode != old) {
        LayoutRequestFlags.raise(LayoutRequest::Switch);
        Dlog_DestroyGatingPanel();
        Dlog_DestroyHistLiveValue();
    }
}

namespace {

void Replot(PlotPass pass) {
    // Every view's bottom strip follows its plot: a sweep's frequency axis is scaled anew when a run starts.
    if (AppView_IsFraView() || AppView_IsImpedanceView()) {
        Sweep_Replot(pass);
        AppView_DrawLayer(static_cast<int>(AxisStrip::Bottom));
        return;
    }
    if (!AppView_IsDataLogView()) return;
    const DrawableId window = AppPlotWindow(ViewCode);
    if (window == DrawableId::None) return;
    ClearPlot(window, pass);
    AppView_DrawLayer(static_cast<int>(AxisStrip::Bottom));
    PanelPaintFlags.raise(Panel::DlogPoints);
    AppPanelPaintFlags.raise(AppPanel::DlogStats);  // the trend's highest and lowest values, with or without the table
    if (DlogSettings.statsShown) Dlog_RequestStatsWindow(DlogTableRebuild);
    if (ViewCode == View::TrendFull && DlogSettings.infoShown) Dlog_RequestOverviewWindow(DlogTableRebuild);
    DlogLog& log = Dlog_Record();
    const std::uint32_t n = Dlog_PublishedCount();
    if (n == 0) return Dlog_RefreshGatingPanel();
    switch (DlogSettings.viewKind) {
    case 0: DrawTrend(window, log, n); break;
    case 1: Dlog_DrawXyPlot(window, log, n); break;
    default: Dlog_DrawHistogram(window, log, n); break;
    }
    DrawCursors(window, log, n);
    Dlog_RefreshGatingPanel();
}

}  // namespace

void AppView_Replot() { Replot(PlotPass::Whole); }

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
    if (cursors.sample[c] != before) OverlayRefreshBits.raise(OverlayRefresh::AppCursors);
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

void AppView_ShowTrendPanels() {
    if (CursorsShown()) OverlayRefreshBits.raise(OverlayRefresh::AppCursors);
}

// The marks of the cursors are taken away where they were drawn and the plot is drawn again over its background, the
// cursors on top, then the strips beside it; in the full-screen histogram the gate takes their place.
void AppView_RedrawCursors() {
    if (ViewCode == View::HistogramFull) return Dlog_RefreshGatingPanel();
    const bool sweep = AppView_IsFraView() || AppView_IsImpedanceView();
    if (!sweep && !AppView_IsDataLogView()) return;
    const DrawableId window = AppPlotWindow(ViewCode);
    if (window == DrawableId::None) return;
    // The erase works on the view in force, whichever view the marks were last drawn in.
    AppPlotCursors& cursors = Ovl_AppPlotCursors(Ovl_PlotAppOfView());
    const PlotCursorMarks view = sweep ? Sweep_ViewMarks(window) : ViewMarks(window);
    cursors.plot = window;
    cursors.marks.style = view.style;
    cursors.marks.lineLength = view.lineLength;
    cursors.marks.background = view.background;
    Ovl_EraseCursorLines();
    Replot(PlotPass::OverErasedCursors);
    // The value strips tag the cursors' rows.
    AppView_DrawLayer(static_cast<int>(AxisStrip::Left));
    AppView_DrawLayer(static_cast<int>(AxisStrip::Right));
}

void AppView_ReturnToScope() {
    Menu_CloseAll();
    ShowScopeView();
}

void Dlog_SyncViewCode() {
    const auto inDataLog = [](BottomMenu menu) {
        return IsBetween(menu, BottomMenu::DataLogMain, BottomMenu::DataLogLimits);
    };
    // Under the data log's menus the code follows the view kind and the layout, as a recalled setup may not.
    if (inDataLog(MenuState.bottom) && DlogSettings.viewKind <= 2) {
        const View wanted = DataLogViews[DlogSettings.viewKind * 2u + (DlogSettings.fullScreen ? 1u : 0u)];
        if (ViewCode != wanted && inDataLog(MenuState.pendingBottom)) AppView_SwitchView(DlogSettings.fullScreen != 0);
        return;
    }
    if (!AppView_IsDataLogView() || inDataLog(MenuState.pendingBottom)) return;
    // With every menu closed no other application owns the screen: the log stays on it.
    if (MenuState.bottom == BottomMenu::None && MenuState.pendingBottom == BottomMenu::None) return;
    ShowScopeView();
}
