#include "scope/ui/screen_redraw.h"

#include "scope/cursor/cursor_settings.h"
#include "scope/display/overlay/refresh.h"
#include "scope/display/redraw.h"
#include "scope/measure/measure.h"
#include "scope/remote/command_queue.h"
#include "scope/remote/identification.h"
#include "scope/remote/lan_menus.h"
#include "scope/remote/lan_server.h"
#include "scope/remote/lan_settings.h"
#include "scope/remote/usb_interfaces.h"
#include "scope/seams/app_hooks.h"
#include "scope/seams/awg_hooks.h"
#include "scope/seams/bus_hooks.h"
#include "scope/seams/script_hooks.h"
#include "scope/search/event_table.h"
#include "scope/search/search_results.h"
#include "scope/search/search_settings.h"
#include "scope/search/segment_views.h"
#include "scope/ui/help_viewer.h"
#include "scope/ui/menu.h"
#include "scope/ui/menu_state.h"

namespace {

// Each does nothing unless its window is open. Every open one is asked, not only the first: a second window open
// beside it would stay erased under what closed. A BackedWindow needs no entry here.
void RequestDialogsRedraw() {
    Lan_RequestSettingsRedraw();
    Seg_RequestInfoRedraw();
    Search_RequestTableRedraw();
    Meas_RequestTablesRedraw();
    Bus_RequestTableRedraw();
    Awg_RequestPopupsRedraw();
}

bool IsArbitraryEditorMenu(BottomMenu menu) {
    return menu == BottomMenu::ArbitraryCh1 || menu == BottomMenu::ArbitraryCh2;
}

void RequestSearchPanelText() {
    if (SearchSettings.on) SearchRefreshFlags.raise(SearchRefresh::ResultPanel);
}

}  // namespace

void Gui_RequestScreenRedraw(ScreenRedraw mode) {
    if (mode != ScreenRedraw::WithoutDialogs) RequestDialogsRedraw();
    Gui_RequestAllPanelsRedraw(mode);
    App_RequestWindowsRedraw();
    if (App_IsScriptRunning()) {
        PanelPaintFlags.clear(Panel::References);
        PanelEraseFlags.raise(Panel::References);
    }
    // Windows drawn once, with no pixmap of their own, that may have lain under what closed: the QR page (not while
    // the help viewer covers it), and the generator's windows beside the arbitrary editor, also when only its side
    // menu closed.
    if (!Help_IsOpen()) App_QrRequestRedraw();
    if (IsArbitraryEditorMenu(MenuState.bottom)) Awg_RequestPopupsRedraw();
}

// The bottom keys stand beside the panels and may have lain under what closed; a script that owns the screen draws its
// own foot.
void Gui_RequestAllPanelsRedraw(ScreenRedraw mode) {
    RequestSearchPanelText();
    Disp_RequestAllPanelsPaint();
    OverlayRefreshBits.raise(OverlayRefresh::AppCursors);
    if (!App_IsScriptRunning())
        for (int key = 1; key <= BottomKeyCount; ++key) Menu_RequestBottomItemRedraw(key);
    if (mode == ScreenRedraw::KeepCursorBars) return;
    WaveAreaRequestFlags.clear(RebuildCursorBar);
    if (ActiveCursorSet->mode != CursorMode::Off) WaveAreaRequestFlags.raise(WaveArea::PaintAllCursorBars);
}

void Gui_RequestLayoutRedraw() {
    Disp_RebuildPanels(BadgeRowReadouts | Panel::ShownPanels | Panel::Math | Panel::SearchResult |
                       Panel::SegmentCounter);
    Disp_RebuildPanels(AppPanel::Multimeter | AppPanel::PowerSupply);
    RequestSearchPanelText();
}
