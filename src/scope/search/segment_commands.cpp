// The remote commands of segmented memory.
#include <cmath>
#include <utility>

#include "base/casts.h"
#include "base/number_format.h"
#include "base/text.h"
#include "scope/acq/segmented_state.h"
#include "scope/core/model.h"
#include "scope/horizontal/run_state.h"
#include "scope/remote/commands/shapes.h"
#include "scope/search/segment_save.h"
#include "scope/search/segment_settings.h"
#include "scope/search/segment_stats.h"
#include "scope/search/segment_views.h"
#include "scope/search/segments.h"
#include "scope/storage/save_dispatch.h"
#include "scope/storage/save_settings.h"
#include "scope/ui/language.h"
#include "scope/ui/menu.h"
#include "scope/ui/menu_state.h"
#include "scope/vertical/channel_settings.h"

namespace {

// SETTOMIN and SETTOMAX may stand where a number is expected. In a count command they mean 1 and
// whatever the row's highest() returns when the command runs.
enum class Preset { Max, Min };
const ScpiChoices PresetChoices{{"SETTOMAX", Preset::Max}, {"SETTOMIN", Preset::Min}};

// Counts are replied as "1.200E+01".
void ReplyCount(RemoteInterface& remote, int count) { Scpi_Reply(remote, Fmt_SiTextToExponent(std::to_string(count))); }

// Most commands need captured segments to look at.
ScpiError RefuseUnlessStopped(const RemoteInterface&) {
    // Needs segmented memory on and the acquisition stopped; if either is missing the command gets
    // SettingsConflict. The number of captured segments is not checked, so Captured() and
    // SelectTableRow() deal with an empty capture themselves.
    return SegmentStatSettings.on && Hor_IsStopped() ? ScpiError::None : ScpiError::SettingsConflict;
}

ScpiError RefuseWhileCapturing(const RemoteInterface&) {
    // Refuses only while segmented memory is on and running. With segmented memory off the command
    // passes, so the total can be chosen before the mode is switched on.
    return SegmentStatSettings.on && Hor_IsRunning() ? ScpiError::SettingsConflict : ScpiError::None;
}

// A number, cut toward zero, or one of the presets.
ScpiCommandDef CountCommand(ScpiCommandDef row, int (*get)(), void (*set)(int), int (*highest)()) {
    row.takes = {RealOrChoiceParam(PresetChoices)};
    // The function pointers are captured by value, so the row stays usable after this function
    // returns. The upper bound is asked for at each command, because the number of captured
    // segments changes between commands.
    row.set = [set, highest](RemoteInterface& remote) {
        // The parameter is either a word or a number and must be read with the matching getter. A
        // number is limited first and cut afterwards: with 12 as the highest, 3.7 sets 3, 0 sets 1
        // and 500 sets 12.
        if (Scpi_IsChoiceParam(remote)) {
            set(Scpi_GetChoiceParam<Preset>(remote) == Preset::Max ? highest() : 1);
        } else {
            set(SaturateCast<int>(std::trunc(std::clamp(Scpi_GetRealParam(remote), 1.0, double(highest())))));
        }
        ScpiCmd_Finish(remote);
    };
    row.query = [get](RemoteInterface& remote) { ReplyCount(remote, get()); };
    return row;
}

// The numbers of the statistics are replied as the counts are.
ScpiCommandDef WithCountReply(ScpiCommandDef row, int (*get)()) {
    // Replaces the query that the row came with, while its parameters, guard and setter stay. The
    // wrapper therefore has to go around the finished IntegerCommand row, not inside it.
    row.query = [get](RemoteInterface& remote) { ReplyCount(remote, get()); };
    return row;
}

int Current() { return SegmentStatSettings.current; }
// At least 1 even when nothing is captured, because this is the upper bound of the clamp in
// CountCommand, and std::clamp requires a bound not below its lower one, 1.
int Captured() { return std::max<int>(SegmentStatSettings.captured, 1); }

// A stored total of 0, or one beyond what the memory holds, is put right when it is asked for.
int Total() {
    // The corrected value is written back, so a mere query can change the stored setting. With
    // room for 80 segments, a stored 100 becomes 80 and a stored 0 becomes 1.
    if (SegmentStatSettings.total == 0 || SegmentStatSettings.total > Seg_MaxSegments())
        SegmentStatSettings.total = static_cast<std::uint16_t>(SegmentStatSettings.total == 0 ? 1 : Seg_MaxSegments());
    return SegmentStatSettings.total;
}

// Builds the row for either end of the range of segments to save; the two rows differ only in the
// bound captured here. The guard is set here too, which is why the rows in the table name none.
ScpiCommandDef SaveBoundCommand(ScpiCommandDef row, SaveBound bound) {
    row.takes = {RealOrChoiceParam(PresetChoices)};
    row.guard = RefuseUnlessStopped;
    row.set = [bound](RemoteInterface& remote) {
        // The bound is selected before its value is set, for words and numbers alike, so the
        // selection follows the bound that the command addressed.
        Seg_SelectSaveBound(bound);
        if (Scpi_IsChoiceParam(remote)) {
            Seg_SetSaveBoundPreset(bound, Scpi_GetChoiceParam<Preset>(remote) == Preset::Max);
        } else {
            // Cut toward zero and saturated to the range of int, so 7.9 gives 7 and a number too
            // large for an int does not overflow. Unlike CountCommand, no segment range is applied
            // at this point.
            Seg_SetSaveBound(bound, SaturateCast<int>(std::trunc(Scpi_GetRealParam(remote))));
        }
        ScpiCmd_Finish(remote);
    };
    row.query = [bound](RemoteInterface& remote) {
        ReplyCount(remote,
                   bound == SaveBound::Start ? SaveRecallSettings.segmentSaveStart : SaveRecallSettings.segmentSaveEnd);
    };
    return row;
}

ScpiError SetSaveSource(int channel) {
    // The command accepts CH1 to CH4 on every model, as the indices 0 to 3, so the model's own
    // channel count is checked here. With two analog channels CH3 arrives as 2 and is refused,
    // leaving the stored source unchanged.
    if (channel >= Sys_AnalogChannelCount) return ScpiError::DeviceSpecific;
    SaveRecallSettings.segmentSaveSource = static_cast<std::uint8_t>(channel);
    return ScpiError::None;
}

// One remote value for two stored settings, statisticsOn and statisticsView: Mode() folds them
// together and SetMode() takes them apart.
enum class StatisticsMode { Off, Plot, Table };

// The statistics are shown in the segment menu, as the front panel would leave them, once the command has closed
// the menus.
void ShowSegmentMenu() { Seg_RequestSegmentMenu(); }

StatisticsMode Mode() {
    // The switch is tested before the view, because statisticsView keeps its last value while the
    // statistics are off. Any view other than the table counts as the plot.
    if (!SegmentStatSettings.statisticsOn) return StatisticsMode::Off;
    return SegmentStatSettings.statisticsView == SegmentView::Table ? StatisticsMode::Table : StatisticsMode::Plot;
}

void SetMode(StatisticsMode mode) {
    Seg_SyncMeasList();
    if (mode == StatisticsMode::Off) {
        // Switching off clears the switch and the shown view but leaves statisticsView alone, so
        // the last choice between plot and table survives. Only this branch raises the Close flag.
        SegmentStatSettings.statisticsOn = 0;
        SegmentStatSettings.shownView = SegmentView::None;
        SegmentStatRedrawFlags.raise(SegmentStatRedraw::Close);
    } else {
        SegmentStatSettings.statisticsView = mode == StatisticsMode::Table ? SegmentView::Table : SegmentView::Plot;
        SegmentStatSettings.shownView = SegmentStatSettings.statisticsView;
        SegmentStatSettings.statisticsOn = 1;
    }
    ShowSegmentMenu();
}

// A number counted from 1, as a remote command gives it, as an index within a list of `count` (at least one) entries.
int IndexWithin(int number, int count) { return std::clamp(number, 1, std::max(count, 1)) - 1; }

// Steps the selection in the given view, which is put back afterwards.
void StepIn(SegmentView view, int step) {
    const SegmentView shown = SegmentStatSettings.statisticsView;
    // Seg_StepTableSelection takes no view, only a step, so the view is set in the shared settings
    // around the call. Leaving between here and the restoring line would make a remote selection
    // change the user's view.
    SegmentStatSettings.statisticsView = view;
    Seg_StepTableSelection(step);
    SegmentStatSettings.statisticsView = shown;
    ShowSegmentMenu();
}

void SetPlotSource(int number) {
    // The list is brought up to date before it is counted, since the count limits the number: with
    // 3 items, 5 selects index 2 and 0 selects index 0. An empty list also gives index 0.
    Seg_SyncMeasList();
    const int count = Seg_CountMeasItems();
    SegmentStatSettings.plotSource = static_cast<std::uint8_t>(IndexWithin(number, count));
    // The selected bin and the scroll position belong to the previous measurement's plot, so both
    // return to the start.
    SegmentStatSettings.plotRow = 0;
    SegmentStatView.plotFirstBin = 0;
    // Chooses the plot as the view but does not switch the statistics on; that is left to
    // SetMode().
    SegmentStatSettings.statisticsView = SegmentView::Plot;
    ShowSegmentMenu();
}

void SetPlotDivisions(int divisions) {
    // The setter works by steps, so the wanted number is turned into a difference from the present
    // one. From 8 divisions, a request for 30 is limited to 20 and becomes a step of 12.
    Seg_StepPlotDivisions(std::clamp(divisions, 1, 20) - SegmentStatSettings.plotDivisions);
    ShowSegmentMenu();
}

void SelectPlotBin(int number) {
    // Bins are numbered from 1 remotely and from 0 in the settings. With 10 divisions and row 2
    // selected, bin 5 is index 4 and the selection steps by 2.
    const int target = IndexWithin(number, SegmentStatSettings.plotDivisions);
    StepIn(SegmentView::Plot, target - SegmentStatSettings.plotRow);
}

void SelectTableRow(int number) {
    const int captured = AcqSegState.statisticsCount;
    // Needed before IndexWithin(), which treats an empty list as having one entry and would select
    // row 0 of a table without rows. The command then ends without an error.
    if (captured <= 0) return;
    const int target = IndexWithin(number, captured);
    StepIn(SegmentView::Table, target - SegmentStatSettings.tableRow);
}

ScpiError SetTableSource(int channel) {
    if (channel >= Sys_AnalogChannelCount) return ScpiError::DeviceSpecific;
    // Naming the channel already in use returns before the resets below, so the selected row, the
    // scroll position and the view are kept.
    if (channel == SegmentStatSettings.tableSource) return ScpiError::None;
    SegmentStatSettings.tableSource = static_cast<std::uint8_t>(channel);
    SegmentStatSettings.tableRow = 0;
    SegmentStatView.tableFirstRow = 0;
    SegmentStatSettings.statisticsView = SegmentView::Table;
    ShowSegmentMenu();
    return ScpiError::None;
}

void ReplyPlotResults(RemoteInterface& remote) {
    // The values come as finished texts; this reply only puts fixed English labels before them,
    // separated by commas within a pair and semicolons between pairs.
    const SegmentPlotTexts& t = Seg_PlotTexts();
    Scpi_Reply(remote, Format("MAX,%s;MIN,%s;MEAN,%s;Bin Statistics,%s;Percent,%s;Count,%s;Measured,%s;"
                              "Unmeasured,%s;Bin Range,%s;",
                              t.max.c_str(), t.min.c_str(), t.mean.c_str(), t.binStatistics.c_str(), t.percent.c_str(),
                              t.count.c_str(), t.measured.c_str(), t.unmeasured.c_str(), t.binRange.c_str()));
}

// The largest table that a reply carries.
constexpr std::size_t LargestTable = 2'400'000;

// The header line of the table reply: the labels in English, whatever the interface speaks.
std::string TableSummaryLine(int channel, const SegmentStatRow& first) {
    std::string line = Format("Segment Summary : CH%d;  Seg.,Time,", channel + 1);
    // The channel's probe type goes into the unit lookup, so the header's units follow the probe
    // setting at the time of the reply.
    const ProbeType probe = Channels[static_cast<std::size_t>(channel)].probeType;
    for (const SegmentStatItem& item : first.used()) {
        const std::optional<SegmentItemLabel> label = Meas_SegmentLabelsForRemote(item.item);
        // An item without a remote label gets no column title; one without a unit gets its title
        // without the brackets.
        if (!label) continue;
        const std::optional<int> unit = Meas_SegmentUnitForRemote(item.item, probe);
        line += unit ? Format("%s %s(%s),", label->first.c_str(), label->second.c_str(), Meas_UnitText(*unit).c_str())
                     : Format("%s %s,", label->first.c_str(), label->second.c_str());
    }
    // Turns the comma after the last title into the closing semicolon. The line starts with fixed
    // text, so back() is valid even without items, and the line then ends in "Time;".
    if (line.back() == ',') line.back() = ';';
    return line + "\n";
}

void ReplyTable(RemoteInterface& remote) {
    if (remote.id == InterfaceId::WebBridge) return Scpi_SetError(remote, ScpiError::DeviceSpecific);
    const int channel = SegmentStatSettings.tableSource;
    const int segments = AcqSegState.statisticsCount;
    // The first segment's row serves twice: it shows whether there is anything to list, and its
    // items supply the column titles of the header.
    const std::optional<SegmentStatRow> first = Meas_GetSegmentStatRow(channel, 0);
    // With nothing to list the query ends with neither a reply nor an error. This comes before the
    // completeness test, so only a table with content can give GetNotAllowed.
    if (segments <= 0 || !first || first->count == 0) return;
    if (!Seg_StatisticsComplete()) return Scpi_SetError(remote, ScpiError::GetNotAllowed);
    std::string rows;
    for (int s = 0; s < segments; ++s) {
        // The row's texts are left in the shared SegmentRowTexts and must be copied out before the
        // next call. Only the first `count` of them belong to this row.
        const int count = Meas_FormatSegmentRow(channel, s);
        // A segment without values is left out, but the others keep their own numbers: if segment
        // 2 is empty, the rows run 1, 3, 4.
        if (count == 0) continue;
        rows += Format("%d,%s,", s + 1, Seg_FormatTimeStamp(AcqSegState, s).c_str());
        for (const std::string& text : std::span(SegmentRowTexts).first(count)) rows += text + ",";
        rows += "\n";
        // Tested after each row, so an oversized table is given up early. Nothing has been sent by
        // then, because the header and the block follow the loop, and the error never comes after
        // half a reply.
        if (rows.size() > LargestTable) return Scpi_SetError(remote, ScpiError::TooMuchData);
    }
    if (WaveformHeaderFlag) Scpi_Reply(remote, TableSummaryLine(channel, *first));
    Scpi_ReplyBlock(remote, rows);
}

}  // namespace

// The table of commands that the remote interface is given. The helper functions fill in the
// setter and the query of their rows; rows written out directly name only the handlers they have,
// and DoNothing stands in where a form is accepted without any action.
ScpiCommands Seg_Commands() {
    return {
        SwitchCommand(
            {.path = "SEGMents:STATe", .id = 411, .summary = "Segmented memory"},
            [] { return SegmentStatSettings.on != 0; }, Seg_SetSegmentedOn),
        CountCommand({.path = "SEGMents:CURRent",
                      .id = 412,
                      .summary = "The segment shown, from 1",
                      .guard = RefuseUnlessStopped},
                     Current, Seg_ShowSegment, Captured),
        CountCommand({.path = "SEGMents:TOTalnum",
                      .id = 413,
                      .summary = "The number of segments to capture",
                      .guard = RefuseWhileCapturing},
                     Total, Seg_SetTotal, Seg_MaxSegments),
        {.path = "SEGMents:TIMe",
         .id = 414,
         .summary = "The time of the segment shown after the first",
         .guard = RefuseUnlessStopped,
         .query =
             [](RemoteInterface& remote) {
                 // The current segment is counted from 1 and the time stamps from 0, so segment 1
                 // reads stamp 0. An empty stamp sends no reply.
                 const std::string stamp = Seg_FormatTimeStamp(AcqSegState, SegmentStatSettings.current - 1);
                 if (!stamp.empty()) Scpi_Reply(remote, Fmt_SiTextToExponent(stamp));
             }},
        SwitchCommand(
            {.path = "SEGMents:DISPALL", .id = 415, .summary = "All segments overlaid", .guard = RefuseUnlessStopped},
            [] { return SegmentStatSettings.displayAll != 0; }, Seg_SetDisplayAll),
        ChoiceCommand({.path = "SEGMents:MEASure:MODe",
                       .id = 416,
                       .summary = "The statistics of the segments: off, a plot or a table",
                       .guard = RefuseUnlessStopped},
                      {{"OFF", StatisticsMode::Off}, {"PLOT", StatisticsMode::Plot}, {"TABle", StatisticsMode::Table}},
                      Mode, SetMode),
        WithCountReply(IntegerCommand(
                           {.path = "SEGMents:MEASure:PLOT:SOURce",
                            .id = 417,
                            .summary = "The measurement plotted, from 1",
                            .guard = RefuseUnlessStopped},
                           AnyNumber, [] { return SegmentStatSettings.plotSource + 1; }, SetPlotSource),
                       [] { return SegmentStatSettings.plotSource + 1; }),
        WithCountReply(IntegerCommand(
                           {.path = "SEGMents:MEASure:PLOT:DIVide",
                            .id = 418,
                            .summary = "The bins of the plot, 1 to 20",
                            .guard = RefuseUnlessStopped},
                           AnyNumber, [] { return int{SegmentStatSettings.plotDivisions}; }, SetPlotDivisions),
                       [] { return int{SegmentStatSettings.plotDivisions}; }),
        WithCountReply(IntegerCommand(
                           {.path = "SEGMents:MEASure:PLOT:SELect",
                            .id = 419,
                            .summary = "The bin whose statistics are shown, from 1",
                            .guard = RefuseUnlessStopped},
                           AnyNumber, [] { return SegmentStatSettings.plotRow + 1; }, SelectPlotBin),
                       [] { return SegmentStatSettings.plotRow + 1; }),
        {.path = "SEGMents:MEASure:PLOT:RESults",
         .id = 420,
         .summary = "What the plot shows: extremes, mean and the selected bin",
         .guard = RefuseUnlessStopped,
         .query = ReplyPlotResults},
        ChoiceCommand(
            {.path = "SEGMents:MEASure:TABle:SOURce",
             .id = 421,
             .summary = "The channel of the table",
             .guard = RefuseUnlessStopped},
            {{"CH1", 0}, {"CH2", 1}, {"CH3", 2}, {"CH4", 3}}, [] { return int{SegmentStatSettings.tableSource}; },
            SetTableSource),
        WithCountReply(IntegerCommand(
                           {.path = "SEGMents:MEASure:TABle:SELect",
                            .id = 422,
                            .summary = "The selected row of the table, from 1",
                            .guard = RefuseUnlessStopped},
                           AnyNumber, [] { return SegmentStatSettings.tableRow + 1; }, SelectTableRow),
                       [] { return SegmentStatSettings.tableRow + 1; }),
        {.path = "SEGMents:MEASure:TABle:LIST",
         .id = 423,
         .summary = "The table of the table's channel: a row a segment",
         .guard = RefuseUnlessStopped,
         .set = DoNothing,
         .query = ReplyTable},
        {.path = "SEGMents:MEASure:TABle:SAVe",
         .id = 424,
         .summary = "Saves the table in the current folder while the table is shown",
         .guard = RefuseUnlessStopped,
         .set =
             [](RemoteInterface&) {
                 // Tests the chosen view, not whether the statistics are on. In the plot view the
                 // command does nothing and sets no error.
                 if (SegmentStatSettings.statisticsView == SegmentView::Table) Seg_SaveResultTable();
             }},
        {.path = "SEGMents:MEASure:STATe",
         .id = 704,
         .summary = "Has nothing to reply: queues -221",
         .query = DoNothing},
        {.path = "SEGMents:SAVe",
         .id = 427,
         .summary = "Saves the chosen segments of the chosen channel in the current folder",
         .guard = RefuseUnlessStopped,
         .set = [](RemoteInterface&) { Save_Execute(SaveItem::Segments); }},
        ChoiceCommand(
            {.path = "SEGMents:SAVe:SOURce",
             .id = 428,
             .summary = "The channel whose segments are saved",
             .guard = RefuseUnlessStopped},
            {{"CH1", 0}, {"CH2", 1}, {"CH3", 2}, {"CH4", 3}},
            [] { return static_cast<int>(SaveRecallSettings.segmentSaveSource); }, SetSaveSource),
        SaveBoundCommand({.path = "SEGMents:SAVe:SELect:STARt", .id = 429, .summary = "The first segment saved"},
                         SaveBound::Start),
        SaveBoundCommand({.path = "SEGMents:SAVe:SELect:END", .id = 430, .summary = "The last segment saved"},
                         SaveBound::End),
    };
}
