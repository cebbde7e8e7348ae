// The times that qualify a trigger: pulse time, holdoff, delay and timeout.
#pragma once

#include <array>
#include <cstdint>
#include <string>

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

// "4.000ns", "12.34us", "10.00s"
std::string Trig_FormatTime(std::int64_t time);

// The time in force, in a split layout that of the selected window; and the delay as its menu key shows it.
std::int64_t Trig_GetTime(TriggerTime which);
std::string Trig_TimeText(TriggerTime which);
std::string Trig_DelayEventsText();

// After Trigger was loaded or a time in it was stored: limits all four times and derives their counts.
void Trig_UpdateTimeCounts();

// Complete changes: they limit, store, apply, wait and redraw.
void Trig_SetTime(TriggerTime which, std::int64_t time);
void Trig_SetDelayEvents(int events);
void Trig_SetDelayBy(DelayBy delayBy);
void Trig_SetWhen(TimeCondition when);
void Trig_SetTimeoutWhen(TimeoutWhen when);

// The clicks that a step code of the search time stands for.
int Trig_StepCodeToCount(int code);
