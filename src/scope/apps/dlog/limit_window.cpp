/*
 * Runs the limit window: it draws the limit lines, moves them with the knob and turns the band
 * between them into new plot limits. Line positions and selections live in the settings, the plot
 * limits in the record's run data, and the undo state only in Memory. Apply saves the old limits
 * and lines, computes the new range with the functions of limit_zoom, then moves the lines to the
 * plot's edges; Undo puts the saved values back. Every action branches on the current view, so
 * trend, XY and histogram each keep to their own lines and limits. Changes raise paint flags and
 * menu redraws instead of drawing at once.
 */
#include "scope/apps/dlog/limit_window.h"

#include <algorithm>
#include <array>

#include "scope/apps/dlog/dlog_run.h"
#include "scope/apps/dlog/dlog_views.h"
#include "scope/apps/dlog/gating.h"
#include "scope/apps/dlog/limit_zoom.h"
#include "scope/apps/dlog/plot_items.h"
#include "scope/apps/dlog/prepared_views.h"
#include "scope/apps/dlog/record_file.h"
#include "scope/apps/view/axis_map.h"
#include "scope/apps/view/axis_strips.h"
#include "scope/core/view_code.h"
#include "scope/display/overlay/refresh.h"
#include "scope/display/redraw.h"
#include "scope/storage/setup/dlog_settings.h"
#include "scope/ui/gui.h"
#include "scope/ui/menu.h"
#include "scope/ui/menu_form.h"
#include "scope/ui/menu_ids.h"
#include "scope/ui/menu_state.h"

namespace {

constexpr GrColour ShadeColour = Rgb(200, 200, 200);
constexpr GrColour LineColour = Rgb(255, 255, 128);
constexpr GrBox PlotWindowBox{24, 17, PlotWidth, PlotHeight};
// The 600 columns and 100 rows of the histogram plus a frame of two pixels on each side: 604 by
// 104.
constexpr GrBox HistWindowBox{46, 73, 604, 104};
constexpr int HistLineInset = 2;
constexpr int HistLineRows = 100;
constexpr LimitLines DefaultYLines{40, 280};
constexpr LimitLines DefaultXLines{150, 600};
constexpr LimitLines DefaultHistLines{200, 400};
constexpr LimitLines FullRows{0, TrendLastRow};
constexpr LimitLines FullColumns{0, XyLastColumn};
constexpr LimitLines FullHistColumns{0, HistLastColumn};
constexpr int MostCaptured = 4;
// Must stay equal to PlotLimits in the RangeMode of limit_zoom.cpp, which reads the same stored
// settings.
constexpr std::uint8_t PlotLimitsMode = 1;
constexpr int LastSelection = 2;  // 0 both lines, 1 the first, 2 the second

enum ViewKind : std::uint8_t { Trend, Xy, Histogram };
// The order of the four values in the trend and histogram limits; Dlog_FreezeRanges fills them in
// the same order.
enum LimitIndex : std::size_t { Upper, Lower, Centre, Span };

// Not stored: what the last zoom changed, so that undo can give it back.
struct ZoomMemory {
    // The user's choice on the Zoom key; it outlasts a zoom, a reset and a reopening of the
    // window.
    bool zoomAll = false;
    // Set while the fields below hold a zoom that can be undone. There is one level: a second zoom
    // overwrites the first.
    bool zoomed = false;
    // Whether the last zoom took all items. Kept apart from zoomAll, because the user may toggle
    // that between the zoom and its undo.
    bool capturedAll = false;
    // The old value ranges: one per logged item in log order for the trend, Y1 then Y2 for XY, or
    // slot 0 alone when a single item was zoomed.
    std::array<ValueRange, MostCaptured> slots{};
    LimitLines yLines{}, xLines{}, histLines{};
    ValueRange xRange{}, histRange{};
};
ZoomMemory Memory;
// One handle serves both kinds of window, though their boxes differ. A window that exists is
// reused with the box it was created with, so the one must be gone before the other is drawn.
DrawableId LimitWindow = DrawableId::None;

// A stored value above 2 counts as the histogram, so each switch can treat its default as that
// view.
ViewKind Kind() { return static_cast<ViewKind>(std::min<int>(DlogSettings.viewKind, Histogram)); }
LimitLines& YLines() { return DlogSettings.limits.y; }
LimitLines& XLines() { return DlogSettings.limits.x; }
LimitLines& HistLines() { return DlogSettings.histLimitLine; }
DlogRunData& Run() { return Dlog_Record().run; }

ValueRange Get(const DlogPlotLimits& limits) { return {limits[Upper], limits[Lower]}; }
// Writes all four values together, so that centre and span always fit the limits: 6 and 0 give
// centre 3 and span 6. The XY limits have another layout and must not go through here.
void Set(DlogPlotLimits& limits, ValueRange range) {
    limits[Upper] = range.upper;
    limits[Lower] = range.lower;
    limits[Centre] = (range.upper + range.lower) / 2;
    limits[Span] = range.upper - range.lower;
}
// The XY limits keep the X range first and the Y range second.
ValueRange GetXyX(int item) { return {Run().xyLimits[item][0], Run().xyLimits[item][1]}; }
ValueRange GetXyY(int item) { return {Run().xyLimits[item][2], Run().xyLimits[item][3]}; }
void SetXyX(int item, ValueRange r) { Run().xyLimits[item][0] = r.upper, Run().xyLimits[item][1] = r.lower; }
void SetXyY(int item, ValueRange r) { Run().xyLimits[item][2] = r.upper, Run().xyLimits[item][3] = r.lower; }

// The Y item of the pair that xyPair selects; negative when there is none.
int ActivePairYItem() { return DlogSettings.recordSet.xyPair ? Dlog_FindY2Item() : Dlog_FindY1Item(); }

void Replot() {
    OverlayRefreshBits.raise(OverlayRefresh::AppPlot);
    AppPanelPaintFlags.raise(AppPanel::DlogPlot);
    // Keys 5 and 6 are Undo and Apply. Their greyed state hangs on Memory.zoomed and on the lines,
    // which the callers have just changed.
    Menu_RequestBottomItemRedraw(5);
    Menu_RequestBottomItemRedraw(6);
}

void ZoomTrend() {
    const DlogItemSet& items = DlogSettings.recordSet;
    const int n = Dlog_CountLoggedItems();
    Memory.yLines = YLines();
    // With a single logged item, zooming all is the same as zooming the current one.
    Memory.capturedAll = Memory.zoomAll && n >= 2;
    // The old range goes into its slot before the new one is computed from it, so undo gets the
    // exact values back and not a recalculation.
    const auto zoom = [](int item, std::size_t slot) {
        Memory.slots[slot] = Get(Run().trendLimits[item]);
        Set(Run().trendLimits[item], Dlog_ZoomTrendItem(Memory.slots[slot], YLines()));
    };
    if (Memory.capturedAll) {
        // Logged items are counted from 1 and slots from 0; at most four items fit the memory.
        for (int i = 0; i < std::min(n, MostCaptured); ++i) zoom(Dlog_LoggedItemAt(i + 1), static_cast<std::size_t>(i));
    } else {
        zoom(items.trendItem % DlogItemCount, 0);
    }
    // The band now fills the plot, so its lines belong at the edges. This has to come after the
    // zooms, which still read the old rows.
    YLines() = FullRows;
}

void ZoomXy() {
    DlogSettings.recordSet.xyCursorAxis = 0;
    Memory.yLines = YLines();
    Memory.xLines = XLines();
    // The X range is zoomed whatever the Zoom key says, since both pairs share the X item; that
    // key decides only about the Y items.
    if (const int x = Dlog_FindXItem(); x >= 0) {
        Memory.xRange = GetXyX(x);
        SetXyX(x, Dlog_ZoomXyX(Memory.xRange, XLines()));
    }
    XLines() = FullColumns;
    Memory.capturedAll = Memory.zoomAll && DlogSettings.recordSet.xyPairCount >= 2;
    const auto zoom = [](int item, std::size_t slot) {
        if (item < 0) return;
        Memory.slots[slot] = GetXyY(item);
        SetXyY(item, Dlog_ZoomXyY(Memory.slots[slot], YLines()));
    };
    if (Memory.capturedAll) {
        zoom(Dlog_FindY1Item(), 0);
        zoom(Dlog_FindY2Item(), 1);
    } else {
        zoom(ActivePairYItem(), 0);
    }
    // Reset only after both Y items have been zoomed with the same rows.
    YLines() = FullRows;
}

void ZoomHistogram() {
    const int item = DlogSettings.recordSet.histItem % DlogItemCount;
    Memory.histLines = HistLines();
    Memory.histRange = Get(Run().histLimits[item]);
    // Only the shown item is zoomed: the Zoom key is greyed in this view and zoomAll is not
    // consulted.
    Set(Run().histLimits[item], Dlog_ZoomHistogram(Memory.histRange, HistLines()));
    HistLines() = FullHistColumns;
}

bool LinesAtFull() {
    switch (Kind()) {
    case Trend: return YLines() == FullRows;
    case Xy: return YLines() == FullRows && XLines() == FullColumns;
    default: return HistLines() == FullHistColumns;
    }
}

bool ZoomAllGreyed() {
    switch (Kind()) {
    case Trend: return Dlog_CountLoggedItems() < 2;
    case Xy: return DlogSettings.recordSet.xyPairCount < 2;
    default: return true;
    }
}

// Any key but X gives the Y selection. The histogram's lines use the X selection.
std::uint8_t& SelectionOf(int key) {
    return key == LimitLinesKey::X ? DlogSettings.limits.xSelection : DlogSettings.limits.ySelection;
}

void FillBand(DrawableId window, GrBox box) {
    // A line at the edge leaves a band of zero or negative size, which is skipped here so that the
    // callers need no tests.
    if (box.width > 0 && box.height > 0) Gui_FillBox(window, ShadeColour, box);
}

void DashedOrSolidH(DrawableId window, int y, int x, int length, bool dashed) {
    if (dashed) return AppView_DrawDashedHLine(window, Gui_GcDraw, x, y, length);
    // GrLine includes its end point, so a length of 10 from x = 0 ends at 9.
    GrLine(window, Gui_GcDraw, x, y, x + length - 1, y);
}

void DashedOrSolidV(DrawableId window, int x, int y0, int y1, bool dashed) {
    if (dashed) return AppView_DrawDashedVLine(window, Gui_GcDraw, x, y0, y1);
    GrLine(window, Gui_GcDraw, x, y0, x, y1);
}

// Both lines solid when they move together; else the one that does not move is dashed.
bool IsDashed(int line, std::uint8_t selection) { return selection != 0 && selection != line + 1; }

void DrawPlotLimits() {
    const bool xy = Kind() == Xy;
    // Created at the first drawing and kept; later calls only map and raise it again.
    if (!Gui_WindowExists(LimitWindow)) LimitWindow = GrNewWindowEx(MainWindow, PlotWindowBox, SeeThroughColour);
    GrMapWindow(LimitWindow);
    GrRaiseWindow(LimitWindow);
    const DrawableId w = LimitWindow;
    // Clears the shading and lines of the previous positions before the new ones are drawn.
    Gui_FillBox(w, SeeThroughColour, {0, 0, PlotWidth, PlotHeight});
    // The lines may have crossed, so the band is taken from the sorted pair, while the loop below
    // draws them by index to match the selection.
    const auto [top, bottom] = std::minmax(YLines()[0], YLines()[1]);
    // Shades what lies outside the lines but not their own rows: lines at 40 and 280 shade rows 0
    // to 39 and everything from 281 down.
    FillBand(w, {0, 0, PlotWidth, top});
    FillBand(w, {0, bottom + 1, PlotWidth, PlotHeight - bottom - 1});
    if (xy) {
        const auto [left, right] = std::minmax(XLines()[0], XLines()[1]);
        // The side bands cover only the rows from top to bottom, as the rest is already shaded.
        FillBand(w, {0, top, left, bottom - top + 1});
        FillBand(w, {right + 1, top, PlotWidth - right - 1, bottom - top + 1});
    }
    GrSetGCForeground(Gui_GcDraw, LineColour);
    for (int line = 0; line < 2; ++line) {
        DashedOrSolidH(w, YLines()[line], 0, PlotWidth, IsDashed(line, DlogSettings.limits.ySelection));
        if (xy) DashedOrSolidV(w, XLines()[line], 0, PlotHeight - 1, IsDashed(line, DlogSettings.limits.xSelection));
    }
}

void DrawHistogramLimits() {
    if (!Gui_WindowExists(LimitWindow)) LimitWindow = GrNewWindowEx(MainWindow, HistWindowBox, ShadeColour);
    GrMapWindow(LimitWindow);
    GrRaiseWindow(LimitWindow);
    const DrawableId w = LimitWindow;
    Gui_FillBox(w, SeeThroughColour, {0, 0, HistWindowBox.width, HistWindowBox.height});
    GrSetGCForeground(Gui_GcDraw, ShadeColour);
    GrRect(w, Gui_GcDraw, 0, 0, HistWindowBox.width, HistWindowBox.height);
    GrRect(w, Gui_GcDraw, 1, 1, HistWindowBox.width - 2, HistWindowBox.height - 2);
    const auto [left, right] = std::minmax(HistLines()[0], HistLines()[1]);
    // Line positions count from the first column inside the frame. With lines at 200 and 400 the
    // left band covers window columns 2 to 201 and the right one 403 to 601.
    FillBand(w, {HistLineInset, HistLineInset, left, HistLineRows});
    FillBand(w, {HistLineInset + right + 1, HistLineInset, HistLastColumn - right - 1, HistLineRows});
    GrSetGCForeground(Gui_GcDraw, LineColour);
    for (int line = 0; line < 2; ++line)
        DashedOrSolidV(w, HistLines()[line] + HistLineInset, HistLineInset, HistLineInset + HistLineRows - 1,
                       IsDashed(line, DlogSettings.limits.xSelection));
}

void OpenLimitWindow() {
    AppView_DestroyWindows();  // the gating panel lies where the limit window goes
    Menu_OpenAppMenu(BottomMenu::DataLogLimits);
    DlogSettings.limits.shown = 1;
    // A zoom made before the window was last closed can no longer be undone.
    Memory.zoomed = false;
    AppPanelEraseFlags.raise(AppPanel::DlogStats | AppPanel::DlogReadout);
    AppPanelPaintFlags.raise(AppPanel::DlogPlot);
    OverlayRefreshBits.raise(OverlayRefresh::AppPlot);
}

void CloseLimitWindow() {
    Menu_OpenAppMenu(BottomMenu::DataLogAnalyze);
    // From here on Dlog_DrawLimitWindow draws nothing. The limits and the line positions stay as
    // they are, so a zoom outlives the window.
    DlogSettings.limits.shown = 0;
    AppPanelEraseFlags.raise(AppPanel::DlogPlot);
    AppPanelPaintFlags.raise(AppPanel::DlogStats | AppPanel::DlogReadout);
    AppView_LeaveLimitWindow();
}

std::string SelectionText(int key) {
    static constexpr std::array<const char*, 3> Names{N_("Both"), N_("First"), N_("Second")};
    // The remainder keeps a stored selection above 2 inside the table.
    return Names[SelectionOf(key) % Names.size()];
}

}  // namespace

bool Dlog_ShowsPlotLimits() {
    const DlogItemSet& items = DlogSettings.recordSet;
    const std::uint8_t mode = Kind() == Trend ? items.trendRangeMode
                              : Kind() == Xy  ? items.xyRangeMode
                                              : items.histRangeMode;
    return mode == PlotLimitsMode;
}

void Dlog_ApplyLimitZoom() {
    // With the lines at the edges a zoom would change nothing, yet it would overwrite the memory
    // and lose the real undo.
    if (LinesAtFull()) return;
    switch (Kind()) {
    case Trend: ZoomTrend(); break;
    case Xy: ZoomXy(); break;
    default: ZoomHistogram(); break;
    }
    Memory.zoomed = true;
    Replot();
}

// Returns the lines to their default places and the limits of the current view's items to the
// recorded extremes. All logged items of the trend, or both XY pairs, are reset whatever the Zoom
// key says.
void Dlog_ResetLimits() {
    const DlogRunData& run = Run();
    const auto recorded = [&run](int item) { return ValueRange{run.rangeMax[item], run.rangeMin[item]}; };
    switch (Kind()) {
    case Trend:
        YLines() = DefaultYLines;
        // The trend shares its line settings with the XY view, so the X lines there are reset as
        // well.
        XLines() = DefaultXLines;
        for (int k = 1; k <= Dlog_CountLoggedItems(); ++k) {
            const int item = Dlog_LoggedItemAt(k);
            Set(Run().trendLimits[item], recorded(item));
        }
        break;
    case Xy:
        YLines() = DefaultYLines;
        XLines() = DefaultXLines;
        if (const int x = Dlog_FindXItem(); x >= 0) SetXyX(x, recorded(x));
        for (const int y : {Dlog_FindY1Item(), Dlog_FindY2Item()})
            if (y >= 0) SetXyY(y, recorded(y));
        break;
    default: {
        HistLines() = DefaultHistLines;
        const int item = DlogSettings.recordSet.histItem % DlogItemCount;
        // The histogram has extremes of its own, separate from the rangeMax and rangeMin used
        // above.
        Set(Run().histLimits[item], {run.histRange[item].max, run.histRange[item].min});
        break;
    }
    }
    // A reset drops the memory, so it cannot itself be undone and no earlier zoom can come back
    // over it.
    Memory.zoomed = false;
    Replot();
}

void Dlog_ToggleZoomAllItems() {
    Memory.zoomAll = !Memory.zoomAll;
    Menu_RequestBottomItemRedraw(4);
}

// Finds the items again from the current settings, so the view, the logged items and the active
// pair must be those of the zoom. Otherwise the slots would land on other items.
void Dlog_UndoLimitZoom() {
    if (!Memory.zoomed) return;
    switch (Kind()) {
    case Trend:
        // Follows what the zoom did, not the present state of the Zoom key.
        if (Memory.capturedAll) {
            for (int i = 0; i < std::min(Dlog_CountLoggedItems(), MostCaptured); ++i)
                Set(Run().trendLimits[Dlog_LoggedItemAt(i + 1)], Memory.slots[static_cast<std::size_t>(i)]);
        } else {
            Set(Run().trendLimits[DlogSettings.recordSet.trendItem % DlogItemCount], Memory.slots[0]);
        }
        YLines() = Memory.yLines;
        break;
    case Xy:
        if (const int x = Dlog_FindXItem(); x >= 0) SetXyX(x, Memory.xRange);
        XLines() = Memory.xLines;
        if (Memory.capturedAll) {
            if (const int y1 = Dlog_FindY1Item(); y1 >= 0) SetXyY(y1, Memory.slots[0]);
            if (const int y2 = Dlog_FindY2Item(); y2 >= 0) SetXyY(y2, Memory.slots[1]);
        } else if (const int y = ActivePairYItem(); y >= 0) {
            SetXyY(y, Memory.slots[0]);
        }
        YLines() = Memory.yLines;
        break;
    default:
        Set(Run().histLimits[DlogSettings.recordSet.histItem % DlogItemCount], Memory.histRange);
        HistLines() = Memory.histLines;
        break;
    }
    // Greys Undo until the next zoom.
    Memory.zoomed = false;
    Replot();
}

void Dlog_StepLimitLines(int kind, int count) {
    if (kind == 1) {
        const bool hist = Kind() == Histogram;
        // The count is negated for columns: a positive count moves the X lines to the left but the
        // Y lines down.
        Dlog_MoveLimitLines(hist ? HistLines() : XLines(), DlogSettings.limits.xSelection, -count,
                            hist ? HistLastColumn : XyLastColumn);
    } else {
        Dlog_MoveLimitLines(YLines(), DlogSettings.limits.ySelection, count, TrendLastRow);
    }
    AppPanelPaintFlags.raise(AppPanel::DlogPlot);
    // Moving a line off the edge, or back to it, changes whether Apply is greyed.
    Menu_RequestBottomItemRedraw(6);
}

void Dlog_LimitSelectKeyAction(int key) {
    if (key == LimitLinesKey::Y && Kind() == Histogram) return;
    if (Menu_SelectedKey() != key) return Menu_SelectBottomKey(BottomMenu::DataLogLimits, key);  // only highlights it
    // The trend has no X lines.
    if (key == LimitLinesKey::X && Kind() == Trend) {
        // Without X lines in the trend, the selection is held at both instead of being stepped.
        SelectionOf(key) = 0;
    } else {
        // Only a press on the key that is already highlighted gets here and changes which line the
        // knob moves.
        Menu_CycleKeyValue(false, SelectionOf(key), static_cast<std::uint8_t>(LastSelection), key);
    }
    AppPanelPaintFlags.raise(AppPanel::DlogPlot);
}

void AppView_LeaveLimitWindow() {
    AppView_PlotCursorStep(0);
    if (DlogSettings.cursors.on) Dlog_PrepareFullScreenView();
    OverlayRefreshBits.raise(OverlayRefresh::AppPlot);
}

void Dlog_DrawLimitWindow() {
    if (!DlogSettings.limits.shown) return;
    if (Kind() == Histogram) return DrawHistogramLimits();
    DrawPlotLimits();
}

void Dlog_DestroyLimitWindow() { Gui_DestroyWindow(LimitWindow); }

void Dlog_RegisterLimitMenus() {
    // The trend has no X lines, and the histogram no Y lines: their keys are left blank there.
    const auto selectKey = [](const char* label, int key) {
        // The callbacks run long after this function has returned, so they capture the key by
        // value.
        return MenuItemRecord{.label = label,
                              .value = [key] { return SelectionText(key); },
                              .hidden = [key] { return Kind() == (key == LimitLinesKey::X ? Trend : Histogram); },
                              .press = [key] { Dlog_LimitSelectKeyAction(key); }};
    };
    // The order of the keys is fixed by numbers used elsewhere: X and Y lines are 1 and 2 in
    // LimitLinesKey, and the redraw requests name Zoom, Undo and Apply as 4, 5 and 6.
    Menu_Register(
        BottomMenuDef{.id = BottomMenu::DataLogLimits,
                      .keys = {{
                          selectKey(N_("X Lines"), LimitLinesKey::X),
                          selectKey(N_("Y Lines"), LimitLinesKey::Y),
                          {.label = N_("Reset"), .press = Dlog_ResetLimits},
                          {.label = N_("Zoom"),
                           .choices = N_("Current|All"),
                           .choice = [] { return Memory.zoomAll ? 1 : 0; },
                           .greyed = ZoomAllGreyed,
                           .press = Dlog_ToggleZoomAllItems},
                          {.label = N_("Undo"), .greyed = [] { return !Memory.zoomed; }, .press = Dlog_UndoLimitZoom},
                          {.label = N_("Apply"), .greyed = LinesAtFull, .press = Dlog_ApplyLimitZoom},
                          {.label = N_("Back"), .press = CloseLimitWindow},
                      }},
                      .knob =
                          [](int count) {
                              const int key = Menu_SelectedKey();
                              // The knob does nothing while another key is highlighted.
                              if (key == LimitLinesKey::X || key == LimitLinesKey::Y) Dlog_StepLimitLines(key, count);
                          },
                      .opened =
                          [] {
                              MenuState.applicationKeyMenu = BottomMenu::DataLogLimits;
                              AppPanelPaintFlags.raise(AppPanel::DlogPlot);
                          }});
    // Without a record there are no limits to edit, and in another range mode the plot would not
    // follow them.
    Menu_RegisterKey(BottomMenu::DataLogAnalyze, 3,
                     {.label = N_("Limits"),
                      .greyed = [] { return DlogRecordOrigin == DlogOrigin::None || !Dlog_ShowsPlotLimits(); },
                      .press = OpenLimitWindow});
}
