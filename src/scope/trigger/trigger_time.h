// The times that qualify a trigger: pulse time, holdoff, delay and timeout.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "scope/trigger/trigger_settings.h"

enum class TriggerTime { Pulse, Holdoff, Delay, Timeout };

// `time` moved by `clicks`, which are coarser the longer it is. The result lies in MinTriggerTime..MaxTriggerTime.
std::int64_t Trig_StepTime(std::int64_t time, int clicks);

TriggerCount Trig_TimeToCount(std::int64_t time);

// Each moves its time in Trigger by `clicks` and derives its count; 0 clicks only bound the time, as after a direct
// store.
void Trig_StepPulseTime(int clicks);
void Trig_StepHoldoff(int clicks);
void Trig_StepDelayTime(int clicks);
void Trig_StepTimeout(int clicks);

// Each runs the stepper of its time and formats the result into the text that the menus and readouts show. With 0
// clicks it only bounds, derives and formats: whoever stores a time directly calls it so.
void Trig_UpdatePulseTimeText(int clicks);
void Trig_UpdateHoldoffText(int clicks);
void Trig_UpdateDelayTimeText(int clicks);
void Trig_UpdateTimeoutText(int clicks);

// The clicks of the time bands that knob steps left over by the value entry stand for: the faster the turn, the more.
int Trig_KnobClicks(int steps);
// The event count after knob steps left over by the value entry, within 1..65535.
int Trig_StepDelayEvents(int events, int steps);

// "4.000ns", "12.34us", "10.00s"
std::string Trig_FormatTime(std::int64_t time);

// What a time's text reads until its updater first formats it.
inline constexpr std::string_view UnformattedTimeText = "?s";

// The time in force, in a split layout that of the selected window; and the texts kept for it and for the event count
// by their updaters.
std::int64_t Trig_GetTime(TriggerTime which);
const std::string& Trig_TimeText(TriggerTime which);
const std::string& Trig_DelayEventsText();

// The text updater of one time, and that of the event count.
void Trig_UpdateTimeText(TriggerTime which, int clicks);
void Trig_UpdateDelayEventsText();

// After Trigger was loaded or a time in it was stored: limits all four times and derives their counts and texts.
void Trig_UpdateTimeCounts();

// The pulse time, holdoff and timeout of each window of the split layouts, as its own record gives them: their counts
// and texts.
struct WindowTriggerTimes {
    TriggerCount pulse, holdoff, timeout;
    std::string pulseText{UnformattedTimeText}, holdoffText{UnformattedTimeText}, timeoutText{UnformattedTimeText};
};
inline std::array<WindowTriggerTimes, MaxChannels> TriggerWindowTimes;

// The counts and texts of a window's own record become the window's. The working record is left alone, as the
// acquisition thread reads it meanwhile.
void Trig_NoteWindowTimes(int window, const TriggerSettings& record);
// The delay's count and texts, of time and events alike, are those of the delay stage's record.
void Trig_TakeDelayStageTimes(const TriggerSettings& stage);
// Bounds the pulse time, holdoff and timeout of the working record and derives their counts and texts.
void Trig_UpdateWindowedTimes();

// Stores a time as it stands, to be bounded by its text updater.
void Trig_StoreTime(TriggerTime which, std::int64_t time);
// Writes the registers of a time just changed, waits for them and asks for the redraws.
void Trig_ApplyTime(TriggerTime which);

// Complete changes: they limit, store, apply, wait and redraw.
void Trig_SetTime(TriggerTime which, std::int64_t time);
void Trig_SetDelayEvents(int events);
void Trig_SetDelayBy(DelayBy delayBy);
void Trig_SetWhen(TimeCondition when);
void Trig_SetTimeoutWhen(TimeoutWhen when);

// The clicks that a step code of the search time stands for.
int Trig_StepCodeToCount(int code);
