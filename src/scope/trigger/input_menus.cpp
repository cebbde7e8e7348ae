// The side menus of the two trigger types that watch several inputs: setup/hold and analog logic. The capture FPGA has
// no logic for them, so the menus only keep and show their tables.
#include <algorithm>

#include "base/casts.h"
#include "scope/acq/requests.h"
#include "scope/core/model.h"
#include "scope/display/redraw.h"
#include "scope/hw/front_end.h"
#include "scope/hw/trigger_registers.h"
#include "scope/trigger/side_menus.h"
#include "scope/trigger/trigger_level.h"
#include "scope/trigger/trigger_menus.h"
#include "scope/trigger/trigger_slots.h"
#include "scope/trigger/trigger_time.h"
#include "scope/ui/language.h"
#include "scope/ui/menu.h"
#include "scope/ui/menu_state.h"
#include "scope/ui/source_list.h"

namespace {

constexpr int Ext = Index(TriggerSource::Ext);
constexpr std::int8_t NoChoice = -1;
constexpr int SetupTimeKey = 1, HoldTimeKey = 2;  // of the setup/hold time menu

const SourceList Inputs{.size = LevelSourceCount,
                        .available = [](int row) { return row < Sys_AnalogChannelCount || row == Ext; }};

int SelectedRow() { return std::clamp(Index(Trigger.inputCursor), 0, Ext); }

// The row `step` rows of the list from `row`, stopping at the ends.
int StepRow(int row, int step) {
    int reached = 0;
    return Menu_StepSourceList(Menu_ListKey(), step, Inputs,
                               Menu_MapSourceListIndex(Inputs, row, SourceListMap::PositionOfCode), reached);
}
bool IsClock(HoldRole role) { return role <= HoldRole::ClockRising; }

const char* Trig_LogicEntryLabel(int row) {
    constexpr std::array Labels{N_("Clock"), N_("Clock"), N_("Clock"), "H", "L", "X"};
    return ClampedAt(Labels, Index(Trigger.logicPattern[row]));
}

const char* Trig_HoldRoleLabel(int row) {
    constexpr std::array Labels{N_("Clock"), N_("Clock"), N_("Data"), N_("Not Use")};
    return ClampedAt(Labels, Index(Trigger.holdRoles[row]));
}

void SyncLogicChoices() {
    const int state = Index(Trigger.logicPattern[SelectedRow()]) - Index(LogicInput::High);
    Trigger.logicStateChoice = state >= 0 ? static_cast<std::int8_t>(state) : NoChoice;
    Trigger.logicEdgeChoice = state >= 0 ? NoChoice : static_cast<std::int8_t>(Trigger.logicPattern[SelectedRow()]);
}

int RowWhere(bool (*matches)(HoldRole)) {
    return static_cast<int>(std::ranges::find_if(Trigger.holdRoles, matches) - Trigger.holdRoles.begin());
}

void FreeChannels() { std::fill_n(Trigger.holdRoles.begin(), MaxChannels, HoldRole::NotUsed); }

void AssignSelectedRow(HoldRole role) {
    Trigger.holdRoles[SelectedRow()] = role;
    Trig_SyncHoldChoices();
    if (Trigger.holdRoles[Ext] != HoldRole::NotUsed) Hw_SetExtTriggerCoupling(0, Trigger.coupling);
    Trig_RewriteLevels();
    Trig_FinishChange();
}

// The capture FPGA has nothing to set for these sources; its two hooks are where one with setup/hold logic would be
// told.
void NoteHoldSourcesChanged() {
    constexpr int HookArgument = 4;
    Trig_SetupHoldHookA(HookArgument);
    Trig_SetupHoldHookB(HookArgument);
}

// Of clock and data, one is a channel and the other is EXT.
void Trig_SetHoldDataRole() {
    const std::optional<TriggerSource> clock = SetupHoldClockSource();
    if (clock && *clock < TriggerSource::Ext && SelectedRow() < Ext) {
        FreeChannels();
        Trigger.holdRoles[Ext] = HoldRole::ClockFalling;
    } else if (clock == TriggerSource::Ext && SelectedRow() == Ext) {
        Trigger.holdRoles[0] = HoldRole::ClockFalling;
    }
    std::ranges::replace(Trigger.holdRoles, HoldRole::Data, HoldRole::NotUsed);
    AssignSelectedRow(HoldRole::Data);
    NoteHoldSourcesChanged();
}

// There is always a clock: a row that gives it up hands it to the next.
void Trig_SetHoldNotUsed() {
    const int row = SelectedRow();
    const HoldRole role = Trigger.holdRoles[row];
    if (role == HoldRole::NotUsed) return;
    if (RowWhere([](HoldRole other) { return other == HoldRole::Data; }) < Ext) FreeChannels();
    if (IsClock(role)) Trigger.holdRoles[row == Ext ? 0 : StepRow(row, 1)] = HoldRole::ClockFalling;
    AssignSelectedRow(HoldRole::NotUsed);
    NoteHoldSourcesChanged();
}

// The threshold menu's knob with key 2: the level of the input. With key 1, whose list then stands open, the knob
// moves the input through that list, each row it reaches taken at once.
void Trig_ThresholdKnob(int steps) { Trig_StepSourceLevel(-steps, LevelKind::Main); }

// An input's row: its name, and in the second column what `describe` says of it.
using InputLabel = std::string (*)(int code);
std::string InputRowText(InputLabel describe, int code) {
    return Translate(Trig_SourceName(TriggerSourceOf(code))) + "\t" + Translate(describe(code));
}

// Against the text position of the list's rows: the input's picture, and the second column of each list.
constexpr int InputPictureOffset = -34;
constexpr int PatternLabelOffset = 38;
constexpr int RoleLabelOffset = 50;  // also of the levels
// Room for the widest second column ("Not Use", a level) behind its offset.
constexpr int InputListWidth = 170;

void DrawInputEntry(const MenuCanvas& row, int entry, InputLabel describe, int labelOffset) {
    const int code = Menu_ListedSourceCodeAt(Inputs, entry);
    Menu_DrawListTextAt(row, ListTextLeft + InputPictureOffset, Trig_SourceName(TriggerSourceOf(code)));
    Menu_DrawListTextAt(row, ListTextLeft + labelOffset, describe(code));
}
std::string LogicRowLabel(int code) { return Trig_LogicEntryLabel(code); }
std::string HoldRowLabel(int code) { return Trig_HoldRoleLabel(code); }
std::string LevelRowLabel(int code) { return Trig_SavedLevelText(TriggerSourceOf(code)); }

}  // namespace

void Trig_DrawLogicEntry(const MenuCanvas& row, int entry) {
    DrawInputEntry(row, entry, LogicRowLabel, PatternLabelOffset);
}
void Trig_DrawHoldEntry(const MenuCanvas& row, int entry) { DrawInputEntry(row, entry, HoldRowLabel, RoleLabelOffset); }
void Trig_DrawLevelEntry(const MenuCanvas& row, int entry) {
    DrawInputEntry(row, entry, LevelRowLabel, RoleLabelOffset);
}

namespace {

// clang-format off
MenuItemRecord InputKey(TriggerSource& selected, InputLabel describe, void (*painter)(const MenuCanvas&, int entry),
                 MenuAction moved = [] {}) {
    MenuItemRecord key{.label = N_("Select"), .value = [&selected] { return Trig_SourceName(selected); },
            .list = SourceChoiceList(Inputs, ChoiceOf(selected), [describe](int code) { return InputRowText(describe, code); },
                                     [&selected, moved](int row) {
                selected = TriggerSourceOf(row);
                moved();
            })};
    key.list.drawText = painter;
    key.list.width = InputListWidth;
    return key;
}

SideMenuDef LogicInputsMenu() {
    return {.id = SideMenu::TriggerLogicSources, .title = N_("Source"), .keys = {{
        InputKey(Trigger.inputCursor, LogicRowLabel, Trig_DrawLogicEntry, SyncLogicChoices),
        {.label = N_("Clock"), .choices = "{falling}|{rising}|{either-edge}", .choice = ChoiceOf(Trigger.logicEdgeChoice)},
        {.choices = "H|L|X", .choice = ChoiceOf(Trigger.logicStateChoice)},
    }}, .knob = Trig_LogicInputKnob};
}

SideMenuDef LogicFunctionMenu() {
    const auto key = [](const char* name, LogicFunction function) {
        return MenuItemRecord{.label = name, .chosen = WhenEquals(Trigger.logicFunction, function)};
    };
    return {.id = SideMenu::TriggerLogic, .title = N_("Logic"), .keys = {
        key(N_("AND"), LogicFunction::And), key(N_("OR"), LogicFunction::Or),
        key(N_("NAND"), LogicFunction::Nand), key(N_("NOR"), LogicFunction::Nor)}};
}

SideMenuDef HoldInputsMenu() {
    return {.id = SideMenu::TriggerSetupHoldSources, .title = N_("Source"), .keys = {{
        InputKey(Trigger.inputCursor, HoldRowLabel, Trig_DrawHoldEntry, Trig_SyncHoldChoices),
        {.label = N_("Clock"), .choices = "{falling}|{rising}", .choice = ChoiceOf(Trigger.holdEdgeChoice)},
        {.label = N_("Data"), .chosen = WhenEquals(Trigger.holdRoleChoice, Index(HoldRole::Data)),
         .press = Trig_SetHoldDataRole},
        {.label = N_("Not Use"), .chosen = WhenEquals(Trigger.holdRoleChoice, Index(HoldRole::NotUsed)),
         .press = Trig_SetHoldNotUsed},
    }}, .knob = Trig_HoldInputKnob};
}

// The pressed time takes the knob.
void Trig_TimeSelectKey(int key) {
    Menu_SetKnobKey(key);
    Menu_RequestSideItemRedraw(SetupTimeKey);
    Menu_RequestSideItemRedraw(HoldTimeKey);
}

// The knob hands its steps to the setter of the time that holds it. The capture FPGA has no setup/hold logic, so
// neither setter changes a time and both stay as stored; with neither time holding it, the knob only runs the pass.
void Trig_SetupHoldTimeKnob(int steps) {
    switch (Menu_KnobKey()) {
    case SetupTimeKey: Trig_WriteSetupTime(steps); return;
    case HoldTimeKey: Trig_WriteHoldTime(steps); return;
    default:
        Acq_RestartAndWait();
        PanelPaintFlags.raise(Panel::Trigger);
    }
}

SideMenuDef HoldTimesMenu() {
    return {.id = SideMenu::TriggerSetupHoldTime, .title = N_("Time"), .keys = {{
        {.label = N_("Setup"), .value = [] { return Trig_FormatTime(Trigger.setupTime); },
         .press = [] { Trig_TimeSelectKey(SetupTimeKey); }, .marked = true},
        {.label = N_("Hold"), .value = [] { return Trig_FormatTime(Trigger.holdTime); },
         .press = [] { Trig_TimeSelectKey(HoldTimeKey); }, .marked = true},
    }}, .knob = Trig_SetupHoldTimeKnob};
}

SideMenuDef InputThresholdsMenu() {
    constexpr int InputKey = 1, LevelKey = 2;
    MenuItemRecord input = ::InputKey(Trigger.thresholdSource, LevelRowLabel, Trig_DrawLevelEntry);
    input.ringed = true;
    // Select takes the chosen input and hands the knob on from its open list to its level.
    input.select = [] {
        if (Menu_KnobKey() != InputKey) return;
        Menu_SetKnobKey(LevelKey);
        Menu_RequestSideItemRedraw(InputKey);
        Menu_RequestSideItemRedraw(LevelKey);
        Menu_RequestListClose();
    };
    return {.id = SideMenu::TriggerSetupHoldThreshold, .title = N_("Threshold"), .keys = {{
        input,
        {.value = [] { return Trig_LevelText(Trigger.thresholdSource); },
         .knob = Trig_ThresholdKnob},
        Trig_PresetKey(LevelPreset::Ttl), Trig_PresetKey(LevelPreset::Ecl),
        {.label = N_("Set to 50%"), .press = [] { Trig_SetLevel50Percent(MenuState.side, Level50PercentKey); }},
    }}};
}
// clang-format on

}  // namespace

namespace {

// Moves the edited input by one row and shows its part on the side keys from key 2 to `lastKey`.
void StepInputCursor(int steps, void (*showChoices)(), int lastKey) {
    if (steps == 0) return;
    const int row = StepRow(SelectedRow(), steps > 0 ? 1 : -1);
    if (row == SelectedRow()) return;
    const int listKey = Menu_ListKey(), previousEntry = Menu_GetListEntry(listKey);
    Trigger.inputCursor = TriggerSourceOf(row);
    showChoices();
    for (int key = 2; key <= lastKey; ++key) Menu_RequestSideItemRedraw(key);
    Menu_RequestListSelectionRedraw(listKey, Menu_GetListEntry(listKey), previousEntry);
}

}  // namespace

void Trig_LogicInputKnob(int steps) {
    constexpr int StateKey = 3;
    StepInputCursor(steps, SyncLogicChoices, StateKey);
}

void Trig_HoldInputKnob(int steps) {
    constexpr int NotUsedKey = 4;
    StepInputCursor(steps, Trig_SyncHoldChoices, NotUsedKey);
}

void Trig_RegisterInputMenus() {
    for (auto&& menu :
         {LogicInputsMenu(), LogicFunctionMenu(), HoldInputsMenu(), HoldTimesMenu(), InputThresholdsMenu()}) {
        Menu_Register(menu);
    }
}

void Trig_SyncHoldChoices() {
    const HoldRole role = Trigger.holdRoles[SelectedRow()];
    Trigger.holdEdgeChoice = IsClock(role) ? static_cast<std::int8_t>(role) : NoChoice;
    Trigger.holdRoleChoice = IsClock(role) ? NoChoice : static_cast<std::int8_t>(role);
}
