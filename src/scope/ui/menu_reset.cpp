// Putting the menus in order from outside: for remote commands, after a change of mode, after a recalled setup.
#include "platform/board/panel.h"
#include "scope/core/system_settings.h"
#include "scope/cursor/cursor.h"
#include "scope/cursor/cursor_settings.h"
#include "scope/display/display_settings.h"
#include "scope/display/redraw.h"
#include "scope/display/top_row.h"
#include "scope/display/value_popup.h"
#include "scope/horizontal/horizontal_settings.h"
#include "scope/seams/app_hooks.h"
#include "scope/seams/script_hooks.h"
#include "scope/search/segment_views.h"
#include "scope/storage/files/browser.h"
#include "scope/storage/files/system_window.h"
#include "scope/storage/reference/ref_menus.h"
#include "scope/ui/image_preview.h"
#include "scope/ui/menu.h"
#include "scope/ui/message_box.h"
#include "scope/ui/split_windows.h"

namespace {

// Each window is offered the key that opened it. At most one closes.
bool CloseInformationWindow() {
    return SysUtil_SysInfoKeyClose(Key::Side1) || Seg_InfoKeyHook(Key::Side3) || Ref_InfoKeyHook(Key::Side4) ||
           App_InfoKeyHook(Key::Side5) || App_InfoKeyHook(Key::Bottom6);
}

void CloseMenus() {
    Menu_RequestListClose();
    Menu_RequestSideMenuClose();
    Menu_RequestBottomMenuClose();
    MenuState.pendingBottom = BottomMenu::None;
    MenuState.pendingSide = SideMenu::None;
}

// The selected window of a split layout has to show something, and its source becomes the selected one and the
// source of the window's cursor set (that of a channel, or of a reference's slot). Else the window of the selected
// source is picked, or none when no window shows it.
void SettleSelectedWindow() {
    const TraceSource source = Menu_GetDefaultSource(SelectedWaveWindow());
    if (source != TraceSource::None) {
        DisplaySettings.selectedTrace = source;
        if (IsChannel(source) || IsReference(source)) {
            const int set = IsChannel(source) ? ChannelOf(source) : ReferenceOf(source);
            CursorSets.split[static_cast<std::size_t>(set)].source = CursorSourceOf(source);
        }
        return;
    }
    const int slot = Menu_GetSelectedSlot();
    const bool twoWindows = DisplaySettings.displayLayout == DisplayLayout::TwoWindows;
    (twoWindows ? DisplaySettings.selectedWaveWindow[OfTwoWindows]
                : DisplaySettings.selectedWaveWindow[OfFourWindows]) =
        slot < 0 ? NoWaveWindow : static_cast<std::uint8_t>(slot);
}

}  // namespace

void Menu_CloseAll() {
    Msg_CloseBox();
    Popup_CloseImagePreview();
    CloseInformationWindow();
    Menu_CancelRequests();
    if (App_IsScriptRunning()) {
        MenuState.pendingSide = SideMenu::ApplicationList;
        MenuState.pendingBottom = BottomMenu::None;
        return;
    }
    Fm_CloseBrowser();
    CloseMenus();
    Disp_RequestInfoBoxesRepaint();
    App_ForgetMessageLineWindow();
}

void Menu_RestartViewTimers() {
    Disp_StopValuePopupTimer();
    Msg_StopTimer();
    Disp_DelayDateTimeRepaint();
    Disp_StopBeeperPopupTimer();
}

void Menu_ResetAfterModeChange() {
    Menu_RequestListClose();
    Menu_RestartViewTimers();
    if (DisplayModeState != DisplayMode::Xy) WaveAreaRequestFlags.raise(WaveArea::CloseXyPanel);
    // An open request made for the zoom menu in this turn stands: with nothing pending it only closes. The cursor
    // menus are taken down without it.
    if (MenuState.bottom == BottomMenu::Zoom) CloseMenus();
    if (IsBetween(MenuState.bottom, BottomMenu::CursorH, BottomMenu::CursorHV)) {
        CloseMenus();
        MenuRequests.clear(MenuRequest::OpenBottom);
    }
    Disp_RequestFullRepaint();
    if (Disp_IsSplitLayout()) SettleSelectedWindow();
    if (ActiveCursorSet->mode != CursorMode::Off) Cursor_UpdateReadouts();
    LayoutRequestFlags.raise(LayoutRequest::Switch);
}

// The utility menu's Hardcopy key: its page is the save page or the print page, by the hardcopy function.
constexpr int UtilityHardcopyKey = 4;

void Menu_SyncRecalledMenuState() {
    auto& utility = MenuKeyState[BottomMenu::Utility];
    if (utility.selectedKey != UtilityHardcopyKey) return;
    utility.side = HardcopySettings.mode == HardcopyMode::Save ? SideMenu::HardcopySave : SideMenu::HardcopyPrint;
}
