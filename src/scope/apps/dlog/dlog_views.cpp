#include "scope/apps/dlog/dlog_views.h"

#include <algorithm>
#include <vector>

#include "platform/kit/kit.h"
#include "scope/apps/dlog/dlog_run.h"
#include "scope/apps/dlog/histogram.h"
#include "scope/apps/dlog_settings.h"
#include "scope/apps/sweep/sweep_view.h"
#include "scope/apps/view/axis_map.h"
#include "scope/display/layout.h"
#include "scope/display/overlay/refresh.h"
#include "scope/display/redraw.h"
#include "scope/ui/gui.h"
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

void DrawTrend(DrawableId window, const DlogLog& log, std::uint32_t n) {
    const DlogItemSet& items = DlogSettings.recordSet;
    std::vector<float> seconds(n);
    for (std::uint32_t i = 0; i < n; ++i) seconds[i] = static_cast<float>(log.samples.times[i]) / MsPerSecond;
    Mapped points{std::vector<float>(n), std::vector<float>(n)};
    AppView_MapTrendTime(seconds, points.x, static_cast<float>(Dlog_TimeOffset()),
                         static_cast<float>(AppView_TimeScaleSeconds(DlogSettings.timeDivIndex)));
    for (int item = 0; item < items.itemCount; ++item) {
        if (!items.enabled[item]) continue;
        const ValueSpans spans{Values(log, item, n), Flags(log, item, n), points.y};
        const float upper = log.run.rangeMax[item];
        const float lower = log.run.rangeMin[item];
        if (Dlog_IsRunning()) {
            AppView_MapRecordingValue(spans, upper, lower);
        } else {
            AppView_MapZoomedValue(spans, upper, lower,
                                   {.scale = items.scale[item], .offset = static_cast<float>(items.offset[item])});
        }
        DrawPolyline(window, points, DlogItemColours[items.colour[item] % DlogItemColours.size()]);
    }
}

// The item of an XY role, or none.
int ItemOfRole(const DlogItemSet& items, int role) {
    for (int item = 0; item < items.itemCount; ++item)
        if (items.xyRole[item] == role) return item;
    return -1;
}

LinearAxis RangeAxis(const DlogLog& log, int item, int divisions, bool vertical) {
    const float lower = log.run.rangeMin[item];
    const float upper = log.run.rangeMax[item];
    return {.range = {lower, (upper - lower) / static_cast<float>(divisions)},
            .divisions = divisions,
            .vertical = vertical};
}

constexpr int RoleX1 = 1;
constexpr int RoleY1 = 3;
constexpr int RoleY2 = 4;

void DrawXy(DrawableId window, const DlogLog& log, std::uint32_t n) {
    const DlogItemSet& items = DlogSettings.recordSet;
    const int xItem = ItemOfRole(items, RoleX1);
    if (xItem < 0) return;
    Mapped points{std::vector<float>(n), std::vector<float>(n)};
    AppView_MapLinearClamped({Values(log, xItem, n), Flags(log, xItem, n), points.x},
                             RangeAxis(log, xItem, PlotDivisionsX, false));
    for (const int role : {RoleY1, RoleY2}) {
        const int yItem = ItemOfRole(items, role);
        if (yItem < 0) continue;  // a missing role draws nothing
        AppView_MapLinearClamped({Values(log, yItem, n), Flags(log, yItem, n), points.y},
                                 RangeAxis(log, yItem, PlotDivisionsY, true));
        GrSetGCForeground(Gui_GcDraw, DlogItemColours[items.colour[yItem] % DlogItemColours.size()]);
        for (std::uint32_t i = 0; i < n; ++i) {
            GrFillRect(window, Gui_GcDraw, static_cast<int>(points.x[i]) - MarkerHalf,
                       static_cast<int>(points.y[i]) - MarkerHalf, 3, 3);
        }
    }
}

void DrawHistogram(DrawableId window, const DlogLog& log, std::uint32_t n) {
    const DlogItemSet& items = DlogSettings.recordSet;
    const int item = std::min<int>(items.histItem, items.itemCount - 1);
    if (!items.statsEnabled[item]) return;
    const int bins = Dlog_BinCount(items.histRange);
    const std::vector<std::uint32_t> counts =
        Dlog_BinCounts(Values(log, item, n), Flags(log, item, n), log.run.rangeMin[item], log.run.rangeMax[item], bins);
    const std::uint32_t highest = counts.empty() ? 0 : *std::ranges::max_element(counts);
    if (highest == 0) return;
    const int width = HistWidth / bins;
    const float scale = static_cast<float>(HistTallest) / static_cast<float>(highest);
    for (int k = 0; k < bins; ++k) {
        if (counts[k] == 0) continue;
        const int height = std::max(1, static_cast<int>(static_cast<float>(counts[k]) * scale));
        const int x = HistLeft + width * k;
        GrSetGCForeground(Gui_GcDraw, HistBarColour);
        GrFillRect(window, Gui_GcDraw, x, HistBaseline - height, width, height);
        GrSetGCForeground(Gui_GcDraw, HistOutlineColour);
        GrRect(window, Gui_GcDraw, x, HistBaseline - height, width, height);
    }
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
    const DlogLog& log = Dlog_Record();
    const std::uint32_t n = Dlog_PublishedCount();
    if (n == 0) return;
    switch (DlogSettings.viewKind) {
    case 0: DrawTrend(window, log, n); break;
    case 1: DrawXy(window, log, n); break;
    default: DrawHistogram(window, log, n); break;
    }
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
}
