// The data log's menus: start and stop, the view, the items and the timing of a recording; and the list of the
// instrument's own applications, from which it and timed saving are opened.
#include "scope/apps/dlog/dlog_menus.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "scope/apps/app_hooks.h"
#include "scope/apps/dlog/dlog_csv.h"
#include "scope/apps/dlog/dlog_panels.h"
#include "scope/apps/dlog/dlog_run.h"
#include "scope/apps/dlog/dlog_views.h"
#include "scope/apps/dlog/gating.h"
#include "scope/apps/dlog/item_names.h"
#include "scope/apps/dlog/limit_window.h"
#include "scope/apps/dlog/plot_items.h"
#include "scope/apps/dlog/record_file.h"
#include "scope/apps/dlog/stats_table.h"
#include "scope/apps/dlog_settings.h"
#include "scope/apps/view/axis_map.h"
#include "scope/display/overlay/refresh.h"
#include "scope/display/redraw.h"
#include "scope/measure/measure.h"
#include "scope/storage/files/browser.h"
#include "scope/storage/files/drives.h"
#include "scope/ui/language.h"
#include "scope/ui/menu.h"
#include "scope/ui/menu_form.h"
#include "scope/ui/menu_ids.h"
#include "scope/ui/menu_state.h"
#include "scope/ui/message_box.h"
#include "scope/ui/message_ids.h"

namespace {

constexpr int ViewKinds = 3;
constexpr int SampleModes = 3;
constexpr std::array<const char*, SampleModes> SampleModeNames{N_("Timestamp"), N_("Trigger'd"), N_("User Select")};
constexpr int IntervalStepMs = 50;
constexpr int LeastIntervalMs = 50;
constexpr int MostIntervalMs = 86399950;
constexpr int LeastDurationS = 1;
constexpr int MostDurationS = 3599999;
constexpr int MsPerSecond = 1000;
constexpr int SecondsPerMinute = 60;
constexpr int SecondsPerHour = 3600;
constexpr std::array<const char*, DlogSourceCount> SourceNames{
    "CH1", "CH2",    "CH3",    "CH4",    "MATH",   "Expression1", "Expression2", "Wave_A1", "Wave_A2", "DVM",
    "DMM", "Meas_1", "Meas_2", "Meas_3", "Meas_4", "Meas_5",      "Meas_6",      "Meas_7",  "Meas_8"};

DlogItemSet& Live() { return DlogSettings.liveSet; }
bool IsRecording() { return Dlog_IsRunning(); }
int Current() { return std::min<int>(Live().currentItem, Live().itemCount - 1); }

// A measurement by what it measures, once the list has that entry.
std::string SourceText(int item) {
    const int source = Live().source[item] % DlogSourceCount;
    if (source >= DlogFirstMeasurementSource) {
        if (std::string name = Dlog_MeasurementItemName(item, DlogSet::Live); !name.empty()) return name;
    }
    return SourceNames[static_cast<std::size_t>(source)];
}

std::string ItemText() {
    const int item = Current();
    return std::to_string(item + 1) + ": " + SourceNames[Live().source[item] % SourceNames.size()];
}

std::string ClockText(std::int64_t ms) {
    std::array<char, 96> text{};
    std::snprintf(text.data(), text.size(), "%02lld:%02lld:%02lld.%03lld", static_cast<long long>(ms / 3600000),
                  static_cast<long long>(ms / 60000 % 60), static_cast<long long>(ms / 1000 % 60),
                  static_cast<long long>(ms % 1000));
    return text.data();
}

std::int64_t IntervalMs() {
    const auto& i = DlogSettings.interval;
    return (static_cast<std::int64_t>(i.hours) * SecondsPerHour + i.minutes * SecondsPerMinute + i.seconds) *
               MsPerSecond +
           i.millis;
}

void SetIntervalMs(std::int64_t ms) {
    auto& i = DlogSettings.interval;
    i.hours = static_cast<std::int16_t>(ms / (SecondsPerHour * MsPerSecond));
    i.minutes = static_cast<std::uint8_t>(ms / (SecondsPerMinute * MsPerSecond) % SecondsPerMinute);
    i.seconds = static_cast<std::uint8_t>(ms / MsPerSecond % SecondsPerMinute);
    i.millis = static_cast<std::int16_t>(ms % MsPerSecond);
    AppView_IntervalToSeconds();
}

void SetDurationS(std::int64_t s) {
    DlogSettings.durationHours = static_cast<std::int16_t>(s / SecondsPerHour);
    DlogSettings.durationMinutes = static_cast<std::uint8_t>(s / SecondsPerMinute % SecondsPerMinute);
    DlogSettings.durationSeconds = static_cast<std::uint8_t>(s % SecondsPerMinute);
    DlogSettings.durationMillis = 0;
    AppView_DurationToSeconds();
}

void StepInterval(int count) {
    SetIntervalMs(
        std::clamp<std::int64_t>(IntervalMs() - std::int64_t{count} * IntervalStepMs, LeastIntervalMs, MostIntervalMs));
}

// By minutes above a minute, by seconds below.
void StepDuration(int count) {
    const auto seconds = static_cast<std::int64_t>(DlogSettings.durationSec);
    const std::int64_t step =
        seconds > SecondsPerMinute || (seconds == SecondsPerMinute && count < 0) ? SecondsPerMinute : 1;
    SetDurationS(std::clamp<std::int64_t>(seconds - count * step, LeastDurationS, MostDurationS));
}

// "User Select" samples on the Select key, down to 50 ms; the interval of the other modes is kept meanwhile.
void NextSampleMode() {
    const auto next = static_cast<std::uint8_t>((DlogSettings.sampleMode + 1) % SampleModes);
    const auto select = static_cast<std::uint8_t>(DlogSampleMode::UserSelect);
    if (next == select) {
        DlogSettings.savedInterval = DlogSettings.interval;
        DlogSettings.savedIntervalSec = DlogSettings.intervalSec;
        SetIntervalMs(LeastIntervalMs);
    } else if (DlogSettings.sampleMode == select) {
        DlogSettings.interval = DlogSettings.savedInterval;
        DlogSettings.intervalSec = DlogSettings.savedIntervalSec;
    }
    DlogSettings.sampleMode = next;
    Menu_RequestSideItemRedraw(1);
}

// At most four items in the trend and four in the histogram.
void ToggleShown(PerDlogItem<std::uint8_t> DlogItemSet::*shown) {
    auto& flags = Live().*shown;
    const int item = Current();
    const long on = std::count(flags.begin(), flags.begin() + Live().itemCount, 1);
    if (!flags[item] && on >= DlogMostShownItems) {
        Msg_Show(Message::TooManySettings, "(" + std::to_string(DlogMostShownItems) + ")");
        return;
    }
    flags[item] = flags[item] ? 0 : 1;
}

void StepItem(int count) {
    const int step = count > 0 ? 1 : -1;
    Live().currentItem = static_cast<std::uint8_t>(std::clamp(Current() + step, 0, Live().itemCount - 1));
}

// A measurement item keeps what it measures, so that its name holds when the list changes later.
void StepSource(int count) {
    auto& source = Live().source[Current()];
    source = static_cast<std::uint8_t>(std::clamp(source + (count > 0 ? 1 : -1), 0, DlogSourceCount - 1));
    if (source >= DlogFirstMeasurementSource) {
        Dlog_CopyMeasDescriptor(Meas_SelectedEntries(), source - DlogFirstMeasurementSource);
    } else {
        Live().measure[Current()].item = DlogItemSet::Measurement{}.item;
    }
}

void ShowCurrentView() {
    AppView_SwitchView(DlogSettings.fullScreen != 0);
    AppView_RequestRedraw();
    AppView_RequestPanelRedraws();
}

void ChooseViewKind(int kind) {
    if (DlogSettings.viewKind == kind) return;
    DlogSettings.viewKind = static_cast<std::uint8_t>(kind);
    ShowCurrentView();
}

void ToggleStatistics() {
    DlogSettings.statsShown = DlogSettings.statsShown ? 0 : 1;
    Dlog_RequestStatsWindow(DlogSettings.statsShown ? DlogTableRebuild
                                                    : static_cast<std::uint8_t>(DlogTableRequest::Destroy));
    AppView_RequestPanelRedraws();
    Menu_RequestSideItemRedraw(5);
}

MenuKey ViewKindKey(const char* label, int kind) {
    return {.label = label,
            .chosen = [kind] { return DlogSettings.viewKind == kind; },
            .press = [kind] { ChooseViewKind(kind); }};
}

// The full-screen view has a bottom menu of its own; leaving it gives the strip beside the traces back.
void EnterFullScreen() {
    DlogSettings.fullScreen = 1;
    Menu_OpenAppMenu(BottomMenu::DataLogAnalyze);
    ShowCurrentView();
}

void LeaveFullScreen() {
    DlogSettings.fullScreen = 0;
    Menu_OpenAppMenu(BottomMenu::DataLogMain);
    ShowCurrentView();
}

bool NoRecord() { return DlogRecordOrigin == DlogOrigin::None; }

// The record files of the current folder; the one picked replaces the record in memory.
void RecallRecordFile() {
    Fm_OpenBrowser({.filter = FileKind::Acp, .pick = [](const std::string& name) {
                        Dlog_LoadRecordFile(FmCurrentFolder.pathOf(name));
                        ShowCurrentView();
                    }});
}

void LeaveApplication() {
    Menu_CloseAll();
    ViewCode = View::Scope;
    LayoutRequestFlags.raise(LayoutRequest::Switch);
    AppView_RequestRedraw();
    AppView_RequestPanelRedraws();
}

}  // namespace

void AppView_IntervalToSeconds() {
    const auto& i = DlogSettings.interval;
    // In double precision, stored as float, as the interval editor keeps it.
    DlogSettings.intervalSec = static_cast<float>(i.hours * 3600.0 + i.minutes * 60.0 + i.seconds + i.millis / 1000.0);
}

void AppView_DurationToSeconds() {
    const auto& d = DlogSettings;
    DlogSettings.durationSec = static_cast<float>(d.durationHours * 3600.0 + d.durationMinutes * 60.0 +
                                                  d.durationSeconds + d.durationMillis / 1000.0);
}

namespace {

// The range mode of the view shown: the record's extremes, the plot limits of the limit window, or the trend's
// visible window.
std::uint8_t& RangeMode() {
    DlogItemSet& items = DlogSettings.recordSet;
    return DlogSettings.viewKind == 0   ? items.trendRangeMode
           : DlogSettings.viewKind == 1 ? items.xyRangeMode
                                        : items.histRangeMode;
}

constexpr std::uint8_t HistDisplays = 3;  // bars, sigma bands, cumulative curve
constexpr std::uint8_t BinChoices = 3;    // 30, 60, 120 bins

bool NotHistogram() { return DlogSettings.viewKind != 2; }
// The gate's keys of the cursor menu work only in the histogram view with gating on.
bool NoGating() { return !DlogSettings.cursors.on || NotHistogram(); }

void CycleHistogram(std::uint8_t& choice, std::uint8_t last) {
    Menu_CycleKeyValue(choice, last);
    DlogItemSet& record = DlogSettings.recordSet;
    record.histBinCursor =
        static_cast<std::uint8_t>(std::clamp<int>(record.histBinCursor, 1, Dlog_HistogramBinCount(record)));
    OverlayRefreshBits.raise(OverlayRefresh::AppPlot);
}

// The bin under the cursor, 1 .. the bin count.
void StepBinCursor(int count) {
    DlogItemSet& record = DlogSettings.recordSet;
    const int step = count > 0 ? 1 : -1;
    record.histBinCursor =
        static_cast<std::uint8_t>(std::clamp(record.histBinCursor + step, 1, Dlog_HistogramBinCount(record)));
    OverlayRefreshBits.raise(OverlayRefresh::AppPlot);
    Menu_RequestSideItemRedraw(4);
}

}  // namespace

void Dlog_RegisterMenus() {
    Dlog_RegisterLimitMenus();
    Menu_Register(
        BottomMenuDef{.id = BottomMenu::DataLogMain,
                      .keys = {{
                          {.label = N_("Data Logging"),
                           .choices = N_("Off|On"),
                           .choice = [] { return IsRecording() ? 1 : 0; },
                           .press = Dlog_StartStopKey},
                          {.label = N_("View"),
                           .choices = N_("Trend|XY|Hist."),
                           .choice = ChoiceOf(DlogSettings.viewKind),
                           .opens = SideMenu::DataLogPlotMode},
                          {.label = N_("Items"), .greyed = IsRecording, .opens = SideMenu::DataLogTrendInputs},
                          {.label = N_("Timing"), .greyed = IsRecording, .opens = SideMenu::DataLogTiming},
                          {.label = N_("Full Screen"), .press = EnterFullScreen},
                          {},
                          {.label = N_("Return"), .greyed = IsRecording, .press = LeaveApplication},
                      }},
                      .opened = ShowCurrentView});
    Menu_Register(BottomMenuDef{.id = BottomMenu::DataLogAnalyze,
                                .keys = {{
                                    {.label = N_("Cursor"),
                                     .greyed = [] { return DlogRecordOrigin == DlogOrigin::None; },
                                     .opens = SideMenu::DataLogCursors},
                                    {.label = N_("Adjust"), .opens = SideMenu::DataLogTrendAnalyze},
                                    {},
                                    {.label = N_("View"),
                                     .choices = N_("Trend|XY|Hist."),
                                     .choice = ChoiceOf(DlogSettings.viewKind),
                                     .opens = SideMenu::DataLogPlotMode},
                                    {},
                                    {.label = N_("Save/Recall"), .opens = SideMenu::DataLogRecall},
                                    {.label = N_("Back"), .press = LeaveFullScreen},
                                }},
                                .opened = ShowCurrentView});
    Menu_Register(SideMenuDef{.id = SideMenu::DataLogCursors,
                              .title = N_("Cursor"),
                              .keys = {{
                                  {.label = N_("Cursor"),
                                   .choices = N_("Off|On"),
                                   .choice = ChoiceOf(DlogSettings.cursors.on),
                                   .press =
                                       [] {
                                           DlogSettings.cursors.on = DlogSettings.cursors.on ? 0 : 1;
                                           OverlayRefreshBits.raise(OverlayRefresh::AppPlot);
                                       }},
                                  {.label = N_("Select"),
                                   .choices = N_("1|2"),
                                   .choice = [] { return DlogSettings.cursors.selected == 2 ? 1 : 0; },
                                   .greyed = [] { return !DlogSettings.cursors.on || !NotHistogram(); },
                                   .press =
                                       [] {
                                           DlogSettings.cursors.selected = DlogSettings.cursors.selected == 1 ? 2 : 1;
                                           OverlayRefreshBits.raise(OverlayRefresh::AppPlot);
                                       }},
                                  {},
                                  {.label = N_("Gate Center"),
                                   .value = Dlog_GateCentreText,
                                   .greyed = NoGating,
                                   .knob = Dlog_StepGatePosition},
                                  {.label = N_("Gate Width"),
                                   .value = Dlog_GateWidthText,
                                   .greyed = NoGating,
                                   .press = Dlog_GateWidthKey,
                                   .knob = Dlog_StepGateWidth},
                              }},
                              .knob = AppView_PlotCursorStep});
    Menu_Register(
        SideMenuDef{.id = SideMenu::DataLogTrendAnalyze,
                    .title = N_("Analyze"),
                    .keys = {{
                        {.label = N_("Range"),
                         .choices = N_("Record|Limits|Window"),
                         .choice = [] { return static_cast<int>(RangeMode()); },
                         .press =
                             [] {
                                 Menu_CycleKeyValue(RangeMode(), std::uint8_t{2});
                                 OverlayRefreshBits.raise(OverlayRefresh::AppPlot);
                                 Menu_RequestBottomItemRedraw(3);
                             }},
                        {.label = N_("Display"),
                         .choices = N_("Bars|Sigma|Cum."),
                         .choice = ChoiceOf(DlogSettings.recordSet.histDisplay),
                         .hidden = NotHistogram,
                         .press = [] { CycleHistogram(DlogSettings.recordSet.histDisplay, HistDisplays - 1); }},
                        {.label = N_("Bins"),
                         .choices = N_("30|60|120"),
                         .choice = ChoiceOf(DlogSettings.recordSet.histRange),
                         .hidden = NotHistogram,
                         .press = [] { CycleHistogram(DlogSettings.recordSet.histRange, BinChoices - 1); }},
                        {.label = N_("Bin Cursor"),
                         .value = [] { return std::to_string(DlogSettings.recordSet.histBinCursor); },
                         .hidden = NotHistogram,
                         .knob = StepBinCursor},
                        {.label = N_("Time/Div"),
                         .value = [] { return std::string(AppView_TimeScaleText(DlogSettings.timeDivIndex)); },
                         .knob = [](int count) { Dlog_StepTimeScale(-count); }},
                    }}});
    Menu_Register(SideMenuDef{.id = SideMenu::DataLogPlotMode,
                              .title = N_("Plot Mode"),
                              .keys = {{
                                  ViewKindKey(N_("Trend"), 0),
                                  ViewKindKey(N_("XY"), 1),
                                  ViewKindKey(N_("Histogram"), 2),
                                  {},
                                  {.label = N_("Statistics"),
                                   .choices = N_("Off|On"),
                                   .choice = ChoiceOf(DlogSettings.statsShown),
                                   .greyed = [] { return DlogSettings.viewKind == 2; },
                                   .press = ToggleStatistics},
                              }}});
    Menu_Register(SideMenuDef{.id = SideMenu::DataLogRecall,
                              .title = N_("Recall Data Log"),
                              .keys = {{
                                  {.label = N_("Recall"), .press = RecallRecordFile},
                                  {},
                                  {},
                                  {.label = N_("Export CSV"), .greyed = NoRecord, .press = Dlog_ExportCsv},
                                  {.label = N_("Information"),
                                   .value = [] { return NoRecord() ? Translate(N_("None")) : DlogLastRecordName; },
                                   .greyed = NoRecord,
                                   .press = Dlog_OpenInfoPopup},
                              }}});
    Menu_Register(
        SideMenuDef{.id = SideMenu::DataLogTrendInputs,
                    .title = N_("Items"),
                    .keys = {{
                        {.label = N_("Item"), .value = ItemText, .knob = StepItem},
                        {.label = N_("Trend"),
                         .choices = N_("Off|On"),
                         .choice = [] { return Live().enabled[Current()]; },
                         .press = [] { ToggleShown(&DlogItemSet::enabled); }},
                        {.label = N_("Source"), .value = [] { return SourceText(Current()); }, .knob = StepSource},
                        {.label = N_("Histogram"),
                         .choices = N_("Off|On"),
                         .choice = [] { return Live().statsEnabled[Current()]; },
                         .press = [] { ToggleShown(&DlogItemSet::statsEnabled); }},
                    }}});
    Menu_Register(SideMenuDef{
        .id = SideMenu::DataLogTiming,
        .title = N_("Timing"),
        .keys = {{
            {.label = N_("Interval"), .value = [] { return ClockText(IntervalMs()); }, .knob = StepInterval},
            {.label = N_("Duration"),
             .value = [] { return ClockText(static_cast<std::int64_t>(DlogSettings.durationSec) * MsPerSecond); },
             .knob = StepDuration},
            {.label = N_("Time/Div"),
             .value = [] { return std::string(AppView_TimeScaleText(DlogSettings.timeDivIndex)); },
             .knob = [](int count) { Dlog_StepTimeScale(-count); }},
            {.label = N_("Sample Mode"),
             .value = [] { return std::string(SampleModeNames[DlogSettings.sampleMode % SampleModes]); },
             .press = NextSampleMode},
            {.label = N_("End Pulse"),
             .value = [] { return std::string(DlogSettings.pulse.on ? "On" : "Off"); },
             .press = [] { DlogSettings.pulse.on = DlogSettings.pulse.on ? 0 : 1; }},
        }}});
}
