// The two menu services of the UI turn. They carry out the requests, tell menus that they opened or closed, and
// bring the screen in line with MenuState.
#include <algorithm>
#include <optional>

#include "platform/board/panel.h"
#include "platform/clock.h"
#include "scope/calibration/cal_window.h"
#include "scope/display/display_settings.h"
#include "scope/display/redraw.h"
#include "scope/horizontal/run_control.h"
#include "scope/seams/course_hooks.h"
#include "scope/search/segment_hooks.h"
#include "scope/ui/help_viewer.h"
#include "scope/ui/menu.h"
#include "scope/ui/menu_painter.h"
#include "scope/ui/menu_tables.h"
#include "scope/ui/message_box.h"
#include "scope/ui/screen_redraw.h"
#include "scope/ui/side_list.h"
#include "scope/ui/value_entry.h"

namespace {

// Settings also change without a key: by a remote command, or when a single shot ends.
constexpr platform::Duration CheckPeriod = 50ms;
constexpr platform::Duration KeyFlashTime = 200ms;
// The key of the acquire menu that is painted again when the sample rate changes without a key press.
constexpr int AcquireRateKey = BottomKeyCount;

constexpr Flags<MenuRequest> OpenRequests = MenuRequest::OpenBottom | MenuRequest::SwitchBottom | MenuRequest::OpenSide;

// The menus that are on the screen, which MenuState runs ahead of.
BottomMenu BottomOnScreen = BottomMenu::None;
SideMenu SideOnScreen = SideMenu::None;

bool ChangeNoted = false;
platform::Duration LastCheck{};
bool EditLedLit = false;

void Run(const MenuAction& action) {
    if (action) action();
}

void TakeDownList() {
    if (!Menu_IsListShown()) return;
    const MessageBoxLift lift;
    Menu_CloseSideList(Menu_ShownListKey());
    if (SideOnScreen == MenuState.side) Menu_DrawSideMenu(0);
    // The list may have covered the readouts of the measurement bar beside the side menu, a wide one the rest of it.
    Disp_RequestShownPanelsRepaint(false);
    Gui_RequestScreenRedraw();
    Menu_NoteWideList();
}

void SetEditLed(bool lit) {
    if (std::exchange(EditLedLit, lit) != lit) Hor_SetEditLed(lit);
}

// Takes the side menu off the screen, and what lay under it comes back; the current side menu becomes none. The knob
// has nothing to do until a menu that gives it work is shown, unless the help viewer has it.
void Menu_CloseSideMenu() {
    MenuState.side = SideMenu::None;
    if (!MenuRequests.test(OpenRequests)) MenuState.pendingSide = SideMenu::None;
    if (SideOnScreen == SideMenu::None) return;
    const MessageBoxLift lift;
    if (!Help_IsOpen()) SetEditLed(false);
    TakeDownList();
    Menu_HideSideMenu();
    MeasBarRefillFlag = true;
    Run(Menu_Definition(std::exchange(SideOnScreen, SideMenu::None)).closed);
    Gui_RequestScreenRedraw(ScreenRedraw::WithoutDialogs);
    Disp_RequestShownPanelsRepaint(false);
    Course_RedrawIfVisible();
}

// The same for the bottom menu bar; every panel is painted again, as the bar covered the foot of the screen.
void Menu_CloseBottomMenu() {
    MenuState.bottom = BottomMenu::None;
    if (!MenuRequests.test(MenuRequest::OpenBottom | MenuRequest::SwitchBottom))
        MenuState.pendingBottom = BottomMenu::None;
    if (BottomOnScreen == BottomMenu::None) return;
    if (!Help_IsOpen()) SetEditLed(false);
    Menu_HideBottomMenu();
    Run(Menu_Definition(std::exchange(BottomOnScreen, BottomMenu::None)).closed);
    Disp_RequestAllPanelsPaint();
    AppPanelPaintFlags.raise(AppPanel::StripCheck);
    Course_RedrawIfVisible();
}

// The pending bottom menu comes back with the side menu and the list that it was left with.
void RestoreBottomMenu() {
    MenuState.bottom = MenuState.pendingBottom;
    const BottomMenuState state = MenuState.bottom == BottomMenu::None ? BottomMenuState{} : Menu_CurrentKeyState();
    const bool hasSide = state.selectedKey != 0 && Menu_IsRegistered(state.side);
    MenuState.side = MenuState.pendingSide = hasSide ? state.side : SideMenu::None;
    MenuRequests.clear(MenuRequest::OpenSide);
    const bool hasList = hasSide && state.listKey != 0;
    // A number's presets follow other settings, which may have changed while its menu was away.
    if (hasList) {
        MenuRequestState.listKeyToOpen = state.listKey;
        Menu_PrepareValueEntry(state.listKey);
    }
    MenuRequests.set(MenuRequest::OpenList, hasList);
}

// A switch of the bottom menu and an opened side menu take effect in MenuState also under the help viewer; only the
// restoring switch waits for it to close, and so does the drawing, which the viewer covers.
void ServeSwitchRequests() {
    if (MenuRequests.take(MenuRequest::SwitchBottom)) {
        if (MenuState.bottom != MenuState.pendingBottom)
            MenuState.previousBottom = std::exchange(MenuState.bottom, MenuState.pendingBottom);
        Menu_InvalidateBottomMenu();
    }
    if (MenuRequests.take(MenuRequest::OpenSide)) {
        if (!Menu_IsRegistered(MenuState.pendingSide)) MenuState.pendingSide = SideMenu::None;
        Menu_CurrentKeyState().side = MenuState.side = MenuState.pendingSide;
    }
}

// A bottom menu that is opened or switched to is put up whole, also when it is the one shown.
void ServeOpenRequests() {
    if (MenuRequests.take(MenuRequest::OpenBottom)) {
        RestoreBottomMenu();
        Menu_InvalidateBottomMenu();
    }
    ServeSwitchRequests();
}

// A request to show the window wins over one to draw it only.
void ServeCalWindowRequests() {
    const Flags<MenuRequest> page = MenuRequests.take(MenuRequest::ShowCalWindow | MenuRequest::DrawCalWindow);
    if (page) Cal_ShowCalWindow(page.test(MenuRequest::ShowCalWindow) ? CalWindowMode::Show : CalWindowMode::Draw);
}

// A flashed key, drawn highlighted by this turn, stays so for a moment while the UI thread waits, and then loses its
// highlight.
void ServeKeyFlash() {
    if (MenuRequests.take(MenuRequest::FlashKey)) {
        platform::Sleep(KeyFlashTime);
        MenuRequests.raise(MenuRequest::DropKeyHighlight);
    }
    if (!MenuRequests.take(MenuRequest::DropKeyHighlight)) return;
    // A side menu opened during the flash belongs to the selected key, which keeps its highlight: without it the menu
    // would stay open beside an unmarked key, and the next press of that key would open it again instead of closing.
    if (MenuState.side == SideMenu::None) Menu_CurrentKeyState().selectedKey = 0;
    Menu_NoteChange();
}

// A moved highlight repaints the key that it left and the key that it took. The keys asked for by name then wait for
// the next turn.
void ServeKeyRedraws() {
    MenuRequestRecord& request = MenuRequestState;
    if (MenuRequests.take(MenuRequest::SelectionChanged)) {
        Menu_InvalidateBottomKey(request.previousSelectedKey);
        Menu_InvalidateBottomKey(request.newSelectedKey);
        return;
    }
    const auto marked = [](std::uint32_t mask, int key) { return (mask >> (key - 1) & 1) != 0; };
    if (MenuRequests.take(MenuRequest::RedrawBottomKeys)) {
        const std::uint32_t keys = std::exchange(BottomKeyRedrawMask, 0);
        for (int key = 1; key <= BottomKeyCount && MenuState.bottom != BottomMenu::None; ++key)
            if (marked(keys, key) && !Menu_IsBottomKeyHidden(key)) Menu_InvalidateBottomKey(key);
    }
    if (MenuRequests.take(MenuRequest::RedrawSideItems)) {
        const std::uint32_t items = std::exchange(SideItemRedrawMask, 0);
        for (int key = 1; key <= SideKeyCount; ++key)
            if (marked(items, key)) Menu_InvalidateSideItem(key);
        if ((items & SideTitleRedrawBit) != 0) Menu_InvalidateSideItem(0);
    }
}

// Every row after a change of the rows or of the page; otherwise the two rows whose selection moved, and any other
// that no longer shows what it did.
bool RepaintOpenList() {
    if (MenuRequests.test(MenuRequest::RebuildList | MenuRequest::RedrawListPage)) return Menu_RebuildSideList();
    const MenuRequestRecord& request = MenuRequestState;
    if (MenuRequests.test(MenuRequest::RedrawListRows))
        return Menu_RedrawListSelection(request.listRedrawKey, request.newEntry, request.previousEntry);
    return Menu_RedrawListSelection();
}

void ShowBottomMenu() {
    if (!Menu_IsRegistered(MenuState.bottom)) return Menu_CloseBottomMenu();
    if (BottomOnScreen != MenuState.bottom) {
        Run(Menu_Definition(std::exchange(BottomOnScreen, MenuState.bottom)).closed);
        Run(Menu_Definition(BottomOnScreen).opened);
    }
    Menu_DrawBottomMenu();
}

void ShowSideMenu() {
    if (!Menu_IsRegistered(MenuState.side)) return Menu_CloseSideMenu();
    std::optional<MessageBoxLift> lift;
    if (SideOnScreen != MenuState.side || MenuRequests.test(MenuRequest::OpenList)) lift.emplace();

    if (SideOnScreen != MenuState.side) {
        TakeDownList();
        Run(Menu_Definition(std::exchange(SideOnScreen, MenuState.side)).closed);
        Run(Menu_Definition(SideOnScreen).opened);
    }
    int& listKey = Menu_CurrentKeyState().listKey;
    if (Menu_ShownListKey() != listKey) TakeDownList();
    if (MenuRequests.take(MenuRequest::OpenList)) {
        const int key = MenuRequestState.listKeyToOpen;
        listKey = Menu_OpenSideList(key) ? key : 0;
    }

    if (const int knobKey = Menu_Definition(MenuState.side).knobKey.valueOr(0); knobKey != 0) Menu_SetKnobKey(knobKey);
    Menu_DrawSideMenu(Menu_ShownListKey());
    if (Menu_IsListShown() && !RepaintOpenList()) {
        listKey = 0;
        TakeDownList();
    }
}

// Lit while the VARIABLE knob has something to do.
void UpdateEditLed() {
    const SideMenuDef& side = Menu_Definition(SideOnScreen);
    if (Menu_ServiceValueEntry(side, true)) return;
    SetEditLed(Help_IsOpen() || Menu_IsListShown() || Menu_Definition(BottomOnScreen).editLed() || side.editLed());
}

}  // namespace

void Menu_LightEditLed() { SetEditLed(true); }

namespace {

bool IsCheckDue() {
    const platform::Duration now = platform::Now();
    if (!std::exchange(ChangeNoted, false) && !MenuRequests.any() && now - LastCheck < CheckPeriod) return false;
    LastCheck = now;
    return true;
}

}  // namespace

void Menu_NoteChange() { ChangeNoted = true; }

void Menu_UpdateClose() {
    Flags<MenuCloseRequest> closes = MenuCloseRequests.take();
    // A switch of the bottom menu closes the shown menus at once, also under the help viewer; the new menu comes only
    // once the viewer has closed.
    if (MenuRequests.test(MenuRequest::OpenBottom)) {
        closes.raise(MenuCloseRequest::Side | MenuCloseRequest::Bottom);
        // With no menu to switch to, the switch is a plain close.
        if (MenuState.pendingBottom == BottomMenu::None)
            MenuRequests.clear(MenuRequest::OpenBottom | MenuRequest::OpenSide | MenuRequest::RebuildList);
    }
    if (!closes) return;

    // From the top window down: the list lies over the side menu, which lies beside the bottom menu.
    if (closes.test(MenuCloseRequest::List | MenuCloseRequest::Side | MenuCloseRequest::Bottom)) Menu_NoteChange();
    if (closes.test(MenuCloseRequest::List)) TakeDownList();
    if (closes.test(MenuCloseRequest::Side | MenuCloseRequest::Bottom)) Menu_CloseSideMenu();
    if (closes.test(MenuCloseRequest::Bottom)) Menu_CloseBottomMenu();
    if (closes.test(MenuCloseRequest::CalWindow)) Cal_ShowCalWindow(CalWindowMode::Close);
}

void Menu_Update() {
    // What was asked for since the first service of this turn closes before anything opens.
    Menu_UpdateClose();
    if (PanelPaintFlags.take(Panel::SegmentInfo)) Seg_RefreshSegmentKeys();
    if (PanelPaintFlags.take(Panel::SampleRateKey)) {
        // The other keys that show the rate are looked at again in this turn.
        Menu_NoteChange();
        if (MenuState.bottom == BottomMenu::Acquire) Menu_RequestBottomItemRedraw(AcquireRateKey);
    }
    if (IsCheckDue()) {
        if (Help_IsOpen()) ServeSwitchRequests();
        if (!Help_IsOpen()) {
            ServeOpenRequests();
            ServeKeyRedraws();
            ShowBottomMenu();
            ShowSideMenu();
            MenuRequests.clear(MenuRequest::OpenList | MenuRequest::RebuildList | MenuRequest::RedrawListPage |
                               MenuRequest::RedrawListRows);
        }
        UpdateEditLed();
    }
    ServeKeyFlash();
    // Last, so that the page of a side menu and the marker of a list opened in this turn are drawn in it.
    ServeCalWindowRequests();
    if (MenuRequests.take(MenuRequest::DrawListMarker)) Menu_DrawListMarker();
}

void Menu_SnapshotAcqStatus() { TriggerStateWord = AcqTriggerState.load(); }
