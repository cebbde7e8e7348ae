// The side menus that most trigger types share: type, source, coupling, level and mode.
#include <algorithm>
#include <vector>

#include "base/casts.h"
#include "scope/autoset/autoset.h"
#include "scope/display/display_settings.h"
#include "scope/seams/la_hooks.h"
#include "scope/storage/setup/bus_settings.h"
#include "scope/trigger/side_menus.h"
#include "scope/trigger/trigger.h"
#include "scope/trigger/trigger_level.h"
#include "scope/trigger/trigger_menus.h"
#include "scope/ui/menu.h"
#include "scope/ui/menu_state.h"
#include "scope/ui/source_list.h"
#include "scope/ui/source_tags.h"
#include "scope/ui/split_windows.h"
#include "scope/vertical/probe.h"

namespace {

constexpr int OthersKey = 5;

constexpr std::array CouplingNames{"DC", "AC", N_("HF Reject"), N_("LF Reject")};

const SourceList OtherTypes{
    .size = Index(TriggerType::Timeout) + 1,
    .available = [](int code) { return Trig_TypeEntryAvailable(static_cast<TriggerType>(code)); },
    .order = {Index(TriggerType::Runt), Index(TriggerType::RiseFall), Index(TriggerType::Timeout),
              Index(TriggerType::Bus), Index(TriggerType::Logic)}};

const SourceList Sources{.size = Index(TriggerSource::D15) + 1,
                         .available = [](int code) { return Trig_SourceEntryAvailable(TriggerSourceOf(code)); }};

void ChooseSource(TriggerSource source) {
    if (IsChannel(source) || !Trigger.alternate)
        IsDigital(source) ? Trig_SetDigitalSource(source) : Trig_SetSource(source);
}

// The list's rows are the sources on offer now, in the order of their codes, with no row for an input that is not.
TriggerSource SourceAtRow(int row) {
    const std::vector<int> codes = Menu_ListedSourceCodes(Sources);
    return row >= 0 && row < std::ssize(codes) ? TriggerSourceOf(codes[row]) : TriggerSource::Ch1;
}

int RowOfSource(TriggerSource source) {
    const std::vector<int> codes = Menu_ListedSourceCodes(Sources);
    const auto found = std::ranges::find(codes, Index(source));
    return found == codes.end() ? 0 : static_cast<int>(found - codes.begin());
}

std::string SourceRowText(int row) { return Trig_SourceName(SourceAtRow(row)); }

}  // namespace

// A digital channel is its source box, this far behind the rows' text position; the other sources are their names.
void Trig_DrawSourceEntry(const MenuCanvas& row, int entry) {
    const TriggerSource source = SourceAtRow(entry);
    if (IsDigital(source))
        Menu_DrawListSourceBoxAt(row, ListTextLeft + ListSourceBoxOffset, Index(source) - Index(TriggerSource::D0));
    else
        Menu_DrawListRowText(row, Trig_SourceName(source));
}

namespace {

// The rows are the sources on offer now, in the order of their codes. The menu's knob walks them. The list that offers
// the digital channels too has its rows drawn by its painter; that of the analog sources shows them as its texts.
MenuList SourceRows(SideMenu id) {
    MenuList list{.count = [] { return static_cast<int>(Menu_ListedSourceCodes(Sources).size()); },
                  .index = [] { return RowOfSource(Trigger.source); },
                  .text = SourceRowText};
    if (id == SideMenu::TriggerSource) {
        list.drawText = Trig_DrawSourceEntry;
        list.width = ListSourceBoxListWidth;
    }
    return list;
}

constexpr int SourceListKey = 1;

// One entry a turn while the source list is open; with alternate triggering the list ends at the last channel. The
// list holds the digital channels in the menu of the edge-like types; a long list passes over its page markers.
// True when the source changed.
bool StepSource(int count) {
    if (Menu_ListKey() != SourceListKey) return false;
    int code = Index(Trigger.source);
    int position = Menu_MapSourceListIndex(Sources, code, SourceListMap::PositionOfCode);
    Menu_StepTriggerListKnob(count, SourceListKey, Sources, code, position);
    if (code == Index(Trigger.source)) return false;
    ChooseSource(TriggerSourceOf(code));
    return true;
}

bool IsOtherType() { return Trigger.type > TriggerType::Video; }

// What the Others key stands for: the type in force, or else the one that it chose last, the first before any.
TriggerType OtherType() {
    if (Trig_TypeEntryAvailable(Trigger.type)) return Trigger.type;
    const int row = std::clamp(TriggerTypeListPos, 0, Menu_CountSourceListEntries(OtherTypes) - 1);
    return static_cast<TriggerType>(Menu_MapSourceListIndex(OtherTypes, row, SourceListMap::CodeAtPosition));
}

void ChooseOtherType(int code) {
    TriggerTypeListPos = Menu_MapSourceListIndex(OtherTypes, code, SourceListMap::PositionOfCode);
    Trig_SetType(static_cast<TriggerType>(code));
}

// While the Others list is open the knob walks it, and the type follows.
void Trig_TypeKnob(int count) {
    if (Menu_ListKey() != OthersKey) return;
    int code = Index(OtherType());
    int position = Menu_MapSourceListIndex(OtherTypes, code, SourceListMap::PositionOfCode);
    if (Menu_StepTriggerListKnob(count, OthersKey, OtherTypes, code, position)) ChooseOtherType(code);
}

// The key applies its type even when that type is in force already. Before any choice it takes the first row.
void PressOthersKey() {
    TriggerTypeListPos = std::max(TriggerTypeListPos, 0);
    Menu_ToggleSideList(OthersKey);
    const TriggerType type = OtherType();
    if (type != Trigger.type) return ChooseOtherType(Index(type));
    TriggerTypeListPos = Menu_MapSourceListIndex(OtherTypes, Index(type), SourceListMap::PositionOfCode);
    Trig_ReapplyType();
}

constexpr int EdgeKey = 1;

// Keys 1-4 choose edge, delay, pulse width and video; key 5 the Others list and its type. Any key but Edge ends
// autoranging, even on the type in force.
void Trig_TypeMenuKey(int key) {
    if (key != EdgeKey) Autorange_Cancel(ManualChange::Any);
    if (key == OthersKey) return PressOthersKey();
    Menu_RequestListClose();
    Trig_SetType(static_cast<TriggerType>(key - 1));
}

bool IsDelayBlocked() {
    return Disp_IsSplitLayout() || Trigger.type > TriggerType::Delay || IsDigital(Trigger.source) ||
           Trigger.alternate || La_AnyDigitalChannelOn();
}

bool IsAlternateBlocked() {
    return DisplayModeState != DisplayMode::Normal || !IsChannel(Trigger.source) || Bus_AnyOn() ||
           La_AnyDigitalChannelOn() || Trigger.type == TriggerType::Delay || Trigger.type == TriggerType::Timeout;
}

bool IsNotExternal() { return Trigger.source != TriggerSource::Ext; }
bool IsLineSource() { return Trigger.source == TriggerSource::Line; }
bool HasLowLevel() { return HasTwoLevels(Trigger.type); }

constexpr int ExtProbeKey = 2, AlternateKey = 3, AttenuationKey = 4;

// Key 1 opens and closes the source list: the knob walks the list while it is open, and turns to the external
// input's attenuation when it closes on that input. Key 2 is the external probe's kind, key 3 alternate triggering.
void Trig_SourceMenuKey(int key) {
    if (key == SourceListKey) {
        const bool opens = Menu_ListKey() != SourceListKey;
        Menu_ToggleSideList(SourceListKey);
        if (opens) {
            Menu_SetKnobKey(0);
        } else if (Trigger.source == TriggerSource::Ext) {
            Menu_SetKnobKey(AttenuationKey);
        }
        Menu_RequestSideItemRedraw(AttenuationKey);
        Menu_StoreModeSlotSettings(Trig_MenuOfType(Trigger.type));
    } else if (key == ExtProbeKey) {
        Trig_SetExtProbeType(Trigger.extProbeType == ProbeType::Voltage ? ProbeType::Current : ProbeType::Voltage);
    } else if (key == AlternateKey) {
        Trig_SetAlternate(!Trigger.alternate);
        // Alternate triggering offers the channels only: the source list opens again with what it offers now.
        Menu_RequestListReopen(SourceListKey);
    }
}

// The level menu's knob.
void Trig_LevelMenuKnob(int steps) { Trig_StepSourceLevel(-steps, LevelKind::Main); }

// The threshold menu's knob moves the level of the knob key: the low one is key 2 of the types that have two.
void Trig_DualLevelKnob(int steps) {
    constexpr int LowLevelKey = 2;
    const bool low = Menu_KnobKey() == LowLevelKey && HasTwoLevels(Trigger.type);
    Trig_StepSourceLevel(-steps, low ? LevelKind::Low : LevelKind::Main);
}

std::string OtherTypeName(int code) { return Trig_TypeName(static_cast<TriggerType>(code)); }

}  // namespace

void Menu_DrawSourceListImage20(const MenuCanvas& row, int entry) {
    Menu_DrawListImage20(row, Menu_ListedSourceCodeAt(OtherTypes, entry));
}

void Menu_DrawListImage20(const MenuCanvas& row, int code) { Menu_DrawListRowText(row, OtherTypeName(code)); }

namespace {

// The types of the Others key, which the type menu's knob walks.
MenuList OthersList() {
    MenuList list = SourceChoiceList(OtherTypes, OtherType, OtherTypeName, ChooseOtherType);
    list.choose = {};
    list.drawText = Menu_DrawSourceListImage20;
    return list;
}

// clang-format off
SideMenuDef TypeMenu() {
    const auto key = [](TriggerType type, Dynamic<bool> greyed = {}) {
        return MenuItemRecord{.label = Trig_TypeName(type), .chosen = WhenEquals(Trigger.type, type), .greyed = greyed,
                       .press = [type] { Trig_TypeMenuKey(Index(type) + 1); }};
    };
    return {.id = SideMenu::TriggerType, .title = N_("Type"), .keys = {{
        key(TriggerType::Edge), key(TriggerType::Delay, IsDelayBlocked), key(TriggerType::PulseWidth),
        key(TriggerType::Video),
        {.label = N_("Others"), .value = [] { return IsOtherType() ? Trig_TypeName(Trigger.type) : ""; },
         .press = [] { Trig_TypeMenuKey(OthersKey); },
         .list = OthersList()},
    }}, .knob = Trig_TypeKnob};
}

// Select on the source list of the analog source menu: under setup and hold the knob goes on to the external input's
// attenuation. The list closes in any case.
void SelectAnalogSource() {
    if (Trigger.type == TriggerType::SetupHold) {
        Menu_SetKnobKey(AttenuationKey);
        Menu_RequestSideItemRedraw(AttenuationKey);
    }
    Menu_RequestListClose();
}

constexpr int LevelBottomKey = 5, CouplingBottomKey = 3;  // of the trigger bottom menus

// With the knob on the attenuation key and the external input as the source: that input's probe, one step a turn,
// down the list for a clockwise turn and up it otherwise. The attenuation shows on its key and in the level of the
// bottom menu.
bool StepExtAttenuation(int count) {
    if (Menu_KnobKey() != AttenuationKey || Trigger.source != TriggerSource::Ext) return false;
    Trig_SetExtProbeIndex(Trigger.extProbeIndex + (count > 0 ? -1 : 1));
    Menu_RequestSideItemRedraw(AttenuationKey);
    Menu_RequestBottomItemRedraw(LevelBottomKey);
    return true;
}

// What a new source shows again: the highlighted bottom key with the level key, and the keys of the source menu that
// depend on the external input.
void RedrawSourceKeys() {
    Menu_RequestBottomItemRedraw(Menu_SelectedKey());
    Menu_RequestBottomItemRedraw(LevelBottomKey);
    for (const int key : {ExtProbeKey, AlternateKey, AttenuationKey}) Menu_RequestSideItemRedraw(key);
}

// The knob of the source menu of video, runt and rise/fall, whose list holds the analog inputs only.
void Trig_SourceKnob(int count) {
    if (!StepExtAttenuation(count) && StepSource(count)) RedrawSourceKeys();
}

// The knob of the source menu of the edge-like types, whose list holds the digital channels too. Their coupling may
// change with the source, and the list key shows the source.
void Trig_SourceListKnob(int count) {
    if (StepExtAttenuation(count) || !StepSource(count)) return;
    RedrawSourceKeys();
    Menu_RequestBottomItemRedraw(CouplingBottomKey);
    Menu_RequestSideItemRedraw(SourceListKey);
}

SideMenuDef SourceMenu(SideMenu id, void (*knob)(int count)) {
    const auto noExternalInput = [] { return !Trig_ExtInputPresent(); };
    const MenuAction select = id == SideMenu::TriggerAnalogSource ? MenuAction{SelectAnalogSource} : MenuAction{};
    return {.id = id, .title = N_("Source"), .keys = {{
        {.value = [] { return Trig_SourceName(Trigger.source); }, .drawValue = Gui_DrawTriggerSourceItem,
         .press = [] { Trig_SourceMenuKey(SourceListKey); }, .list = SourceRows(id), .select = select},
        {.label = N_("EXT Probe"), .choices = N_("Volt|Current"), .choice = ChoiceOf(Trigger.extProbeType),
         .greyed = IsNotExternal, .hidden = noExternalInput, .press = [] { Trig_SourceMenuKey(ExtProbeKey); }},
        {.label = N_("Alternate"), .choices = N_("Off|On"), .choice = ChoiceOf(Trigger.alternate),
         .greyed = IsAlternateBlocked, .press = [] { Trig_SourceMenuKey(AlternateKey); }},
        {.label = N_("Attenuation"), .value = [] { return std::string(Chan_ProbeText(Trigger.extProbeIndex)); },
         .greyed = IsNotExternal, .hidden = noExternalInput, .knob = knob},
    }}, .knob = knob};
}

SideMenuDef CouplingMenu() {
    const auto key = [](TriggerCoupling coupling) {
        return MenuItemRecord{.label = CouplingNames[Index(coupling)], .chosen = WhenEquals(Trigger.coupling, coupling),
                       .greyed = [coupling] { return !Trig_IsCouplingAvailable(coupling); },
                       .press = [coupling] { Trig_CouplingMenuKey(Index(coupling) + 1); }};
    };
    using enum TriggerCoupling;
    return {.id = SideMenu::TriggerCoupling, .title = N_("Coupling"), .keys = {{
        key(Dc), key(Ac), key(HfReject), key(LfReject),
        {.label = N_("Noise Reject"), .choices = N_("Off|On"), .choice = ChoiceOf(Trigger.noiseReject),
         .greyed = [] { return IsDigital(Trigger.source); }, .press = [] { Trig_CouplingMenuKey(NoiseRejectKey); }},
    }}};
}

SideMenuDef LevelMenu() {
    // Greyed by the source whose level the key centres. For the delay type that is the second stage's: greying it by
    // the first stage's instead would leave the key live where it does nothing, and grey it where it works.
    const auto notChannel = [] { return !IsChannel(Trigger.source); };
    return {.id = SideMenu::TriggerLevel, .title = N_("Level"), .keys = {{
        {.value = Trig_SourceLevelText, .knob = Trig_LevelMenuKnob},
        {},
        Trig_PresetKey(LevelPreset::Ttl), Trig_PresetKey(LevelPreset::Ecl),
        {.label = N_("Set to 50%"), .greyed = notChannel, .press = [] { Trig_SetLevel50Percent(MenuState.side, Level50PercentKey); }},
    }}};
}

// Keys 1 and 2 of the threshold menu: the pressed level takes the knob.
void Trig_LevelSelectKey(int key) {
    constexpr int HighKey = 1, LowKey = 2;
    Menu_RequestListClose();
    Menu_SetKnobKey(key);
    Menu_RequestSideItemRedraw(HighKey);
    Menu_RequestSideItemRedraw(LowKey);
}

// The pulse width has one threshold, runt and rise/fall have two.
SideMenuDef ThresholdMenu() {
    return {.id = SideMenu::TriggerThreshold, .title = N_("Threshold"), .keys = {{
        {.label = [] { return HasLowLevel() ? N_("High") : ""; }, .value = Trig_SourceLevelText,
         .press = [] { Trig_LevelSelectKey(1); }, .knob = Trig_DualLevelKnob},
        {.label = N_("Low"), .value = [] { return Trig_LevelText(Trigger.source, LevelKind::Low); },
         .hidden = [] { return !HasLowLevel(); }, .press = [] { Trig_LevelSelectKey(2); },
         .knob = Trig_DualLevelKnob},
        Trig_PresetKey(LevelPreset::Ttl), Trig_PresetKey(LevelPreset::Ecl),
        {.label = N_("Set to 50%"), .greyed = [] { return !IsChannel(Trigger.source); },
         .press = [] { Trig_SetLevel50Percent(MenuState.side, Level50PercentKey); }},
    }}};
}

SideMenuDef ModeMenu() {
    return {.id = SideMenu::TriggerMode, .title = N_("Mode"), .keys = {Trig_SweepKey(Sweep::Auto), Trig_SweepKey(Sweep::Normal)}};
}
// clang-format on

}  // namespace

void Trig_RegisterSetupMenus() {
    for (auto&& menu : {TypeMenu(), SourceMenu(SideMenu::TriggerSource, Trig_SourceListKnob),
                        SourceMenu(SideMenu::TriggerAnalogSource, Trig_SourceKnob), CouplingMenu(), LevelMenu(),
                        ThresholdMenu(), ModeMenu()}) {
        Menu_Register(menu);
    }
}

// The Others list follows a type that it offers for itself: runt, rise/fall and bus. Edge, pulse width and video
// start it from the top; delay, setup and hold, logic and timeout leave it where it was.
void Menu_SyncTypeListSelection() {
    switch (Trigger.type) {
    case TriggerType::Edge:
    case TriggerType::PulseWidth:
    case TriggerType::Video: TriggerTypeListPos = 0; break;
    case TriggerType::Runt:
    case TriggerType::RiseFall:
    case TriggerType::Bus:
        TriggerTypeListPos = Menu_MapSourceListIndex(OtherTypes, Index(Trigger.type), SourceListMap::PositionOfCode);
        break;
    default: break;
    }
}

int Trig_TypeListPosOf(TriggerType type) {
    if (!Trig_TypeEntryAvailable(type)) return NoTypeListPos;
    return Menu_MapSourceListIndex(OtherTypes, Index(type), SourceListMap::PositionOfCode);
}

MenuItemRecord Trig_PresetKey(LevelPreset preset) {
    const bool ttl = preset == LevelPreset::Ttl;
    return {.label = ttl ? N_("Set to TTL") : N_("Set to ECL"),
            .note = ttl ? "1.4V" : "-1.3V",
            .greyed = IsLineSource,
            .press = [ttl] { Trig_SetLevelPreset(MenuState.bottom, ttl ? TtlPresetKey : EclPresetKey); }};
}

MenuItemRecord Trig_SweepKey(Sweep sweep) {
    return {.label = sweep == Sweep::Auto ? N_("Auto") : N_("Normal"),
            .chosen = WhenEquals(Trigger.sweep, sweep),
            .note = sweep == Sweep::Auto ? N_("(Untriggered Roll)") : "",
            .press = [sweep] { Trig_ModeMenuKey(Index(sweep) + 1); }};
}

// A digital source shows its threshold on the single screen; the split screen shows the source's level text.
std::string Trig_SourceLevelText() {
    if (!IsDigital(Trigger.source) || Disp_IsSplitLayout()) return Trig_LevelText(Trigger.source);
    return Format("%.2fV", La_ThresholdVolts(Index(Trigger.source) - Index(TriggerSource::D0)));
}

const char* Trig_CouplingName() { return ClampedAt(CouplingNames, Index(Trigger.coupling)); }
