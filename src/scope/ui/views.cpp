// The normal, XY, FFT and spectrum views. Zoom is in zoom_view.cpp.
#include "scope/ui/views.h"

#include <optional>

#include "base/casts.h"
#include "scope/acq/display_mode.h"
#include "scope/acq/overview.h"
#include "scope/acq/raisers.h"
#include "scope/acq/requests.h"
#include "scope/autoset/autoset.h"
#include "scope/core/key_actions.h"
#include "scope/core/view_code.h"
#include "scope/cursor/cursor.h"
#include "scope/display/display_settings.h"
#include "scope/display/layout.h"
#include "scope/display/overlay/refresh.h"
#include "scope/display/redraw.h"
#include "scope/display/xy_pair.h"
#include "scope/horizontal/position.h"
#include "scope/horizontal/sampling_plan.h"
#include "scope/horizontal/scale.h"
#include "scope/hw/acq_images.h"
#include "scope/hw/backup.h"
#include "scope/hw/display_images.h"
#include "scope/math/fft_settings.h"
#include "scope/math/math_menus.h"
#include "scope/math/math_settings.h"
#include "scope/math/math_stage.h"
#include "scope/math/spectrum_menus.h"
#include "scope/math/spectrum_process.h"
#include "scope/math/spectrum_screen.h"
#include "scope/math/spectrum_settings.h"
#include "scope/seams/app_hooks.h"
#include "scope/seams/bus_hooks.h"
#include "scope/seams/la_hooks.h"
#include "scope/search/search_settings.h"
#include "scope/search/search_setup.h"
#include "scope/search/segment_settings.h"
#include "scope/storage/reference/reference.h"
#include "scope/storage/system_info.h"
#include "scope/trigger/trigger.h"
#include "scope/trigger/trigger_menus.h"
#include "scope/ui/badges.h"
#include "scope/ui/language.h"
#include "scope/ui/menu.h"
#include "scope/ui/message_box.h"
#include "scope/ui/split_windows.h"
#include "scope/ui/view_steps.h"
#include "scope/vertical/filter.h"

namespace {

// What the spectrum view takes over, kept until it is left.
struct NormalViewSettings {
    HorizontalSettings timebase = MainTimebase;
    AcquireSettings acquire = Acquire;
    MathSettingsRecord math = MathSettings;
    SearchSettingsRecord search = SearchSettings;
};
std::optional<NormalViewSettings> SavedViewSettings;

}  // namespace

void Menu_SaveNormalViewSettings() {
    if (!SavedViewSettings) SavedViewSettings.emplace();
}

namespace {

void Menu_RestoreNormalViewSettings() {
    if (!SavedViewSettings) return;
    MainTimebase = SavedViewSettings->timebase;
    Acquire = SavedViewSettings->acquire;
    MathSettings = SavedViewSettings->math;
    SearchSettings = SavedViewSettings->search;
    SavedViewSettings.reset();
}

// The first trace of the spectrum view that is shown, the normal trace when none is.
int FirstShownSpectrumTrace() {
    for (int trace = 0; trace < SpectrumTraceCount; ++trace)
        if (SpectrumSettings.traceShown[static_cast<std::size_t>(trace)] != 0) return trace;
    return 0;
}

bool IsFftShown() { return MathSettings.shown && MathSettings.type == MathType::Fft; }

// The bus trigger has no bus in the views that take the whole screen.
void UseEdgeForBusTrigger() {
    if (Trigger.type == TriggerType::Bus) Trigger.type = TriggerType::Edge;
}

void ApplyTriggerType() {
    Menu_SyncTypeListSelection();
    Trig_ApplyType(SharedTriggerSlot, Trigger);
}

void SimplifyTrigger(DisplayMode next) {
    UseEdgeForBusTrigger();
    Menu_LeaveAlternateTrigger(next);
    ApplyTriggerType();
}

void SearchForPeaks() {
    SearchSettings.type = SearchType::FftPeak;
    SearchSettings.source = SearchSource::Math;
    SearchSettings.peakMethod = PeakMethod::MaxPeaks;
    SearchSettings.peakInfo = PeakInfo::Peak;
}

// Takes back what the spectrum view took over.
void Menu_RestoreAfterSpectrumView() {
    Menu_RestoreNormalViewSettings();
    if (!MathSettings.shown) Menu_ShowMath(false);
}

// The FFT view searches its peaks, and the cursors measure its trace.
void Menu_PrepareFftViewSearch() {
    Cursor_SetSource(CursorSource::Math);
    SearchForPeaks();
}

// The screen after a change of layout: the timed windows go, the record strip follows the view, the cursors take the
// set of the view with their readouts, and every panel is painted again.
void Menu_RefreshLayout() {
    Menu_RestartViewTimers();
    const bool xy = DisplayModeState == DisplayMode::Xy;
    RecordBarFlags.raise(xy ? RecordBar::Close : RecordBar::Refresh);
    if (DisplayModeState == DisplayMode::Normal) WaveAreaRequestFlags.raise(WaveArea::CloseXyPanel);

    Cursor_SelectActiveSet();
    if (ActiveCursorSet->mode != CursorMode::Off) {
        if (xy) WaveAreaRequestFlags.raise(WaveArea::XyPanel);
        Cursor_UpdateReadouts();
    }
    WaveAreaRequestFlags.raise(RebuildAllCursorBars);
    Disp_RebuildAllPanels();
}

// The end of every switch: the acquisition takes the new view, and the screen is laid out for it.
void FinishSwitch(Flags<OverlayRefresh> markers = {}) {
    Acq_RestartAndWait();
    Disp_RebuildAllPanels();
    RecordBarFlags.raise(RecordBar::Refresh);  // shown or taken away as the view wants
    WaveAreaRequestFlags.raise(RebuildAllCursorBars);
    LayoutRequestFlags.raise(LayoutRequest::Switch);
    OverlayRefreshBits.raise(markers | OverlayRefresh::AllLabels);
    Gui_UpdateAllBadges();
}

// The cursors go with the waveform into the window that holds it now, so that their lines stand beside their readout.
void FollowCursorsToView() {
    Cursor_FollowView();
    if (ActiveCursorSet->mode != CursorMode::Off) Cursor_UpdateReadouts();
}

// After Bus_RefreshDecodeLayout, which each switch calls at its own place.
void ReturnToTimeView() {
    Menu_ReapplyAcquireSettings();
    Menu_ReapplyMainTimebase(PositionCheck::Keep);
    La_RelayoutDigitalTraces();
}

bool RefuseXy() {
    if (SegmentStatSettings.on) {
        Msg_Show(Message::NotInThisMode);
    } else if (Menu_IsXyBlockedByExt()) {
        Msg_Show(Message::SettingsConflict, Translate(N_("EXT")));
    } else {
        return false;
    }
    return true;
}

// The XY view and the spectrum analyzer show no decoded buses.
void TurnBusesOff() {
    for (int bus = 0; bus < BusCount; ++bus) Bus_TurnOff(bus);
}

void CompleteXyPairs() {
    for (const int first : {0, 2})
        if (Channels[first].display || Channels[first + 1].display)
            Disp_SelectXyPair(XySourceKind::Channel, first, true);
}

}  // namespace

void Menu_ReplanMainTimebase(PositionCheck position) {
    Hor_SetScale(DisplayModeState, MainTimebase, MainHorizontal, MainTimebase.index);
    if (position == PositionCheck::Clamp) {
        Hor_ClearSavedPositions(MainHorizontal);
        Hor_SetPosition(MainTimebase, MainHorizontal, Hor_ClampMainPosition(MainTimebase.position));
    }
}

void Menu_ReapplyMainTimebase(PositionCheck position) {
    Menu_ReplanMainTimebase(position);
    Hor_ApplyPosition(DisplayMode::Normal);
}

void Menu_ReapplyAcquireSettings() {
    Hw_RequestChannelUpdate(Acquire.mode, Menu_ModeSlot());
    Hw_RequestTimebaseUpdate(0, Acquire.interpolation);
}

void Menu_LeaveAlternateTrigger(DisplayMode next) {
    if (std::exchange(Trigger.alternate, 0)) Trig_LeaveAlternateMode(next);
}

void Menu_ShowMath(bool on) {
    Math_SetDisplay(on);
    MathSettings.shown = on;
    Hw_SetTraceLayerEnable(MathLayer, on);
}

void Menu_EnterXYView(SideMenu /*menuId*/, int key) {
    const bool byItsKey = key == XyOnKey;
    if (byItsKey) {
        if (MenuState.optionKeyMenu == BottomMenu::Spectrum) MenuState.optionKeyMenu = BottomMenu::Options;
        // A script decoder's bus menu holds no XY pair: the application key opens the option menu instead, as the
        // option key does.
        if (IsBetween(MenuState.applicationKeyMenu, BottomMenu::Bus1Script, BottomMenu::Bus2Script))
            MenuState.applicationKeyMenu = BottomMenu::Options;
    }
    if (DisplayModeState == DisplayMode::Xy || RefuseXy()) return;
    const bool fromZoom = DisplayModeState == DisplayMode::Zoom;
    Menu_DropSplitWindows(DisplayMode::Xy);

    UseEdgeForBusTrigger();
    if (byItsKey) TurnBusesOff();
    if (MathSettings.shown) Menu_ShowMath(false);
    Menu_LeaveAlternateTrigger(DisplayMode::Xy);
    Hw_SetDisplayMode(ViewKind::Xy);
    ApplyTriggerType();
    CompleteXyPairs();
    Ref_HideAll();
    La_AllDigitalOff();
    // The windows of a later split into two show the channels of the XY view.
    DisplaySettings.splitWindowSource = {Menu_GetShownChannelOfSlot(0), Menu_GetShownChannelOfSlot(1)};
    Menu_RefreshAfterLayoutChange();
    Disp_SelectFirstXyPair();
    LayoutRequestFlags.raise(LayoutRequest::Switch);
    Autorange_Cancel(ManualChange::Any);

    const int fastest = Hor_GetMinScaleIndex(AcqCtrlImages.plannedColumn);
    if (MainTimebase.index < fastest) Hor_SetScale(DisplayMode::Xy, MainTimebase, MainHorizontal, fastest);
    Menu_ReapplyMainTimebase(PositionCheck::Clamp);
    FinishSwitch();
    // A long record held for zoom is laid out for its half-length readout, which XY cannot show, unless the board
    // keeps the whole record readable beside it: the acquisition then runs again for a record that it can.
    if (!Acq_WholeRecordReadable() && fromZoom && Hor_IsStopped() && Acquire.recordLength > RecordLength::Points100k)
        Key_ToggleRunStop();
}

void Menu_LeaveXYView(SideMenu /*menuId*/, int key) {
    if (key == XyOffKey && DisplayModeState != DisplayMode::Xy) return;
    Hw_SetDisplayMode(ViewKind::Normal);
    Bus_RefreshDecodeLayout();
    Hw_ResetDisplayMode();
    ReturnToTimeView();
    Menu_RefreshAfterLayoutChange();
    FinishSwitch();
}

void Menu_SetNormalView() {
    Hw_SetDisplayMode(ViewKind::Normal);
    FollowCursorsToView();
    Cursor_SetSource(CursorSource::Math);
    Bus_RefreshDecodeLayout();
    Hw_ResetDisplayMode();
    ReturnToTimeView();
    FinishSwitch();
}

void Menu_EnterFftView() {
    Hw_SetDisplayMode(ViewKind::Fft);
    FollowCursorsToView();
    Menu_PrepareFftViewSearch();
    SimplifyTrigger(DisplayMode::Fft);
    Menu_ReapplyMainTimebase(PositionCheck::Clamp);
    Spec_RequestScreenRefresh();
    FinishSwitch(OverlayRefresh::Math);
}

void Menu_PrepareSpectrumSettings() {
    Spec_CopyGridToEntries();
    Spec_SetTraceColors(SpecColorChoice);
    MathSettings.type = MathType::Fft;
    if (!MathSettings.shown) Menu_ShowMath(true);
    for (int trace = 0; trace < SpectrumTraceCount; ++trace)
        Spec_SetTraceShown(SpectrumSettings, trace, SpectrumSettings.traceShown[static_cast<std::size_t>(trace)] != 0);
    // A hidden selected trace stays selected; only a value that names no trace is replaced.
    if (Index(SpectrumSettings.selectedTrace) >= SpectrumTraceCount)
        SpectrumSettings.selectedTrace = static_cast<SpectrumTraceKind>(FirstShownSpectrumTrace());
    if (SpecEditState) SpecEditState->selectedTrace = static_cast<std::uint8_t>(Index(SpectrumSettings.selectedTrace));
    Cursor_SetSource(Nth(CursorSource::SpectrumNormal, Index(SpectrumSettings.selectedTrace)));
    SearchForPeaks();
}

void Menu_EnterSpectrumView() {
    Menu_SaveNormalViewSettings();
    Hw_SetDisplayMode(ViewKind::Spectrum);
    Menu_PrepareSpectrumSettings();
    SimplifyTrigger(DisplayMode::Spectrum);
    Menu_ReapplyMainTimebase(PositionCheck::Clamp);
    Spec_RequestScreenRefresh();
    FinishSwitch(OverlayRefresh::SpectrumLevel);
}

void Menu_LeaveSpectrumView() {
    if (DisplayModeState != DisplayMode::Spectrum) return;
    Menu_RestoreAfterSpectrumView();
    if (IsFftShown() && MathSettings.fftViewLayout != FftViewLayout::Unset) {
        Hw_SetDisplayMode(ViewKind::Fft);
        Spec_RequestScreenRefresh();
    } else {
        Hw_ResetDisplayMode();
        Hw_SetDisplayMode(ViewKind::Normal);
    }
    if (MathSettings.shown) Cursor_SetSource(CursorSource::Math);
    Bus_RefreshDecodeLayout();
    ReturnToTimeView();
    Fft_SetLengthMode(Fft_GetSourceLengthMode());
    FinishSwitch(OverlayRefresh::Math);
    if (IsFftShown()) Acq_PlainPassAndWait(AcqJob::MathSettings);

    // Opening a menu that is shown would close it: the option menu is what the user comes back to.
    if (MenuState.bottom != BottomMenu::Options) Menu_Open(BottomMenu::Options);
    MenuState.optionKeyMenu = BottomMenu::Options;
    MenuState.generatorReturnMenu = BottomMenu::None;
    Menu_RequestListClose();
    Menu_RequestSideMenuClose();
    Menu_RequestBottomMenuClose();
    MenuKeyState[BottomMenu::SaveRecall] = {};
    if (SearchSettings.on) {
        SearchSettings.source = SearchSource::Math;
        SearchSettings.sourceListPosition = static_cast<std::uint8_t>(Search_SourceListPosition(SearchSource::Math));
    }
}

void Menu_RefreshAfterLayoutChange() {
    Menu_RequestListClose();
    Menu_RefreshLayout();
}

void Menu_ApplyViewLayout(DisplayLayout splitLayout) {
    static View laidOut = View::Scope;
    const View previous = std::exchange(laidOut, ViewCode);
    if (ViewCode != View::Scope) {
        LayoutRequestFlags.clear(LayoutRequest::Grids);
        App_SwitchLayout(true);
        if (ActiveCursorSet->mode != CursorMode::Off) Cursor_SetMode(CursorMode::Off);
    } else if (previous != View::Scope) {
        App_SwitchLayout(false);
        BackupStatus();
    }
    const LayoutCode code = Disp_LayoutCodeOf(ViewCode, splitLayout);
    if (code == static_cast<LayoutCode>(DisplayLayout::FourWindows)) Menu_NoteQuadEntry();
    Disp_ApplyLayout(code);
    Disp_ApplyMarkerStrips(code);
}

bool Menu_IsXyBlockedByExt() {
    const bool firstStageUsesExt = Trigger.type == TriggerType::Delay && TriggerFirstStage.source == TriggerSource::Ext;
    return SysUtil_IsK2hd() && (Trigger.source == TriggerSource::Ext || firstStageUsesExt);
}

bool Menu_IsSegmented() { return SegmentStatSettings.on; }

// A filter holds the record length whether its channel is shown or not: a hidden channel is filtered too.
bool Menu_IsRecordLengthFixed() {
    return Chan_GetFilterEnableMask() != 0 || IsFftShown() || (MathSettings.shown && MainTimebase.roll) ||
           Acquire.mode == AcquireMode::Average || Menu_IsSegmented();
}

// An FFT in the zoom view is fixed to the halved readout unless the board reads the whole record beside it.
bool Menu_IsZoomLengthFixed() {
    const bool zoomed = DisplayModeState == DisplayMode::Zoom;
    const bool fftOnReadout = IsFftShown() && !Acq_WholeRecordReadable();
    return (zoomed && (fftOnReadout || Acquire.mode == AcquireMode::Average)) ||
           (MathSettings.shown && MainTimebase.roll);
}

bool Menu_IsFilterBlocked() {
    if (Acquire.mode == AcquireMode::Average || MainHorizontal.intRatio < 1 || Trigger.alternate || MainTimebase.roll)
        return true;
    const bool viewAllows = DisplayModeState == DisplayMode::Normal || DisplayModeState == DisplayMode::Fft;
    return !viewAllows || (Menu_IsSegmented() && Hor_IsStopped());
}

bool Menu_IsSpecialView() {
    const bool timeView = DisplayModeState == DisplayMode::Normal || DisplayModeState == DisplayMode::Split ||
                          DisplayModeState == DisplayMode::Course;
    return !timeView || SearchSettings.on || Acquire.mode == AcquireMode::Average;
}
