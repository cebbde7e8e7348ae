#include "scope/horizontal/run_control.h"

#include "platform/clock.h"
#include "scope/acq/raisers.h"
#include "scope/acq/requests.h"
#include "scope/acq/status.h"
#include "scope/core/leds.h"
#include "scope/core/model.h"
#include "scope/core/system_settings.h"
#include "scope/display/badge_row.h"
#include "scope/display/display_settings.h"
#include "scope/display/overlay/refresh.h"
#include "scope/display/record_bar.h"
#include "scope/display/redraw.h"
#include "scope/horizontal/position.h"
#include "scope/horizontal/position_text.h"
#include "scope/horizontal/scale.h"
#include "scope/hw/trigger_registers.h"
#include "scope/math/fft_settings.h"
#include "scope/search/segment_hooks.h"
#include "scope/search/segment_settings.h"
#include "scope/search/segment_views.h"
#include "scope/trigger/trigger_menus.h"
#include "scope/trigger/trigger_slots.h"
#include "scope/ui/menu.h"
#include "scope/ui/split_windows.h"

namespace {

bool IsSplit() { return DisplayModeState == DisplayMode::Split; }

RunMode ModeOf(bool stopped) { return stopped ? RunMode::Stopped : RunMode::Running; }

bool WantsStop(RunRequest request, bool stopped) {
    return request == RunRequest::Toggle ? !stopped : request == RunRequest::Stop;
}

// Gives back the sweep that was in force before a single shot. False when none was armed.
bool LeaveSingle(TriggerSettings& trigger) {
    if (!(trigger.sequenceFlags & SingleArmed)) return false;
    const bool normal = (trigger.sequenceFlags & NormalSweepChosen) && trigger.type != TriggerType::Video;
    trigger.sequenceFlags = normal ? NormalSweepChosen : 0;
    trigger.sweep = normal ? Sweep::Normal : Sweep::Auto;
    return true;
}

void WriteSweep() {
    Trig_ForEachSlot([](int slot) { Trig_WriteSweepMode(slot, Trigger.sweep); });
}

void Stop() {
    Seg_ReapplyFilters();
    Hor_ClearSavedPositions(MainHorizontal);
    Hw_SetRunState(RunState, RunMode::Stopped);
    if (MainTimebase.roll) {  // a rolling trace shows no position, a stopped one does
        HPositionDisp(MainTimebase, 0);
        PanelPaintFlags.raise(Panel::Timebase);
    }
    SegRunGlyphState = SegRunGlyph::RunTriangle;
}

// Asked to run while it runs: the acquisition thread's stopped-record bookkeeping goes first, then one plain pass.
void KeepRunning() {
    AcqStopFlags = false;
    Seg_DropFiltersForSegments();
    Hw_SetRunState(RunState, RunMode::Running);
    Acq_PlainPassAndWait();
}

void Start() {
    SegRunGlyphState = SegRunGlyph::StopSquare;
    SegRestartPending = true;
    if (LeaveSingle(Trigger)) {
        WriteSweep();
        Trig_RefreshModeItems();
    }
    Seg_DropFiltersForSegments();
    Hw_SetRunState(RunState, RunMode::Running);
    AcqStopFlags = false;
    if (MainTimebase.roll) {  // a rolling trace starts from the trigger point
        Hor_SetPosition(MainTimebase, MainHorizontal, 0);
        Hor_StepPosition(0);
    }
    Seg_LimitTimebase();
    Hor_ClearSavedPositions(MainHorizontal);
    Hor_StepScale(0);
    AcqTriggerState.clear(TriggerState::Triggered);
}

// False when it was running and is to run: the screen then stays as it is.
bool RunStopSingleWindow(RunRequest request) {
    const bool stopped = Hor_IsStopped();
    const bool stop = WantsStop(request, stopped);
    if (!stopped && !stop) {
        KeepRunning();
        return false;
    }
    if (stop != stopped) stop ? Stop() : Start();
    // The acquisition control image is left as it is: its two lowest bits are peak detect and roll, and a change of
    // the run state must switch neither on.

    PanelPaintFlags.raise(Panel::AcqState);
    AppPanelPaintFlags.raise(AppPanel::SampleRate);
    // The record on screen was captured before the change: the bar goes by the settings until the next one.
    RecordFreshFlag = false;
    RecordBarFlags.raise(RecordBar::PickBasis | RecordBar::Refresh);
    OverlayRefreshBits.raise(OverlayRefresh::TriggerMarkers);
    Hor_SetRunStopLeds(RunState);
    return true;
}

// The windows of a split layout that run control acts on, and the one whose state stands for them.
struct WindowGroup {
    unsigned mask;
    int leader;
};

std::optional<WindowGroup> ControlledWindows() {
    if (SystemSettings.splitRunAll) return WindowGroup{AllWindowsStopped, 0};
    const int channel = Menu_GetModeChannel();
    if (channel < 0 || channel >= Sys_AnalogChannelCount) return {};
    return WindowGroup{ChannelBit(channel), channel};
}

// The trigger settings in use are those of the picked window, and keep its single shot as its slot does.
void FollowPickedWindow() {
    const int channel = Menu_GetModeChannel();
    if (channel < 0 || channel >= Sys_AnalogChannelCount) return;
    Trigger.sweep = TriggerChannelRecords[channel].sweep;
    Trigger.sequenceFlags = TriggerChannelRecords[channel].sequenceFlags;
}

bool RunStopSplitWindows(RunRequest request) {
    const auto windows = ControlledWindows();
    if (!windows) {
        Hor_SetRunStopLeds(std::nullopt);
        return false;
    }
    const bool stopped = Hor_IsWindowStopped(windows->leader);
    const bool stop = WantsStop(request, stopped);
    // Windows that start together leave a single shot together, when the leader's was armed.
    const bool leaveSingle = (TriggerChannelRecords[windows->leader].sequenceFlags & SingleArmed) != 0;
    for (int channel = 0; stopped && !stop && leaveSingle && channel < Sys_AnalogChannelCount; ++channel) {
        TriggerSettings& trigger = TriggerChannelRecords[channel];
        if (!HasChannel(windows->mask, channel)) continue;
        LeaveSingle(trigger);
        Trig_WriteSweepMode(channel, trigger.sweep);
    }
    FollowPickedWindow();
    if (stopped && !stop && leaveSingle) Trig_RefreshModeItems();
    Hw_SetRunState(WindowRunBits,
                   static_cast<std::uint8_t>(stop ? WindowRunBits | windows->mask : WindowRunBits & ~windows->mask));
    if (!stopped && !stop) {
        Acq_PlainPassAndWait();
        return false;
    }
    if (!stop && !SystemSettings.splitRunAll) Hor_StepScale(0);
    PanelPaintFlags.raise(SystemSettings.splitRunAll ? Panel::AcqStateAll : Panel::AcqState);
    Hor_SetRunStopLeds(ModeOf(stop));
    return true;
}

// The keys of the segment menus show what a capture allows, and the record length what it takes.
void RedrawSegmentKeys() {
    const auto redrawSide = [](int first, int last) {
        for (int key = first; key <= last; ++key) Menu_RequestSideItemRedraw(key);
    };
    if (MenuState.bottom == BottomMenu::Segments)
        for (int key = 2; key <= 5; ++key) Menu_RequestBottomItemRedraw(key);
    switch (MenuState.side) {
    case SideMenu::SelectSegments:
    case SideMenu::AnalyzeSegments:
    case SideMenu::SegmentMeasure:
    case SideMenu::RecordLength: redrawSide(1, 5); break;
    case SideMenu::SaveSegments:
    case SideMenu::SaveSegmentsRange: redrawSide(3, 5); break;
    default: break;
    }
}

// While segments are captured there is nothing to browse or to save.
void UpdateSegmentState() {
    const bool running = Hor_IsRunning();
    SegmentStatSettings.capturing = running;
    const SideMenu side = MenuState.side;
    if (running) {
        SegmentStatSettings.playing = 0;
        Hor_ResetSegmentCounter();
        SingleKeyActive = false;
        if (side == SideMenu::SegmentMeasure) Seg_ResetSelection();
        if (side == SideMenu::SegmentMeasure || side == SideMenu::SaveSegments || side == SideMenu::SaveSegmentsRange) {
            if (Menu_IsListShown()) Menu_RequestListClose();
        }
    }
    RedrawSegmentKeys();
}

bool ArmSplitWindows() {
    const auto windows = ControlledWindows();
    if (!windows) return false;
    if (Hor_IsWindowStopped(windows->leader)) Hor_RunStop(RunRequest::Run);
    for (int channel = 0; channel < Sys_AnalogChannelCount; ++channel) {
        if (!HasChannel(windows->mask, channel)) continue;
        TriggerChannelRecords[channel].sweep = Sweep::Normal;
        TriggerChannelRecords[channel].sequenceFlags |= SingleArmed;
        Trig_WriteSweepMode(channel, Sweep::Normal);
    }
    FollowPickedWindow();
    return true;
}

bool ArmSingleWindow() {
    if (Trigger.alternate) {
        WindowRunBits = 0;
    } else if (Acquire.mode == AcquireMode::Average) {
        Math_LimitRecordLength();
    }
    if (Trigger.alternate || Hor_IsStopped())
        Hor_RunStop(RunRequest::Run);
    else
        SegRunGlyphState = SegRunGlyph::StopSquare;            // the shot starts a capture of its own
    if (Trigger.sweep == Sweep::Auto && !MainTimebase.roll) {  // a rolling shot ends when the screen is full
        Trigger.sweep = Sweep::Normal;
        WriteSweep();
    }
    Trigger.sequenceFlags |= SingleArmed;
    return Hor_StepScale(0);
}

}  // namespace

void Hor_RunStop(RunRequest request) {
    // The acquisition thread is ending a single shot: its state and LEDs go first.
    constexpr platform::Duration BusyPoll{1};
    while (AcqRunUpdateBusy) platform::Sleep(BusyPoll);
    if (!(IsSplit() ? RunStopSplitWindows(request) : RunStopSingleWindow(request))) return;

    if (!std::exchange(QuietStopFlag, false)) UpdateSegmentState();
    Key_SetLed(false, Led::Single);
    PanelPaintFlags.raise(Panel::SampleRateKey);
}

void Hor_SingleShot() {
    if (!(IsSplit() ? ArmSplitWindows() : ArmSingleWindow())) return;
    Key_SetLed(true, Led::Single);  // first, because the shot may be over before the wait ends
    Trig_RefreshModeItems();        // a single shot triggers in normal mode
    Hw_RequestAcqStateUpdate();
    Acq_RestartAndWait();
    Seg_SetRunState(Hor_IsStopped());
}

void Hor_ForceTrigger() {
    const int channel = IsSplit() ? Menu_GetModeChannel(true) : 0;
    if (channel >= 0) Hw_RequestChannelSync(channel);
    Acq_PlainPassAndWait();
}

void Hor_StartAndWait() {
    IsSplit() ? Hw_SetRunState(WindowRunBits, 0) : Hw_SetRunState(RunState, RunMode::Running);
    Acq_PlainPassAndWait(AcqJob::Rearm);
}

void Hor_HaltAndWait() {
    IsSplit() ? Hw_SetRunState(WindowRunBits, static_cast<std::uint8_t>(ChannelBit(0)))
              : Hw_SetRunState(RunState, RunMode::Stopped);
    Acq_PlainPassAndWait();
}

void Hor_ResetSegmentCounter() {
    SegmentStatSettings.captured = 0;
    PanelPaintFlags.raise(Panel::SegmentCounter);
    PanelEraseFlags.clear(Panel::SegmentCounter);
}

void Hor_SetRunStopLeds(std::optional<RunMode> state) {
    Key_SetLed(state == RunMode::Running, Led::Run);
    Key_SetLed(state == RunMode::Stopped, Led::Stop);
}

void Hor_SetZoomLed(bool on) { Key_SetLed(on, Sys_IsFourChannelModel() ? Led::Zoom : Led::Ch3); }
void Hor_SetEditLed(bool on) { Key_SetLed(on, Led::Variable); }
void Hor_SetAutosetBusyLed(bool on) { Key_SetLed(on, Led::Autoset); }
void Hor_SetAutorangeLed(bool on) { Key_SetLed(on, Led::AutosetUndo); }

void Hor_SetHardcopyLeds() {
    Key_SetLed(HardcopySettings.mode == HardcopyMode::Print, Led::HardcopyPrint);
    Key_SetLed(HardcopySettings.mode != HardcopyMode::Print, Led::HardcopySave);
}

void Hor_RefreshHardcopyLeds() { Hor_SetHardcopyLeds(); }
