#include "scope/horizontal/position.h"

#include <optional>
#include <utility>

#include "scope/acq/requests.h"
#include "scope/core/deferred_action.h"
#include "scope/core/key_state.h"
#include "scope/cursor/cursor.h"
#include "scope/display/display_settings.h"
#include "scope/display/overlay/refresh.h"
#include "scope/display/redraw.h"
#include "scope/horizontal/acquire_settings.h"
#include "scope/horizontal/position_text.h"
#include "scope/horizontal/run_state.h"
#include "scope/seams/la_hooks.h"
#include "scope/search/search.h"
#include "scope/trigger/trigger_settings.h"
#include "scope/ui/menu.h"
#include "scope/ui/split_windows.h"

namespace {

void StepWindow(int channel, int delta) {
    HorizontalSettings& settings = WindowTimebases[channel];
    HorizontalRecord& record = HorizontalRecords[channel];
    Hor_ClearSavedPositions(record);
    const std::int32_t position = Hor_ClampPosition(settings.index, std::int64_t{settings.position} + delta,
                                                    record.ratio, WindowAcquire[channel].delayRange, channel);
    Hor_SetPosition(settings, record, position, channel);
    Hor_ApplyPosition(DisplayMode::Split, channel);
}

// The main position that the search marks were placed against, when a change of position set it before the step
// that applies it.
std::optional<std::int32_t> PendingMarkShiftBase;

void StepMainWindow(int delta) {
    const std::int32_t before = MainTimebase.position;
    Hor_ClearSavedPositions(MainHorizontal);
    Hor_SetPosition(MainTimebase, MainHorizontal, Hor_ClampMainPosition(std::int64_t{before} + delta));
    Hor_ApplyShownPositions();
    Search_ShiftMarks(MainTimebase.position - std::exchange(PendingMarkShiftBase, std::nullopt).value_or(before));
}

}  // namespace

bool Hor_MainWindowHasFocus() { return LastKeyCode == Key::VariableKnob; }

DeferredAction Hor_StepPosition(int delta) {
    if (Disp_IsSplitLayout()) {
        if (const int channel = Menu_GetModeChannel(); channel >= 0) StepWindow(channel, delta);
    } else if (DisplayModeState == DisplayMode::Zoom) {
        Hor_StepZoomView(delta);
    } else if (Hor_IsRolling()) {
        return DeferredAction::None;
    } else {
        StepMainWindow(delta);
    }
    Cursor_UpdateReadouts();
    OverlayRefreshBits.raise(OverlayRefresh::TriggerPosition);
    RecordBarFlags.raise(RecordBar::PickBasis);
    const DeferredAction deferred = Hor_GetDeferredAction();
    if (deferred == DeferredAction::None) Acq_PlainPassAndWait();
    return deferred;
}

int Hor_WindowBitsChannel(int channel) { return Disp_IsSplitLayout() || Trigger.alternate ? channel : 0; }

void Hor_SetPosition(HorizontalSettings& settings, HorizontalRecord& record, std::int32_t position, int channel) {
    settings.position = position;
    settings.exactPosition = static_cast<float>(position);
    settings.widePosition = position;
    record.savedPositions[settings.index] = position;
    if (DisplayModeState != DisplayMode::Zoom || !MainTimebase.zoomFocus) {
        HPositionDisp(settings, channel);
        PanelPaintFlags.raise(Panel::Timebase);
    }
    const int window = Hor_WindowBitsChannel(channel);
    Acq_RequestTimebase(ForChannel(TimebaseChange::Record, window) | ForChannel(TimebaseChange::Position, window));
}

void Hor_ClearSavedPositions(HorizontalRecord& record) { record.savedPositions = NoSavedPositions(); }

namespace {

constexpr int BothPositionsKey = 4;

// The zoom menu's resets: the main position (the zoom window going along), the zoom position, or both in that order.
// The position key in the zoom view resets the zoom position.
void ResetZoomMenuPositions(int key) {
    if (key == MainPositionKey || key == BothPositionsKey) Hor_MoveMainKeepZoom(0);
    if (key == ZoomPositionKey || key == BothPositionsKey || key == NoSoftKey) Hor_ClampZoomPosition(0);
}

// Whether the zoom window goes along when the main window is reset in the zoom view.
enum class ZoomWindow { GoesAlong, StaysPut };

// The position key elsewhere resets the picked window of a split layout, or the main window (the zoom window going
// along in the zoom view). The search marks move with the main window: the step that applies the reset shifts them
// from the position saved here.
void ResetWindowPosition(ZoomWindow zoomWindow) {
    SavedMainPosition = MainTimebase.position;
    if (Disp_IsSplitLayout()) {
        // Only a picked window that shows something; a channel it does not name has no window to reset.
        const int channel = Menu_GetModeChannel();
        if (Menu_GetModeChannel(true) != -1 && channel >= 0)
            Hor_SetPosition(WindowTimebases[channel], HorizontalRecords[channel], 0, channel);
    } else if (DisplayModeState == DisplayMode::Zoom && zoomWindow == ZoomWindow::GoesAlong) {
        Hor_MoveMainKeepZoom(0);
    } else {
        PendingMarkShiftBase = SavedMainPosition;
        Hor_SetPosition(MainTimebase, MainHorizontal, 0);
    }
}

}  // namespace

void Hor_ResetPosition(BottomMenu menu, int key) {
    if (Hor_IsRolling()) return;
    if (key != NoSoftKey) {
        Menu_SelectBottomKey(menu, key);
        MenuRequests.raise(MenuRequest::FlashKey);
    }
    LastKeyCode = Key::HorizontalPositionKnob;
    if (menu == BottomMenu::Zoom) {
        ResetZoomMenuPositions(key);
    } else {
        ResetWindowPosition(ZoomWindow::GoesAlong);
    }
    Hor_StepPosition(0);  // applies the position, its readout and the cursors' limits
    Acq_RestartAndWait();
}

void Hor_ZeroPositionFromKeyboard(BottomMenu menu) {
    if (menu == BottomMenu::Zoom) {
        Hor_ClampZoomPosition(0);
    } else {
        ResetWindowPosition(ZoomWindow::StaysPut);
    }
    Hor_StepPosition(0);
    Acq_RestartAndWait();
}
