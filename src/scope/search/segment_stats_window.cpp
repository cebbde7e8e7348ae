// The statistics of the captured segments: a window over the waveform area with a histogram of one measurement over
// all segments (the plot) or the values of every measurement per segment (the table), and the side menu that works it.
#include <algorithm>
#include <array>
#include <limits>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "base/text.h"
#include "platform/files.h"
#include "platform/kit/font.h"
#include "scope/acq/segmented_state.h"
#include "scope/core/model.h"
#include "scope/core/physical_memory.h"
#include "scope/display/glyphs.h"
#include "scope/display/interface_colours.h"
#include "scope/display/panel_drawing.h"
#include "scope/horizontal/run_state.h"
#include "scope/measure/item_names.h"
#include "scope/measure/item_texts.h"
#include "scope/measure/measure_lists.h"
#include "scope/measure/measure_menus.h"
#include "scope/seams/la_hooks.h"
#include "scope/search/segment_histogram.h"
#include "scope/search/segment_settings.h"
#include "scope/search/segment_stats.h"
#include "scope/search/segment_views.h"
#include "scope/search/segments.h"
#include "scope/storage/files/drives.h"
#include "scope/storage/files/file_errors.h"
#include "scope/ui/gui.h"
#include "scope/ui/gui_boxes.h"
#include "scope/ui/gui_text.h"
#include "scope/ui/language.h"
#include "scope/ui/menu.h"
#include "scope/ui/menu_form.h"
#include "scope/ui/menu_marks.h"
#include "scope/ui/menu_state.h"
#include "scope/ui/message_box.h"
#include "scope/ui/source_list.h"
#include "scope/ui/source_tags.h"
#include "scope/vertical/channel_settings.h"

namespace {

constexpr GrBox Place{35, 20, 620, 400};
constexpr GrColour WindowBackground = Rgb(255, 255, 232);  // under the pixmap, which covers it whole
constexpr GrColour Back = Colour::DarkGrey;
constexpr GrColour Selected = Colour::Grey;
constexpr GrColour TitleColour = Colour::Selection;
constexpr GrColour BarColour = Rgb(130, 130, 0);
constexpr GrColour AnalysingColour = Colour::Red;
constexpr GrColour NoteColour = Colour::FrameOrange;

// The table: a column of 67 pixels per value after the segment number; 15 rows of 15 pixels.
// The channel's tag in the titles of the two views, by its top left corner.
constexpr GrXy TableTag{120, 10};
// The plot's tag stands further right after a long title, whose blank patch would otherwise cover the tag and the
// name of the item.
constexpr GrXy PlotTag{250, 10};
constexpr int TitleX = 140, TitleY = 22;
constexpr int PlotTagGap = 6;         // pixels between the plot's title and the tag
constexpr int PlotItemAfterTag = 25;  // from the tag's left edge to the item's name
constexpr int ColumnWidth = 67;
constexpr int ColumnLeft = 5;
constexpr int TableHeaderY = 75;
constexpr int FirstRowY = 135;
constexpr int RowPitch = 15;
constexpr int TableRows = 15;
// The plot: ten bars of 27 pixels, 200 pixels for 100 %.
constexpr int PlotBars = 10;
constexpr int BarLeft = 41;
constexpr int BarPitch = 36;
constexpr int BarWidth = 27;
constexpr int BarBottom = 261;
constexpr int BarFull = 200;
constexpr int BinBoxTop = 265;  // the bin numbers' boxes under the bars
constexpr int BinBoxHeight = 14;
constexpr int BinNumberX = 50;  // the centre of the first bin's number
constexpr int BinNumberY = 277;
// What the body of the plot repaints when only the selection moved: the bars and the bin numbers under them.
constexpr GrBox PlotArea{36, 52, 360, 230};
// A table row is painted cell by cell in the interface's shared scratch pixmap (747 x 100, room for the 603 x 15 of a
// whole row), and each cell is copied to its place.
constexpr int CellTextY = 12;  // the baseline in a cell

DrawableId Window;
DrawableId Pixmap;
GcId Gc;
// The values of the plotted column, one a segment; kept so that a drawing allocates nothing.
bool MenuWanted = false;
bool WasInMenu = false;  // a remote command asked for the segment menu
bool Complete = false;   // the statistics have gone through every captured segment
bool WasComplete = false;

// The texts of the last plot, as the remote plot query reads them.
SegmentPlotTexts PlotTexts;

int Segments() { return std::min<int>(AcqSegState.statisticsCount, MaxStatSegments); }

std::optional<MeasListEntry> SelectedEntry() {
    const std::scoped_lock lock(MeasListMutex);
    const MeasListEntry* entry = MeasList_GetAt(MeasSelection.segments, SegmentStatSettings.plotSource);
    return entry ? std::optional(*entry) : std::nullopt;
}

// The table shows a channel 0..3 or a digital channel D0..D15 as 4..19.
constexpr int DigitalTableChannels = 16;

// The segmented memory that captured what a view shows, and the view's channel in it: the digital channels' for a
// digital source of the plot or a digital channel of the table, else the analog channels'.
struct ViewCapture {
    const SegmentedState* state;
    unsigned channel;
    bool digital;
};
ViewCapture CaptureOf(bool table, int source) {
    const int firstDigital = table ? MaxChannels : static_cast<int>(MeasSource::D0);
    if (source >= firstDigital) return {&AcqDigitalSegState, static_cast<unsigned>(source - firstDigital), true};
    return {&AcqSegState, static_cast<unsigned>(std::max(source, 0)), false};
}

// The colour of a source's name in the plot's title: a channel's or math's own, the references' blue, and the
// resistor-code colours of the digital channels, which repeat from D8.
GrColour SourceNameColour(MeasSource source) {
    constexpr GrColour ReferenceNameColour = Rgb(0x14, 0x50, 0x96);
    if (source >= MeasSource::D0 && source <= MeasSource::D15)
        return Meas_DigitalNameColour(static_cast<int>(source) - static_cast<int>(MeasSource::D0));
    if (source >= MeasSource::Ref1 && source <= MeasSource::Ref4) return ReferenceNameColour;
    return SourceColour(static_cast<TraceSource>(source));
}

void Text(int x, int y, std::string_view text, GrColour colour, TextMode mode = TextMode::Left) {
    GrSetGCForeground(Gc, colour);
    Gui_DrawText(Pixmap, Gc, x, y, text, mode);
}

// A label or value that is written again in place: it goes over nine blanks and with its background painted grey, so
// that nothing of the text that stood there shows through.
void PatchedText(DrawableId target, int x, int y, std::string_view text, GrColour colour) {
    constexpr std::string_view BlankPatch = "         ";
    GrSetGCForeground(Gc, colour);
    GrSetGCUseBackground(Gc, true);
    Gui_DrawText(target, Gc, x, y, BlankPatch, TextMode::Left);
    Gui_DrawText(target, Gc, x, y, text, TextMode::Left);
    GrSetGCUseBackground(Gc, false);
}
void PatchedText(int x, int y, std::string_view text, GrColour colour) { PatchedText(Pixmap, x, y, text, colour); }

void Fill(GrColour colour, GrBox box) { Gui_FillBox(Pixmap, colour, box); }

bool IsTable() { return SegmentStatSettings.statisticsView == SegmentView::Table; }

// The window on the screen, and the frame with the rules that divide title, body and status line.
void DrawFrame(std::span<const int> rules) {
    ShowPanelWindow(Window, Place, WindowBackground);
    Gui_DrawBevelBox(Pixmap, Back, 0, 0, Place.width, Place.height);
    GrSetGCForeground(Gc, Colour::White);
    for (const int y : rules) GrLine(Pixmap, Gc, 6, y, 613, y);
}

void Meas_DrawSegmentTableTitle() {
    const int channel = SegmentStatSettings.tableSource;
    if (channel >= MaxChannels + DigitalTableChannels) return;
    if (channel >= MaxChannels)
        Gui_DrawSourceTag(Pixmap, channel - MaxChannels, TableTag.x, TableTag.y);
    else
        Disp_DrawGlyph(Pixmap, Glyphs::ChannelBadge(channel), TableTag.x, TableTag.y,
                       SourceColour(static_cast<TraceSource>(channel)));
    PatchedText(TitleX, TitleY, Translate(N_("Segment Summary")), TitleColour);
    Text(15, 45, Translate(N_("View and examine measurement results for acquired segments.")), Colour::White);
}

// The plotted measurement's source tag and item name, then the title. A selected measurement of a source that
// segments do not keep (neither a channel nor a digital channel) draws no title at all.
void Meas_DrawSegmentPlotTitle() {
    const std::string title = Translate(N_("Segment Plot:"));
    if (Seg_CountMeasItems() > 0) {
        const std::optional<MeasListEntry> entry = SelectedEntry();
        if (!entry) return;
        const MeasSource source = entry->source;
        // A long title pushes the tag and the item along: drawn over them with its patch, it would hide which item
        // of which source the plot shows.
        const int tagX = std::max(PlotTag.x, TitleX + CellWidth * GrTextCells(title) + PlotTagGap);
        if (source <= MeasSource::Ch4) {
            const int channel = static_cast<int>(source);
            Disp_DrawGlyph(Pixmap, Glyphs::ChannelBadge(channel), tagX, PlotTag.y,
                           SourceColour(static_cast<TraceSource>(channel)));
        } else if (source >= MeasSource::D0 && source <= MeasSource::D15) {
            Gui_DrawSourceTag(Pixmap, static_cast<int>(source) - static_cast<int>(MeasSource::D0), tagX, PlotTag.y);
        } else {
            return;
        }
        PatchedText(tagX + PlotItemAfterTag, TitleY, Translate(Meas_ItemName(entry->item)), SourceNameColour(source));
    }
    PatchedText(TitleX, TitleY, title, TitleColour);
    Text(15, 45, Translate(N_("Summary plot of measurement results for acquired segments.")), Colour::White);
}

void Meas_DrawSegmentTableColumns(int channel) {
    const std::optional<SegmentStatRow> first = Meas_GetSegmentStatRow(channel, 0);
    if (!first || first->count == 0) return;
    PatchedText(ColumnLeft, TableHeaderY, "  Seg.", Colour::White);
    const ProbeType probe = Meas_SegmentUnitCode(channel);
    int x = ColumnLeft;
    for (const SegmentStatItem& item : first->used()) {
        x += ColumnWidth;
        const std::optional<SegmentItemLabel> label = Meas_GetSegmentItemLabels(item.item);
        if (!label) continue;
        PatchedText(x, TableHeaderY, label->first, Colour::White);
        PatchedText(x, TableHeaderY + 20, label->second, Colour::White);
        if (const std::optional<int> unit = Meas_GetSegmentItemUnit(item.item, probe)) {
            const bool area = item.item == MeasItemId::Area || item.item == MeasItemId::CycleArea;
            PatchedText(x, TableHeaderY + 40, Format(area ? "(%ss)" : "(%s)", Meas_UnitText(*unit).c_str()),
                        Colour::White);
        }
    }
}

// One cell of a table row: painted in the scratch pixmap, then copied into the target at column `x` of row `y`.
void DrawTableCell(DrawableId target, int x, int y, std::string_view text, GrColour colour) {
    Gui_FillBox(ScratchPixmap, colour, {0, 0, ColumnWidth, RowPitch});
    GrSetGCForeground(Gc, Colour::White);
    Gui_DrawText(ScratchPixmap, Gc, 0, CellTextY, text, TextMode::Left);
    GrCopyArea(target, Gc, x, y - CellTextY, ColumnWidth, RowPitch, ScratchPixmap, 0, 0);
}

// Into the pixmap, or straight into the window when only the selected row moved. True when every row in view was
// there, which the status line reads through the histogram's status.
void Meas_DrawSegmentTableRows(DrawableId target) {
    if (SegmentStatsHistogram) SegmentStatsHistogram->status = SegmentHistogramStatus::NoResult;
    const int segments = Segments();
    if (segments == 0) return;
    int y = FirstRowY;
    bool allThere = true;
    // The rows of the range that starts at the first shown one; a missing row gives its place to the next.
    const int last = std::min(SegmentStatView.tableFirstRow + std::min(segments, TableRows), segments);
    for (int s = SegmentStatView.tableFirstRow; s < last; ++s) {
        const int count = Meas_FormatSegmentRow(SegmentStatSettings.tableSource, s);
        if (count == 0) {
            allThere = false;  // the next present row takes its place
            continue;
        }
        const GrColour colour = s == SegmentStatSettings.tableRow ? Selected : Back;
        Gui_FillBox(ScratchPixmap, colour, {0, 0, ColumnWidth * (count + 1), RowPitch});
        DrawTableCell(target, ColumnLeft, y, Format("%4d", s + 1), colour);
        for (int j = 0; j < count; ++j)
            DrawTableCell(target, ColumnLeft + ColumnWidth * (j + 1), y, SegmentRowTexts[static_cast<std::size_t>(j)],
                          colour);
        y += RowPitch;
    }
    if (allThere && SegmentStatsHistogram) SegmentStatsHistogram->status = SegmentHistogramStatus::Computed;
}

std::string ValueText(const MeasListEntry& entry, MeasValue value) {
    std::string text;
    Meas_FormatItemText(text, entry.item, value, Meas_SegmentScale(static_cast<int>(entry.source)));
    return text;
}

// Into the pixmap, whose copy brings the plot's body to the window.
void Meas_DrawSegmentPlotBars(DrawableId target) {
    const auto fill = [target](GrColour colour, GrBox box) { Gui_FillBox(target, colour, box); };
    if (SegmentStatsHistogram) SegmentStatsHistogram->status = SegmentHistogramStatus::NoResult;
    const std::optional<MeasListEntry> entry = SelectedEntry();
    if (!entry || Segments() == 0) return;
    const int channel = static_cast<int>(entry->source);
    const int column = Meas_FindSegmentItemColumn(Meas_GetSegmentStatRow(channel, 0), *entry);
    if (column < 0 || !SegmentStatsHistogram) return;
    SegmentHistogram& histogram = *SegmentStatsHistogram;
    Meas_SetHistogramBins(histogram, static_cast<unsigned>(SegmentStatSettings.plotDivisions));
    Meas_ComputeSegmentHistogram(channel, column, histogram);
    if (histogram.status != SegmentHistogramStatus::Computed) return;

    const int firstBin = SegmentStatView.plotFirstBin;
    const int chosenPosition = SegmentStatSettings.plotRow - firstBin;  // may lie outside the shown bars
    // The bars follow the bin reader from the first shown bin: it stays on the last bin, and without a measured
    // segment on the one bar that covers the whole range, which ends the row.
    unsigned next = static_cast<unsigned>(std::max(firstBin, 0));
    for (int i = 0; i < PlotBars; ++i) {
        const unsigned index = next;
        HistogramBin bin;
        next = Disp_GetHistogramBin(histogram, index, bin);
        const int h = std::clamp(static_cast<int>(bin.percent * BarFull / 100 + 0.5f), 0, BarFull);
        const int x = BarLeft + BarPitch * i;
        if (h < BarFull) fill(Back, {x, BarBottom - BarFull, BarWidth, BarFull - h});
        fill(BarColour, {x, BarBottom - h, BarWidth, h});
        if (i == chosenPosition && h > 0) {
            GrSetGCForeground(Gc, Selected);
            GrRect(target, Gc, x, BarBottom - h, BarWidth, h);
        }
        if (next == index) break;
    }
    // The number boxes run to the last division; the chosen bin's box is marked wherever it falls.
    const int divisions = SegmentStatSettings.plotDivisions;
    const int remaining = divisions - firstBin;
    const int boxes =
        firstBin >= 1 ? (remaining < 0 ? PlotBars : std::clamp(remaining, 1, PlotBars)) : std::min(divisions, PlotBars);
    for (int i = 0; i < boxes; ++i) fill(Back, {BarLeft + BarPitch * i, BinBoxTop, BarWidth, BinBoxHeight});
    fill(Selected, {BarLeft + BarPitch * chosenPosition, BinBoxTop, BarWidth, BinBoxHeight});
    GrSetGCForeground(Gc, Colour::White);
    for (int i = 0; i < boxes; ++i)
        Gui_DrawText(target, Gc, BinNumberX + BarPitch * i, BinNumberY, std::to_string(firstBin + i + 1),
                     TextMode::Centred);

    HistogramBin bin;
    Disp_GetHistogramBin(histogram, SegmentStatSettings.plotRow, bin);
    // Without a segment that gave a value the extremes and the mean are none, and read "?"; so do the edges of the one
    // bar, which are those extremes.
    const auto measured = [&histogram](float value) {
        return histogram.measured > 0 ? MeasValue(value) : std::nullopt;
    };
    PlotTexts = {.max = ValueText(*entry, measured(histogram.max)),
                 .min = ValueText(*entry, measured(histogram.min)),
                 .mean = ValueText(*entry, measured(histogram.mean)),
                 .binStatistics = Format("%d of %d", SegmentStatSettings.plotRow + 1, histogram.binCount),
                 .percent = Format("%.2f%%", static_cast<double>(bin.percent)),
                 .count = std::to_string(bin.count),
                 .measured = std::to_string(histogram.measured),
                 .unmeasured = std::to_string(histogram.unmeasured),
                 .binRange = ValueText(*entry, measured(bin.low)) + "~" + ValueText(*entry, measured(bin.high))};
    struct Line {
        int x, y;
        const char* label;
        const std::string& value;
        const char* form;
    };
    const Line lines[] = {
        {5, 317, N_("Max"), PlotTexts.max, "%s: %s"},
        {205, 317, N_("Min"), PlotTexts.min, "%s: %s"},
        {405, 317, N_("Mean"), PlotTexts.mean, "%s: %s"},
        {5, 333, N_("Bin Statistics"), PlotTexts.binStatistics, "%s: %s"},
        {205, 333, N_("Bin Range:"), PlotTexts.binRange, "%s %s"},
        {5, 349, N_("Percent:"), PlotTexts.percent, "%s %s"},
        {205, 349, N_("Count:"), PlotTexts.count, "%s %s"},
        {5, 365, N_("Measured:"), PlotTexts.measured, "%s %s"},
        {205, 365, N_("Unmeasured:"), PlotTexts.unmeasured, "%s %s"},
    };
    for (const Line& line : lines) {
        PatchedText(target, line.x, line.y,
                    Meas_PadText25(Format(line.form, Translate(line.label).c_str(), line.value.c_str())),
                    Colour::White);
    }
}

// The plot's fixed labels, in the places where the statistics lines of a finished capture overwrite them.
void Meas_DrawSegmentPlotLabels() {
    struct Label {
        int x, y;
        const char* text;
    };
    static constexpr Label Labels[] = {
        {5, 301, N_("Overall Statistics:")},
        {5, 317, N_("Max")},
        {205, 317, N_("Min")},
        {405, 317, N_("Mean")},
        {5, 333, N_("Bin Statistics")},
        {205, 333, N_("Bin Range:")},
        {5, 349, N_("Percent:")},
        {205, 349, N_("Count:")},
        {5, 365, N_("Measured:")},
        {205, 365, N_("Unmeasured:")},
    };
    for (const Label& label : Labels) PatchedText(label.x, label.y, Translate(label.text), Colour::White);
}

// Whether the last drawing of the body found the data it shows.
bool BodyFoundItsData() {
    return SegmentStatsHistogram && SegmentStatsHistogram->status == SegmentHistogramStatus::Computed;
}

void Meas_DrawSegmentStatusLine() {
    static int spinner = 0;
    constexpr const char* Spinner[] = {"/", "\\", "|"};
    const std::optional<MeasListEntry> entry = SelectedEntry();
    if (!IsTable() && !entry) return;
    const ViewCapture capture =
        CaptureOf(IsTable(), IsTable() ? int{SegmentStatSettings.tableSource} : static_cast<int>(entry->source));
    const bool anyOn = capture.digital ? La_AnyDigitalChannelOn() : Seg_AnyChannelOn();
    // The analog statistics are done once every segment has been measured; the digital ones once captured.
    const bool complete = capture.digital ? capture.state->statisticsRemaining == 0 : Complete;
    Fill(Back, {5, 375, 610, 16});
    if (!anyOn || SegmentStatSettings.total == 0) {
        return Text(5, 387, Translate(N_("No segment is available. Start segmented acquisition first!")), NoteColour);
    }
    if (Seg_CountMeasItems() == 0 || (complete && !BodyFoundItsData())) {
        return Text(5, 387, Translate(N_("No valid measurement exists!")), NoteColour);
    }
    if (complete) return;
    const char* turn = Spinner[spinner];
    spinner = (spinner + 1) % 3;
    // The progress of the segmented memory that the view shows.
    const int total = capture.state->statisticsCount;
    Text(10, 387, turn, AnalysingColour);
    Text(25, 387, Translate(N_("Please wait while data is being analyzed...")), AnalysingColour);
    Text(375, 387,
         Format("(%d/%d %s) %s", total - capture.state->statisticsRemaining, total, Translate(N_("processed")).c_str(),
                turn),
         AnalysingColour);
}

void Meas_DrawSegmentPlotFrame() {
    DrawFrame(std::array{50, 285, 370});
    Meas_DrawSegmentPlotLabels();
}

void Meas_DrawSegmentTableFrame() {
    DrawFrame(std::array{50, 120, 370});
    Meas_DrawSegmentTableColumns(SegmentStatSettings.tableSource);
}

// The body of a view while the capture is still being measured.
void Meas_SegmentViewNoOp(DrawableId /*target*/) {}

// One operation of both views: the plot's and the table's.
template <class Operation>
struct SegmentViewPair {
    Operation plot;
    Operation table;
    constexpr Operation of(bool isTable) const { return isTable ? table : plot; }
};

// The eight view operations in four pairs, in the order that a view is drawn. The body tells the status line through
// the histogram's status whether it found its data.
struct SegmentStatViewTable {
    SegmentViewPair<void (*)()> frame;
    SegmentViewPair<void (*)()> title;
    SegmentViewPair<void (*)(DrawableId target)> body;
    SegmentViewPair<void (*)()> status;
};
constexpr SegmentStatViewTable SegmentStatViews{
    .frame = {Meas_DrawSegmentPlotFrame, Meas_DrawSegmentTableFrame},
    .title = {Meas_DrawSegmentPlotTitle, Meas_DrawSegmentTableTitle},
    .body = {Meas_DrawSegmentPlotBars, Meas_DrawSegmentTableRows},
    .status = {Meas_DrawSegmentStatusLine, Meas_DrawSegmentStatusLine},
};

// The four steps of one view, taken from the table.
struct SegmentViewSteps {
    void (*frame)();
    void (*title)();
    void (*body)(DrawableId target);
    void (*status)();
};
constexpr SegmentViewSteps StepsOf(bool isTable) {
    const SegmentStatViewTable& v = SegmentStatViews;
    return {v.frame.of(isTable), v.title.of(isTable), v.body.of(isTable), v.status.of(isTable)};
}

// The window is composed off screen, in a pixmap made the first time it is needed, on pixels allocated then and kept
// for the run. An allocation that fails is not tried again: the window is then never composed.
constexpr std::size_t PixmapPixels = static_cast<std::size_t>(Place.width) * static_cast<std::size_t>(Place.height);
GrPixel* PixmapMemory = nullptr;
bool PixmapMemoryRefused = false;

bool MakePixmaps() {
    if (Gui_WindowExists(Pixmap)) return true;
    if (!PixmapMemory && !PixmapMemoryRefused) {
        PixmapMemory = static_cast<GrPixel*>(Sys_AlignedAlloc(PixmapPixels * sizeof(GrPixel)));
        PixmapMemoryRefused = PixmapMemory == nullptr;
    }
    if (!PixmapMemory) return false;
    Pixmap = GrNewPixmap(Place.width, Place.height, std::span(PixmapMemory, PixmapPixels));
    Gc = GrNewGC();
    GrSetGCBackground(Gc, Back);
    GrSetGCUseBackground(Gc, false);
    return true;
}

// The whole view into the pixmap. `raise`: the window comes over the bars and panels drawn since it opened.
void Compose(const SegmentViewSteps& view, void (*body)(DrawableId), bool raise) {
    view.frame();
    if (raise) GrRaiseWindow(Window);
    view.title();
    if (SegmentStatsHistogram) SegmentStatsHistogram->status = SegmentHistogramStatus::NoResult;
    body(Pixmap);
    view.status();
}

// The body has its data once every segment has been measured, and only for a channel that the capture took.
bool ViewCaptureComplete(const MeasListEntry& selected) {
    const ViewCapture capture =
        CaptureOf(IsTable(), IsTable() ? int{SegmentStatSettings.tableSource} : static_cast<int>(selected.source));
    const bool done = capture.digital ? capture.state->statisticsRemaining == 0 : Complete;
    return done && capture.channel < std::numeric_limits<unsigned>::digits &&
           (capture.state->channelMask & (1U << capture.channel)) != 0;
}

// The window stays while the segment menu is shown with the statistics on, unless another of its side menus is open.
bool InStatisticsMenu() {
    return MenuState.bottom == BottomMenu::Segments && SegmentStatSettings.statisticsOn &&
           (MenuState.side == SideMenu::SegmentMeasure || MenuState.side == SideMenu::None);
}

void StartStatistics() {
    Seg_SyncMeasList();
    AcqSegState.statistics.raise(SegmentStatistics::Start);
}

void OpenStatistics(SegmentView view) {
    Seg_SyncMeasList();
    if (Seg_CountMeasItems() == 0) return Msg_Show(Message::NoMeasurement);
    SegmentStatSettings.statisticsView = view;
    SegmentStatSettings.shownView = view;
    SegmentStatSettings.statisticsOn = 1;
    SegmentStatRedrawFlags.raise(SegmentStatRedraw::DrawAll);
    Menu_RequestSideItemRedraw(0);
}

void SwitchOff() {
    SegmentStatSettings.statisticsOn = 0;
    SegmentStatSettings.shownView = SegmentView::None;
    SegmentStatRedrawFlags.raise(SegmentStatRedraw::Close);
}

std::string EntryName(int row) {
    const std::scoped_lock lock(MeasListMutex);
    const MeasList& list = MeasSelection.segments;
    if (row >= list.count) return {};
    const MeasListEntry& entry = list.entries[static_cast<std::size_t>(row)];
    return Format("CH%d %s", static_cast<int>(entry.source) + 1, Translate(Meas_ItemName(entry.item)).c_str());
}

void ChoosePlotSource(int row) {
    SegmentStatSettings.plotSource =
        static_cast<std::uint8_t>(std::clamp(row, 0, std::max(Seg_CountMeasItems() - 1, 0)));
    SegmentStatSettings.plotRow = 0;
    SegmentStatView.plotFirstBin = 0;
    SegmentStatRedrawFlags.raise(SegmentStatRedraw::DrawAll);
}

void ChooseTableSource(int channel) {
    SegmentStatSettings.tableSource = static_cast<std::uint8_t>(std::clamp(channel, 0, Sys_AnalogChannelCount - 1));
    SegmentStatSettings.tableRow = 0;
    SegmentStatView.tableFirstRow = 0;
    SegmentStatRedrawFlags.raise(SegmentStatRedraw::DrawAll);
}

constexpr int PlotSourceListWidth = 133;

constexpr int SourceKey = 3, SelectKey = 4, DivisionsKey = 5;

// A move of the table's row or the plot's bin, or new divisions: the body and the side keys' values are redrawn.
constexpr auto SelectionMoves =
    SegmentStatRedraw::Body | SegmentStatRedraw::SelectionMoved | SegmentStatRedraw::SideValues;

// What the source key chooses from: the table's channels, or the plot's measurements.
::SourceList StatisticsSources() {
    if (IsTable())
        return {.size = MaxChannels, .available = [](int channel) { return channel < Sys_AnalogChannelCount; }};
    return {.size = Seg_CountMeasItems(), .available = [](int) { return true; }};
}

int ChosenSource() { return IsTable() ? int{SegmentStatSettings.tableSource} : int{SegmentStatSettings.plotSource}; }

}  // namespace

void Menu_DrawSegMeasRow(const MenuCanvas& row, int entry) { Menu_DrawListRowText(row, Format("CH%d", entry + 1)); }

namespace {

// The knob walks the list through Menu_StepSegMeasureSourceKnob, so the list chooses nothing itself.
std::string SourceRowText(int row) { return IsTable() ? Format("CH%d", row + 1) : EntryName(row); }

// A filled slot of the segment measurement list: its sources and its name. An empty one draws nothing.
void DrawPlotSourceRow(const MenuCanvas& row, int slot) {
    std::optional<MeasListEntry> entry;
    {
        const std::scoped_lock lock(MeasListMutex);
        if (const MeasListEntry* found = MeasList_GetAt(MeasSelection.segments, slot)) entry = *found;
    }
    if (entry) Menu_DrawMeasEntryRow(row, *entry);
}

MenuList SourceList() {
    return {.count = [] { return IsTable() ? Sys_AnalogChannelCount : Seg_CountMeasItems(); },
            .index = ChosenSource,
            .text = SourceRowText,
            // The plot's list of measurement names is wider than the table's list of channels.
            .width = [] { return IsTable() ? 0 : PlotSourceListWidth; },
            // The plot's measurements are drawn as the remove list draws its entries.
            .drawText = [](const MenuCanvas& row,
                           int entry) { IsTable() ? Menu_DrawSegMeasRow(row, entry) : DrawPlotSourceRow(row, entry); }};
}

void Seg_StepSourceList(int count) {
    if (Menu_ListKey() != SourceKey) return;
    int source = ChosenSource();
    int position = source;
    if (Menu_StepSegMeasureSourceKnob(count, SourceKey, source, position) == 0 || source == ChosenSource()) return;
    IsTable() ? ChooseTableSource(source) : ChoosePlotSource(source);
}

// Nothing is measured over segments while they are being captured, and nothing is chosen while the statistics are
// off; the plot's source is a measurement, so the plot needs one selected.
bool IsCapturingSegments() { return SegmentStatSettings.on && Hor_IsRunning(); }
bool StatisticsIdle() { return IsCapturingSegments() || !SegmentStatSettings.statisticsOn; }
bool NoStatisticsSource() { return StatisticsIdle() || (!IsTable() && Seg_CountMeasItems() == 0); }

void GreyStatisticsKeys(SideMenuDef& menu) {
    menu.keys[0].greyed = menu.keys[1].greyed = IsCapturingSegments;
    menu.keys[2].greyed = NoStatisticsSource;
    menu.keys[3].greyed = menu.keys[4].greyed = StatisticsIdle;
}

std::string SourceValueText() {
    return IsTable() ? Format("CH%d", SegmentStatSettings.tableSource + 1) : EntryName(SegmentStatSettings.plotSource);
}

// The row of the table, or the measurement of the plot, that the knob picks: "1" for the first.
std::string SelectedRowText() {
    return std::to_string((IsTable() ? SegmentStatSettings.tableRow : SegmentStatSettings.plotRow) + 1);
}

}  // namespace

void Menu_DrawSegMeasSourceValue(const MenuCanvas& key, const MenuValueSpot& at) {
    Menu_DrawValueText(key, at, SourceValueText());
}

void Seg_DrawMeasureSelectValue(const MenuCanvas& key, const MenuValueSpot& at) {
    Menu_DrawValueText(key, at, SelectedRowText());
}

namespace {

SideMenuDef StatisticsMenu() {
    SideMenuDef menu{
        .id = SideMenu::SegmentMeasure,
        .title = N_("Seg Measure"),
        .keys = {{
            {.label = N_("View"),
             .choices = N_("Plot|Table"),
             .choice = [] { return SegmentStatSettings.statisticsOn ? (IsTable() ? 1 : 0) : -1; },
             .press =
                 [] {
                     OpenStatistics(IsTable() && SegmentStatSettings.statisticsOn ? SegmentView::Plot
                                                                                  : SegmentView::Table);
                 }},
            {.label = N_("Off"), .press = SwitchOff},
            {.label = N_("Source"),
             .value = SourceValueText,
             .drawValue = Menu_DrawSegMeasSourceValue,
             .list = SourceList(),
             .knobAfterList = RememberedKnobKey},
            {.label = N_("Select"),
             .value = SelectedRowText,
             .drawValue = Seg_DrawMeasureSelectValue,
             .knob = [](int count) { Seg_StepTableSelection(-count); }},
            {.label = [] { return std::string(IsTable() ? N_("Save Table") : N_("Divisions")); },
             .value = [] { return IsTable() ? std::string() : std::to_string(SegmentStatSettings.plotDivisions); },
             .press =
                 [] {
                     if (IsTable()) Seg_SaveResultTable();
                 },
             .knob =
                 [](int count) {
                     if (!IsTable()) Seg_StepPlotDivisions(-count);
                 }},
        }},
        .knob = Seg_StepSourceList,
        // The source list takes the knob from the Select or Divisions key while it is open, and gives it back.
        .knobMemory = {.initial = SelectKey, .rule = KnobMemoryRule::OnListOpen},
        .opened = [] {
            Seg_SyncMeasList();
            if (!SegmentStatSettings.statisticsOn) OpenStatistics(SegmentStatSettings.statisticsView);
            SegmentStatRedrawFlags.raise(SegmentStatRedraw::DrawAll);
        }};
    GreyStatisticsKeys(menu);
    return menu;
}

// The first free "Segment_ResultNNNN.csv" of the folder.
std::string ResultFileName() {
    for (int n = 0; n < 10'000; ++n) {
        const std::string name = Format("Segment_Result%.4d.csv", n);
        if (!platform::Stat(FmCurrentFolder.pathOf(name))) return name;
    }
    return {};
}

}  // namespace

void Seg_RegisterStatisticsMenu() { Menu_Register(StatisticsMenu()); }

int Menu_StepSegMeasureSourceKnob(int step, int key, int& source, int& position) {
    if (MenuState.side != SideMenu::SegmentMeasure || key != SourceKey) return 1;
    int code = source;
    if (!Menu_StepOpenSourceList(step, key, StatisticsSources(), code, position)) return 0;
    source = code;
    return 1;
}

void Seg_StepTableSelection(int step) {
    if (IsTable()) {
        const int rows = std::max(Segments(), 1);
        const int row = std::clamp(SegmentStatSettings.tableRow + step, 0, rows - 1);
        SegmentStatSettings.tableRow = static_cast<std::int16_t>(row);
        int& first = SegmentStatView.tableFirstRow;
        first = std::clamp(first, row - TableRows + 1, row);
    } else {
        const int row = std::clamp(SegmentStatSettings.plotRow + step, 0, SegmentStatSettings.plotDivisions - 1);
        SegmentStatSettings.plotRow = static_cast<std::uint8_t>(row);
        int& first = SegmentStatView.plotFirstBin;
        first = std::clamp(first, row - PlotBars + 1, row);
    }
    SegmentStatRedrawFlags.raise(SelectionMoves);
}

void Seg_StepPlotDivisions(int step) {
    const int divisions = std::clamp(SegmentStatSettings.plotDivisions + step, 1, MaxHistogramBins);
    SegmentStatSettings.plotDivisions = static_cast<std::int16_t>(divisions);
    SegmentStatSettings.plotRow = static_cast<std::uint8_t>(std::min<int>(SegmentStatSettings.plotRow, divisions - 1));
    SegmentStatView.plotFirstBin = std::clamp(SegmentStatView.plotFirstBin, 0, std::max(divisions - PlotBars, 0));
    SegmentStatView.plotFirstBin = std::min<int>(SegmentStatView.plotFirstBin, SegmentStatSettings.plotRow);
    SegmentStatRedrawFlags.raise(SelectionMoves);
}

void Seg_SaveResultTable() {
    const std::string csv = Meas_BuildSegmentSummaryCsv(SegmentStatSettings.tableSource);
    if (csv.empty()) return Msg_Show(Message::NoMeasurement);
    const std::string name = ResultFileName();
    if (name.empty() ||
        !platform::WriteFile(FmCurrentFolder.pathOf(name),
                             std::span(reinterpret_cast<const std::uint8_t*>(csv.data()), csv.size()))) {
        Fm_RaiseFileError(FmCurrentFolder.pathOf(name), FileError::Write);
        Fm_ShowFileErrorMessage();
        return;
    }
    Msg_Show(Message::SegmentsSaved, FmCurrentFolder.shownPathOf(name));
}

void Seg_RequestSegmentMenu() { MenuWanted = SegmentStatSettings.on != 0; }

void Seg_ResetSelection() {
    SegmentStatSettings.tableRow = 0;
    SegmentStatView.tableFirstRow = 0;
    SegmentStatRedrawFlags.raise(SegmentStatRedraw::Close);
}

void Seg_CloseStatsWindow() {
    if (!SegmentStatRedrawFlags.take(SegmentStatRedraw::Close) && (InStatisticsMenu() || !Gui_WindowExists(Window)))
        return;
    Gui_DestroyWindow(Window);
    SegmentViewDrawn = false;
}

const SegmentPlotTexts& Seg_PlotTexts() { return PlotTexts; }
bool Seg_StatisticsComplete() { return Complete; }

bool Seg_StatisticsRunning() {
    return AcqSegState.statisticsRemaining > 0 ||
           AcqSegState.statistics.test(SegmentStatistics::Start | SegmentStatistics::SegmentReady);
}

void Seg_ServeStatsMenuKeys() {
    if (SegmentStatRedrawFlags.take(SegmentStatRedraw::SideValues) && InStatisticsMenu()) {
        Menu_RequestSideItemRedraw(SelectKey);
        Menu_RequestSideItemRedraw(DivisionsKey);
    }
}

void Meas_ServiceSegmentStatistics() {
    // A capture that has just ended is measured segment by segment, whether the window is open or not.
    const bool captured = SegmentStatSettings.on && AcqSegState.flags.test(SegmentFlag::Complete) && Hor_IsStopped();
    if (captured && !WasComplete) StartStatistics();
    WasComplete = captured;
    // The last segment is done once the measurement thread has let go of its record.
    const bool done = captured && AcqSegState.statisticsCount > 0 && AcqSegState.statisticsRemaining == 0 &&
                      !AcqSegState.statistics.test(SegmentStatistics::Start | SegmentStatistics::SegmentReady);
    if (done != Complete) SegmentStatRedrawFlags.raise(SegmentStatRedraw::DrawAll);
    Complete = done;

    if (std::exchange(MenuWanted, false) && MenuState.bottom != BottomMenu::Segments) Menu_Open(BottomMenu::Segments);
    const bool inMenu = InStatisticsMenu();
    if (inMenu && !WasInMenu) SegmentStatRedrawFlags.raise(SegmentStatRedraw::DrawAll);
    WasInMenu = inMenu;

    constexpr auto Served = SegmentStatRedraw::DrawAll | SegmentStatRedraw::Body | SegmentStatRedraw::NewData |
                            SegmentStatRedraw::SelectionMoved;
    if (!SegmentStatRedrawFlags.any()) return;
    // Nothing is drawn without a selected measurement; the request waits for one.
    const std::optional<MeasListEntry> selected = SelectedEntry();
    if (!selected) return;
    const bool complete = ViewCaptureComplete(*selected);
    // Out of the menu every request goes: the window is closed whether or not its close bit is still raised, and the
    // side keys are served only in the menu.
    if (!inMenu) {
        SegmentStatRedrawFlags.clear();
        return;
    }
    const auto taken = SegmentStatRedrawFlags.take(Served);
    const bool table = IsTable();
    const SegmentViewSteps view = StepsOf(table);
    void (*const body)(DrawableId) = complete ? view.body : Meas_SegmentViewNoOp;
    const bool bodyMoved = taken.test(SegmentStatRedraw::Body);
    if (taken.test(SegmentStatRedraw::DrawAll) || taken.test(SegmentStatRedraw::NewData) || (bodyMoved && !table)) {
        if (!MakePixmaps()) return;
        if (taken.test(SegmentStatRedraw::DrawAll)) {
            Compose(view, body, true);
            SegmentViewDrawn = true;
        } else if (taken.test(SegmentStatRedraw::NewData) && Gui_WindowExists(Window)) {
            Compose(view, body, false);
        } else if (bodyMoved) {
            // Only the bars and the statistics lines change, and the lines write over themselves.
            Fill(Back, PlotArea);
            body(Pixmap);
        }
        if (Gui_WindowExists(Window)) GrCopyArea(Window, Gc, 0, 0, Place.width, Place.height, Pixmap, 0, 0);
    }
    // The table's rows go straight into the window, over what the pixmap last brought there.
    if (bodyMoved && table && Gui_WindowExists(Window) && MakePixmaps()) {
        body(Window);
    }
}
