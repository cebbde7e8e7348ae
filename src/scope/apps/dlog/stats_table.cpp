/*
 * Draws two auxiliary windows of the data log application: a table of texts for the recorded
 * items, and a framed panel with a time axis. Callers raise bits in a window's request word, and
 * the window's service later takes those bits and draws, so requesting and drawing are separate
 * steps. The table is built in the order frame, tags, values, because the frame's box spans the
 * whole window. Row texts go from the record through StatsTexts to the screen. A Destroy bit
 * outranks the drawing bits waiting with it.
 */
#include "scope/apps/dlog/stats_table.h"

#include <algorithm>
#include <atomic>
#include <cstdio>

#include "base/number_format.h"
#include "scope/apps/dlog/dlog_axes.h"
#include "scope/apps/dlog/dlog_panels.h"
#include "scope/apps/dlog/dlog_run.h"
#include "scope/apps/dlog/dlog_views.h"
#include "scope/apps/dlog/item_names.h"
#include "scope/apps/dlog/item_tags.h"
#include "scope/apps/dlog/record_file.h"
#include "scope/core/system_settings.h"
#include "scope/core/view_code.h"
#include "scope/display/interface_colours.h"
#include "scope/display/overlay/refresh.h"
#include "scope/display/redraw.h"
#include "scope/ui/gui.h"
#include "scope/ui/gui_boxes.h"
#include "scope/ui/gui_text.h"
#include "scope/ui/language.h"
#include "scope/ui/menu_ids.h"
#include "scope/ui/menu_state.h"

namespace {

constexpr int TableX = 24;
constexpr int TableWidth = 642;
constexpr int RowPitch = 20;
constexpr int TableChrome = 40;  // heading and margins
constexpr int FullScreenBottom = 337;
constexpr int SplitBottom = 419;
constexpr GrColour TableFill = Colour::DarkGrey;
constexpr GrColour HeadingColour = Rgb(255, 153, 0);
constexpr int RuleY = 30, RuleLeft = 6, RuleRight = 633;
constexpr int FirstColumnX = 200, ColumnPitch = 90, LaterColumnShift = 5, HeadingY = 23;
constexpr const char* Blanks = "         ";  // clears the text before it
constexpr int DiamondX = 14, DiamondY = 44;
// Tag boxes are 17 rows high and value rows 18, both less than RowPitch, so copying one item's row
// leaves its neighbours alone: the tags of items 0 and 1 cover rows 35 to 51 and 55 to 71.
constexpr GrBox TagBox{24, 35, 170, 17};
constexpr int TagTextY = 15, SourceX = 57;
constexpr int MeasTagY = 1;  // the top of a measurement tag
constexpr GrBox ValueRow{200, 32, 435, 18};
constexpr int ValueTextY = 18;
constexpr Language LiftedLanguage = Language::Russian;  // its text sits one row higher
constexpr int SiDigits = 4;

constexpr GrBox OverviewBox{25, 19, 640, 118};
constexpr GrColour OverviewLine = Colour::Grey;
constexpr GrColour OverviewFill = Colour::Black;

// The order must match the values array in Dlog_FormatStatsRow(), since a column is known by its
// index alone. The words are translated when the frame is drawn, so a change of language shows
// after the next frame.
constexpr std::array<const char*, DlogStatsColumns> Headings{N_("Value"), N_("Mean"), N_("Min"), N_("Max"),
                                                             N_("Std Dev")};

// Bits gather here until the service takes them, so several requests for the same part between two
// services lead to one drawing.
FlagWord<DlogTableRequest> StatsRequest;
FlagWord<DlogTableRequest> OverviewRequest;
DrawableId StatsWindow = DrawableId::None;
DrawableId OverviewWindow = DrawableId::None;
PerDlogItem<DlogStatsRow> StatsTexts;

// The stored count is clamped, so the loops and the table height stay within the item arrays
// whatever the settings hold.
int ItemCount() { return std::clamp<int>(DlogSettings.recordSet.itemCount, 0, DlogItemCount); }
int TableHeight() { return ItemCount() * RowPitch + TableChrome; }
// Column offsets from the start of the value area: 0, 95, 185, 275 and 365. Headings add
// FirstColumnX to them, while values use them inside a pixmap that is copied to x 200, so the two
// line up.
int ColumnX(int j) { return ColumnPitch * j + (j > 0 ? LaterColumnShift : 0); }

// The cursors are drawn over whatever the window covered, and the panels it hid come back.
void AfterTakingDown() {
    if (DlogSettings.cursors.on) OverlayRefreshBits.raise(OverlayRefresh::AppPlot);
    AppView_RequestPanelRedraws();
}

// Leaves Gui_GcDraw set to the given colour, so the next line or marker drawn with that context
// has to set its own.
void Text(DrawableId drawable, GrColour colour, int x, int y, std::string_view text) {
    GrSetGCForeground(Gui_GcDraw, colour);
    Gui_DrawText(drawable, Gui_GcDraw, x, y, text, TextMode::Left);
}

bool TableWanted() {
    const bool histogram = ViewCode == View::HistogramStrip || ViewCode == View::HistogramFull;
    const BottomMenu owner = MenuState.bottom;
    return !histogram && (owner == BottomMenu::DataLogMain || owner == BottomMenu::DataLogAnalyze) &&
           DlogSettings.statsShown != 0 && AppView_IsDataLogView();
}

}  // namespace

void Dlog_RequestStatsWindow(Flags<DlogTableRequest> requests) { StatsRequest.raise(requests); }
void Dlog_RequestOverviewWindow(Flags<DlogTableRequest> requests) { OverviewRequest.raise(requests); }

// Builds the row from the item's newest sample and the running statistics. The statistics are
// shown only together with a valid newest sample: otherwise the five columns read "?".
DlogStatsRow Dlog_FormatStatsRow(const DlogLog& log, int item, bool haveRecord) {
    DlogStatsRow row;
    const DlogRunData& run = log.run;
    // The zero test keeps the unsigned subtraction from wrapping, and the cap keeps the index
    // inside the item's block of DlogMostSamples. With writeIndex 5, item 2 reads element 2 *
    // DlogMostSamples + 4.
    const std::uint32_t latest = run.writeIndex == 0 ? 0 : std::min(run.writeIndex, DlogMostSamples) - 1;
    const auto at = static_cast<std::size_t>(item) * DlogMostSamples + latest;
    // Before the first sample there is no value to show, though sample 0 reads as a valid 0.
    if (!haveRecord || run.writeIndex == 0 || log.samples.flags[at] == DlogInvalid) {
        row.fill("?");
        return row;
    }
    const std::array<float, DlogStatsColumns> values{log.samples.values[at], run.statMean[item], run.statMin[item],
                                                     run.statMax[item], run.statStdDev[item]};
    for (int j = 0; j < DlogStatsColumns; ++j) row[j] = Fmt_SiValue(values[j], "", SiDigits);
    // The unit goes on the newest value alone; the four statistics stay bare numbers so that they
    // fit their columns.
    row[0].append(Dlog_UnitText(run.unitIndex[item]));
    return row;
}

// Fills the texts of the full item range, also beyond the configured count, so raising the count
// finds no row left from an older record.
void Dlog_FormatStatsValues() {
    const bool haveRecord = DlogRecordOrigin != DlogOrigin::None;
    for (int item = 0; item < DlogItemCount; ++item)
        StatsTexts[item] = Dlog_FormatStatsRow(Dlog_Record(), item, haveRecord);
}

// Creates the window, or fits an existing one to the present item count and screen layout. Tags
// and values have to be drawn again afterwards, because the box is painted across them.
void Dlog_DrawStatsFrame() {
    const int height = TableHeight();
    // The bottom edge is fixed and the table grows upwards: two items give a height of 80, so y is
    // 257 in full screen and 339 in the split view.
    const int y = (DlogSettings.fullScreen ? FullScreenBottom : SplitBottom) - height;
    if (Gui_WindowExists(StatsWindow)) {
        if (GrGetWindowInfo(StatsWindow).y != y || GrGetWindowInfo(StatsWindow).height != height) {
            GrUnmapWindow(StatsWindow);
            GrResizeWindow(StatsWindow, TableWidth, height);
            GrMoveWindow(StatsWindow, TableX, y);
            GrMapWindow(StatsWindow);
        }
    } else {
        StatsWindow = GrNewWindowEx(MainWindow, TableX, y, TableWidth, height, SeeThroughColour);
        GrMapWindow(StatsWindow);
    }
    Gui_DrawBevelBox(StatsWindow, TableFill, 0, 0, TableWidth, height);
    GrSetGCForeground(Gui_GcDraw, Colour::White);
    GrLine(StatsWindow, Gui_GcDraw, RuleLeft, RuleY, RuleRight, RuleY);
    for (int j = 0; j < DlogStatsColumns; ++j) {
        Text(StatsWindow, TableFill, FirstColumnX + ColumnX(j), HeadingY, Blanks);
        Text(StatsWindow, HeadingColour, FirstColumnX + ColumnX(j), HeadingY, Translate(Headings[j]));
    }
}

void Dlog_DrawStatsItemTags() {
    const DlogItemSet& items = DlogSettings.recordSet;
    // One pixmap serves the rows in turn. A tag is composed off screen and copied in one step, so
    // its cleared background does not flicker in the window.
    const DrawableId tag = GrNewPixmap(TagBox.width, TagBox.height);
    for (int k = 0; k < ItemCount(); ++k) {
        GrSetGCForeground(Gui_GcDraw, DlogItemColours[static_cast<std::size_t>(k)]);
        Dlog_DrawDiamondMarker(StatsWindow, DiamondX, DiamondY + RowPitch * k);
        Gui_FillBox(tag, TableFill, {0, 0, TagBox.width, TagBox.height});
        std::array<char, 16> name{};
        std::snprintf(name.data(), name.size(), "Item_%d", k);
        Text(tag, Colour::White, 0, TagTextY, name.data());
        if (items.source[k] >= DlogFirstMeasurementSource) {
            Dlog_DrawItemSourceTag(tag, k, SourceX, MeasTagY, DlogSet::Record);
        } else {
            Text(tag, Colour::White, SourceX, TagTextY, Dlog_ShortSourceName(items.source[k]));
        }
        GrCopyArea(StatsWindow, Gui_GcDraw, TagBox.x, TagBox.y + RowPitch * k, TagBox.width, TagBox.height, tag, 0, 0);
    }
    GrDestroyWindow(tag);
}

// Formats the texts afresh and then copies them to the window row by row. The window has to exist
// by now, which Dlog_ServiceStatsWindow() sees to.
void Dlog_DrawStatsValues() {
    Dlog_FormatStatsValues();
    const DrawableId row = GrNewPixmap(ValueRow.width, ValueRow.height);
    const int baseline = ValueTextY - (UiLanguage == LiftedLanguage ? 1 : 0);
    for (int i = 0; i < ItemCount(); ++i) {
        Gui_FillBox(row, TableFill, {0, 0, ValueRow.width, ValueRow.height});
        for (int j = 0; j < DlogStatsColumns; ++j) {
            Text(row, TableFill, ColumnX(j), baseline, Blanks);
            Text(row, Colour::White, ColumnX(j), baseline, StatsTexts[i][j]);
        }
        GrCopyArea(StatsWindow, Gui_GcDraw, ValueRow.x, ValueRow.y + RowPitch * i, ValueRow.width, ValueRow.height, row,
                   0, 0);
    }
    GrDestroyWindow(row);
}

// Takes the bits one by one and draws in dependency order. Bits that are not taken stay raised, so
// a request made while the table is not wanted or has no items is carried out by a later call.
void Dlog_ServiceStatsWindow() {
    if (!StatsRequest.any()) return;
    if (StatsRequest.take(DlogTableRequest::Destroy)) {
        // The drawing bits go too, else the next service would open the window again. A rebuild
        // raised after Destroy but before this point is therefore dropped as well.
        StatsRequest.clear();
        Gui_DestroyWindow(StatsWindow);
        AfterTakingDown();
        return;
    }
    if (!TableWanted()) return Gui_DestroyWindow(StatsWindow);
    if (ItemCount() == 0) return;
    if (StatsRequest.take(DlogTableRequest::Frame)) Dlog_DrawStatsFrame();
    if (StatsRequest.take(DlogTableRequest::Tags)) Dlog_DrawStatsItemTags();
    if (StatsRequest.take(DlogTableRequest::Values)) {
        // A request for values alone may find the window gone, and the values need the frame and
        // tags under them.
        if (!Gui_WindowExists(StatsWindow)) {
            Dlog_DrawStatsFrame();
            Dlog_DrawStatsItemTags();
        }
        Dlog_DrawStatsValues();
    }
}

void Dlog_DrawOverviewFrame() {
    if (!Gui_WindowExists(OverviewWindow)) {
        OverviewWindow = GrNewWindowEx(MainWindow, OverviewBox, SeeThroughColour);
        GrMapWindow(OverviewWindow);
    }
    const DrawableId w = OverviewWindow;
    Gui_DrawBevelBox(w, OverviewFill, 0, 0, OverviewBox.width, OverviewBox.height);
    GrSetGCForeground(Gui_GcDraw, OverviewLine);
    GrRect(w, Gui_GcDraw, 10, 8, 621, 86);
    constexpr int BaseY = 99, TickTop = 96, TickBottom = 102, TimeY = 102;
    GrLine(w, Gui_GcDraw, RuleLeft, BaseY, RuleRight, BaseY);
    // The outer ticks stand on the edges of the rectangle above, which spans 10 to 630, and the
    // third at their midpoint, (10 + 630) / 2 = 320.
    for (const int x : {10, 630, 320}) GrLine(w, Gui_GcDraw, x, TickTop, x, TickBottom);
    GrSetGCForeground(Gui_GcAux, OverviewLine);
    for (const int x : {5, 290, 570}) Gui_DrawTextAuxFont(w, Gui_GcAux, "00:00:00.000", x, TimeY);
}

void Dlog_ServiceOverviewWindow() {
    if (!OverviewRequest.any()) return;
    if (OverviewRequest.take(DlogTableRequest::Destroy)) {
        OverviewRequest.clear();
        Gui_DestroyWindow(OverviewWindow);
        AfterTakingDown();
        return;
    }
    const bool wanted =
        ViewCode == View::TrendFull && MenuState.bottom == BottomMenu::DataLogAnalyze && DlogSettings.infoShown == 1;
    if (!wanted) return Gui_DestroyWindow(OverviewWindow);
    if (OverviewRequest.take(DlogTableRequest::Frame)) Dlog_DrawOverviewFrame();
    // The bit must still be taken, or any() would stay true and the service would go through its
    // tests again on later calls.
    OverviewRequest.take(DlogTableRequest::Tags);  // the panel has no content of its own
    // After a full rebuild the Frame step has just made the window, so this draws only for a
    // request that came without Frame.
    if (OverviewRequest.take(DlogTableRequest::Values) && !Gui_WindowExists(OverviewWindow)) Dlog_DrawOverviewFrame();
}

// Asks for a rebuild just where a window is up, so a redraw does not open one that was closed.
void Dlog_RedrawAuxWindows() {
    if (Gui_WindowExists(StatsWindow)) Dlog_RequestStatsWindow(DlogTableRebuild);
    if (Gui_WindowExists(OverviewWindow)) Dlog_RequestOverviewWindow(DlogTableRebuild);
}

void Dlog_CloseAuxWindows() {
    Dlog_RequestStatsWindow(DlogTableRequest::Destroy);
    Dlog_RequestOverviewWindow(DlogTableRequest::Destroy);
}

// Destroys the window at once instead of waiting for the service, and leaves the rebuild bits
// raised. The service brings the table back as soon as it runs while TableWanted() holds.
bool Dlog_HideAuxWindow2() {
    if (!Gui_WindowExists(StatsWindow)) return false;
    Gui_DestroyWindow(StatsWindow);
    Dlog_RequestStatsWindow(DlogTableRebuild);
    return true;
}

bool Dlog_HideAuxWindow1() {
    if (!Gui_WindowExists(OverviewWindow)) return false;
    Gui_DestroyWindow(OverviewWindow);
    Dlog_RequestOverviewWindow(DlogTableRebuild);
    return true;
}
