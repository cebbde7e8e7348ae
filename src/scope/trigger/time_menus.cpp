// The side menus of the trigger times: when, delay, holdoff and timeout.
#include <cmath>

#include "base/casts.h"
#include "scope/hw/trigger_registers.h"
#include "scope/trigger/side_menus.h"
#include "scope/trigger/trigger_time.h"
#include "scope/ui/menu.h"
#include "scope/ui/menu_state.h"
#include "scope/ui/menu_tables.h"
#include "scope/ui/value_entry.h"

namespace {

constexpr std::array ConditionSigns{"{greater}", "{less}", "{equal}", "{not-equal}"};
constexpr int DelayMinimumKey = 3;  // of the delay menu
constexpr std::array TimeoutWhenNames{N_("Stays High"), N_("Stays Low"), N_("Either")};

// The editors of the four times, by TriggerTime, and of the event count. The holdoff of the mode menu has an editor
// of its own, which keeps its own digit and preset.
std::array<ValueEntryRecord, 4> TimeEntries;
ValueEntryRecord ModeHoldoffEntry;
ValueEntryRecord EventsEntry;

ValueEntryRecord EntryOf(TriggerTime which, const char* name) {
    return TimeEntry(
        name, [which] { return static_cast<double>(Trig_GetTime(which)); },
        [which](double time) { Trig_SetTime(which, std::llround(time)); });
}

void CreateEntries() {
    TimeEntries[Index(TriggerTime::Pulse)] = EntryOf(TriggerTime::Pulse, N_("When"));
    TimeEntries[Index(TriggerTime::Holdoff)] = EntryOf(TriggerTime::Holdoff, N_("Holdoff"));
    TimeEntries[Index(TriggerTime::Delay)] = EntryOf(TriggerTime::Delay, N_("Time"));
    TimeEntries[Index(TriggerTime::Timeout)] = EntryOf(TriggerTime::Timeout, N_("Timer"));
    ModeHoldoffEntry = EntryOf(TriggerTime::Holdoff, N_("Holdoff"));
    EventsEntry = CountEntry(
        N_("Event"), [] { return Trigger.delayEvents; },
        [](double events) { Trig_SetDelayEvents(SaturateCast<int>(std::round(events))); });
    Menu_AddValueEntry(EventsEntry);
    for (ValueEntryRecord& entry : TimeEntries) Menu_AddValueEntry(entry);
    Menu_AddValueEntry(ModeHoldoffEntry);
}

// The side key of the side menu in force that edits a time or the event count.
int TimeKeyOf(TriggerTime which) {
    constexpr int ModeHoldoffKey = 3, DelayTimeKey = 2;
    if (which == TriggerTime::Holdoff) return MenuState.side == SideMenu::TriggerModeHoldoff ? ModeHoldoffKey : 1;
    if (which == TriggerTime::Pulse || which == TriggerTime::Delay) return DelayTimeKey;
    return 1;
}

// The VARIABLE knob on a time's value key steps the digit that the key's presets chose; the steps that the value
// entry leaves move the time through its bands. A change is applied at once.
void StepTime(TriggerTime which, int steps) {
    const std::int64_t before = Trig_GetTime(which);
    const double entered = Menu_StepEntryValue(steps, TimeKeyOf(which), static_cast<double>(before));
    Trig_StoreTime(which, std::llround(entered));
    Trig_UpdateTimeText(which, Trig_KnobClicks(-steps));
    if (Trig_GetTime(which) != before) Trig_ApplyTime(which);
}

void Trig_PulseTimeKnob(int steps) { StepTime(TriggerTime::Pulse, steps); }
void Trig_HoldoffKnob(int steps) { StepTime(TriggerTime::Holdoff, steps); }
void Trig_TimeoutKnob(int steps) { StepTime(TriggerTime::Timeout, steps); }

// Key 1 of the delay menu holds the event count, key 2 the time.
void Trig_DelayKnob(int count) {
    constexpr int EventsKey = 1, TimeKey = 2;
    const int key = Menu_KeyWithKnob(Menu_Definition(MenuState.side).keys);
    if (key == TimeKey) return StepTime(TriggerTime::Delay, count);
    // With the knob on no value, the registers are only written again.
    if (key != EventsKey) return Trig_WriteDelay();
    const int before = Trigger.delayEvents;
    const double entered = Menu_StepEntryValue(count, EventsKey, before);
    const int events = Trig_StepDelayEvents(SaturateCast<int>(std::round(entered)), -count);
    if (events != before) Trig_SetDelayEvents(events);
}

MenuItemRecord TimeKey(TriggerTime which, const char* label = "", ValueEntryRecord* entry = nullptr) {
    static constexpr std::array<void (*)(int), 4> Knobs{Trig_PulseTimeKnob, Trig_HoldoffKnob, Trig_DelayKnob,
                                                        Trig_TimeoutKnob};  // by TriggerTime
    return {.label = label,
            .value = [which] { return Trig_TimeText(which); },
            .knob = Knobs[Index(which)],
            .entry = entry ? entry : &TimeEntries[Index(which)]};
}

MenuItemRecord MinimumKey(MenuAction press) { return {.label = N_("Set to\nMinimum"), .press = std::move(press)}; }

// The minimum keys store the smallest number; the time's text updater raises it to the shortest time it takes.
void Trig_HoldoffMinKey() { Trig_SetTime(TriggerTime::Holdoff, 0); }

// Keys 1 and 2 count the delay in events or in time, and give that value the knob; key 3 sets it to its minimum.
void Trig_DelayByMenuKey(int key) {
    if (key == DelayMinimumKey) {
        Trigger.delayBy == DelayBy::Time ? Trig_SetTime(TriggerTime::Delay, 1) : Trig_SetDelayEvents(1);
        return;
    }
    Trig_SetDelayBy(static_cast<DelayBy>(key - 1));
    // The knob keeps the digit it had: the delay's keys only open their presets.
    Menu_SelectValueKey(key);
}

void Trig_WhenMenuKey() { Trig_SetWhen(Menu_NextKeyValue(Trigger.when, TimeCondition::NotEqual)); }

void Trig_TimeoutWhenKey(int key) { Trig_SetTimeoutWhen(static_cast<TimeoutWhen>(key - 1)); }

// clang-format off
SideMenuDef WhenMenu() {
    return {.id = SideMenu::TriggerWhen, .title = N_("When"), .keys = {{
        {.choices = "{greater}|{less}|{equal}|{not-equal}", .choice = ChoiceOf(Trigger.when), .press = Trig_WhenMenuKey},
        {.value = Trig_PulseConditionText, .knob = Trig_PulseTimeKnob, .entry = &TimeEntries[Index(TriggerTime::Pulse)]},
    }}, .select = Menu_OpenValueEntry};
}

SideMenuDef DelayMenu() {
    return {.id = SideMenu::TriggerDelay, .title = N_("Delay"), .keys = {{
        {.label = N_("Event"), .chosen = WhenEquals(Trigger.delayBy, DelayBy::Events), .value = Trig_DelayEventsText,
         .press = [] { Trig_DelayByMenuKey(Index(DelayBy::Events) + 1); }, .knob = Trig_DelayKnob, .entry = &EventsEntry},
        {.label = N_("Time"), .chosen = WhenEquals(Trigger.delayBy, DelayBy::Time),
         .value = [] { return Trig_TimeText(TriggerTime::Delay); },
         .press = [] { Trig_DelayByMenuKey(Index(DelayBy::Time) + 1); }, .knob = Trig_DelayKnob,
         .entry = &TimeEntries[Index(TriggerTime::Delay)]},
        MinimumKey([] { Trig_DelayByMenuKey(DelayMinimumKey); }),
    }}, .select = Menu_OpenValueEntry};
}

SideMenuDef TimeoutWhenMenu() {
    const auto key = [](TimeoutWhen when) {
        return MenuItemRecord{.label = TimeoutWhenNames[Index(when)], .chosen = WhenEquals(Trigger.timeoutWhen, when),
                       .press = [when] { Trig_TimeoutWhenKey(Index(when) + 1); }};
    };
    return {.id = SideMenu::TimeoutWhen, .title = N_("Trigger When"),
            .keys = {key(TimeoutWhen::StaysHigh), key(TimeoutWhen::StaysLow), key(TimeoutWhen::Either)}};
}

}  // namespace

void Trig_RegisterTimeMenus() {
    CreateEntries();
    Menu_Register(WhenMenu());
    Menu_Register(DelayMenu());
    Menu_Register(TimeoutWhenMenu());
    Menu_Register(SideMenuDef{.id = SideMenu::TimeoutTimer, .title = N_("Timer"), .keys = {TimeKey(TriggerTime::Timeout)},
                              .select = Menu_OpenValueEntry});
    Menu_Register(SideMenuDef{.id = SideMenu::TriggerHoldoff, .title = N_("Holdoff"),
                              .keys = {TimeKey(TriggerTime::Holdoff), MinimumKey(Trig_HoldoffMinKey)},
                              .select = Menu_OpenValueEntry});
    Menu_Register(SideMenuDef{.id = SideMenu::TriggerModeHoldoff, .title = N_("Mode / Holdoff"),
                              .keys = {Trig_SweepKey(Sweep::Auto), Trig_SweepKey(Sweep::Normal),
                                       TimeKey(TriggerTime::Holdoff, N_("Holdoff"), &ModeHoldoffEntry), MinimumKey(Trig_HoldoffMinKey)},
                              .select = Menu_OpenValueEntry});
}
// clang-format on

const char* Trig_TimeoutWhenName() { return ClampedAt(TimeoutWhenNames, Index(Trigger.timeoutWhen)); }

std::string Trig_PulseConditionText() {
    return std::string(ClampedAt(ConditionSigns, Index(Trigger.when))) + " " + Trig_TimeText(TriggerTime::Pulse);
}
