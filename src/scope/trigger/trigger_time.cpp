#include "scope/trigger/trigger_time.h"

#include <algorithm>

#include "scope/autoset/autoset.h"
#include "scope/hw/trigger_registers.h"
#include "scope/trigger/trigger_slots.h"

namespace {

// Moves a stored time by `clicks` within its bands, 0 only bounding it, and derives the count that its register takes.
void StepStoredTime(std::int64_t& time, TriggerCount& count, int clicks) {
    time = Trig_StepTime(time, clicks);
    count = Trig_TimeToCount(time);
}

void Store(TriggerTime which, std::int64_t time) {
    switch (which) {
    case TriggerTime::Pulse: Trigger.pulseTime = time, Trig_StepPulseTime(0); break;
    case TriggerTime::Holdoff: Trigger.holdoff = time, Trig_StepHoldoff(0); break;
    case TriggerTime::Delay: Trigger.delayTime = time, Trig_StepDelayTime(0); break;
    case TriggerTime::Timeout: Trigger.timeoutTime = time, Trig_StepTimeout(0); break;
    }
}

void Write(TriggerTime which, int slot) {
    switch (which) {
    case TriggerTime::Pulse: Trig_WritePulseTime(slot); break;
    case TriggerTime::Holdoff: Trig_SetHoldoffRegs(slot); break;
    case TriggerTime::Delay: Trig_WriteDelay(); break;
    case TriggerTime::Timeout: Trig_WriteTimeout(slot); break;
    }
}

}  // namespace

std::int64_t Trig_GetTime(TriggerTime which) {
    switch (which) {
    case TriggerTime::Pulse: return Trigger.pulseTime;
    case TriggerTime::Holdoff: return Trigger.holdoff;
    case TriggerTime::Delay: return Trigger.delayTime;
    case TriggerTime::Timeout: break;
    }
    return Trigger.timeoutTime;
}

std::string Trig_TimeText(TriggerTime which) { return Trig_FormatTime(Trig_GetTime(which)); }

std::string Trig_DelayEventsText() { return std::to_string(Trigger.delayEvents); }

void Trig_StepPulseTime(int clicks) { StepStoredTime(Trigger.pulseTime, PulseTimeCount, clicks); }
void Trig_StepHoldoff(int clicks) { StepStoredTime(Trigger.holdoff, HoldoffCount, clicks); }
void Trig_StepDelayTime(int clicks) { StepStoredTime(Trigger.delayTime, DelayTimeCount, clicks); }
void Trig_StepTimeout(int clicks) { StepStoredTime(Trigger.timeoutTime, TimeoutCount, clicks); }

void Trig_UpdateTimeCounts() {
    Trig_StepPulseTime(0);
    Trig_StepHoldoff(0);
    Trig_StepDelayTime(0);
    Trig_StepTimeout(0);
}

void Trig_SetTime(TriggerTime which, std::int64_t time) {
    Store(which, time);
    Trig_FinishChange([which](int slot) { Write(which, slot); });
}

void Trig_SetDelayEvents(int events) {
    Trigger.delayEvents = std::clamp(events, 1, MaxDelayEvents);
    Trig_WriteDelay();
    Trig_FinishChange();
}

void Trig_SetDelayBy(DelayBy delayBy) {
    Trigger.delayBy = delayBy;
    Trig_WriteDelay();
    Trig_FinishChange();
}

// Equal and not equal compare with a window around the time, so the time is written again too.
void Trig_SetWhen(TimeCondition when) {
    Trigger.when = when;
    Trig_FinishChange([](int slot) {
        Trig_WriteWhen(slot, Trigger);
        Trig_WritePulseTime(slot);
    });
}

void Trig_SetTimeoutWhen(TimeoutWhen when) {
    Trigger.timeoutWhen = when;
    Autorange_Cancel(ManualChange::Any);
    // The setup that an autoset undo would bring back had another condition.
    Autoset_DropUndo();
    Trig_FinishChange([](int slot) { Trig_WriteTimeoutWhen(slot, Trigger); });
}
