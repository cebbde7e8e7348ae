// The data log's menus: start and stop, the view, the items and the timing of a recording; and the list of the
// instrument's own applications, from which it and timed saving are opened.
#include "scope/apps/dlog/dlog_menus.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "scope/apps/app_hooks.h"
#include "scope/apps/dlog/dlog_run.h"
#include "scope/apps/dlog/dlog_views.h"
#include "scope/apps/dlog_settings.h"
#include "scope/apps/view/axis_map.h"
#include "scope/display/redraw.h"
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
    // In double precision, stored as float, as the interval editor keeps it.
    DlogSettings.intervalSec = static_cast<float>(i.hours * 3600.0 + i.minutes * 60.0 + i.seconds + i.millis / 1000.0);
}

void SetDurationS(std::int64_t s) {
    DlogSettings.durationHours = static_cast<std::int16_t>(s / SecondsPerHour);
    DlogSettings.durationMinutes = static_cast<std::uint8_t>(s / SecondsPerMinute % SecondsPerMinute);
    DlogSettings.durationSeconds = static_cast<std::uint8_t>(s % SecondsPerMinute);
    DlogSettings.durationMillis = 0;
    DlogSettings.durationSec = static_cast<float>(s);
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

void StepSource(int count) {
    auto& source = Live().source[Current()];
    source = static_cast<std::uint8_t>(std::clamp(source + (count > 0 ? 1 : -1), 0, DlogSourceCount - 1));
}

void ShowCurrentView() { AppView_SwitchView(DlogSettings.fullScreen != 0); }

void NextViewKind() {
    DlogSettings.viewKind = static_cast<std::uint8_t>((DlogSettings.viewKind + 1) % ViewKinds);
    ShowCurrentView();
}

void ToggleFullScreen() {
    DlogSettings.fullScreen = DlogSettings.fullScreen ? 0 : 1;
    ShowCurrentView();
}

void LeaveApplication() {
    Menu_CloseAll();
    ViewCode = View::Scope;
    LayoutRequestFlags.raise(LayoutRequest::Switch);
}

}  // namespace

void Dlog_RegisterMenus() {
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
                           .press = NextViewKind},
                          {.label = N_("Items"), .greyed = IsRecording, .opens = SideMenu::DataLogTrendInputs},
                          {.label = N_("Timing"), .greyed = IsRecording, .opens = SideMenu::DataLogTiming},
                          {.label = N_("Full Screen"),
                           .choices = N_("Off|On"),
                           .choice = ChoiceOf(DlogSettings.fullScreen),
                           .press = ToggleFullScreen},
                          {},
                          {.label = N_("Return"), .greyed = IsRecording, .press = LeaveApplication},
                      }},
                      .opened = ShowCurrentView});
    Menu_Register(
        SideMenuDef{.id = SideMenu::DataLogTrendInputs,
                    .title = N_("Items"),
                    .keys = {{
                        {.label = N_("Item"), .value = ItemText, .knob = StepItem},
                        {.label = N_("Trend"),
                         .choices = N_("Off|On"),
                         .choice = [] { return Live().enabled[Current()]; },
                         .press = [] { ToggleShown(&DlogItemSet::enabled); }},
                        {.label = N_("Source"),
                         .value = [] { return std::string(SourceNames[Live().source[Current()] % DlogSourceCount]); },
                         .knob = StepSource},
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
    Menu_Register(
        SideMenuDef{.id = SideMenu::ApplicationList,
                    .title = N_("App."),
                    .keys = {{
                        {.label = N_("Timed Saving"), .press = [] { App_StartBuiltIn(BuiltInApp::TimedSaving); }},
                        {.label = N_("Data Logging"), .press = [] { App_StartBuiltIn(BuiltInApp::DataLog); }},
                        {.label = N_("FRA"), .press = [] { App_StartBuiltIn(BuiltInApp::FrequencyResponse); }},
                        {.label = N_("Impedance"), .press = [] { App_StartBuiltIn(BuiltInApp::Impedance); }},
                    }}});
}
