// Two tables over the waveform area while the measurement menu is open: every item of one source (the summary), and
// the statistics of the selected measurements. Both refresh their values every 200 ms.
#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "base/soft_timer.h"
#include "base/text.h"
#include "scope/core/system_settings.h"
#include "scope/display/display_settings.h"
#include "scope/display/glyphs.h"
#include "scope/display/interface_colours.h"
#include "scope/display/panel_drawing.h"
#include "scope/measure/item_names.h"
#include "scope/measure/item_texts.h"
#include "scope/measure/measure.h"
#include "scope/seams/la_hooks.h"
#include "scope/storage/save_settings.h"
#include "scope/storage/system_info.h"
#include "scope/ui/badges.h"
#include "scope/ui/gui.h"
#include "scope/ui/gui_boxes.h"
#include "scope/ui/gui_text.h"
#include "scope/ui/language.h"
#include "scope/ui/menu_state.h"
#include "scope/ui/source_tags.h"
#include "scope/ui/split_windows.h"

namespace {

constexpr GrColour PanelFill = Colour::DarkGrey;
constexpr GrColour TitleColour = Colour::Selection;
constexpr int RowHeight = 20;
constexpr int HeaderHeight = 40;
constexpr int ValueWidth = 10;  // characters: a shorter text is padded so that it hides a longer old one
constexpr int RefreshTicks = 4;

std::string Meas_PadTo10(std::string text) {
    if (!text.empty() && text.size() < ValueWidth) text.resize(ValueWidth, ' ');
    return text;
}

// A value of a source that is off reads so in the panels' own words.
std::string PanelValue(const std::string& text) {
    return Meas_PadTo10(text == NoSourceText ? Translate(N_("Ch Off")) : text);
}

bool InMeasureMenu() { return MenuState.bottom == BottomMenu::Measure; }

// The menu that is open, or the one that is about to open: a panel asked for as its menu opens is wanted.
bool MeasureMenuShown() {
    const BottomMenu menu = MenuState.pendingBottom != BottomMenu::None ? MenuState.pendingBottom : MenuState.bottom;
    return menu == BottomMenu::Measure;
}

// The channels, the references and math have a tag image of their own; the digital channels a drawn tag.
bool Tagged(MeasSource source) { return source <= MeasSource::Math; }
bool IsChannelOrMath(MeasSource source) { return static_cast<int>(source) < MaxChannels || source == MeasSource::Math; }

// ---- The summary of one source

constexpr GrBox SummaryPlace{125, 20, 450, 370};
constexpr int LeftLabel = 25, LeftValue = 141, RightLabel = 241, RightValue = 357;
constexpr int FirstRowBaseline = 55;
constexpr int ColumnRule = 221;  // between the two columns: a dark line and a blue one beside it
constexpr int ColumnRuleTop = 40, ColumnRuleBottom = 359;
constexpr GrColour ColumnRuleColours[] = {Rgb(0x58, 0x58, 0x58), Rgb(0x14, 0x50, 0x96)};
constexpr GrXy SummaryRuleFrom{25, 30};
constexpr int SummaryRuleTo = 424;
constexpr GrColour SummaryRuleColour = Rgb(0x78, 0x78, 0x78);
constexpr int BevelEdge = 3;       // pixels of the box's edge, which the values leave alone
constexpr int FlickerValue = 365;  // the flicker values stand a little right of the other values
constexpr int LabelGap = 6;        // pixels kept clear before a value
constexpr int RowDescent = 5;      // of a row below its baseline
constexpr GrXy SummaryTag{141, 10};
constexpr GrXy SummaryTitle{161, 22};
DrawableId SummaryWindow;

bool SummaryWanted() {
    return MeasureMenuShown() && MeasSelection.summarySource != MeasSource::None && !MeasOptions.statisticsOn;
}

// The left column holds the amplitudes and shoots, the right one the times, counts and flicker.
struct SummaryRow {
    MeasItemId item;
    bool right;
    int row;
};

// The flicker rows belong to the series that measure flicker, from the mixed-signal models on.
bool SummaryShowsFlicker() {
    return SysUtil_ModelVariant >= ModelVariant::MixedSignal && SysUtil_ModelVariant <= ModelVariant::Education;
}

std::vector<SummaryRow> SummaryRows() {
    std::vector<SummaryRow> rows;
    for (int i = 0; i <= Index(MeasItemId::FallPreshoot); ++i) rows.push_back({static_cast<MeasItemId>(i), false, i});
    const bool flicker = SummaryShowsFlicker();
    for (int i = Index(MeasItemId::Frequency); i < SingleSourceItemCount; ++i) {
        const auto item = static_cast<MeasItemId>(i);
        if (IsFlickerItem(item) && !flicker) continue;
        rows.push_back({item, true, i - Index(MeasItemId::Frequency)});
    }
    return rows;
}

}  // namespace

int Meas_SummaryLabelCells(MeasItemId item) {
    const bool right = item >= MeasItemId::Frequency;
    const int value = IsFlickerItem(item) ? FlickerValue : right ? RightValue : LeftValue;
    return (value - LabelGap - (right ? RightLabel : LeftLabel)) / CellWidth;
}

namespace {

// The panel is composed in bands of the shared canvas's height.
constexpr int SummaryBand = 5 * RowHeight;

int BandHeight(int top) { return std::min(SummaryBand, SummaryPlace.height - top); }

// The baseline of a row in the band of the panel that starts at row `top`; none when the row lies outside the band.
std::optional<int> BandBaseline(const SummaryRow& r, int top) {
    const int baseline = FirstRowBaseline + RowHeight * r.row - top;
    if (baseline < 0 || baseline - RowHeight >= BandHeight(top)) return std::nullopt;
    return baseline;
}

// The bevel box, the rule under the title, the double line between the columns and the labels, on the band of the
// panel that starts at row `top`.
void DrawFrameBand(const PanelCanvas& canvas, int top) {
    const DrawableId drawable = canvas.drawable();
    Gui_DrawBevelBox(drawable, PanelFill, 0, -top, SummaryPlace.width, SummaryPlace.height);
    GrSetGCForeground(Gui_GcDraw, SummaryRuleColour);
    GrLine(drawable, Gui_GcDraw, SummaryRuleFrom.x, SummaryRuleFrom.y - top, SummaryRuleTo, SummaryRuleFrom.y - top);
    for (int k = 0; k < 2; ++k) {
        GrSetGCForeground(Gui_GcDraw, ColumnRuleColours[k]);
        GrLine(drawable, Gui_GcDraw, ColumnRule + k, ColumnRuleTop - top, ColumnRule + k, ColumnRuleBottom - top);
    }
    for (const SummaryRow& r : SummaryRows()) {
        if (const auto baseline = BandBaseline(r, top))
            canvas.text(r.right ? RightLabel : LeftLabel, *baseline, Translate(Meas_ItemName(r.item)), Colour::White,
                        TextMode::Left);
    }
}

// Creates the window when it is missing, and paints the frame and the labels; the values are left blank.
void Meas_DrawSummaryFrame() {
    ShowPanelWindow(SummaryWindow, SummaryPlace);
    for (int top = 0; top < SummaryPlace.height; top += SummaryBand) {
        const PanelCanvas canvas(SummaryPlace.width, BandHeight(top), PanelFill);
        DrawFrameBand(canvas, top);
        canvas.showIn(SummaryWindow, 0, top);
    }
}

std::optional<int> DigitalChannelOf(MeasSource source) {
    if (source < MeasSource::D0 || source > MeasSource::D15) return std::nullopt;
    return static_cast<int>(source) - static_cast<int>(MeasSource::D0);
}

static_assert(static_cast<int>(MeasItemId::DutyCycle) - static_cast<int>(MeasItemId::Frequency) + 1 ==
              DigitalTimeTextCount);

// A digital channel has the logic analyzer's time texts, but no levels, counts or flicker.
std::string SummaryValue(MeasSource source, MeasItemId item) {
    const auto channel = DigitalChannelOf(source);
    if (!channel) return Meas_ItemText(source, item);
    const int timeRow = static_cast<int>(item) - static_cast<int>(MeasItemId::Frequency);
    if (timeRow < 0 || timeRow >= DigitalTimeTextCount) return "  N/A";
    return La_DigitalTimeTexts(*channel)[static_cast<std::size_t>(timeRow)];
}

// The references' tag in the title is pale cyan; the channels' and math's have their trace colours.
GrColour SummaryTagColour(TraceSource source) {
    return IsReference(source) ? Disp_InterfaceColour(ColourId::PaleCyan) : SourceColour(source);
}

// The place of the tag and the title, between the bevel's edge and the rule under them.
constexpr GrBox SummaryTitleBox{SummaryTag.x, 7, SummaryPlace.width - BevelEdge - SummaryTag.x, 21};

// The tag of the summary source and the title; a source without a tag (none) leaves the title unwritten.
void Meas_DrawSummaryTitle() {
    const MeasSource source = MeasSelection.summarySource;
    const auto channel = DigitalChannelOf(source);
    if (!channel && !Tagged(source)) return;
    const PanelCanvas canvas(SummaryTitleBox.width, SummaryTitleBox.height, PanelFill);
    const int tagY = SummaryTag.y - SummaryTitleBox.y;
    if (channel) {
        Gui_DrawSourceTag(canvas.drawable(), *channel, 0, tagY);
    } else {
        const auto trace = static_cast<TraceSource>(source);
        canvas.glyph(0, tagY, Glyphs::SourceBadge(trace), SummaryTagColour(trace));
    }
    canvas.text(SummaryTitle.x - SummaryTitleBox.x, SummaryTitle.y - SummaryTitleBox.y,
                Translate(N_("Measurement Summary")), TitleColour, TextMode::Left);
    canvas.showIn(SummaryWindow, SummaryTitleBox.x, SummaryTitleBox.y);
}

// The values of the summary source, each on its own background, which cuts a long translation of the label short of
// it: the right column (times, counts, flicker) first, then the left one (amplitudes, shoots).
void Meas_DrawSummaryValues() {
    const MeasSource source = MeasSelection.summarySource;
    if (source == MeasSource::None) return;
    std::vector<SummaryRow> rows = SummaryRows();
    std::ranges::stable_partition(rows, &SummaryRow::right);
    for (const SummaryRow& r : rows) {
        const int baseline = FirstRowBaseline + RowHeight * r.row;
        const int valueX = r.right ? RightValue : LeftValue;
        const int columnEnd = r.right ? SummaryPlace.width - BevelEdge : ColumnRule;
        const GrBox box{valueX - LabelGap, baseline - RowHeight + RowDescent, columnEnd - valueX + LabelGap, RowHeight};
        const PanelCanvas canvas(box.width, box.height, PanelFill);
        canvas.text((IsFlickerItem(r.item) ? FlickerValue : valueX) - box.x, baseline - box.y,
                    PanelValue(SummaryValue(source, r.item)), Colour::White, TextMode::Left);
        canvas.showIn(SummaryWindow, box.x, box.y);
    }
}

// ---- The statistics of the selected measurements

constexpr int StatWidth = 550;
constexpr int StatLeft = 25;
constexpr int StatBottom = 400;
constexpr GrXy SplitStatPlace{105, 200};  // of the split layouts, whatever the rows
constexpr int BarRows = 39;               // the measurement bar under it
constexpr int ReferenceBarRows = 21;      // the reference bar, while a reference is shown
constexpr int BadgeRowHeight = 21;        // each row of up to three badges over the readouts
constexpr int BadgesPerRow = 3;
constexpr int MostBadgeRows = 4;
constexpr int RowsPerDualWindow = 4;
constexpr int RowsPerQuadWindow = 2;
constexpr int FirstColumn = 130;
constexpr int ColumnPitch = 80;
constexpr int HeaderBaseline = 23;
constexpr int FirstRowTop = 35;  // of the first row's box; its texts stand on its baseline
constexpr int RowBaseline = 15;
// A row's labels are composed apart and copied inside the bevel, LineLeft from the window's edge; the places below
// are the window's.
constexpr int LineLeft = 1;
// Its five texts are composed apart too, and copied to the first column, a little above the row's box.
constexpr int ValuesWidth = 415;
constexpr int ValuesHeight = 18;
constexpr int ValuesTop = FirstRowTop - 3;
constexpr int TagLeft = 8;
constexpr int TagTop = 2;
constexpr int TagPitch = 16;
constexpr int NameLeft = 28;
constexpr GrXy RuleFrom{25, 30};
constexpr int RuleTo = 524;
constexpr GrColour RuleColour = Rgb(0x78, 0x78, 0x78);
// The script of this language stands a pixel lower in its cell: its values are lifted by one.
constexpr Language LiftedLanguage = Language::Russian;
DrawableId StatWindow;

bool Meas_AnyReferenceShown() {
    for (int reference = 0; reference < MaxReferences; ++reference)
        if (RefShown(reference)) return true;
    return false;
}

// The rows of the table: the main list, or in a split layout the first entries of each window's channel list.
std::vector<MeasListEntry> StatisticsRows() {
    std::vector<MeasListEntry> rows;
    if (!Disp_IsSplitLayout()) {
        const MeasList entries = Meas_SelectedEntries();
        rows.assign(entries.entries.begin(), entries.entries.begin() + std::min<int>(entries.count, MeasSlotCount));
        return rows;
    }
    const bool quad = DisplaySettings.displayLayout == DisplayLayout::FourWindows;
    const int windows = quad ? MaxWaveWindows : 2;
    const int perWindow = quad ? RowsPerQuadWindow : RowsPerDualWindow;
    for (int window = 0; window < windows; ++window) {
        const TraceSource source = Menu_GetDefaultSource(window);
        if (!IsChannel(source)) continue;
        const MeasList& list = MeasSelection.channels[ChannelOf(source)];
        for (int j = 0; j < std::min<int>(list.count, perWindow); ++j)
            rows.push_back(list.entries[static_cast<std::size_t>(j)]);
    }
    return rows;
}

int Meas_CountStatRows() { return static_cast<int>(StatisticsRows().size()); }

bool StatisticsWanted() { return MeasureMenuShown() && MeasOptions.statisticsOn; }

int StatPanelHeight(int rows) { return rows * RowHeight + HeaderHeight; }

constexpr Flags<MeasStatPanel> StatPanelDrawing = MeasStatPanel::Frame | MeasStatPanel::Labels | MeasStatPanel::Values;

// Over the readouts and whatever stands over them: the reference bar, the badges and the measurement bar.
GrXy StatisticsPlace(int height) {
    if (Disp_IsSplitLayout()) return SplitStatPlace;
    int y = StatBottom;
    if (Meas_AnyReferenceShown()) y -= ReferenceBarRows;
    const int badges = Gui_CountBadges();
    if (badges > 0) y -= BadgeRowHeight * std::min((badges + BadgesPerRow - 1) / BadgesPerRow, MostBadgeRows);
    if (MeasSelection.main.count > 0) y -= BarRows;
    return {StatLeft, y - height};
}

// Places a new window over what stands at the foot of the screen, and draws the bevel box, the rule and the column
// headers. A window that exists keeps its place and size: a change of the rows closes it first.
void Meas_DrawStatFrame() {
    const int height = StatPanelHeight(Meas_CountStatRows());
    if (!Gui_WindowExists(StatWindow)) {
        const GrXy place = StatisticsPlace(height);
        ShowPanelWindow(StatWindow, {place.x, place.y, StatWidth, height});
    }
    const PanelCanvas frame(StatWidth, height, PanelFill);
    Gui_DrawBevelBox(frame.drawable(), PanelFill, 0, 0, StatWidth, height);
    GrSetGCForeground(Gui_GcDraw, RuleColour);
    GrLine(frame.drawable(), Gui_GcDraw, RuleFrom.x, RuleFrom.y, RuleTo, RuleFrom.y);
    constexpr const char* Columns[] = {N_("Value"), N_("Mean"), N_("Min"), N_("Max"), N_("Std Dev")};
    for (int k = 0; k < StatisticsTextCount; ++k) {
        frame.text(FirstColumn + ColumnPitch * k, HeaderBaseline, Translate(Columns[k]), TitleColour, TextMode::Left);
    }
    frame.showIn(StatWindow);
}

void DrawTagImage(const PanelCanvas& line, GrXy at, MeasSource source) {
    const auto trace = static_cast<TraceSource>(source);
    line.glyph(at.x, at.y, Glyphs::SourceBadge(trace), SourceColour(trace));
}

// The tag of the source at (x, y + 2) and, for a second source that is a channel or math, its tag beside it. A
// digital channel has its drawn tag alone.
void Meas_DrawStatSourceTags(const PanelCanvas& line, int x, int y, MeasSource source, MeasSource secondSource) {
    const GrXy at{x, y + TagTop};
    if (const auto channel = DigitalChannelOf(source)) {
        Gui_DrawSourceTag(line.drawable(), *channel, at.x, at.y);
        return;
    }
    if (Tagged(source)) DrawTagImage(line, at, source);
    if (IsChannelOrMath(secondSource)) DrawTagImage(line, {at.x + TagPitch, at.y}, secondSource);
}

// Any second source below the digital channels leaves room for its tag, whether it has one or not.
bool HasSecondSource(const MeasListEntry& entry) { return entry.secondSource < MeasSource::D0; }

// In the colour of its source, on its baseline at (x, y); a delay or phase in white.
void Meas_DrawStatItemName(const PanelCanvas& line, const MeasListEntry& entry, int x, int y) {
    const auto digital = DigitalChannelOf(entry.source);
    const GrColour colour = entry.group == MeasItemGroup::TwoSource ? Colour::White
                            : digital                               ? Meas_DigitalNameColour(*digital)
                                      : SourceColour(static_cast<TraceSource>(entry.source));
    line.text(x, y, Translate(Meas_ItemName(entry.item)), colour, TextMode::Left);
}

// The source tags and item name of every row, each row composed apart and copied inside the bevel.
void Meas_DrawStatRowLabels() {
    const std::vector<MeasListEntry> rows = StatisticsRows();
    for (int row = 0; row < static_cast<int>(rows.size()); ++row) {
        const MeasListEntry& entry = rows[static_cast<std::size_t>(row)];
        const PanelCanvas line(FirstColumn - LineLeft, RowHeight, PanelFill);
        Meas_DrawStatSourceTags(line, TagLeft - LineLeft, 0, entry.source, entry.secondSource);
        const int nameLeft = NameLeft + (HasSecondSource(entry) ? TagPitch : 0);
        Meas_DrawStatItemName(line, entry, nameLeft - LineLeft, RowBaseline);
        line.showIn(StatWindow, LineLeft, FirstRowTop + row * RowHeight);
    }
}

// The five texts of every row, each row composed in the statistics row pixmap and copied whole.
void Meas_DrawStatValues() {
    const int rows = Meas_CountStatRows();
    const int baseline = FirstRowTop + RowBaseline - ValuesTop + (UiLanguage == LiftedLanguage ? -1 : 0);
    const DrawableId line = Gui_Pixmap415x18;
    for (int row = 0; row < rows; ++row) {
        Gui_FillBox(line, PanelFill, {0, 0, ValuesWidth, ValuesHeight});
        GrSetGCForeground(Gui_GcDraw, Colour::White);
        const MeasEntryTexts texts = Meas_EntryTexts(row);
        for (int k = 0; k < StatisticsTextCount; ++k) {
            Gui_DrawText(line, Gui_GcDraw, ColumnPitch * k, baseline, PanelValue(texts[static_cast<std::size_t>(k)]),
                         TextMode::Left);
        }
        GrCopyArea(StatWindow, Gui_GcCopy, FirstColumn, ValuesTop + row * RowHeight, ValuesWidth, ValuesHeight, line, 0,
                   0);
    }
}

}  // namespace

// Frame and title are drawn when asked; the values, while they are asked for, every 200 ms.
void Meas_ServiceAllValuesPanel() {
    using enum MeasSummary;
    if (!MeasSummaryFlags.any()) return;
    if (MeasSummaryFlags.test(Close)) {
        Gui_DestroyWindow(SummaryWindow);
        return MeasSummaryFlags.clear();
    }
    if (!InMeasureMenu()) return;
    if (!MeasSummaryFlags.test(Frame | Title) && !(MeasSummaryFlags.test(Values) && Timer_Expired(MeasPanelTimer)))
        return;
    if (MeasSummaryFlags.take(Frame)) Meas_DrawSummaryFrame();
    if (MeasSummaryFlags.take(Title)) {
        if (!Gui_WindowExists(SummaryWindow)) Meas_DrawSummaryFrame();
        Meas_DrawSummaryTitle();
    }
    if (!MeasSummaryFlags.test(Values) || !Timer_Start(MeasPanelTimer, RefreshTicks)) return;
    if (Gui_WindowExists(SummaryWindow)) return Meas_DrawSummaryValues();
    Meas_DrawSummaryFrame();
    Meas_DrawSummaryTitle();
}

// Frame and row labels are drawn when asked; the values, while they are asked for, every 200 ms. Without rows nothing
// is drawn and the requests wait.
void Meas_ServiceStatisticsPanel() {
    using enum MeasStatPanel;
    if (!MeasStatPanelFlags.any()) return;
    if (MeasStatPanelFlags.test(Close)) {
        Gui_DestroyWindow(StatWindow);
        return MeasStatPanelFlags.clear();
    }
    if (!InMeasureMenu() || !MeasOptions.statisticsOn || Meas_CountStatRows() == 0) return;
    if (!MeasStatPanelFlags.test(Frame | Labels) && !(MeasStatPanelFlags.test(Values) && Timer_Expired(MeasPanelTimer)))
        return;
    if (MeasStatPanelFlags.take(Frame)) Meas_DrawStatFrame();
    if (MeasStatPanelFlags.take(Labels)) Meas_DrawStatRowLabels();
    if (!MeasStatPanelFlags.test(Values) || !Timer_Start(MeasPanelTimer, RefreshTicks)) return;
    if (Gui_WindowExists(StatWindow)) return Meas_DrawStatValues();
    Meas_DrawStatFrame();
    Meas_DrawStatRowLabels();
}

// Leaving the measurement menu, the statistics or an empty source close the summary, and end a request that finds
// it unwanted.
bool Meas_AllValuesPanelMustClose() { return MeasSummaryFlags.any() && !SummaryWanted(); }
bool Meas_StatisticsPanelMustClose() { return MeasStatPanelFlags.any() && !StatisticsWanted(); }
void Meas_RequestStatisticsTableClose() { MeasStatPanelFlags.raise(MeasStatPanel::Close); }
bool Meas_IsStatisticsWindowShown() { return Gui_WindowExists(StatWindow); }
void Meas_CloseStatisticsPanel() {
    if (!Gui_WindowExists(StatWindow)) return;
    Gui_DestroyWindow(StatWindow);
    MeasStatPanelFlags.raise(StatPanelDrawing);
}
void Meas_RequestSummaryClose() { MeasSummaryFlags.raise(MeasSummary::Close); }
void Meas_RequestTablesRedraw() {
    if (SummaryWanted()) Meas_RequestSummaryPanel();
    if (StatisticsWanted()) MeasStatPanelFlags.raise(StatPanelDrawing);
}
void Meas_RequestSummaryPanel() {
    using enum MeasSummary;
    MeasSummaryFlags.raise(MeasSelection.summarySource == MeasSource::None ? Flags(Close) : Frame | Title | Values);
}
void Meas_RequestAllValuesRedraw() {
    using enum MeasSummary;
    if (MeasSelection.summarySource == MeasSource::None) return MeasSummaryFlags.raise(Close);
    MeasSummaryFlags.raise(Gui_WindowExists(SummaryWindow) ? Title | Values : Frame | Title | Values);
}
