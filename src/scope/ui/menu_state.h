// Which menus are shown, and how each bottom menu was left. UI thread only.
#pragma once

#include <array>
#include <cstddef>

#include "scope/ui/menu_ids.h"

struct MenuStateRecord {
    BottomMenu bottom = BottomMenu::None;  // current
    SideMenu side = SideMenu::None;
    BottomMenu previousBottom = BottomMenu::None;
    SideMenu previousSide = SideMenu::None;

    // What handlers have asked for. These equal the current ids except between a request and the next Menu_Update, so
    // they are the ones to ask for "the menu shown".
    BottomMenu pendingBottom = BottomMenu::None;
    SideMenu pendingSide = SideMenu::None;

    // The bottom key drawn selected once the pending menu opens (0 for none): the key that menu was left with, and
    // none for an application's menu.
    int keyToHighlight = 0;
    // Raised when an application's menu is asked for; the application remote commands read it.
    bool appMenuOpened = false;

    // The menus that three front-panel keys reopen, and the one that the generator returns to.
    BottomMenu optionKeyMenu = BottomMenu::Options;
    BottomMenu acquireKeyMenu = BottomMenu::Acquire;
    BottomMenu applicationKeyMenu = BottomMenu::Applications;
    BottomMenu generatorReturnMenu = BottomMenu::None;
};
inline MenuStateRecord MenuState;

// True while an editor window that the VARIABLE knob drives covers the waveform area.
inline bool KnobEditorShown = false;

// Kept while a bottom menu is closed, so that it reopens as it was left. Key numbers are 0 for none.
struct BottomMenuState {
    int selectedKey = 0;             // the highlighted bottom key, which owns the side menu
    SideMenu side = SideMenu::None;  // the side menu of that key
    int listKey = 0;                 // the side key whose pull-up list is open
    int knobKey = 0;                 // the key that the VARIABLE knob acts on
};

class MenuKeyStateTable {
public:
    // With no menu there is a spare record: remote commands use it to point the knob at a key.
    BottomMenuState& operator[](BottomMenu menu) {
        return states_[IsValid(menu) ? static_cast<std::size_t>(menu) : BottomMenuCount];
    }

private:
    std::array<BottomMenuState, BottomMenuCount + 1> states_{};
};
inline MenuKeyStateTable MenuKeyState;

inline BottomMenuState& Menu_CurrentKeyState() { return MenuKeyState[MenuState.bottom]; }
inline int Menu_SelectedKey() { return Menu_CurrentKeyState().selectedKey; }
inline int Menu_ListKey() { return Menu_CurrentKeyState().listKey; }
inline int Menu_KnobKey() { return Menu_CurrentKeyState().knobKey; }

inline void Menu_SetKnobKey(int key) { Menu_CurrentKeyState().knobKey = key; }
inline void Menu_ResetAllMenuStates() { MenuKeyState = {}; }
