#include "scope/core/ui_services.h"

#include "base/soft_timer.h"
#include "scope/calibration/cal_window.h"
#include "scope/calibration/calibration.h"
#include "scope/calibration/service_adjust.h"
#include "scope/calibration/temp_comp.h"
#include "scope/cursor/cursor.h"
#include "scope/cursor/cursor_settings.h"
#include "scope/display/display_settings.h"
#include "scope/display/layout.h"
#include "scope/display/overlay/overlay.h"
#include "scope/display/overlay/refresh.h"
#include "scope/display/overlay/zoom_marker.h"
#include "scope/display/redraw.h"
#include "scope/horizontal/horizontal_settings.h"
#include "scope/math/formula/formula.h"
#include "scope/math/spectrum_menus.h"
#include "scope/math/spectrum_screen.h"
#include "scope/seams/app_hooks.h"
#include "scope/seams/awg_hooks.h"
#include "scope/seams/bus_hooks.h"
#include "scope/seams/dlog_hooks.h"
#include "scope/seams/la_hooks.h"
#include "scope/seams/option_hooks.h"
#include "scope/seams/script_hooks.h"
#include "scope/storage/files/files_service.h"
#include "scope/storage/setup_apply.h"
#include "scope/ui/help_viewer.h"
#include "scope/ui/menu.h"
#include "scope/ui/views.h"
#include "scope/vertical/filter.h"

namespace {

constexpr int CursorRefreshTicks = TicksPerSecond / 2;
SoftTimer CursorRefreshTimer;

// What a new layout or new grids wiped out: the position markers, the cursors with their readouts and the meters'
// windows, and last the trigger-level and zoom markers over them.
void RedrawMarkers() {
    Ovl_RefreshAllEdgeMarkers();
    Ovl_RefreshSplitTriggerStrips();
}

void RedrawCursorsAndMeters() {
    Cursor_ReloadWindowSets();
    Cursor_UpdateAllReadouts();
    Opt_RequestWindowRebuild();
}

void RedrawLevelAndZoomMarkers() {
    Ovl_DrawTriggerLevelMarker();
    Ovl_RefreshZoomMarker();
}

// One request a turn. A new layout puts its markers back before the cursors; new grids take the cursors first.
void Sys_ServiceLayoutRequests() {
    if (LayoutRequestFlags.take(LayoutRequest::Switch)) {
        Menu_ApplyViewLayout(DisplaySettings.displayLayout);
        RedrawMarkers();
        RedrawCursorsAndMeters();
        RedrawLevelAndZoomMarkers();
    } else if (LayoutRequestFlags.take(LayoutRequest::Frames)) {
        Disp_DrawWindowFrames();
        Ovl_RefreshSplitTriggerStrips();
        Ovl_DrawTriggerLevelMarker();
    } else if (LayoutRequestFlags.take(LayoutRequest::Grids)) {
        Disp_RedrawGrids(DisplaySettings.displayLayout);
        RedrawCursorsAndMeters();
        RedrawMarkers();
        RedrawLevelAndZoomMarkers();
    }
}

// Follows a moved cursor at once, and a changing trace twice a second.
void Sys_ServiceCursorRefresh() {
    if (Cursor_HasRequest()) {
        do {
            Cursor_UpdateLines();
            Cursor_UpdateReadouts();
        } while (Cursor_HasRequest());
        return;
    }
    if (!Timer_Start(CursorRefreshTimer, CursorRefreshTicks)) return;
    Cursor_CheckLimits();
    constexpr Flags<WaveArea> AnyReadout =
        WaveArea::CursorReadout1 | WaveArea::CursorReadout2 | WaveArea::CursorReadout3 | WaveArea::CursorReadout4;
    if (!WaveAreaRequestFlags.test(AnyReadout)) return;
    Cursor_RedrawLines();
    Cursor_UpdateAllReadouts();
    if (Disp_IsSplitLayout()) Cursor_SetSource(CursorSourceOf(DisplaySettings.selectedTrace));
}

// After the zoom window moved under the cursors.
void Sys_ServiceCursorMove() {
    if (DisplayModeState != DisplayMode::Zoom || !Cursor_TakeZoomMoveRequest()) return;
    Cursor_MoveSelected(0);
    Disp_ProcessWindowCloseRequests();
    Sys_ServiceCursorRefresh();
    Disp_UpdateWindowInfoBars();
}

constexpr void (*UiServices[])() = {
    Psu_Poll,
    Fm_ServiceUsbDisk,
    Fm_DiskService,

    // Closing and erasing
    Disp_ClosePopups,
    Help_ServiceClose,
    Menu_UpdateClose,
    Disp_ProcessWindowCloseRequests,
    Dmm_RedrawOnRequest,
    Disp_ExpandShownPanelsRequest,
    Disp_ErasePanels,
    Ovl_ServiceSplitStrips,

    // Painting, from the back to the front
    Dlog_SyncViewCode,
    Sys_ServiceLayoutRequests,
    Sys_ServiceCursorRefresh,
    Disp_TickDateTime,
    Disp_PaintPanels,
    App_PyServiceRequests,
    Ovl_FollowRollMode,
    Ovl_ServiceDisplayRefresh,
    Disp_UpdateWindowInfoBars,
    Dvm_Service,
    Dmm_ServiceReadouts,
    Fm_ServiceRequests,
    Label_PollEditorOpen,
    Help_Service,
    Disp_PaintPopups,
    Chan_ServiceFilterMenu,
    Menu_Update,
    Bus_DecodeWindowService,
    App_ServiceLuaWindows,

    // Work that draws in a later turn
    Cal_TcMenuGuard,
    La_HandleProbePlug,
    Sys_ServiceCursorMove,
    Setup_ServiceRefusedRecall,
    App_ServiceRuns,
    Awg_PreviewService,
    Comp_PollGenerator,
    Spec_ServiceScreen,
    Spec_ShowLimitMessage,
    Math_ServiceAutoRangeEnd,
};

}  // namespace

void Sys_RunUiServices() {
    for (const auto service : UiServices) service();
}
