/*
 * Keeps the pulse time, holdoff, delay and timeout of Trigger in step with the register counts and
 * display texts derived from them. A change passes through three stages: the raw value is stored,
 * an updater bounds it and derives count and text, and Trig_ApplyTime writes the registers. The
 * order matters, as a stored value may be out of range until its updater has run. Times of other
 * records go through Bounded instead, which leaves Trigger untouched.
 */
#include "scope/trigger/trigger_time.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

#include "base/text.h"
#include "scope/autoset/autoset.h"
#include "scope/hw/trigger_registers.h"
#include "scope/trigger/trigger_slots.h"

namespace {

// The texts of the four times, by TriggerTime, and of the event count, as their updaters left them.
std::array<std::string, 4> TimeTexts{std::string(UnformattedTimeText), std::string(UnformattedTimeText),
                                     std::string(UnformattedTimeText), std::string(UnformattedTimeText)};
std::string DelayEventsText;

// Moves a stored time by `clicks` within its bands, 0 only bounding it, and derives the count that its register takes.
void StepStoredTime(std::int64_t& time, TriggerCount& count, int clicks) {
    // The count is taken from the bounded time, so the two agree even when the stored value was
    // out of range.
    time = Trig_StepTime(time, clicks);
    count = Trig_TimeToCount(time);
}

// Reads the time back from Trigger, so it has to run after the stepper; earlier, the text would
// show the unbounded value.
void FormatTimeText(TriggerTime which) {
    TimeTexts[static_cast<std::size_t>(which)] = Trig_FormatTime(Trig_GetTime(which));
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

// Hands out a reference to the kept string, whose content changes with the next update of that
// time; copy it to hold on to an older text.
const std::string& Trig_TimeText(TriggerTime which) { return TimeTexts[static_cast<std::size_t>(which)]; }

const std::string& Trig_DelayEventsText() { return DelayEventsText; }

// The four steppers change time and count but not the text, which stays the former one until
// FormatTimeText runs.
void Trig_StepPulseTime(int clicks) { StepStoredTime(Trigger.pulseTime, PulseTimeCount, clicks); }
void Trig_StepHoldoff(int clicks) { StepStoredTime(Trigger.holdoff, HoldoffCount, clicks); }
void Trig_StepDelayTime(int clicks) { StepStoredTime(Trigger.delayTime, DelayTimeCount, clicks); }
void Trig_StepTimeout(int clicks) { StepStoredTime(Trigger.timeoutTime, TimeoutCount, clicks); }

void Trig_UpdatePulseTimeText(int clicks) {
    Trig_StepPulseTime(clicks);
    FormatTimeText(TriggerTime::Pulse);
}

void Trig_UpdateHoldoffText(int clicks) {
    Trig_StepHoldoff(clicks);
    FormatTimeText(TriggerTime::Holdoff);
}

void Trig_UpdateDelayTimeText(int clicks) {
    Trig_StepDelayTime(clicks);
    FormatTimeText(TriggerTime::Delay);
}

void Trig_UpdateTimeoutText(int clicks) {
    Trig_StepTimeout(clicks);
    FormatTimeText(TriggerTime::Timeout);
}

void Trig_UpdateTimeText(TriggerTime which, int clicks) {
    switch (which) {
    case TriggerTime::Pulse: Trig_UpdatePulseTimeText(clicks); break;
    case TriggerTime::Holdoff: Trig_UpdateHoldoffText(clicks); break;
    case TriggerTime::Delay: Trig_UpdateDelayTimeText(clicks); break;
    case TriggerTime::Timeout: Trig_UpdateTimeoutText(clicks); break;
    }
}

void Trig_UpdateDelayEventsText() { DelayEventsText = Format("%ld", static_cast<long>(Trigger.delayEvents)); }

// Leaves out the delay, whose count and texts may have come from another record through
// Trig_TakeDelayStageTimes; refreshing them here from Trigger would overwrite those.
void Trig_UpdateWindowedTimes() {
    Trig_UpdateHoldoffText(0);
    Trig_UpdatePulseTimeText(0);
    Trig_UpdateTimeoutText(0);
}

void Trig_UpdateTimeCounts() {
    Trig_UpdateWindowedTimes();
    Trig_UpdateDelayTimeText(0);
    Trig_UpdateDelayEventsText();
}

namespace {

// A time of a record other than the working one, bounded as its updater would bound it, with its count and text.
struct BoundedTime {
    TriggerCount count;
    std::string text;
};
BoundedTime Bounded(std::int64_t time) {
    const std::int64_t bounded = Trig_StepTime(time, 0);
    return {Trig_TimeToCount(bounded), Trig_FormatTime(bounded)};
}

}  // namespace

void Trig_NoteWindowTimes(int window, const TriggerSettings& record) {
    auto [pulse, pulseText] = Bounded(record.pulseTime);
    auto [holdoff, holdoffText] = Bounded(record.holdoff);
    auto [timeout, timeoutText] = Bounded(record.timeoutTime);
    // at() throws std::out_of_range for a window outside the array, and nothing is stored then.
    TriggerWindowTimes.at(static_cast<std::size_t>(window)) = {
        .pulse = pulse,
        .holdoff = holdoff,
        .timeout = timeout,
        .pulseText = std::move(pulseText),
        .holdoffText = std::move(holdoffText),
        .timeoutText = std::move(timeoutText),
    };
}

// Replaces only the derived count and texts. Trigger keeps its own delayTime, so Trig_GetTime for
// the delay may differ from the text kept here.
void Trig_TakeDelayStageTimes(const TriggerSettings& stage) {
    auto [count, text] = Bounded(stage.delayTime);
    DelayTimeCount = count;
    TimeTexts[static_cast<std::size_t>(TriggerTime::Delay)] = std::move(text);
    DelayEventsText = Format("%ld", static_cast<long>(stage.delayEvents));
}

void Trig_StoreTime(TriggerTime which, std::int64_t time) {
    switch (which) {
    case TriggerTime::Pulse: Trigger.pulseTime = time; break;
    case TriggerTime::Holdoff: Trigger.holdoff = time; break;
    case TriggerTime::Delay: Trigger.delayTime = time; break;
    case TriggerTime::Timeout: Trigger.timeoutTime = time; break;
    }
}

void Trig_ApplyTime(TriggerTime which) {
    Trig_FinishChange([which](int slot) { Write(which, slot); });
}

void Trig_SetTime(TriggerTime which, std::int64_t time) {
    Trig_StoreTime(which, time);
    // Has to come before the registers are written, so that the count already belongs to the new,
    // bounded time.
    Trig_UpdateTimeText(which, 0);
    Trig_ApplyTime(which);
}

void Trig_SetDelayEvents(int events) {
    // A request of 0 or less becomes 1, and the text is made from the clamped count.
    Trigger.delayEvents = std::clamp(events, 1, MaxDelayEvents);
    Trig_UpdateDelayEventsText();
    Trig_WriteDelay();
    Trig_FinishChange();
}

// Turns faster than 16 steps share the last entry, which keeps the index inside the table. The
// sign is put back afterwards: 3 steps give 50 clicks, -3 give -50, and 40 give 750.
int Trig_KnobClicks(int steps) {
    // By the knob steps of one turn report, 0 to 16; a faster turn counts as 16.
    constexpr std::array<int, 17> Clicks{0, 1, 20, 50, 100, 200, 250, 300, 350, 400, 450, 500, 550, 600, 650, 700, 750};
    const int clicks = Clicks[static_cast<std::size_t>(std::min(std::abs(steps), 16))];
    return steps < 0 ? -clicks : clicks;
}

// Works on the value passed in and returns the result without storing it. From 100 events, 4 steps
// give 110; from 3 events, -3 steps look up 5, and 3 - 5 = -2 is raised to 1.
int Trig_StepDelayEvents(int events, int steps) {
    constexpr std::array<int, 17> Events{0, 1, 2, 5, 10, 25, 50, 100, 150, 200, 250, 300, 400, 500, 550, 600, 650};
    const int change = Events[static_cast<std::size_t>(std::min(std::abs(steps), 16))];
    return std::clamp(events + (steps < 0 ? -change : change), 1, MaxDelayEvents);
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
    Trig_FinishChange([](int slot) { Trig_WriteTimeoutWhen(slot, Trigger); });
}
