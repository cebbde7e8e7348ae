// Splitting the screen into windows and joining it again, and the settings that each window keeps in its slot.
#include "scope/ui/split_windows.h"

#include <utility>

#include "base/casts.h"
#include "scope/acq/display_mode.h"
#include "scope/acq/raisers.h"
#include "scope/acq/requests.h"
#include "scope/core/leds.h"
#include "scope/core/model.h"
#include "scope/core/system_settings.h"
#include "scope/cursor/cursor.h"
#include "scope/cursor/cursor_settings.h"
#include "scope/display/overlay/refresh.h"
#include "scope/display/redraw.h"
#include "scope/display/trace_order.h"
#include "scope/horizontal/position.h"
#include "scope/horizontal/run_control.h"
#include "scope/horizontal/scale.h"
#include "scope/math/math_settings.h"
#include "scope/measure/measure.h"
#include "scope/seams/bus_hooks.h"
#include "scope/storage/files/browser.h"
#include "scope/storage/setup/bus_settings.h"
#include "scope/trigger/trigger.h"
#include "scope/trigger/trigger_menus.h"
#include "scope/trigger/trigger_time.h"
#include "scope/ui/menu.h"
#include "scope/ui/menu_form.h"
#include "scope/ui/message_box.h"
#include "scope/ui/view_steps.h"
#include "scope/vertical/channel.h"
#include "scope/vertical/draw_order.h"

namespace {

// With SavedTimebase, SavedAcquire and TriggerMainRecord: the single window while the screen is split.
HorizontalRecord SavedHorizontal;
TraceOrderRecord SavedTraceOrder;

// Set by the Full Screen key for the join that follows: the single window then takes the settings of the window of
// `source`, the source selected when the key was pressed, and not those it had before the split.
struct FullScreenRequestRecord {
    bool requested = false;
    TraceSource source = TraceSource::None;
};
FullScreenRequestRecord FullScreenRequest;

void ShowRunState(bool stopped) {
    RunState = stopped ? RunMode::Stopped : RunMode::Running;
    Hor_SetRunStopLeds(RunState);
}

void DisarmSingleShot(TriggerSettings& record) {
    if (!(record.sequenceFlags & SingleArmed)) return;
    const bool normal = (record.sequenceFlags & NormalSweepChosen) && record.type != TriggerType::Video;
    record.sequenceFlags = normal ? NormalSweepChosen : 0;
    record.sweep = normal ? Sweep::Normal : Sweep::Auto;
    Hw_RequestAcqStateUpdate();
    Key_SetLed(false, Led::Single);
}

void Menu_SaveSingleWindow() {
    SavedTimebase = MainTimebase;
    SavedAcquire = Acquire;
    TriggerMainRecord = Trigger;
    SavedHorizontal = MainHorizontal;
    SavedTraceOrder = LiveTraceOrder;
    BusDecodeSettings.savedOn = BusDecodeSettings.on;
}

// The single window takes over the settings of one slot, and in the normal view its cursors too.
void AdoptSlot(int slot, DisplayMode next) {
    MainTimebase = WindowTimebases[slot];
    Acquire = WindowAcquire[slot];
    Trigger = TriggerChannelRecords[slot];

    // The level lines keep their place in divisions: their rows scale with the windows' heights, 240 rows split and 400
    // single. The time cursors count display points, which do not change with the window.
    if (next == DisplayMode::Normal) {
        CursorSets.main = CursorSets.split[slot];
        for (std::int16_t* row : {&CursorSets.main.levelPosA, &CursorSets.main.levelPosB}) *row = *row * 400 / 240;
    }
    ShowRunState(Hor_IsWindowStopped(slot));
    Hw_SetRunState(RunState, RunState.load());
    Disp_RaiseSelectedSource();
}

// The drawing order that the single window had when the screen was split, with the list of traces it gives; the
// display controller learns it from Chan_UpdateTraceOrder.
void Menu_RestoreTraceOrder() {
    LiveTraceOrder = SavedTraceOrder;
    TraceOrder = Chan_BuildTraceOrder(LiveTraceOrder);
}

void RestoreSingleWindow() {
    MainTimebase = SavedTimebase;
    Acquire = SavedAcquire;
    Trigger = TriggerMainRecord;
    MainHorizontal = SavedHorizontal;
    BusDecodeSettings.on = BusDecodeSettings.savedOn;
    Menu_RestoreTraceOrder();
    DisplaySettings.selectedTrace = Chan_GetFirstShownTrace();
    Chan_UpdateTraceOrder();
    Hor_SetRunStopLeds(RunState);
}

// A window that waits for its single shot goes on waiting for it on the full screen, in normal sweep.
void KeepSingleShot() {
    if (!(Trigger.sequenceFlags & SingleArmed)) return;
    if (Trigger.sweep == Sweep::Auto && !MainTimebase.roll) Trigger.sweep = Sweep::Normal;
    Hw_RequestAcqStateUpdate();
    Key_SetLed(true, Led::Single);
}

void Menu_RestoreWindowSettings(DisplayMode next) {
    const int fromSlot =
        std::exchange(FullScreenRequest.requested, false) ? Menu_SlotOfSource(FullScreenRequest.source) : -1;
    // The slot is taken over before the slots give up their single shots.
    if (fromSlot >= 0) {
        DisplaySettings.selectedTrace = FullScreenRequest.source;
        AdoptSlot(fromSlot, next);
    }
    for (TriggerSettings& record : TriggerChannelRecords) DisarmSingleShot(record);
    DisplaySettings.displayLayout = DisplayLayout::Single;
    fromSlot >= 0 ? KeepSingleShot() : RestoreSingleWindow();
    DisplayModeState = next;
    if (next != DisplayMode::Normal) Trigger.alternate = 0;
    Trig_RebuildDerived();
    Cursor_SelectActiveSet();
    Cursor_SetSource(CursorSourceOf(DisplaySettings.selectedTrace));
    Bus_RefreshDecodeLayout();
    Meas_FollowLayout();
}

void CloseMenus() {
    MenuState.pendingBottom = BottomMenu::None;
    Menu_RequestSideMenuClose();
    Menu_RequestBottomMenuClose();
}

void Menu_LeaveSplitWindows() {
    Menu_RestoreWindowSettings(DisplayMode::Normal);
    // The display mode follows the restore, since the single window's alternate triggering chooses its layout.
    Hw_SetDisplayMode(ViewKind::Normal);
    if (Trigger.alternate) Trig_EnterAlternateMode();
    Menu_ReplanMainTimebase(PositionCheck::Clamp);
    Menu_ReapplyAcquireSettings();
    Menu_SyncTypeListSelection();
    Trig_ApplyType(SharedTriggerSlot, Trigger);
    Hor_ApplyPosition(DisplayMode::Normal);
    Acq_RestartAndWait();
    Disp_RequestWaveWindowRedraw();
    OverlayRefreshBits.raise(OverlayRefresh::PositionMarkers | OverlayRefresh::AllLabels);
}

// The channels whose windows have had their timebase, trigger and acquisition set up since the screen was split.
unsigned WindowsSetUp = 0;

void SetUpWindowOf(int channel) {
    HorizontalSettings& timebase = WindowTimebases[channel];
    TriggerChannelRecords[channel].source = TriggerSourceOf(channel);
    Trig_ApplyType(channel, TriggerChannelRecords[channel]);
    Hor_ClearSavedPositions(HorizontalRecords[channel]);
    Hor_SetScale(DisplayMode::Split, timebase, HorizontalRecords[channel], timebase.index, channel);
    Hor_ApplyPosition(DisplayMode::Split, channel);
    Hw_RequestChannelUpdate(WindowAcquire[channel].mode, channel);
    WindowsSetUp |= ChannelBit(channel);
}

// A window of the two-window layout that shows nothing: its channel is off, or it has none and no reference either.
bool ShowsNothing(int window) {
    const TraceSource picked = DisplaySettings.splitWindowSource[window];
    if (picked == TraceSource::None) return Menu_GetShownRefOfSlot(window) == TraceSource::None;
    return IsChannel(picked) && !Channels[ChannelOf(picked)].display;
}

// In the two-window layout a channel takes the window that the order of the shown slots gives it, as on splitting,
// unless another source holds that window; else a window whose channel is off. False when it gets none.
bool ClaimTwoWindowPlace(int channel) {
    auto& sources = DisplaySettings.splitWindowSource;
    const TraceSource source = ChannelSource(channel);
    const auto claim = [&](int window) {
        sources[window] = source;
        return true;
    };
    for (const int window : {0, 1}) {
        if (sources[window] == source) return true;
        if (sources[window] == TraceSource::None && Menu_GetShownChannelOfSlot(window) == source) return claim(window);
    }
    for (const int window : {0, 1})
        if (sources[window] != TraceSource::None && ShowsNothing(window)) return claim(window);
    return false;
}

// Two windows hold two sources. A third channel splits the screen in four, as splitting with it on would; each
// window keeps its settings, and the picked one stays picked.
void SplitIntoFourWindows() {
    const int picked = Menu_GetModeChannel();
    DisplaySettings.selectedWaveWindow[OfFourWindows] = picked < 0 ? NoWaveWindow : static_cast<std::uint8_t>(picked);
    Hw_SetDisplayMode(ViewKind::FourWindows);
    Menu_ResetAfterModeChange();
}

// How the split windows are set up: out of the single window, or out of the zoom view, whose cursors the windows'
// sets then replace.
enum class SplitSetup : int { FromSingleWindow = 0, FromZoom = 2 };

void Menu_SetupSplitWindows(SplitSetup mode) {
    // The remembered window of the layout is picked again, with its source; a window that shows nothing keeps the
    // selection as it was.
    if (const TraceSource source = Menu_GetDefaultSource(SelectedWaveWindow()); source != TraceSource::None)
        DisplaySettings.selectedTrace = source;
    WindowsSetUp = 0;
    for (int channel = 0; channel < MaxChannels; ++channel) {
        if (Channels[channel].display) SetUpWindowOf(channel);
    }
    Menu_LoadModeSlotSettings(MenuState.bottom);
    Cursor_SelectActiveSet();
    if (mode != SplitSetup::FromSingleWindow) Cursor_UpdateAllReadouts();
    Meas_FollowLayout();
}

void ShowSplitWindowsMenu() {
    Menu_RequestSideMenuClose();
    MenuState.pendingBottom = BottomMenu::SplitWindows;
    MenuRequests.raise(MenuRequest::OpenBottom);
    Msg_Show(Message::SplitFullScreenHint);
}

}  // namespace

void Menu_EnterSplitWindows(bool showMenu) {
    const SplitSetup setup =
        DisplayModeState == DisplayMode::Zoom ? SplitSetup::FromZoom : SplitSetup::FromSingleWindow;
    if (DisplayModeState == DisplayMode::Xy) Hw_ResetDisplayMode();
    Chan_CountActive();
    DisarmSingleShot(Trigger);
    Menu_SaveSingleWindow();
    // The buses' rows go back to the single window's places before the buses go off, to come back there.
    Bus_SetZoomLayout(false);
    BusDecodeSettings.on = {};
    Hw_SetRollMode(false);
    if (MathSettings.shown) Menu_ShowMath(false);

    DisplaySettings.splitWindowSource = {Menu_GetShownChannelOfSlot(0), Menu_GetShownChannelOfSlot(1)};
    Hw_SetDisplayMode(Menu_CountShownSlots() <= 2 ? ViewKind::TwoWindows : ViewKind::FourWindows);
    Menu_ResetAfterModeChange();
    Menu_SetupSplitWindows(setup);
    Meas_TakeStatisticsStateOfLayout();
    if (const int channel = Menu_GetModeChannel(); channel >= 0) ShowRunState(Hor_IsWindowStopped(channel));
    Disp_RaiseSelectedSource();
    Acq_RestartAndWait();
    if (showMenu) ShowSplitWindowsMenu();
}

void Menu_GiveWindowToChannel(int channel) {
    if (!Disp_IsSplitLayout()) return;
    const auto sourcesBefore = DisplaySettings.splitWindowSource;
    const DisplayLayout layoutBefore = DisplaySettings.displayLayout;
    if (layoutBefore == DisplayLayout::TwoWindows && !ClaimTwoWindowPlace(channel)) SplitIntoFourWindows();
    // A channel whose window was set up before keeps its settings, and needs a new picture only in a new place.
    if (!HasChannel(WindowsSetUp, channel)) {
        SetUpWindowOf(channel);
    } else if (DisplaySettings.displayLayout == layoutBefore && DisplaySettings.splitWindowSource == sourcesBefore) {
        return;
    }
    // The display controller learns which window draws the channel; the frames, bars and markers follow.
    Acq_RequestWindowMode(AcqLayout::SplitWindows);
    LayoutRequestFlags.raise(LayoutRequest::Frames);
    PanelPaintFlags.raise(InfoBoxes | Panel::InfoStrip);
    Disp_RebuildPanels(Panel::AcqStateAll);  // a badge keeps its place: those of windows given away are made anew
    OverlayRefreshBits.raise(OverlayRefresh::EdgeMarkers | OverlayRefresh::PositionMarkers);
    Meas_FollowLayout();
}

void Menu_DropSplitWindows(DisplayMode next) {
    if (!Disp_IsSplitLayout()) return;
    Disp_RequestWaveWindowRedraw();
    Menu_RestoreWindowSettings(next);
    Menu_ResetAfterModeChange();
    Menu_ReapplyAcquireSettings();
    CloseMenus();
}

void Menu_NoteQuadEntry() {
    QuadEntryFlags.levelsPending = true;
    for (int channel = 0; channel < MaxChannels; ++channel)
        ClampedAt(QuadEntryFlags.channelShown, channel) =
            channel < Sys_AnalogChannelCount && ClampedAt(Channels, channel).display;
}

void Menu_ToggleSplitWindows() {
    // The new layout paints over an open file browser, which then lists its folder again.
    if (Fm_IsBrowserOpen()) Fm_RequestListRefresh();
    // The acquisition programs its windows again on the next pass: the split ones, or, leaving them, the layout that
    // the single window sets in their place.
    Acq_RequestWindowMode(AcqLayout::SplitWindows);
    if (!Disp_IsSplitLayout()) {
        Menu_EnterSplitWindows(true);
    } else if (MenuState.bottom != BottomMenu::SplitWindows) {
        ShowSplitWindowsMenu();
    } else {
        Menu_LeaveSplitWindows();
        Menu_ResetAfterModeChange();
        CloseMenus();
        Meas_TakeStatisticsStateOfLayout();
    }
}

namespace {

// The source of the picked window: the selected one of two windows, the channel of the picked one of four.
TraceSource PickedSource() {
    if (DisplaySettings.displayLayout == DisplayLayout::TwoWindows) return DisplaySettings.selectedTrace;
    return ChannelSource(Menu_GetModeChannel());
}

}  // namespace

void Menu_SplitFullScreenKey() {
    if (!Disp_IsSplitLayout() || Menu_RefuseInvalidModeSource()) return;
    FullScreenRequest = {.requested = true, .source = PickedSource()};
    Menu_ToggleSplitWindows();
    // A toggle that only brought the split-window menu up leaves no request for a later join.
    FullScreenRequest.requested = false;
    Acq_RestartAndWait();
}

void Menu_RegisterSplitWindowsMenu() {
    Menu_Register(BottomMenuDef{.id = BottomMenu::SplitWindows,
                                .keys = {{{.label = N_("Full Screen"), .press = Menu_SplitFullScreenKey}}}});
}

void Menu_StoreModeSlotSettings(BottomMenu bottomMenu) {
    if (Trigger.type == TriggerType::Delay) TriggerDelayStage = Trigger;
    // The single window gets the external input back as it is now when the screen is no longer split.
    Trig_CopyExternalInput(Trigger, TriggerMainRecord);
    for (TriggerSettings& record : TriggerChannelRecords) {
        record.level = Trigger.level;
        record.lowLevel = Trigger.lowLevel;
    }
    if (!Disp_IsSplitLayout() || Menu_IsModeSourceInvalid()) return;
    const int slot = Menu_GetModeChannel();
    if (bottomMenu == BottomMenu::Acquire) WindowAcquire[slot] = Acquire;
    if (!Trig_IsWindowTriggerMenu(bottomMenu)) return;
    TriggerChannelRecords[slot] = Trigger;
    Trig_NoteWindowTimes(slot, Trigger);
}

void Menu_ShowWindowRunState() {
    const int window = SystemSettings.splitRunAll ? 0 : Menu_GetModeChannel();
    if (!Disp_IsSplitLayout() || window < 0) return;
    const bool stopped = Hor_IsWindowStopped(window);
    Hor_SetRunStopLeds(stopped ? RunMode::Stopped : RunMode::Running);
    Key_SetLed(!stopped && (TriggerChannelRecords[window].sequenceFlags & SingleArmed), Led::Single);
}

bool Menu_PickWaveWindow(int window) {
    if (!Menu_SelectWaveWindow(window)) return false;
    Menu_LoadModeSlotSettings(MenuState.bottom);
    Cursor_SelectActiveSet();
    WaveAreaRequestFlags.raise(WaveArea::PaintAllCursorBars);
    Menu_ShowWindowRunState();
    return true;
}

void Menu_LoadModeSlotSettings(BottomMenu menu) {
    if (!Disp_IsSplitLayout() || Menu_IsModeSourceInvalid()) return;
    Acquire = WindowAcquire[Menu_GetModeChannel()];
    Trigger = TriggerChannelRecords[Menu_GetModeChannel()];
    Trig_RebuildDerived();
    if (Trig_IsTriggerMenu(menu) && menu == MenuState.bottom) Menu_SwitchBottomMenu(Trig_MenuOfType(Trigger.type));
}
