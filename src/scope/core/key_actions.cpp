/*
 * Changes the timebase, run state and zoom, and prints or saves the screen. The timebase and run
 * actions first refuse an invalid mode source, then cancel autorange, then make the change and
 * restart acquisition. Zoom may end by calling the run toggle, so a stopped long record is
 * acquired anew.
 */
#include "scope/core/key_actions.h"

#include "scope/acq/requests.h"
#include "scope/autoset/autoset.h"
#include "scope/core/notes_editor.h"
#include "scope/core/search_request.h"
#include "scope/core/system_settings.h"
#include "scope/display/overlay/refresh.h"
#include "scope/display/redraw.h"
#include "scope/horizontal/acquire_settings.h"
#include "scope/horizontal/run_control.h"
#include "scope/horizontal/scale.h"
#include "scope/math/fft_settings.h"
#include "scope/math/math_settings.h"
#include "scope/seams/la_hooks.h"
#include "scope/seams/limit_hooks.h"
#include "scope/search/segment_hooks.h"
#include "scope/search/segment_settings.h"
#include "scope/storage/printing.h"
#include "scope/storage/quick_save.h"
#include "scope/storage/save_settings.h"
#include "scope/storage/system_info.h"
#include "scope/ui/badges.h"
#include "scope/ui/menu_state.h"
#include "scope/ui/message_box.h"
#include "scope/ui/split_windows.h"
#include "scope/ui/views.h"

namespace {

bool IsFftShown() { return MathSettings.shown && Math_IsFftKind(); }

void Print() {
    if (!(HardcopySettings.flags & HardcopyPrinterReady)) return Msg_Show(Message::PrinterNotReady);
    Save_QuickSave(HardcopyMode::Print, HardcopySettings.flags);
    // Asked only after the quick save, since the printer may have become busy meanwhile.
    // PrintPending stays false then, and no print is requested.
    PrintPending = Dps_IsPrinterReady();
    if (!PrintPending) return Msg_Show(Message::PrinterBusy);
    Ptp_RequestPrint();
}

bool NotesFileWanted() {
    const HardcopyAssignment saved = SaveRecallSettings.hardcopyAssignment;
    // Without the QuickSaveChoice module the saved assignment is ignored and the notes file is
    // always wanted.
    return !InstalledModules[FunctionModule::QuickSaveChoice] || saved == HardcopyAssignment::Image ||
           saved == HardcopyAssignment::All;
}

void Save() {
    const bool withNotes = InstalledModules[FunctionModule::UsbKeyboard];
    // The notes must be on the traces before the quick save and are taken off only after it.
    if (withNotes) Key_NotesShowOnTraces();
    Save_QuickSave(HardcopyMode::Save, HardcopySettings.flags);
    if (!withNotes) return;
    // The path is read after the save, so the notes go with the file just written.
    if (NotesFileWanted()) Key_NotesWriteFile(Save_LastQuickSavePath());
    Key_NotesHideFromTraces();
}

}  // namespace

void Key_TimebaseStep(int steps) {
    if (Menu_RefuseInvalidModeSource()) return;
    Autorange_Cancel(ManualChange::Horizontal);
    // The scale runs against the knob: +1, a faster timebase, becomes a scale step of -1.
    // Acquisition restarts only if the scale really changed.
    if (Hor_StepScale(-steps)) Acq_RestartAndWait();
}

// Segmented memory may refuse a faster time base, which would leave no room for the segments.
void Key_TimebaseStepSegmented(int steps) {
    // Slower steps skip the check.
    if (SegmentStatSettings.on && steps > 0 && !Seg_TimebaseStepAllowed()) return;
    Key_TimebaseStep(steps);
}

void Key_TimebaseKnob(int steps) { Key_TimebaseStepSegmented(steps); }

void Key_ToggleRunStop() {
    if (Menu_RefuseInvalidModeSource()) return;
    Autorange_Cancel(ManualChange::Any);
    // Applies to stopping as well as starting.
    if (IsFftShown() && Acquire.mode == AcquireMode::Average) Math_LimitRecordLength();
    Hor_RunStop(RunRequest::Toggle);
    Acq_RestartAndWait();
}

void Key_ZoomAction() {
    const bool longRecord = Acquire.recordLength >= RecordLength::Points1M;
    // Read before Menu_ZoomKey changes the display mode.
    const bool wasUnzoomed = DisplayModeState == DisplayMode::Normal || DisplayModeState == DisplayMode::Xy;
    Key_UpdateLongRecordFlags(DriveModeLongRecord);
    Autorange_Cancel(ManualChange::Any);
    Menu_ZoomKey();
    La_RefreshZoomView();
    OverlayRefreshBits.raise(OverlayRefresh::AllLabels);

    // Zoom lays a long record out differently, so the one that is held cannot be shown any more.
    const bool layoutChanged = wasUnzoomed || MenuState.bottom == BottomMenu::Zoom;
    // Stopped is tested first, so the toggle can only start acquisition here, never stop it.
    if (longRecord && layoutChanged && Hor_IsStopped() && !IsFftShown()) Key_ToggleRunStop();

    Disp_RebuildPanels(Panel::SearchResult);
    Disp_RequestInfoBoxesRepaint();
    Gui_UpdateAllBadges();
}

void Sys_HardcopyAction() {
    if (HardcopySettings.mode != HardcopyMode::Print) return Save();
    Print();
    if (SystemSettings.buzzerEnabled) Gng_RequestBeep();
}
