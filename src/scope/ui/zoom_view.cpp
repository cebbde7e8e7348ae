// The zoom key: into and out of the view with an overview above a magnified window.
#include <cstdint>
#include <utility>

#include "scope/acq/acquire_menu.h"
#include "scope/acq/display_mode.h"
#include "scope/acq/overview.h"
#include "scope/acq/raisers.h"
#include "scope/acq/requests.h"
#include "scope/cursor/cursor.h"
#include "scope/cursor/cursor_geometry.h"
#include "scope/display/overlay/refresh.h"
#include "scope/display/overlay/zoom_marker.h"
#include "scope/display/redraw.h"
#include "scope/horizontal/position.h"
#include "scope/horizontal/run_control.h"
#include "scope/math/fft_settings.h"
#include "scope/math/math_settings.h"
#include "scope/seams/bus_hooks.h"
#include "scope/trigger/trigger.h"
#include "scope/trigger/trigger_menus.h"
#include "scope/ui/menu.h"
#include "scope/ui/message_box.h"
#include "scope/ui/view_steps.h"
#include "scope/ui/views.h"

namespace {

// The record-length choice in force when the zoom view was entered, which the main view takes back when it is left: a
// length chosen for the zoom window does not outlive it. NoZoomMemory when nothing is remembered.
constexpr std::uint8_t NoZoomMemory = 255;
std::uint8_t ZoomMemory = NoZoomMemory;

void RestoreZoomRecordLength() {
    const std::uint8_t remembered = std::exchange(ZoomMemory, NoZoomMemory);
    if (remembered == NoZoomMemory) return;
    const auto length = static_cast<RecordLength>(remembered);
    if (length == Acquire.recordLength) return;
    Acquire.recordLength = length;
    Menu_MarkRecordLengths();
    Menu_UpdateTimebaseLimits();
}

void Menu_AfterZoomToggle() {
    Menu_RequestListClose();
    Menu_RestartViewTimers();
    if (DisplayModeState == DisplayMode::Zoom) {
        MenuState.pendingBottom = BottomMenu::Zoom;
        MenuRequests.raise(MenuRequest::OpenBottom);
    } else {
        MenuState.pendingBottom = BottomMenu::None;
        Menu_RequestSideMenuClose();
        Menu_RequestBottomMenuClose();
    }
    Cursor_SelectActiveSet();
    if (ActiveCursorSet->mode != CursorMode::Off) Cursor_UpdateReadouts();
    WaveAreaRequestFlags.raise(WaveArea::CloseXyPanel);
    LayoutRequestFlags.raise(LayoutRequest::Switch);
    Disp_RequestFullRepaint();
}

// Math has less room beside a zoom window. An average is held to a shorter record, unless the board reads the whole
// record beside the zoom window's readout while the acquisition runs.
void FitMathIntoZoom() {
    if (MathSettings.shown) {
        if (MathSettings.type == MathType::Fft) Math_CapRecordLengthForFft();
        Fft_LimitSpanIndex();
        Acq_PlainPassAndWait(AcqJob::MathSettings);
    }
    if (Acquire.mode == AcquireMode::Average && !(Acq_WholeRecordReadable() && Hor_IsRunning()))
        Math_LimitRecordLength();
}

}  // namespace

void Menu_ZoomOn() {
    Hw_SetDisplayMode(ViewKind::Zoom);
    Menu_UpdateTimebaseLimits();
}

void Menu_EnterZoomMode() {
    Menu_ZoomOn();
    Acq_PlainPassAndWait();
}

void Menu_ZoomOff() {
    if (DisplayModeState != DisplayMode::Zoom) return;
    if (MathSettings.shown && MathSettings.type == MathType::Fft && Math_FftAvailable()) {
        Menu_EnterFftView();
        return Menu_AfterZoomToggle();
    }
    Hw_ResetDisplayMode();
    Hor_SetZoomLed(false);  // the reset leaves the lights alone, and the key's would stay lit after the view
    Hw_RequestChannelUpdate(Acquire.mode, 0);
    RestoreZoomRecordLength();
    Menu_ReapplyMainTimebase(PositionCheck::Keep);
    Menu_AfterZoomToggle();
    if (MathSettings.shown) AcqRequest.raise(AcqJob::MathSettings);
    Acq_RestartAndWait();
    Bus_SetZoomLayout(false);
}

void Menu_ZoomKey() {
    if (DisplayModeState == DisplayMode::Zoom) {
        if (MenuState.bottom == BottomMenu::Zoom) return Menu_ZoomOff();
        Menu_Open(BottomMenu::Zoom);
        OverlayRefreshBits.raise(OverlayRefresh::AllLabels);
        return;
    }
    // The shortest record has nothing to magnify.
    const bool tooShort = Acquire.recordLength == RecordLength::Points1k;
    if (Menu_IsSegmented() || (tooShort && Hor_IsStopped())) return Msg_Show(Message::NotInThisMode);
    if (tooShort) Menu_SelectRecordLength(RecordLength::Points10k);
    ZoomMemory = static_cast<std::uint8_t>(Acquire.recordLength);

    if (DisplayModeState == DisplayMode::Xy) Hw_ResetDisplayMode();
    Menu_DropSplitWindows(DisplayMode::Normal);
    Menu_LeaveAlternateTrigger(DisplayMode::Zoom);
    Menu_ZoomOn();
    Bus_SetZoomLayout(true);
    Menu_SyncTypeListSelection();
    Trig_ApplyType(SharedTriggerSlot, Trigger);
    Hor_ApplyPosition(DisplayMode::Normal);
    Hor_ApplyPosition(DisplayMode::Zoom);
    Acq_RestartAndWait();
    Ovl_SetZoomRatioMarker(Cursor_GetZoomRatio(true));
    Menu_AfterZoomToggle();
    FitMathIntoZoom();
}
