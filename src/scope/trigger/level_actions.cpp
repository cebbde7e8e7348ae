// What the LEVEL knob, the presets and the 50 % key do to a trigger level.
#include <initializer_list>

#include "base/casts.h"
#include "base/text.h"
#include "scope/acq/requests.h"
#include "scope/autoset/autoset.h"
#include "scope/core/deferred_action.h"
#include "scope/display/overlay/refresh.h"
#include "scope/display/redraw.h"
#include "scope/horizontal/run_state.h"
#include "scope/hw/trigger_registers.h"
#include "scope/measure/measure.h"
#include "scope/seams/bus_hooks.h"
#include "scope/trigger/trigger_level.h"
#include "scope/trigger/trigger_menus.h"
#include "scope/trigger/trigger_slots.h"
#include "scope/ui/menu.h"
#include "scope/ui/menu_state.h"
#include "scope/ui/message_box.h"
#include "scope/ui/split_windows.h"
#include "scope/vertical/scale.h"

namespace {

struct Threshold {
    float value;
    const char* text;
};

// By ThresholdPreset.
constexpr std::array<Threshold, 8> Thresholds{{{0, ""},
                                               {1.4f, "1.40"},
                                               {2.5f, "2.50"},
                                               {1.65f, "1.65"},
                                               {1.25f, "1.25"},
                                               {-1.3f, "-1.3"},
                                               {3.7f, "3.7"},
                                               {0, "0"}}};

constexpr int BusThresholdKey = 2;

const char* UnitOf(TriggerSource source) {
    const ProbeType probe = IsChannel(source) ? Channels[ChannelOf(source)].probeType : Trigger.extProbeType;
    return probe == ProbeType::Voltage ? "V" : "A";
}

float LevelOf(TriggerSource source, float value) {
    return PixelsOf(value, Trig_LevelStepValue(source) * PixelsPerDivision);
}

bool UsesInputRows() { return Trigger.type == TriggerType::SetupHold || Trigger.type == TriggerType::Logic; }

// The LEVEL knob belongs to the first stage of the delay type, and to no input of the types that have several.
std::optional<TriggerSource> LevelKnobSource() {
    if (Hor_IsRolling() || UsesInputRows() || Trigger.type == TriggerType::Bus) return {};
    const TriggerSource source = Trigger.type == TriggerType::Delay ? TriggerFirstStage.source : Trigger.source;
    return HasLevel(source) ? std::optional(source) : std::nullopt;
}

// Writes the level to every stage that uses it.
void WriteLevel(TriggerSource source) {
    if (IsChannel(source)) {
        Trig_WriteChannelLevels(ChannelOf(source));
    } else if (UsesInputRows()) {
        Trig_RewriteLevels();
    } else {
        const bool firstStage = Trigger.type == TriggerType::Delay && TriggerFirstStage.source == source;
        Trig_WriteLevel(firstStage ? LevelKind::FirstStage : LevelKind::Main, 0);
    }
}

// As the LEVEL knob: the mode slot keeps the new level before it is written to the comparators that use it.
enum class EndsAutorange : bool { No, Yes };
void FinishLevelChange(TriggerSource source, LevelPreset preset, EndsAutorange ends = EndsAutorange::Yes) {
    Trigger.levelPreset = preset;
    Menu_StoreModeSlotSettings(Trig_MenuOfType(Trigger.type));
    WriteLevel(source);
    if (ends == EndsAutorange::Yes) Autorange_Cancel(ManualChange::Any);
    Ovl_ShowTriggerLevel();
    Acq_RestartAndWait();
    PanelPaintFlags.raise(Panel::Trigger);
}

// A preset that is out of reach gives the end of the range on its own side.
void SetPreset(TriggerSource source, LevelPreset preset, LevelKind kind = LevelKind::Main) {
    if (!HasLevel(source) || Hor_IsRolling()) return;
    const bool ttl = preset == LevelPreset::Ttl;
    const float value = Thresholds[Index(ttl ? ThresholdPreset::Ttl : ThresholdPreset::Ecl)].value;
    const float level = LevelOf(source, value);
    const LevelBand band = Trig_LevelBand(source);
    Trig_StoreLevel(source, kind, band.contains(level) ? level : static_cast<float>(ttl ? band.top : band.bottom));
    if (source == TriggerSource::Ext && band.contains(level)) {
        TriggerLevelTexts[Index(source)] = Format("%.2f%s", value, UnitOf(source));
        Trig_SaveLevelTexts();
    }
    // A preset ends autoranging from the edge trigger's menu only.
    FinishLevelChange(source, preset,
                      MenuState.bottom == BottomMenu::TriggerEdge ? EndsAutorange::Yes : EndsAutorange::No);
}

// An extreme that cannot be measured counts as the edge of the screen. The threshold of the logic and setup/hold
// inputs is not centred: the action only stores and writes what is set.
void CentreLevel(int channel, const TriggerSettings& stage) {
    const LevelBand screen = ScreenBand(Channels[channel]);
    int sum =
        Meas_ChannelMaxPixels(channel).value_or(screen.top) + Meas_ChannelMinPixels(channel).value_or(screen.bottom);
    const bool triggerDropsDc = stage.coupling == TriggerCoupling::Ac || stage.reject == TriggerReject::Lf;
    if (Channels[channel].coupling == Coupling::Dc && triggerDropsDc) {
        TriggerAcOffset = sum / 2;
        sum -= 2 * TriggerAcOffset;
    }
    if (!UsesInputRows())
        Trig_StoreLevel(TriggerSourceOf(channel), LevelKind::Main, static_cast<float>((sum >> 1) - 1));
    FinishLevelChange(TriggerSourceOf(channel), LevelPreset::None);
}

// The open side menu's items that show the level which the LEVEL knob moves, and the level key of the trigger menu.
void RedrawLevelItems() {
    constexpr int LevelKey = 5;  // of the trigger menus that show the level
    if (Trig_MenuShowsLevel(MenuState.bottom)) Menu_RequestBottomItemRedraw(LevelKey);
    using enum SideMenu;
    const SideMenu side = MenuState.side;
    const auto redraw = [](std::initializer_list<int> keys, bool withList) {
        for (const int key : keys) Menu_RequestSideItemRedraw(key);
        if (withList && Menu_IsListShown()) Menu_RequestListRedraw();
    };
    if (side == TriggerLevel) {
        const BottomMenu bottom = MenuState.bottom;
        const bool firstStage = bottom == BottomMenu::TriggerDelay && Trigger.source == TriggerFirstStage.source;
        if (bottom == BottomMenu::TriggerEdge || bottom == BottomMenu::TriggerTimeout || firstStage) redraw({1}, false);
    } else if (side == TriggerThreshold) {
        redraw({1}, false);
    } else if (side == TriggerDigitalLevel || side == TriggerDigitalThreshold) {
        redraw({1, 2}, true);
    } else if (side == DigitalThresholds || side == Bus1ParallelThreshold || side == Bus2ParallelThreshold ||
               Bus_IsThresholdMenuShown()) {
        redraw({2, 3}, true);
    }
}

}  // namespace

TriggerSource Trig_EditedLevelSource() { return UsesInputRows() ? Trigger.thresholdSource : Trigger.source; }

void Trig_LevelKnob(int steps) {
    const auto source = LevelKnobSource();
    if (!source) return;
    Trig_StepLevel(steps, *source);
    Trigger.levelPreset = LevelPreset::None;
    Menu_StoreModeSlotSettings(Trig_MenuOfType(Trigger.type));
    WriteLevel(*source);

    PanelPaintFlags.raise(Panel::Trigger);
    if (!Trig_MenuShowsLevel(MenuState.bottom)) PanelPaintFlags.raise(Panel::TriggerLevelPopup);
    RedrawLevelItems();
    if (Hor_GetDeferredAction() == DeferredAction::None) Acq_RestartAndWait();
}

void Trig_LevelToZero() {
    const auto source = LevelKnobSource();
    if (!source || !Trig_LevelBand(*source).contains(0)) return;
    Trig_StoreLevel(*source, LevelKind::Main, 0);
    Trig_LevelKnob(0);
}

void Trig_StepSourceLevel(int steps, LevelKind kind) {
    const TriggerSource source = Trig_EditedLevelSource();
    if (!HasLevel(source) || Hor_IsRolling()) return;
    Trig_StepLevel(steps, source, kind);
    FinishLevelChange(source, LevelPreset::None);
}

void Trig_SetSourceLevels(std::initializer_list<LevelValue> levels) {
    const TriggerSource source = Trig_EditedLevelSource();
    if (!HasLevel(source) || Hor_IsRolling()) return;
    for (const LevelValue& level : levels) {
        Trig_StoreLevel(source, level.kind, Trig_LevelBand(source).limit(LevelOf(source, level.value)));
        // A level of its own: the threshold preset of the channel no longer names it.
        Trig_StepLevel(0, source, level.kind);
    }
    FinishLevelChange(source, LevelPreset::None);
}

// The runt and rise/fall menus show the preset keys too, and there they do nothing. A remote command comes from no
// menu: it takes its preset whichever menu the screen shows, and sets the low level of the types that have one, which
// the keys cannot reach (a command that changed nothing would still report success).
void Trig_SetLevelPreset(BottomMenu menu, int key, LevelKind kind) {
    if (menu == BottomMenu::TriggerRunt || menu == BottomMenu::TriggerRiseFall) return;
    if (key != TtlPresetKey && key != EclPresetKey) return;
    if (Trigger.type == TriggerType::Video) return;  // no level to set
    const LevelPreset preset = key == TtlPresetKey ? LevelPreset::Ttl : LevelPreset::Ecl;
    SetPreset(Trig_EditedLevelSource(), preset, HasTwoLevels(Trigger.type) ? kind : LevelKind::Main);
}

void Trig_SetDelayLevelPreset(LevelPreset preset) { SetPreset(TriggerFirstStage.source, preset); }

// Side key 5 of the level menus keeps silent where the action cannot centre the level; the set-to-50 % key of the
// panel and the remote command (key 0) say so.
void Trig_SetLevel50Percent(SideMenu menu, int key) {
    if (Hor_IsRolling()) return;
    const bool fromSoftKey = key == Level50PercentKey;
    const bool busMenu = menu == MenuState.side && Bus_IsThresholdMenuShown();
    const bool bus = busMenu || Trigger.type == TriggerType::Bus;
    const TriggerSource source = bus ? TriggerSourceOf(Bus_ThresholdChannel()) : Trig_EditedLevelSource();
    // The level menus of runt and rise/fall have the key too and keep silent; video has no level to centre.
    const bool video = !bus && Trigger.type == TriggerType::Video;
    if (!IsChannel(source) || video || (!bus && HasTwoLevels(Trigger.type))) {
        if (!fromSoftKey || video) Msg_Show(Message::NotInThisMode);
        return;
    }
    CentreLevel(ChannelOf(source), Trigger);
    if (busMenu) {
        Menu_SetKnobKey(BusThresholdKey);
        Menu_RequestListClose();
        Bus_ThresholdStep(0, ChannelOf(source));
    }
}

void Trig_SetDelayLevel50Percent() {
    if (IsChannel(TriggerFirstStage.source) && !Hor_IsRolling())
        CentreLevel(ChannelOf(TriggerFirstStage.source), TriggerFirstStage);
}

// Unlike a level of the edge trigger, a threshold may lie off the screen.
void Trig_SetThresholdPreset(int channel, ThresholdPreset preset) {
    if (channel >= MaxChannels || !HasLevel(Trigger.source) || Hor_IsRolling()) return;
    const TriggerSource source = TriggerSourceOf(channel);
    const Threshold& threshold = Thresholds[Index(preset)];
    const int reach = ThresholdPresetLimit[Channels[channel].scaleIndex];
    const float wanted =
        preset == ThresholdPreset::User ? TriggerLevelTable[channel] : LevelOf(source, threshold.value);
    const float level = LevelBand{-reach, reach}.limit(wanted);

    Trig_StoreLevel(source, LevelKind::Main, level);
    FinishLevelChange(source, LevelPreset::None);
    Bus_ThresholdStep(0, channel);
    ChannelThresholdPresets[channel] = preset;
    if (preset == ThresholdPreset::User) return;
    TriggerLevelTexts[channel] =
        (level == wanted ? threshold.text : Format("%.2f", Trig_GetLevelValue(source))) + UnitOf(source);
    Trig_SaveLevelTexts();
}
