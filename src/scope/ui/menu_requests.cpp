// Asking for menus and lists to open and close. The state changes at once; the screen follows in the menu update.
#include "scope/display/redraw.h"
#include "scope/storage/save_settings.h"
#include "scope/ui/menu.h"
#include "scope/ui/menu_painter.h"
#include "scope/ui/menu_tables.h"
#include "scope/ui/screen_redraw.h"

namespace {

constexpr int MaskedItems = 32;  // a redraw asked for a key beyond these marks nothing

void MarkItem(std::uint32_t& mask, int key) {
    if (key >= 1 && key <= MaskedItems) mask |= 1u << (key - 1);
}

// The highlight has moved from `previous` to `selected` (0 for none); the menu update repaints both keys.
void NoteSelection(int previous, int selected) {
    MenuRequestState.previousSelectedKey = previous == 0 ? -1 : previous;
    MenuRequestState.newSelectedKey = selected == 0 ? -1 : selected;
    MenuRequests.raise(MenuRequest::SelectionChanged);
    Menu_NoteChange();
}

enum class OpenMode : bool { Toggle, Show };
// An application's menu opens with no key drawn selected; the others with the key they were left with.
enum class MenuOwner : bool { Instrument, Application };

// A request for the current menu closes it, unless the menu is to be shown whatever was shown before.
void RequestOpen(BottomMenu menu, OpenMode mode, MenuOwner owner) {
    if (mode == OpenMode::Toggle && menu == MenuState.bottom) {
        MenuState.pendingBottom = BottomMenu::None;
        MenuState.pendingSide = SideMenu::None;
    } else {
        MenuState.pendingBottom = menu;
        const bool application = owner == MenuOwner::Application;
        MenuState.keyToHighlight = application ? 0 : MenuKeyState[menu].selectedKey;
        if (application) MenuState.appMenuOpened = true;
    }
    if (const MenuAction& enter = Menu_Definition(menu).enter) enter();
    MenuRequests.raise(MenuRequest::OpenBottom);
    Disp_RequestInfoBoxesRepaint();
    if (Ref_AnyShown()) PanelPaintFlags.raise(Panel::References);
    PanelPaintFlags.raise(Panel::DlogPoints);
    AppPanelPaintFlags.raise(AppReadouts | AppPanel::FraPlotArea);
    Gui_RequestLayoutRedraw();
}

// The menus between which Menu_OpenAppMenu moves without bringing a side menu back.
bool IsApplicationPage(BottomMenu menu) {
    return IsBetween(menu, BottomMenu::Generator, BottomMenu::FraLimits) ||
           IsBetween(menu, BottomMenu::ImpedanceMain, BottomMenu::ImpedanceLimits);
}

}  // namespace

void Menu_Open(BottomMenu menu) {
    if (Menu_IsRegistered(menu)) RequestOpen(menu, OpenMode::Toggle, MenuOwner::Instrument);
}

void Menu_OpenAppMenu(BottomMenu menu) {
    if (!Menu_IsRegistered(menu)) return;
    if (IsApplicationPage(MenuState.bottom)) {
        Menu_RequestSideMenuClose();
        Menu_RequestListClose();
    }
    RequestOpen(menu, OpenMode::Toggle, MenuOwner::Application);
}

void Menu_ShowAppMenu(BottomMenu menu) {
    if (Menu_IsRegistered(menu)) RequestOpen(menu, OpenMode::Show, MenuOwner::Application);
}

void Menu_SwitchBottomMenu(BottomMenu menu) {
    const bool staysOpen = MenuState.bottom != BottomMenu::None && MenuState.bottom == MenuState.pendingBottom;
    if (!Menu_IsRegistered(menu) || !staysOpen || menu == MenuState.bottom) return;
    MenuKeyState[menu] = std::exchange(MenuKeyState[MenuState.pendingBottom], {});
    MenuState.pendingBottom = menu;
    // Requests that follow in this turn concern the new menu.
    MenuState.previousBottom = std::exchange(MenuState.bottom, menu);
    Menu_NoteChange();
}

void Menu_GoToSideMenu(SideMenu menu) {
    MenuState.pendingSide = menu == MenuState.side ? SideMenu::None : menu;
    MenuState.previousSide = MenuState.side;
    Menu_RequestSideMenuOpen();
    Menu_RequestListClose();
}

void Menu_RequestBottomMenuClose() { MenuCloseRequests.raise(MenuCloseRequest::Bottom); }
void Menu_RequestBottomMenuSwitch() { MenuRequests.raise(MenuRequest::SwitchBottom); }
void Menu_RequestSideMenuOpen() { MenuRequests.raise(MenuRequest::OpenSide); }
void Menu_RequestListRedraw() { MenuRequests.raise(MenuRequest::RebuildList); }
void Menu_RequestListPageRedraw() { MenuRequests.raise(MenuRequest::RedrawListPage); }

void Menu_RequestListSelectionRedraw(int key, int newEntry, int previousEntry) {
    MenuRequestState.listRedrawKey = key;
    MenuRequestState.newEntry = newEntry;
    MenuRequestState.previousEntry = previousEntry;
    MenuRequests.raise(MenuRequest::RedrawListRows);
}

void Menu_RequestSideMenuClose(OnReopen memory) {
    MenuCloseRequests.raise(MenuCloseRequest::Side);
    if (memory == OnReopen::Restore) return;
    BottomMenuState& state = Menu_CurrentKeyState();
    if (state.listKey != 0) Menu_GiveKnobBackFromList(state.listKey);
    state = {.knobKey = state.knobKey};
}

void Menu_RequestListClose(ClosedList closed) {
    MenuCloseRequests.raise(MenuCloseRequest::List);
    MenuRequests.clear(MenuRequest::OpenList);
    if (closed == ClosedList::Keep) return;
    int& listKey = Menu_CurrentKeyState().listKey;
    if (listKey != 0) Menu_GiveKnobBackFromList(listKey);
    MenuRequestState.closedListKey = std::exchange(listKey, 0);
}

void Menu_RequestListOpen(int key) {
    if (key == MenuRequestState.closedListKey) return;
    // The menu's state names the list at once, for the knob and remote commands; the screen follows in the update.
    Menu_CurrentKeyState().listKey = MenuRequestState.listKeyToOpen = key;
    MenuRequests.raise(MenuRequest::OpenList);
}

void Menu_ToggleSideList(int key) {
    Menu_RequestListClose();
    Menu_RequestListOpen(key);
}

void Menu_RequestListReopen(int key) {
    Menu_RequestListClose();
    MenuRequestState.closedListKey = 0;
    Menu_RequestListOpen(key);
}

void Menu_RequestBottomItemRedraw(int key) {
    MarkItem(BottomKeyRedrawMask, key);
    MenuRequests.raise(MenuRequest::RedrawBottomKeys);
}

void Menu_RequestSideItemRedraw(int key) {
    if (key == 0) {
        SideItemRedrawMask |= SideTitleRedrawBit;
    } else {
        MarkItem(SideItemRedrawMask, key);
    }
    MenuRequests.raise(MenuRequest::RedrawSideItems);
}

void Menu_CancelRequests() {
    MenuRequests.clear();
    BottomKeyRedrawMask = SideItemRedrawMask = 0;
}

void Menu_SelectBottomKey(BottomMenu menu, int key) {
    BottomMenuState& state = MenuKeyState[menu];
    const int previous = state.selectedKey;
    if (previous == key) {
        // The key keeps its side menu and list, and is painted highlighted once more.
        MenuRequestState.newSelectedKey = key == 0 ? -1 : key;
        MenuRequests.raise(MenuRequest::SelectionChanged);
        Menu_NoteChange();
        return;
    }
    // Only the shown menu's side menu and list are closed: those of another menu are not on the screen, and closing
    // them here would take down, and forget, the shown menu's instead.
    if (menu == MenuState.bottom && (state.selectedKey != 0 || MenuState.side != SideMenu::None)) {
        Menu_RequestSideMenuClose();
        Menu_RequestListClose();
    }
    state = {.selectedKey = key, .knobKey = state.knobKey};
    NoteSelection(previous, key);
}

void Menu_PressBottomKey(BottomMenu menu, int key) {
    const bool closes = MenuKeyState[menu].selectedKey == key;
    Menu_SelectBottomKey(menu, closes ? 0 : key);
    if (!closes) Menu_RequestSideMenuOpen();
}

void Menu_SetSelectedBottomKey(int key) {
    int& selected = Menu_CurrentKeyState().selectedKey;
    const int previous = std::exchange(selected, selected == key ? 0 : key);
    NoteSelection(previous, selected);
}
