// What the soft keys, the VARIABLE knob, the Select key and the return key do, as the menu tables say.
#include <algorithm>
#include <map>

#include "scope/calibration/calibration.h"
#include "scope/calibration/service_adjust.h"
#include "scope/calibration/temp_comp.h"
#include "scope/core/key_state.h"
#include "scope/display/redraw.h"
#include "scope/seams/dlog_hooks.h"
#include "scope/seams/la_hooks.h"
#include "scope/ui/menu.h"
#include "scope/ui/menu_painter.h"
#include "scope/ui/menu_tables.h"
#include "scope/ui/message_box.h"
#include "scope/ui/side_list.h"
#include "scope/ui/value_entry.h"

namespace {

// Menus answer for the one that is about to be shown, so that a handler may ask before the update has run.
BottomMenu ShownBottom() { return IsValid(MenuState.pendingBottom) ? MenuState.pendingBottom : MenuState.bottom; }
SideMenu ShownSide() { return IsValid(MenuState.pendingSide) ? MenuState.pendingSide : MenuState.side; }

void Run(const MenuAction& action) {
    if (action) action();
}

// Whether the press goes through; a greyed key gets to say why it does not.
bool Accepts(const MenuItemRecord& key) {
    Menu_NoteChange();
    if (key.hidden()) return false;
    if (!key.greyed()) return true;
    Run(key.refuse);
    return false;
}

void OpenSideMenuOf(BottomMenu menu, int key, SideMenu side, int knobKey) {
    BottomMenuState& state = MenuKeyState[menu];
    if (knobKey != 0) state.knobKey = knobKey;
    if (menu != MenuState.bottom) {
        // A remote command pressed the key: the menu will open as if the user had.
        state = {.selectedKey = key, .side = side, .listKey = 0, .knobKey = state.knobKey};
        return;
    }
    const bool closes = state.selectedKey == key;
    MenuState.previousSide = MenuState.side;
    MenuState.pendingSide = closes ? SideMenu::None : side;
    Menu_PressBottomKey(menu, key);
    if (!closes) Menu_GetValueSlotForMenu(side);
}

// What a side key does when its table gives it no action.
void PressPlainSideKey(const MenuItemRecord& definition, int key) {
    if (Menu_IsValueKey(key)) {
        // The RBW's key only opens its presets; the knob keeps its digit.
        if (MenuState.side == SideMenu::SpectrumBandwidth)
            Menu_SelectValueKey(key);
        else
            Menu_ValueKeyAction(key);
    } else if (definition.list.count) {
        Menu_ToggleSideList(key);
        Menu_AssignKnobForListKey(key);
    } else if (Menu_TakesKnob(definition)) {
        if (!definition.knobOverList) Menu_RequestListClose();
        Menu_SetKnobKey(key);
        if (const KnobMemory& memory = Menu_Definition(MenuState.side).knobMemory;
            memory.initial != 0 && memory.rule == KnobMemoryRule::OnKnobKeyPress)
            Menu_RememberKnobKey(MenuState.side, key);
    }
}

// False when the key has no use for the knob.
bool TurnKey(const MenuItemRecord& definition, int key, int count) {
    if (definition.knob) {
        definition.knob(count);
    } else if (ValueEntryRecord* entry = definition.entry()) {
        const double before = entry->get();
        if (const double after = Menu_StepEntryValue(count, key, before); after != before) entry->apply(after);
    } else {
        return false;
    }
    return true;
}

// Within a page the two rows of the move are painted again; a move onto another page repaints the list.
void RequestListMove(int key, int row, int previous) {
    const int count = Menu_CountListEntries(key);
    if (Menu_ListPageOf(count, row) != Menu_ListPageOf(count, previous)) return Menu_RequestListPageRedraw();
    Menu_RequestListSelectionRedraw(key, row, previous);
}

bool TurnOpenList(const MenuItemRecord& definition, int key, int count) {
    if (!definition.list.choose) return TurnKey(definition, key, count);
    Menu_TurnOpenList(key, count, definition.list.choose);
    return true;
}

void TurnSideMenu(const SideMenuDef& menu, int count) {
    const int listKey = Menu_ListKey();
    const int key = Menu_KeyTurnedOverList(menu.keys, listKey);
    const MenuItemRecord& definition = Menu_KeyOf(menu.id, key);
    if (definition.greyed()) {
        if (menu.greyedKeyPassesKnob && menu.knob) menu.knob(count);
        return;
    }
    const bool taken = key == listKey ? TurnOpenList(definition, key, count) : TurnKey(definition, key, count);
    if (!taken && menu.knob) menu.knob(count);
}

void TurnBottomMenu(const BottomMenuDef& menu, int count) {
    if (menu.knob) menu.knob(count);
    if (MenuState.side != SideMenu::None) return;
    const MenuItemRecord& definition = Menu_KeyOf(menu.id, Menu_KeyWithKnob(menu.keys));
    if (definition.knob && !definition.greyed()) definition.knob(count);
}

// Without a bottom menu there is no level below the message box for the key to undo.
void CloseOneLevel() {
    if (Msg_IsBoxShown()) {
        Msg_CloseBox();
    } else if (!IsValid(MenuState.bottom)) {
        return;
    } else if (Menu_IsListShown()) {
        Menu_RequestListClose();
    } else if (MenuState.side != SideMenu::None) {
        // Pressing the highlighted key again closes its side menu and takes the highlight away. A side menu that no
        // bottom key opened is simply closed.
        if (const int key = Menu_SelectedKey(); key != 0) {
            Menu_PressBottomKey(MenuState.bottom, key);
        } else {
            Menu_RequestSideMenuClose();
        }
        MenuState.pendingSide = SideMenu::None;
    } else {
        Menu_CurrentKeyState().selectedKey = 0;
        Menu_RequestBottomMenuClose();
        Disp_RequestInfoBoxesRepaint();
        MenuState.pendingBottom = BottomMenu::None;
    }
}

// The bus and logic-analyzer menus end the label editor at every key that leaves them shown, the CAN menus at their
// last key only.
bool EndsLabelEditor(BottomMenu menu, int key) {
    constexpr int LastKey = 7;
    if (menu == BottomMenu::Bus1Can || menu == BottomMenu::Bus2Can) return key == LastKey;
    return (menu >= BottomMenu::Bus1Uart && menu <= BottomMenu::Bus2Lin) || menu == BottomMenu::LogicAnalyzer;
}

bool BottomMenuStays() { return !IsValid(MenuState.pendingBottom) || MenuState.pendingBottom == MenuState.bottom; }

// The knob and the Select key act on the page that the setting picks now, even before the menu is drawn again.
void SelectPageVariants() {
    Menu_SelectBottomPageVariants();
    if (Menu_SelectSidePageVariants()) Menu_NoteChange();
}

}  // namespace

void Menu_BottomKeyAction(BottomMenu menu, int key) {
    const MenuItemRecord& definition = Menu_KeyOf(menu, key);
    if (!Accepts(definition)) return;
    Run(definition.press);
    if (definition.opens) {
        if (const SideMenu side = definition.opens(); Menu_IsRegistered(side))
            OpenSideMenuOf(menu, key, side, definition.knobKey());
    } else if (definition.choices && !definition.keepsSide) {
        Menu_SelectBottomKey(menu, key);
    } else if (definition.knob && !definition.press) {
        MenuKeyState[menu].knobKey = key;
        Menu_SelectBottomKey(menu, key);
    }
    if (EndsLabelEditor(menu, key) && BottomMenuStays()) Label_RequestEditorClose();
}

void Menu_SideKeyAction(SideMenu menu, int key) {
    const MenuItemRecord& definition = Menu_KeyOf(menu, key);
    if (!Accepts(definition)) return;
    const bool shown = menu == MenuState.side;
    Run(definition.press);
    // A key that leads to another side menu asks for it also when a remote command or a calibration step calls it
    // for a menu that is not shown, just as a press does. A key that only acts keeps its side menu: its press belongs
    // to its menu's own handler. The plain keys act on the menu on screen, so only a press there moves them.
    if (definition.opens) {
        const SideMenu next = definition.opens();
        if (!Menu_IsRegistered(next)) return;
        if (const int knobKey = definition.knobKey(); knobKey != 0) Menu_SetKnobKey(knobKey);
        Menu_GoToSideMenu(next);
    } else if (!definition.press && shown) {
        PressPlainSideKey(definition, key);
    }
}

namespace {

bool HasNoAction(const MenuItemRecord& key) {
    return !key.press && !key.refuse && !key.opens && !key.list.count && !key.knob && !key.entry && !key.choices;
}

}  // namespace

int Menu_NoAction(int /*menu*/, int /*key*/) { return 0; }

MenuKeyHandler Menu_KeyHandler(MenuKind kind, int menu, int key) {
    if (kind == MenuKind::Bottom) {
        if (HasNoAction(Menu_KeyOf(static_cast<BottomMenu>(menu), key))) return Menu_NoAction;
        return [](int id, int number) {
            Menu_BottomKeyAction(static_cast<BottomMenu>(id), number);
            return 0;
        };
    }
    if (HasNoAction(Menu_KeyOf(static_cast<SideMenu>(menu), key))) return Menu_NoAction;
    return [](int id, int number) {
        Menu_SideKeyAction(static_cast<SideMenu>(id), number);
        return 0;
    };
}

// A key acts on the page that was drawn: the live page is picked only before a menu is drawn.
void Menu_DispatchKey(MenuKind kind, int menu, int key) {
    if (const MenuKeyHandler handler = Menu_KeyHandler(kind, menu, key); handler != Menu_NoAction) handler(menu, key);
}

void Menu_DispatchKnob(int count) {
    SelectPageVariants();
    Menu_NoteChange();
    TurnBottomMenu(Menu_Definition(MenuState.bottom), count);
    TurnSideMenu(Menu_Definition(MenuState.side), count);
}

void Menu_SelectKeyAction() {
    SelectPageVariants();
    if (Dlog_TakeSelectKey()) return;
    const BottomMenuDef& bottom = Menu_Definition(MenuState.bottom);
    const SideMenuDef& side = Menu_Definition(MenuState.side);
    const MenuItemRecord& listKey = Menu_KeyOf(MenuState.side, Menu_ListKey());
    if (bottom.select) {
        bottom.select();
        if (!bottom.selectGoesOn) return;
    }
    if (listKey.select) {
        listKey.select();
    } else if (side.select) {
        side.select();
    } else if (const int key = Menu_ListKey(); key != 0) {
        Menu_CloseListAndAssignKnob(key);
    }
    // Whatever the side menu's Select did, its area is looked at again in this turn.
    Menu_NoteChange();
}

void Menu_GoBack() {
    Menu_NoteChange();
    const SideMenuDef& side = Menu_Definition(MenuState.side);
    Run(side.back);
    if (side.goBack != GoBackStep::OneLevel) Menu_RequestSideMenuClose(OnReopen::Restore);
    if (side.goBack != GoBackStep::SideMenuOnly) CloseOneLevel();
    Label_RequestEditorClose();
}

bool Menu_IsBottomKeyGreyed(int key) { return Menu_KeyOf(ShownBottom(), key).greyed(); }
bool Menu_IsSideItemGreyed(int key) { return Menu_KeyOf(ShownSide(), key).greyed(); }
bool Menu_IsBottomKeyHidden(int key) { return Menu_KeyOf(ShownBottom(), key).hidden(); }
namespace {

// The keys noted by the menus that remember one; a menu not noted yet answers its initial key.
std::map<SideMenu, int> RememberedKnobKeys;

// The knob has moved from key `before` to the current knob key: both show it.
void RedrawKnobMove(int before) {
    for (const int key : {before, Menu_KnobKey()})
        if (key >= 1 && key <= SideKeyCount) Menu_RequestSideItemRedraw(key);
}

}  // namespace

int Menu_RememberedKnobKey(SideMenu menu) {
    const auto found = RememberedKnobKeys.find(menu);
    return found != RememberedKnobKeys.end() ? found->second : Menu_Definition(menu).knobMemory.initial;
}

void Menu_RememberKnobKey(SideMenu menu, int key) { RememberedKnobKeys[menu] = key; }

void Menu_GiveKnobBackFromList(int key) {
    const int after = Menu_KeyOf(MenuState.side, key).knobAfterList;
    if (after == 0) return;
    const int before = Menu_KnobKey();
    Menu_SetKnobKey(after == RememberedKnobKey ? Menu_RememberedKnobKey(MenuState.side) : after);
    RedrawKnobMove(before);
}

void Menu_AssignKnobForListKey(int key) {
    const MenuItemRecord& definition = Menu_KeyOf(MenuState.side, key);
    if (definition.knobAfterList == 0) return;
    if (MenuRequestState.closedListKey == key) return Menu_GiveKnobBackFromList(key);
    const int before = Menu_KnobKey();
    const KnobMemoryRule rule = Menu_Definition(MenuState.side).knobMemory.rule;
    if (rule == KnobMemoryRule::OnListOpen || (rule == KnobMemoryRule::OnListOpenWithKnob && before != 0))
        Menu_RememberKnobKey(MenuState.side, before);
    Menu_SetKnobKey(definition.keepsKnobWithList ? key : 0);
    RedrawKnobMove(before);
}

void Menu_CloseListAndAssignKnob(int key) {
    Menu_RequestListClose();
    Menu_AssignKnobForListKey(key);
}

bool Menu_IsSideItemHidden(int key) { return Menu_KeyOf(ShownSide(), key).hidden(); }

bool Menu_IsMenuIdInvalid(MenuKind kind) {
    return kind == MenuKind::Bottom ? !IsValid(MenuState.bottom) : !IsValid(MenuState.side);
}

int Menu_CountListEntries(int key) {
    const MenuItemRecord& definition = Menu_KeyOf(MenuState.side, key);
    return definition.knobRows ? definition.knobRows() : Menu_ListOf(definition).count();
}
int Menu_GetListEntry(int key) { return Menu_ListOf(Menu_KeyOf(MenuState.side, key)).index(); }

int Menu_GetListCount(int key) {
    // A choice with no list drawn has no page rows.
    if (const MenuItemRecord& definition = Menu_KeyOf(MenuState.side, key); definition.knobRows)
        return definition.knobRows();
    const int entries = Menu_CountListEntries(key);
    return entries > 0 ? Menu_ListPositionOf(entries, entries - 1) + 1 : 0;
}
int Menu_GetListIndex(int key) { return Menu_ListPositionOf(Menu_CountListEntries(key), Menu_GetListEntry(key)); }

bool Menu_TurnKeyList(int key, int count, const std::function<void(int row)>& choose) {
    int row = Menu_GetListEntry(key);
    const bool moved = Menu_StepListValue(count, row);
    if (moved || count == 0) choose(row);
    return moved;
}

bool Menu_TurnOpenList(int key, int count, const std::function<void(int row)>& choose) {
    return key != 0 && Menu_ListKey() == key && Menu_TurnKeyList(key, count, choose);
}

bool Menu_StepListValue(int count, int& row, ListEnds ends) {
    const int key = Menu_ListKey() != 0 ? Menu_ListKey() : Menu_KnobKey();
    if (key == 0) return false;
    // The knob moves between the choices; it never rests on a page row.
    const int rows = Menu_CountListEntries(key);
    if (rows <= 0) return false;
    const int before = row;
    const int step = Key_LimitCount(count);
    row = ends == ListEnds::Wrap ? ((row + step) % rows + rows) % rows : Key_StepClamp(step, row, rows - 1, 0);
    if (row == before) return false;
    if (Menu_ListKey() == key) RequestListMove(key, row, before);
    Menu_RequestSideItemRedraw(key);
    return true;
}
