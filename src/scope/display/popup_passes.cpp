// The close pass and the pop-up pass of the redraw dispatch. They also give the dialogs of other subsystems their turn:
// a tracker asks to open or close a dialog as its menu comes and goes, a closer takes it down early in the turn, and an
// opener paints it late, over the panels. Each returns at once when it has no request.
#include <span>

#include "scope/core/notes_editor.h"
#include "scope/display/acq_badges.h"
#include "scope/display/badge_row.h"
#include "scope/display/overlay/level_markers.h"
#include "scope/display/redraw.h"
#include "scope/display/value_popup.h"
#include "scope/math/formula/formula.h"
#include "scope/measure/measure.h"
#include "scope/remote/command_queue.h"
#include "scope/remote/identification.h"
#include "scope/remote/lan_menus.h"
#include "scope/remote/lan_server.h"
#include "scope/remote/lan_settings.h"
#include "scope/remote/usb_interfaces.h"
#include "scope/seams/awg_hooks.h"
#include "scope/seams/bus_hooks.h"
#include "scope/seams/course_hooks.h"
#include "scope/seams/dlog_hooks.h"
#include "scope/seams/la_hooks.h"
#include "scope/seams/limit_hooks.h"
#include "scope/seams/option_hooks.h"
#include "scope/seams/script_hooks.h"
#include "scope/seams/sweep_hooks.h"
#include "scope/search/event_table.h"
#include "scope/search/search.h"
#include "scope/search/segment_views.h"
#include "scope/storage/files/browser.h"
#include "scope/storage/files/system_window.h"
#include "scope/storage/reference/ref_menus.h"
#include "scope/storage/system_info.h"
#include "scope/ui/image_preview.h"
#include "scope/ui/message_box.h"
#include "scope/ui/value_entry.h"
#include "scope/vertical/filter_menus.h"

namespace {

using Service = void (*)();

template <Service service>
void WithAdvancedMath() {
    if (InstalledModules[FunctionModule::AdvancedMath]) service();
}

// For a dialog that leaves it to the dispatch to repaint what it covered.
template <bool (*mustClose)(), Service close>
void CloseAndUncover() {
    if (!mustClose()) return;
    Disp_RequestPanelsRepaint();
    Disp_RequestPopupsHide();
    close();
}

// For a dialog whose own service closes it once its close bit is up.
template <bool (*mustClose)(), Service raiseCloseBit, Service service>
void CloseThroughService() {
    if (!mustClose()) return;
    raiseCloseBit();
    Disp_RequestPanelsRepaint();
    Disp_RequestPopupsHide();
    service();
}

// A message takes the place of the value pop-up, whichever value it shows (either of its bits closes it), and of the
// beeper level pop-up.
void MakeRoomForMessage() {
    if (PanelPaintFlags.test(Panel::MessageBox)) PanelEraseFlags.raise(Panel::TriggerLevelPopup | Panel::BeeperPopup);
}

void CloseOwnPopups() {
    Disp_ExpireValuePopups();
    if (Msg_HasTimedOut()) PanelEraseFlags.raise(Panel::MessageBox);

    if (PanelEraseFlags.take(ValuePopups)) Disp_CloseValuePopup();
    if (PanelEraseFlags.take(Panel::BeeperPopup)) Disp_CloseBeeperPopup();
    if (PanelEraseFlags.take(Panel::MessageBox)) Msg_CloseBox();
    if (PanelEraseFlags.take(Panel::ImagePreview)) Popup_CloseImagePreview();
}

void PaintOwnPopups() {
    if (const Flags<Panel> popups = PanelPaintFlags.take(ValuePopups))
        Disp_ShowValuePopup(popups.test(Panel::TriggerLevelPopup));
    if (Popup_IsImagePreviewDue() && PanelPaintFlags.take(Panel::ImagePreview)) {
        if (const std::optional<std::string> picture = Fm_CursorPicturePath()) Popup_DrawImagePreview(*picture);
    }
    if (PanelPaintFlags.take(Panel::BeeperPopup)) Disp_ShowBeeperPopup();
    if (PanelPaintFlags.take(Panel::MessageBox)) Msg_DrawBox();
}

constexpr Service ClosePass[] = {
    MakeRoomForMessage,
    // Trackers
    Key_NotesEscape,
    Seg_TrackInfoWindow,
    Label_TrackEditorContext,
    Bus_EventTableFollowMenu,
    Lan_TrackSettingsScreen,
    Search_TrackEventTableWindow,
    Comp_DemoInfoVisibility,
    WithAdvancedMath<Expr_WatchEditor>,
    [] { App_QrWatchPage(); },
    Mask_ServiceMenuState,
    Menu_UpdateValueEntryPopupState,
    Awg_FgenEntryVisibility,
    Awg_NumPadTrigger,
    // The level lines' show time, then the digital channels' selection blink
    Ovl_ServiceLevelLines,
    La_ServiceSelectionBlink,
    // Closers
    CloseOwnPopups,
    SysUtil_HideSysInfo,
    Seg_CloseInfoWindow,
    Awg_ClosePreview,
    Ref_ServeInfoClose,
    Lan_CloseSettingsScreen,
    Bus_DecodeWindowService,
    Bus_CloseEventTable,
    Search_CloseEventTable,
    CloseThroughService<Meas_AllValuesPanelMustClose, Meas_RequestSummaryClose, Meas_ServiceAllValuesPanel>,
    CloseThroughService<Meas_StatisticsPanelMustClose, Meas_RequestStatisticsTableClose, Meas_ServiceStatisticsPanel>,
    CloseAndUncover<Awg_FgenNumPadMustClose, Awg_FgenNumPadService>,
    CloseAndUncover<Awg_NumPadMustClose, Awg_NumPadService>,
    CloseAndUncover<Awg_PanelMustClose, Awg_ClosePanel>,
    CloseAndUncover<Awg_ArbEditorMustClose, Awg_ClosePreview>,
    CloseAndUncover<Menu_ValueEntryPopupMustClose, Menu_ServiceValueEntryPopup>,
    Comp_DemoHideInfoOnRequest,
    Seg_CloseStatsWindow,
    Label_CloseEditorWindows,
    Dlog_ServeInfoClose,
    Dlog_ServeSetupPictureClose,
    CloseAndUncover<Fra_NumPadMustClose, Fra_NumPadService>,
    Fra_InfoCloseService,
    Fra_PictureCloseService,
    CloseAndUncover<Imp_NumPadMustClose, Imp_NumPadService>,
    Imp_InfoCloseService,
    Imp_PictureCloseService,
    CloseAndUncover<Menu_FreqEntryPopupMustClose, Menu_ServiceFreqEntryPopup>,
    WithAdvancedMath<Expr_ServiceEditorClose>,
    App_QrServiceClose,
    Mask_ServiceErase,
};

constexpr Service PopupPass[] = {
    SysUtil_OpenSysInfo,
    Seg_OpenInfoWindow,
    Awg_PanelService,
    Ref_ServeInfoOpen,
    Lan_PollLinkState,
    Bus_TablePaintService,
    Search_ServiceEventTable,
    Meas_ServiceAllValuesPanel,
    Meas_ServiceStatisticsPanel,
    Dlog_ServiceStatsWindow,
    Dlog_ServiceOverviewWindow,
    Fra_NumPadService,
    Imp_NumPadService,
    Awg_FgenNumPadService,
    Awg_NumPadService,
    Menu_ServiceValueEntryPopup,
    Fm_ServiceFileBrowser,
    Comp_DemoShowInfoOnRequest,
    Seg_ServeStatsMenuKeys,
    Meas_ServiceSegmentStatistics,
    Label_ServiceEditor,
    Dlog_ServeInfoOpen,
    Dlog_ServeSetupPictureOpen,
    Fra_InfoOpenService,
    Fra_PictureOpenService,
    Imp_InfoOpenService,
    Imp_PictureOpenService,
    Menu_ServiceFreqEntryPopup,
    WithAdvancedMath<Expr_ServiceEditor>,
    PaintOwnPopups,
    // Blinking indicators
    Disp_PaintSegmentRunGlyph,
    Dlog_RequestRunMarkWhenDue,
    Course_RedrawWhenDue,
    Panel_ServiceZoomPlayIndicator,
    // On top of everything
    Key_NotesService,
    App_QrServiceDraw,
    Mask_ServiceDraw,
};

}  // namespace

void Disp_ClosePopups() {
    for (const Service service : ClosePass) service();
}

void Disp_PaintPopups() {
    for (const Service service : PopupPass) service();
}
