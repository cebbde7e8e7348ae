// Changing the trigger's type, source and modes.
#include "scope/trigger/trigger.h"

#include <algorithm>

#include "base/casts.h"
#include "scope/acq/display_mode.h"
#include "scope/acq/raisers.h"
#include "scope/acq/requests.h"
#include "scope/autoset/autoset.h"
#include "scope/core/model.h"
#include "scope/display/display_settings.h"
#include "scope/display/overlay/refresh.h"
#include "scope/display/redraw.h"
#include "scope/horizontal/position.h"
#include "scope/horizontal/scale.h"
#include "scope/hw/presence.h"
#include "scope/hw/trigger_registers.h"
#include "scope/seams/bus_hooks.h"
#include "scope/seams/la_hooks.h"
#include "scope/trigger/trigger_level.h"
#include "scope/trigger/trigger_menus.h"
#include "scope/trigger/trigger_slots.h"
#include "scope/trigger/trigger_time.h"
#include "scope/ui/menu.h"
#include "scope/ui/menu_ids.h"
#include "scope/ui/split_windows.h"
#include "scope/vertical/probe.h"

namespace {

TriggerCoupling SavedVideoCoupling = TriggerCoupling::Dc;

bool NeedsAnalogChannel(TriggerType type) { return type == TriggerType::Video || HasTwoLevels(type); }

void LoadStage(TriggerSettings& stage) {
    Trig_CopyExternalInput(Trigger, stage);
    Trigger = stage;
    Trig_UpdateTimeCounts();
}

void ChangeType(TriggerType type) {
    const TriggerType old = Trigger.type;
    if (type == TriggerType::Delay) {
        TriggerFirstStage = Trigger;
        LoadStage(TriggerDelayStage);
    } else if (old == TriggerType::Delay) {
        LoadStage(TriggerFirstStage);
    }
    if (type == TriggerType::Video) SavedVideoCoupling = Trigger.coupling;
    if (old == TriggerType::Video) Trigger.coupling = SavedVideoCoupling;
    Trigger.type = type;
    Trig_FixSourceForType(type, Trigger.source);
}

// Re-plans the timebase, whose roll mode and offsets depend on the trigger.
void ReapplyTimebase() {
    Hor_SetScale(DisplayModeState, MainTimebase, MainHorizontal, MainTimebase.index);
    Hor_ApplyShownPositions();
}

// A type just chosen is kept in the mode slot and goes to the hardware from there: the live record, or in a split
// layout the picked window's own, which the store has just brought up to date. Its level line shows, and the timebase
// follows a sweep that came with it, as each delay stage has its own.
void ApplyNewType(Sweep oldSweep) {
    Menu_StoreModeSlotSettings(Trig_MenuOfType(Trigger.type));
    const int slot = Menu_ModeSlot();
    Trig_ApplyType(slot, Disp_IsSplitLayout() ? TriggerChannelRecords[static_cast<std::size_t>(slot)] : Trigger);
    if (Trigger.sweep != oldSweep) ReapplyTimebase();
    Ovl_ShowTriggerLevel();
    Acq_RestartAndWait();
    PanelPaintFlags.raise(Panel::Trigger);
}

// The level's code depends on the coupling and the slope, for the external input.
void WriteCouplingAndLevels(int slot) {
    Trig_WriteCoupling(slot, Trigger);
    Trig_WriteBothLevels(slot);
}

// After a change of coupling or slope. The delay type has a single level whose code depends on them, the external
// input's; the channels' comparator codes do not.
void RewriteFilteredLevels(int slot) {
    if (Trigger.type == TriggerType::Delay) return Trig_WriteLevel(LevelKind::External, slot);
    Trig_WriteBothLevels(slot);
}

void WriteCouplingAndFilteredLevels(int slot) {
    Trig_WriteCoupling(slot, Trigger);
    RewriteFilteredLevels(slot);
}

void RefreshExternalLevel() {
    Trig_StepLevel(0, TriggerSource::Ext);
    Menu_StoreModeSlotSettings(Trig_MenuOfType(Trigger.type));
    PanelPaintFlags.raise(Panel::Trigger);
}

}  // namespace

bool Trig_SetType(TriggerType type) {
    if (type == Trigger.type) return true;
    if (type == TriggerType::Delay && Trigger.type != TriggerType::Edge) return false;
    if (type == TriggerType::Timeout && Trigger.alternate) Trig_SetAlternate(false);

    const Sweep oldSweep = Trigger.sweep;
    ChangeType(type);
    if (type == TriggerType::Bus) Bus_PrepareTrigger();
    if (Trig_IsTriggerMenu(MenuState.bottom)) Menu_SwitchBottomMenu(Trig_MenuOfType(type));
    ApplyNewType(oldSweep);
    return true;
}

void Trig_SetTypeAsCommanded(TriggerType type) {
    if (type == Trigger.type) return;
    const Sweep oldSweep = Trigger.sweep;
    ChangeType(type);
    if (type == TriggerType::Bus) Bus_PrepareTrigger();
    ApplyNewType(oldSweep);
}

void Trig_CopyExternalInput(const TriggerSettings& from, TriggerSettings& to) {
    to.extLevel = from.extLevel;
    to.extProbeType = from.extProbeType;
    to.extProbeIndex = from.extProbeIndex;
    to.extProbeIndex2 = from.extProbeIndex2;
}

void Trig_ReapplyType() {
    Trig_ApplyType(SharedTriggerSlot, Trigger);
    Ovl_ShowTriggerLevel();
    Trig_FinishChange();
}

// The delay type gives way to the digital channels: its first stage comes back as an edge trigger. The bottom menu in
// force is that of the digital channels, so no trigger menu is switched.
void Trig_ResetToEdge() {
    if (Trigger.type == TriggerType::Edge) return;
    const Sweep oldSweep = Trigger.sweep;
    ChangeType(TriggerType::Edge);
    ApplyNewType(oldSweep);
}

void Trig_FixSourceForType(TriggerType type, TriggerSource source) {
    if (NeedsAnalogChannel(type) && !IsChannel(source)) {
        Trigger.source = TriggerSource::Ch1;
        Trigger.sourceListPos = 0;
    }
    if (type == TriggerType::Timeout && source != TriggerSource::Ext) Trigger.coupling = TriggerCoupling::Dc;
}

void Trig_SetSource(TriggerSource source) {
    Autorange_Cancel(ManualChange::Any);
    Trigger.source = source;
    Trigger.sourceListPos = static_cast<std::int8_t>(Trig_SourceToListPos(source));
    if (!Trig_IsCouplingAvailable(Trigger.coupling) || Trigger.type == TriggerType::Timeout)
        Trigger.coupling = TriggerCoupling::Dc;

    if (IsDigital(source)) La_SelectTriggerSource(Index(source) - Index(TriggerSource::D0));
    Trig_StepLevel(0, source);
    Trig_StepLevel(0, source, LevelKind::Low);
    if (Trigger.alternate) {
        Trig_WriteBothLevels(Trig_LevelSlot(source));
    } else {
        Trigger.type == TriggerType::Delay ? Trig_WriteSourceB(SharedTriggerSlot, Trigger)
                                           : Trig_WriteSourceA(SharedTriggerSlot, Trigger);
        WriteCouplingAndLevels(SharedTriggerSlot);
    }
    Hor_ApplyShownPositions();  // the skews are measured from the source
    Ovl_ShowTriggerLevel();
    PanelPaintFlags.raise(Panel::Counter);
    Trig_FinishChange();
}

void Trig_SetDigitalSource(TriggerSource source) {
    Autorange_Cancel(ManualChange::Any);
    Trigger.source = source;
    Trigger.sourceListPos = static_cast<std::int8_t>(Trig_SourceToListPos(source));
    Trigger.coupling = TriggerCoupling::Dc;
    if (HwPresence.laModule) {
        La_SelectTriggerSource(Index(source) - Index(TriggerSource::D0));
        Acq_RequestTrigger(SharedTriggerSlot);
        Acq_PlainPassAndWait();
    }
    // Kept beyond the bare source change: without the mode slot a change of display mode would bring the old source
    // back, and the readout and the counter would go on naming it.
    Menu_StoreModeSlotSettings(Trig_MenuOfType(Trigger.type));
    PanelPaintFlags.raise(Panel::Trigger | Panel::Counter);
}

bool Trig_IsCouplingAvailable(TriggerCoupling coupling) {
    if (Trigger.source == TriggerSource::Ext) return coupling != TriggerCoupling::LfReject;
    return Trigger.type != TriggerType::Timeout && !IsDigital(Trigger.source);
}

// A coupling key on the coupling in force changes nothing, but still writes it with the levels that depend on it.
void Trig_CouplingMenuKey(int key) {
    bool changed = true;
    if (key == NoiseRejectKey) {
        if (IsDigital(Trigger.source)) return;  // greyed: the digital channels have no noise rejection
        Trigger.noiseReject = !Trigger.noiseReject;
    } else {
        const auto coupling = static_cast<TriggerCoupling>(key - 1);
        if (!Trig_IsCouplingAvailable(coupling)) return;
        changed = std::exchange(Trigger.coupling, coupling) != coupling;
    }
    if (changed) Autorange_Cancel(ManualChange::Any);
    Trig_FinishChange(WriteCouplingAndFilteredLevels);
}

void Trig_SetSlope(Slope slope) {
    (Trigger.type == TriggerType::RiseFall ? Trigger.riseFallSlope : Trigger.slope) = slope;
    Autorange_Cancel(ManualChange::Any);
    Trig_FinishChange([](int slot) {
        Trigger.type == TriggerType::Delay ? Trig_WriteSlopeMode(slot, Trigger) : Trig_WriteSlope(slot, Trigger);
        RewriteFilteredLevels(slot);
    });
}

void Trig_SetPolarity(Polarity polarity) {
    if (Trigger.type == TriggerType::Runt) {
        Trigger.runtPolarity = polarity;
    } else if (polarity != Polarity::Either) {
        (Trigger.type == TriggerType::Video ? Trigger.videoPolarity : Trigger.pulsePolarity) = polarity;
    }
    Trig_FinishChange([](int slot) {
        Trig_WritePolarity(slot, Trigger);
        Trig_WriteBothLevels(slot);
    });
}

// The roll mode follows the sweep; a change of it plans the timebase again, which waits for the acquisition itself.
// The mode key of the delay menu shares its side menu with the holdoff: a sweep chosen there leaves autoranging on,
// and the timebase is not planned again.
void Trig_ModeMenuKey(int key) {
    const auto sweep = static_cast<Sweep>(key - 1);
    const bool changed = std::exchange(Trigger.sweep, sweep) != sweep;
    const bool delayMenu = MenuState.bottom == BottomMenu::TriggerDelay;
    if (changed && !delayMenu) Autorange_Cancel(ManualChange::Any);
    Trigger.sequenceFlags = static_cast<std::uint8_t>((Trigger.sequenceFlags & ~NormalSweepChosen) |
                                                      (sweep == Sweep::Normal ? NormalSweepChosen : 0));
    Menu_StoreModeSlotSettings(Trig_MenuOfType(Trigger.type));
    const bool rolled = MainTimebase.roll;
    Trig_SetSweepMode(sweep);
    PanelPaintFlags.raise(Panel::Trigger);
    if (changed && !delayMenu && rolled != static_cast<bool>(MainTimebase.roll) && Hor_StepScale(0)) return;
    Acq_RestartAndWait();
}

void Trig_SetAlternate(bool on) {
    Autorange_Cancel(ManualChange::Any);
    Trigger.alternate = on;
    if (on) {
        TriggerTypeListPos = 0;
        Trig_EnterAlternateMode();
        if (Trigger.sequenceFlags & SingleArmed) Hw_RequestAcqStateUpdate();
    } else {
        Trig_LeaveAlternateMode(DisplayMode::Normal);
    }
    Trig_FinishChange();
}

void Trig_EnterAlternateMode() {
    Hw_ResetDisplayMode();
    Hw_SetDisplayMode(ViewKind::Normal);
    ReapplyTimebase();
    OverlayRefreshBits.raise(OverlayRefresh::TriggerLevel);
}

// The acquisition leaves the trigger pointing at whichever channel had its turn last.
void Trig_LeaveAlternateMode(DisplayMode next) {
    Trig_ApplyType(SharedTriggerSlot, Trigger);
    OverlayRefreshBits.raise(OverlayRefresh::TriggerLevel);
    if (next != DisplayMode::Normal) return;  // that view sets up the rest
    Hw_SetDisplayMode(ViewKind::Normal);
    ReapplyTimebase();
}

void Trig_SetExtProbeType(ProbeType type) {
    Trigger.extProbeType = type;
    RefreshExternalLevel();
}

void Trig_SetExtProbeIndex(int probeIndex) {
    Chan_ClearAutoProbeFlag(Index(TriggerSource::Ext), ProbeChangedByHand);
    Trigger.extProbeIndex = Trigger.extProbeIndex2 =
        static_cast<std::int8_t>(std::clamp(probeIndex, 0, ProbeIndexCount - 1));
    RefreshExternalLevel();
}

bool Trig_ExtInputPresent() { return !Sys_IsFourChannelModel(); }

bool Trig_SourceEntryAvailable(TriggerSource source) {
    if (IsChannel(source)) return ChannelOf(source) < Sys_AnalogChannelCount;
    if (NeedsAnalogChannel(Trigger.type)) return false;
    if (IsDigital(source)) {
        const bool fitted = Index(source) - Index(TriggerSource::D0) < LaChannelCount;
        return fitted && !Trigger.alternate && Trigger.type != TriggerType::Delay;
    }
    return source == TriggerSource::Line || (source == TriggerSource::Ext && Trig_ExtInputPresent());
}

// The position that a source keeps in the trigger record. A two-channel model has no CH3 and CH4, so its codes from
// EXT on move two places up; the video, runt and rise/fall types offer no external input, which moves the rest two
// more. The four-channel model keeps the codes, but for those types.
constexpr int AbsentChannelPlaces = 2;
constexpr int AbsentExternalPlaces = 2;

int Trig_SourceToListPos(TriggerSource source) {
    const int code = Index(source);
    const bool channelsOnly = NeedsAnalogChannel(Trigger.type);
    if (Sys_IsFourChannelModel())
        return channelsOnly && code > Index(TriggerSource::Ch4) ? code - AbsentExternalPlaces : code;
    if (code < Index(TriggerSource::Ch3)) return code;
    return code - AbsentChannelPlaces - (channelsOnly ? AbsentExternalPlaces : 0);
}

TriggerSource Trig_ListPosToSource(int position) {
    const bool channelsOnly = NeedsAnalogChannel(Trigger.type);
    const int lastChannel = Sys_AnalogChannelCount - 1;
    int code = position;
    if (!Sys_IsFourChannelModel() && position > lastChannel)
        code += AbsentChannelPlaces + (channelsOnly ? AbsentExternalPlaces : 0);
    else if (channelsOnly && position > lastChannel)
        code += AbsentExternalPlaces;
    if (position < 0 || code > Index(TriggerSource::D15)) return TriggerSource::Ch1;
    return TriggerSourceOf(code);
}

bool Trig_TypeEntryAvailable(TriggerType type) {
    if (HasTwoLevels(type) || type == TriggerType::Timeout) return true;
    if (Disp_IsSplitLayout() || Trigger.alternate || DisplayModeState == DisplayMode::Xy) return false;
    // The logic trigger looks at the digital channels, which come with a probe.
    return type == TriggerType::Bus ? Bus_TriggerAvailable()
                                    : type == TriggerType::Logic && HwPresence.laModule && LaChannelCount > 0;
}
