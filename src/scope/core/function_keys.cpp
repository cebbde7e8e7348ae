/*
 * Carries out front panel keys by weighing the view, the display mode and the open menus, then
 * opens a menu, changes shared settings or runs an acquisition pass. Refusals come before the main
 * work of a key and usually show a message. Much of the screen work is only asked for here,
 * through flags and requests that are raised. Segment play is split in two: the play key flips the
 * playing flag, and a periodic service call moves to the next segment each time its timer has run
 * out.
 */
#include "scope/core/function_keys.h"

#include <algorithm>

#include "base/casts.h"
#include "base/soft_timer.h"
#include "base/text.h"
#include "platform/board/panel.h"
#include "scope/acq/acquire_menu.h"
#include "scope/acq/raisers.h"
#include "scope/acq/requests.h"
#include "scope/autoset/autoset.h"
#include "scope/calibration/calibration.h"
#include "scope/calibration/service_adjust.h"
#include "scope/calibration/temp_comp.h"
#include "scope/core/key_actions.h"
#include "scope/core/key_handler.h"
#include "scope/core/key_state.h"
#include "scope/core/model.h"
#include "scope/core/panel_reader.h"
#include "scope/core/system_settings.h"
#include "scope/core/ui_timers.h"
#include "scope/core/view_code.h"
#include "scope/cursor/cursor.h"
#include "scope/cursor/cursor_settings.h"
#include "scope/display/badge_row.h"
#include "scope/display/display_settings.h"
#include "scope/display/overlay/overlay.h"
#include "scope/display/overlay/refresh.h"
#include "scope/display/redraw.h"
#include "scope/display/xy_pair.h"
#include "scope/horizontal/run_control.h"
#include "scope/horizontal/run_state.h"
#include "scope/hw/acq_images.h"
#include "scope/hw/presence.h"
#include "scope/hw/streams.h"
#include "scope/math/math_settings.h"
#include "scope/math/spectrum_settings.h"
#include "scope/measure/measure.h"
#include "scope/seams/app_hooks.h"
#include "scope/seams/app_view_hooks.h"
#include "scope/seams/awg_hooks.h"
#include "scope/seams/bus_hooks.h"
#include "scope/seams/la_hooks.h"
#include "scope/search/search_settings.h"
#include "scope/search/search_setup.h"
#include "scope/search/segment_hooks.h"
#include "scope/search/segment_limit.h"
#include "scope/search/segment_settings.h"
#include "scope/search/segment_stats.h"
#include "scope/storage/files/file_names.h"
#include "scope/storage/save_settings.h"
#include "scope/storage/system_info.h"
#include "scope/trigger/trigger_level.h"
#include "scope/ui/help_viewer.h"
#include "scope/ui/language.h"
#include "scope/ui/menu.h"
#include "scope/ui/menu_state.h"
#include "scope/ui/message_box.h"
#include "scope/ui/split_windows.h"
#include "scope/ui/views.h"
#include "scope/vertical/channel.h"

namespace {

// Half a second per segment, whatever the tick rate is.
constexpr int SegmentPlayTicks = TicksPerSecond / 2;
constexpr int SelectSegmentsKey = 3;  // of the segments menu
constexpr int CurrentSegmentKey = 1;  // of its side menu
constexpr int TimeStampKey = 3;       // of its side menu

// Hands the lock state back, so that a caller can show the message and leave within one condition.
bool RefuseLocked(bool locked) {
    if (locked) Msg_Show(Message::EducationMode);
    return locked;
}

void LeaveSpectrumView() {
    if (DisplayModeState == DisplayMode::Spectrum) Menu_LeaveSpectrumView();
}

bool IsApplicationMenu(BottomMenu menu) {
    // The range test relies on the order of BottomMenu: an entry added between DataLogMain and
    // ImpedanceLimits counts as an application menu without a change here.
    return menu == BottomMenu::Voltmeter || menu == BottomMenu::DataLogging || menu == BottomMenu::Bus2Script ||
           IsBetween(menu, BottomMenu::DataLogMain, BottomMenu::ImpedanceLimits);
}

void OpenLogicAnalyzerMenu() {
    // XY without split windows gets the Options menu instead, and no logic analyzer trace is
    // selected.
    if (!Disp_IsSplitLayout() && DisplayModeState == DisplayMode::Xy) return Menu_Open(BottomMenu::Options);
    Menu_Open(BottomMenu::LogicAnalyzer);
    La_SelectForMenu();
    // The marker of the newly selected trace is the highlighted one.
    OverlayRefreshBits.raise(OverlayRefresh::PositionMarkers);
}

void OpenSegmentsMenu() {
    Menu_Open(BottomMenu::Segments);
    Seg_SyncMeasList();
    Seg_LimitSegmentCount();
}

void ShowSegmentSelection() {
    if (MenuState.side == SideMenu::SelectSegments) return;
    // The remembered key and side menu of the segments menu are set as well as the pending ones,
    // so both agree on the selection page once the request is served.
    MenuKeyState[BottomMenu::Segments] = {.selectedKey = SelectSegmentsKey, .side = SideMenu::SelectSegments};
    MenuState.pendingBottom = BottomMenu::Segments;
    MenuState.pendingSide = SideMenu::SelectSegments;
    MenuRequests.raise(MenuRequest::OpenBottom);
}

void ToggleSegmentPlay() {
    // Runs for a stop as well as a start, so the page with the current segment is on show either
    // way.
    ShowSegmentSelection();
    SegmentStatSettings.playing = !SegmentStatSettings.playing;
    if (SegmentStatSettings.playing) {
        // Gives the knob to the current segment item while playing.
        MenuKeyState[BottomMenu::Segments].knobKey = CurrentSegmentKey;
        Menu_RequestSideItemRedraw(CurrentSegmentKey);
        Menu_RequestSideItemRedraw(CurrentSegmentKey + 1);
        // The exchange clears the pending flag, so the rewind happens once per restart. A later
        // pause and play goes on from the segment reached.
        if (std::exchange(SegRestartPending, false)) {
            SegmentStatSettings.current = 0;  // the first step goes to segment 1
            SegmentStatSettings.playStep = 1;
        }
    }
    PanelPaintFlags.raise(Panel::SegmentCounter);
    SegRunGlyphState = SegRunGlyph::RunTriangle;
}

// On the model whose external trigger input borrows a converter, only one channel fits beside it.
bool ConflictsWithExternalTrigger(int channel) {
    // A delay trigger can use EXT for its first stage while the main source is a channel, so both
    // places are tested.
    const bool delayFromExt = Trigger.type == TriggerType::Delay && TriggerFirstStage.source == TriggerSource::Ext;
    if (!SysUtil_IsK2hd() || (Trigger.source != TriggerSource::Ext && !delayFromExt) || channel > 1) return false;
    // Only switching a second channel on conflicts. With EXT as the source and channel 0 shown,
    // the key of channel 1 gives true; a channel already shown gives false and can still be
    // switched off.
    return !Channels[channel].display && Channels[1 - channel].display;
}

}  // namespace

// ---- Soft keys

void Key_BottomSoftKey(int number) {
    // An open help viewer gets the key instead of the menu under it. The key filters let just
    // Bottom1, Bottom2 and Bottom7 through to here in that state.
    if (Help_IsOpen()) return Help_KeyAction(number);
    if (MenuState.bottom != BottomMenu::None) Menu_DispatchKey(MenuKind::Bottom, Index(MenuState.bottom), number);
}

void Key_SideSoftKey(Key key) {
    // Key codes fall as the item numbers rise: Side1 gives 1, and the key whose code is one lower
    // gives 2.
    if (MenuState.side != SideMenu::None)
        return Menu_DispatchKey(MenuKind::Side, Index(MenuState.side), Index(Key::Side1) - Index(key) + 1);
    if (!IsBetween(MenuState.bottom, BottomMenu::Ch1, BottomMenu::Ch2)) return;

    // With no side menu, these keys spell the service sequences; the first level gives two of them a menu.
    Cal_ServiceKeySequence(key);
    // Tested after the sequence has seen this key, and only for the channel 1 menu, although the
    // sequence itself is also fed from the channel 2 menu.
    if (CalServiceLevel != 1 || MenuState.bottom != BottomMenu::Ch1) return;
    if (key == Key::Side1) Menu_GoToSideMenu(SideMenu::UserPage1);
    if (key == Key::Side2) Menu_GoToSideMenu(SideMenu::Education);
}

void Key_SelectAction() { Help_IsOpen() ? Help_SelectLink() : Menu_SelectKeyAction(); }

// ---- Function keys

void Key_MeasureAction() {
    // A locked key stops at the first test, so the mode source check does not add a message of its
    // own.
    if (RefuseLocked(EducationLocks.measurement) || Menu_RefuseInvalidModeSource()) return;
    Menu_Open(BottomMenu::Measure);
    if (!MeasOptions.statisticsOn) return;

    // The statistics and the summary panel share their place: the summary goes, with its list's choice.
    const MeasSelectionLists noSummary{};
    // Skipped when both fields already hold their defaults, which avoids a needless close request
    // and a write to the stored setup.
    if (MeasSelection.summarySource != noSummary.summarySource ||
        MeasSelection.summaryListSelection != noSummary.summaryListSelection) {
        Meas_RequestSummaryClose();
        MeasSelection.summarySource = noSummary.summarySource;
        MeasSelection.summaryListSelection = noSummary.summaryListSelection;
        Meas_StoreOptionsInSetup(MeasMainSetup);
    }
    if (Meas_IsStatisticsWindowShown()) Menu_RequestListClose();
}

void Key_CursorAction() {
    if (ViewCode != View::Scope || RefuseLocked(EducationLocks.cursor)) return;
    // Split windows can leave no trace selected, and then the cursors would have nothing to
    // measure.
    if (Disp_IsSplitLayout() && DisplaySettings.selectedTrace == TraceSource::None) {
        return Msg_Show(Message::NoChannelForCursors);
    }
    const bool splitSpectrum = DisplayModeState == DisplayMode::Spectrum && SpectrumSettings.splitView;
    // Must be tested before Cursor_CycleMode, because the request is meant for cursors that are
    // still off when the key arrives. Cycling between modes that are already on leaves their
    // places alone.
    if (ActiveCursorSet->mode == CursorMode::Off && (DisplayModeState == DisplayMode::Zoom || splitSpectrum)) {
        CursorPlacementRequest = true;
    }
    Cursor_CycleMode();
}

void Key_AppAction() {
    // Copied once, so the choice holds through the calls below even if they change the menu state.
    const BottomMenu menu = MenuState.applicationKeyMenu;
    if (menu != BottomMenu::Applications) LeaveSpectrumView();
    if (menu == BottomMenu::MaskTest && DisplayModeState == DisplayMode::Fft) Menu_SetNormalView();
    if (menu == BottomMenu::Bus2Script && DisplaySettings.selectedTrace != TraceSource::Bus2) {
        // Selects the second bus by going through the whole key path, filters included, as if B2
        // had been pressed. It comes before the script menu opens, so that menu ends up on top.
        Key_Process(Key::Bus2, 0, KeyOrigin::Emulated);
    }
    App_PrepareMenuFromKey(menu);
    // A remembered menu that is not an application's own, MaskTest for one, falls back to the
    // Applications menu here.
    Menu_Open(IsApplicationMenu(menu) ? menu : BottomMenu::Applications);
}

void Key_AcquireAction() {
    if (MenuState.acquireKeyMenu == BottomMenu::Segments) return OpenSegmentsMenu();
    Menu_Open(BottomMenu::Acquire);
    Menu_MarkRecordLengths();
}

void Key_HelpAction() {
    if (Help_IsOpen()) return Help_Close();
    // Segment play ends when help opens, and closing help does not start it again.
    SegmentStatSettings.playing = 0;
    Help_Open();
}

void Key_SaveRecallAction() {
    Menu_Open(BottomMenu::SaveRecall);
    Fm_RefreshDefaultFileNames();
}

// The return value tells Key_Process whether to run EndKey. Finish loads the mode slot of the
// pending menu and refreshes the trigger markers; Return skips both.
KeyEnding Key_OptionAction() {
    if (!Hw_AnyModulePresent()) {
        Msg_Show(Message::NotOnThisModel);
        return KeyEnding::Finish;
    }
    // Overwrites the remembered menu, so the key also goes to the spectrum menu the next time,
    // until something else sets it.
    if (DisplayModeState == DisplayMode::Spectrum) MenuState.optionKeyMenu = BottomMenu::Spectrum;
    switch (const BottomMenu menu = MenuState.optionKeyMenu) {
    case BottomMenu::Options:
    case BottomMenu::ModuleGenerator1:
    case BottomMenu::ModuleGenerator2: Menu_Open(menu); return KeyEnding::Finish;
    case BottomMenu::LogicAnalyzer: OpenLogicAnalyzerMenu(); return KeyEnding::Finish;
    case BottomMenu::Spectrum: Disp_RebuildPanels(AppPanel::SpectrumInfo); break;
    case BottomMenu::ArbitraryCh1:
    case BottomMenu::ArbitraryCh2:
        Menu_OpenAppMenu(menu);
        // The preview is wanted only if the menu was really accepted as the pending one.
        if (MenuState.pendingBottom == menu) Awg_RequestPreview();
        return KeyEnding::Return;
    default: break;
    }
    // An application's menus take the panel as they are: no mode slot is loaded for them.
    Menu_OpenAppMenu(MenuState.optionKeyMenu);
    return KeyEnding::Return;
}

// The spectrum and the application views have no place for the decode rows. A bus that still takes the lines of a
// probe that is gone is switched off before its menus open.
void Key_BusAction(int bus) {
    // An FFT display is changed to the normal one first, so the key works from there, while the
    // spectrum display is refused.
    if (DisplayModeState == DisplayMode::Fft) Menu_SetNormalView();
    if (DisplayModeState == DisplayMode::Spectrum || ViewCode != View::Scope) return Msg_Show(Message::NotInThisMode);
    La_HandleModuleEvent(LaModuleCheck::DigitalBuses, true);
    Bus_KeyAction(bus);
}

// ---- Run control and trigger

void Key_AutosetAction() {
    // Both refusals come before autorange is cancelled or acquisition started, so a refused key
    // leaves the instrument as it was.
    if (RefuseLocked(EducationLocks.autoset)) return;
    if (SystemSettings.autosetDisabled) return Msg_Show(Message::AutosetDisabled);
    AutorangeStepActive = false;
    Autorange_Cancel(ManualChange::Any);
    // The run's snapshot comes after the start: it is told how the instrument was running before.
    const RunMode runBefore = RunState;
    const std::uint8_t windowRunBitsBefore = WindowRunBits;
    Hor_StartAndWait();
    Hor_SetAutosetBusyLed(true);
    Autoset_Start();
    Autoset_KeepUndoRunState(runBefore, windowRunBitsBefore);
    if (MenuState.bottom != BottomMenu::Autoset) Menu_Open(BottomMenu::Autoset);
    Hor_SetAutosetBusyLed(false);
    Key_FlushEvents();
    PanelPaintFlags.raise(PanelsAfterAutoset);
    SegRunGlyphState = SegRunGlyph::StopSquare;  // autoset left acquisition running
    Ovl_ShowTriggerLevel();
}

// Zoom play has to be turned off first; until then the key changes nothing about the acquisition.
void Key_RunStopAction() { ZoomPlayState.running ? Msg_Show(Message::TurnOffPlay) : Key_ToggleRunStop(); }

void Key_SingleAction() {
    // Placed before the check, so segment play stops even when the single shot is refused.
    SegmentStatSettings.playing = 0;
    if (Menu_RefuseInvalidModeSource()) return;
    Autorange_Cancel(ManualChange::Any);
    // Set only around the call, so that code run by Hor_SingleShot can tell this key from other
    // ways to a single shot.
    SingleKeyActive = true;
    Hor_SingleShot();
    SingleKeyActive = false;
}

void Key_Level50Action() {
    if (!Menu_RefuseInvalidModeSource()) Trig_SetLevel50Percent(MenuState.side, NoSideKey);
}

void Key_ForceAction() {
    if (!Menu_RefuseInvalidModeSource()) Hor_ForceTrigger();
}

// ---- Zoom, play and search

void Key_ZoomKeyAction() {
    // The view, the XY flag and the spectrum display are settled first, because Key_ZoomAction
    // judges by the display mode it finds whether zoom is being entered.
    if (ViewCode != View::Scope) AppView_ReturnToScope();
    DisplaySettings.xyActiveFlag = 0;
    LeaveSpectrumView();
    Key_ZoomAction();
}

void Key_PlayAction() {
    // Segments can be played only from a stopped acquisition. Without segmented memory, play moves
    // through the zoom view, and a running acquisition is no obstacle.
    if (ViewCode != View::Scope || (SegmentStatSettings.on && Hor_IsRunning())) return Msg_Show(Message::NotInThisMode);
    if (SegmentStatSettings.on) return ToggleSegmentPlay();
    // Zoom play needs the zoom display, so that is entered before the flag is flipped.
    if (DisplayModeState != DisplayMode::Zoom) Key_ZoomAction();
    ZoomPlayState.running = !ZoomPlayState.running;
    PanelPaintFlags.raise(Panel::AcqMode);
}

void Key_ServiceSegmentPlay() {
    SegmentStatSettingsRecord& segments = SegmentStatSettings;
    if (!segments.playing || !Timer_Expired(SegmentPlayTimer)) return;
    const int next = segments.current + (segments.playStep != 0 ? 1 : -1);
    if (next > segments.total || next < 1) {
        // The play stops at an end, and the next one starts from there.
        segments.playing = 0;
        // Turns the direction round for the next play. With 10 segments, going forward from 10
        // gives next 11, so playStep becomes 0 and the next play goes to 9; going back from 1
        // gives 0, so playStep becomes 1.
        segments.playStep = next < 1;
    }
    // The lower limit is applied last, so the result is at least 1 even when total is 0. At either
    // end the segment stays where it was and is still refreshed once.
    segments.current = static_cast<std::uint16_t>(std::max(std::min<int>(next, segments.total), 1));
    // A digital record of the segment shown that is still being read in is let finish before the next one is asked for.
    La_RequestSnapshot();
    Hw_RequestSegmentUpdate();
    Acq_PlainPassAndWait(AcqJob::MeasReference);
    // The segment selection shows the segment that plays and its time stamp.
    Menu_RequestSideItemRedraw(CurrentSegmentKey);
    Menu_RequestSideItemRedraw(TimeStampKey);
    // Reloaded after the pass has finished, so the time spent waiting is added to the interval.
    SegmentPlayTimer.count = SegmentPlayTicks;
    PanelPaintFlags.raise(Panel::SegmentCounter);
}

void Key_SearchAction() {
    // A bus search skips both the level refresh and the spectrum peak menu.
    if (SearchSettings.type == SearchType::Bus) return Menu_Open(Search_TypeMenu(SearchType::Bus));
    Search_RefreshLevels();
    const bool spectrum = DisplayModeState == DisplayMode::Spectrum;
    Menu_Open(spectrum ? BottomMenu::SearchSpectrumPeak : Search_TypeMenu(SearchSettings.type));
}

void Key_SearchStepAction(MarkDirection direction) {
    if (!SearchSettings.on) return Msg_Show(Message::NotInThisMode);
    const SearchType type = SearchSettings.type;
    const bool onFft =
        MathSettings.shown && MathSettings.type == MathType::Fft && SearchSettings.source == SearchSource::Math;
    // On a math FFT, the types up to PulseWidth and FftPeak step from peak to peak; all else walks
    // the search marks. The comparison depends on the order of SearchType.
    if (!onFft || (type > SearchType::PulseWidth && type != SearchType::FftPeak)) return Search_GoToMark(direction);
    Search_StepPeakMark(direction);
    Acq_PlainPassAndWait(AcqJob::MathSettings);
}

// ---- Sources

void Key_ChannelAction(int channel) {
    LeaveSpectrumView();
    // Guards the channel arrays and the menu offset below against a channel that this model lacks.
    if (channel >= Sys_AnalogChannelCount) return;
    if (ConflictsWithExternalTrigger(channel)) return Msg_Show(Message::SettingsConflict, Translate(N_("EXT")));
    Chan_SelectOrToggle(BottomMenu::Ch1 + channel, channel);
    if (DisplaySettings.displayLayout == DisplayLayout::FourWindows)
        OverlayRefreshBits.raise(OverlayRefresh::EdgeMarkers);
    Acq_RestartAndWait();
    Seg_LimitTimebase();
}

void Key_ReferenceAction() {
    if (DisplayModeState == DisplayMode::Spectrum) return Msg_Show(Message::NotInThisMode);
    Menu_Open(BottomMenu::Reference);
    Ovl_DrawPositionMarkers();

    // Soft keys count from 1 and references from 0: key 1 gives reference 0, and no selected key
    // gives -1, which the range test rejects before RefShown is asked.
    const int highlighted = MenuKeyState[BottomMenu::Reference].selectedKey - 1;
    const bool shown = highlighted >= 0 && highlighted < MaxReferences && RefShown(highlighted);
    // A reference that is already selected is kept, even if another one is highlighted.
    if (!shown || IsReference(DisplaySettings.selectedTrace)) return;
    const TraceSource source = DisplaySettings.selectedTrace = ReferenceSource(highlighted);
    // In XY the cursors follow the pair on display, not the single reference just selected.
    Cursor_SetSource(DisplayModeState == DisplayMode::Xy ? Disp_XyCursorSource(DisplaySettings.xyPair)
                                                         : CursorSourceOf(source));
}
