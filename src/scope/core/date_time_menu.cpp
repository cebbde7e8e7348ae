/*
 * Builds the menu page that edits a date and time held in one shared static record. Opening the
 * page fills the record from the RTC, and the knob then steps one field at a time, each step
 * ending with the whole record clamped to a real date. The key callbacks read the same record for
 * their texts and row counts, so a change of month also changes how many days the knob offers. The
 * save key goes through Disp_SetDateTime, and the system time follows the RTC only if that
 * succeeds.
 */
#include "scope/core/date_time_menu.h"

#include <algorithm>
#include <ctime>

#include "base/casts.h"
#include "base/numeric.h"
#include "scope/core/key_state.h"
#include "scope/core/system_settings.h"
#include "scope/display/redraw.h"
#include "scope/display/top_row.h"
#include "scope/hw/rtc.h"
#include "scope/ui/language.h"
#include "scope/ui/menu.h"

namespace {

constexpr int YearKey = 1;
constexpr int MonthDayKey = 2;
constexpr int HourMinuteKey = 3;
constexpr int DisplayKey = 4;
// The month names are the same in every language.
constexpr std::array MonthNames{"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// The time being set. Two keys hold two fields each, and the knob turns one of them.
struct {
    // The day needs a start value because days count from 1; the zero left in the month already
    // means January.
    std::tm time{.tm_mday = 1, .tm_year = FirstClockYear - TmYearBase};
    bool onDay = false;
    bool onMinute = false;
} Edited;

int DaysInEditedMonth() { return Sys_DaysInMonth(Edited.time.tm_year + TmYearBase, Edited.time.tm_mon); }

// Year and month are clamped before the day, whose limit depends on both. Turning the month from
// 31 March to February leaves day 28 or 29, and turning back to March keeps that day.
void KeepDateValid() {
    std::tm& time = Edited.time;
    time.tm_year = std::clamp(time.tm_year, FirstClockYear - TmYearBase, LastClockYear - TmYearBase);
    time.tm_mon = std::clamp(time.tm_mon, 0, 11);
    time.tm_mday = std::clamp(time.tm_mday, 1, DaysInEditedMonth());
    time.tm_hour = std::clamp(time.tm_hour, 0, 23);
    time.tm_min = std::clamp(time.tm_min, 0, 59);
}

// Seconds are dropped because the menu edits whole minutes. The -1 leaves it to the C library to
// work out daylight saving for the date. Clamping brings a clock reading outside the supported
// years into range.
void StartFromClock() {
    Hw_ReadRtc(Edited.time);
    Edited.time.tm_sec = 0;
    Edited.time.tm_isdst = -1;
    KeepDateValid();
}

// Each field is a choice of its key, its values from `first` up, and turning clockwise lowers it.
constexpr int FirstYearField = FirstClockYear - TmYearBase;
// Both end years can be chosen, hence the added one.
constexpr int ClockYears = LastClockYear - FirstClockYear + 1;
constexpr int Months = 12, Hours = 24, Minutes = 60;

// The list step works on rows from 0, so the field is shifted by `first` and back: day 15 with
// `first` 1 is row 14.
void StepField(int& field, int first, int count) {
    int row = field - first;
    if (Menu_StepListValue(-count, row)) field = row + first;
    KeepDateValid();
}

// The status bar's option byte carries the same choice in its date bit.
void ToggleDateShown() {
    SystemSettings.dateShown = !SystemSettings.dateShown;
    // Only the date bit is rewritten; the other status bar options keep their values.
    SystemSettings.statusBarOptions = static_cast<std::uint8_t>((SystemSettings.statusBarOptions & ~StatusBarDate) |
                                                                (SystemSettings.dateShown ? StatusBarDate : 0));
    Disp_RebuildPanels(Panel::DateTime);
}

// Keys 1-3 take the knob; a further press of a key with two fields moves the knob to its other field. Key 4 shows
// or hides the date.
void Menu_DateTimeKey(int key) {
    if (key == DisplayKey) return ToggleDateShown();
    // The field flips only if this key already held the knob, so these tests must come before
    // Menu_SetKnobKey. Otherwise the first press would flip it too.
    if (Menu_KnobKey() == key && key == MonthDayKey) Edited.onDay = !Edited.onDay;
    if (Menu_KnobKey() == key && key == HourMinuteKey) Edited.onMinute = !Edited.onMinute;
    Menu_SetKnobKey(key);
}

constexpr int SaveKey = 5;

void Menu_DateTimeSaveKey() {
    if (Disp_SetDateTime(Index(SideMenu::DateTime), SaveKey)) Hw_SyncSystemTimeFromRtc();
}

}  // namespace

std::tm& Sys_DateTimeBeingSet() { return Edited.time; }

SideMenuDef Sys_DateTimeMenu() {
    std::tm& time = Edited.time;
    // The callbacks refer to the static record, so they stay valid after this function returns and
    // show the current values.
    return {.id = SideMenu::DateTime,
            .title = N_("Date & Time"),
            .keys = {{
                {.label = N_("Year"),
                 .value = [&time] { return Format("%d", time.tm_year + TmYearBase); },
                 .press = [] { Menu_DateTimeKey(YearKey); },
                 .knobRows = ClockYears,
                 .knob = [&time](int count) { StepField(time.tm_year, FirstYearField, count); }},
                {.label = N_("Month / Day"),
                 .choices = [&time] { return MonthNames[time.tm_mon] + Format("|%d", time.tm_mday); },
                 .choice = ChoiceOf(Edited.onDay),
                 .press = [] { Menu_DateTimeKey(MonthDayKey); },
                 .knobRows = [] { return Edited.onDay ? DaysInEditedMonth() : Months; },
                 .knob =
                     [&time](int count) {
                         // Days start at 1 and months at 0, as in std::tm, so the two fields need
                         // different first values.
                         Edited.onDay ? StepField(time.tm_mday, 1, count) : StepField(time.tm_mon, 0, count);
                     }},
                {.label = N_("Hour / Minute"),
                 .choices = [&time] { return Format("%d|%d", time.tm_hour, time.tm_min); },
                 .choice = ChoiceOf(Edited.onMinute),
                 .press = [] { Menu_DateTimeKey(HourMinuteKey); },
                 .knobRows = [] { return Edited.onMinute ? Minutes : Hours; },
                 .knob = [&time](int count) { StepField(Edited.onMinute ? time.tm_min : time.tm_hour, 0, count); }},
                {.label = N_("Display"),
                 .choices = N_("On|Off"),
                 .choice = [] { return SystemSettings.dateShown ? 0 : 1; },
                 .press = [] { Menu_DateTimeKey(DisplayKey); }},
                {.label = N_("Save Now"), .press = Menu_DateTimeSaveKey},
            }},
            .opened = StartFromClock};
}
