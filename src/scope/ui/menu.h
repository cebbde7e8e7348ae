// Operating the soft-key menus: keys and knob, opening and closing, requests, and the two services of a UI turn.
// Nothing here draws at once: requests are carried out by Menu_UpdateClose and Menu_Update. UI thread only.
#pragma once

#include <cstdint>
#include <functional>

#include "base/flags.h"
#include "scope/acq/status.h"
#include "scope/ui/menu_state.h"

// Declares every menu of the instrument (scope/menus.cpp). Once, before the first key.
void Menu_RegisterAll();

// ---- Keys and knob ----

// A press of a soft key, carried out as the menu's table says. The menu need not be shown; an unknown menu or key
// does nothing.
void Menu_BottomKeyAction(BottomMenu menu, int key);
void Menu_SideKeyAction(SideMenu menu, int key);

enum class MenuKind : std::uint8_t { Bottom, Side };

// What a press of a key does: the generic action of its kind, or Menu_NoAction for a key that has no action at all
// (no press, refusal, side menu, list, knob, number or choice), so that a press of it costs nothing. A handler returns
// 0, the success of a key that has done what it does.
using MenuKeyHandler = int (*)(int menu, int key);
int Menu_NoAction(int menu, int key);
MenuKeyHandler Menu_KeyHandler(MenuKind kind, int menu, int key);

// A soft key of the menu `menu` (the current one of its kind), 1..7 or 1..5: runs its handler unless it is
// Menu_NoAction.
void Menu_DispatchKey(MenuKind kind, int menu, int key);

void Menu_DispatchKnob(int count);  // the VARIABLE knob: first the bottom menu, then the side menu
void Menu_SelectKeyAction();        // the Select key
void Menu_GoBack();                 // the return key: closes the message, list, side menu or bottom menu, one a press

// Of the menu that is shown or about to be.
bool Menu_IsBottomKeyGreyed(int key);
bool Menu_IsSideItemGreyed(int key);
bool Menu_IsBottomKeyHidden(int key);
bool Menu_IsSideItemHidden(int key);
bool Menu_IsMenuIdInvalid(MenuKind kind);  // no such menu is current

// ---- Opening and closing ----

void Menu_Open(BottomMenu menu);         // as it was left; closes it when it is the current one
void Menu_OpenAppMenu(BottomMenu menu);  // the same between the pages of an option or application
// Brings an application's menu up anew, also when it is the current one: a remote set shows the menu of what it
// set, and a second set in a row does not take it away again.
void Menu_ShowAppMenu(BottomMenu menu);
void Menu_CloseAll();              // back to the bare screen
void Menu_ResetAfterModeChange();  // after a change of the display mode or a recalled setup
// A new view is painted whole: the timed windows over the old one (the message and the value pop-ups) go, and the
// clock, painted with the view, waits a second for its next repaint.
void Menu_RestartViewTimers();
void Menu_SyncRecalledMenuState();  // after a recall or the default setup

// Puts another bottom menu under the open side menu and list, which carry over (trigger and search types).
void Menu_SwitchBottomMenu(BottomMenu menu);

// Replaces the current side menu and closes its list. The current one, or None, leaves no side menu open.
void Menu_GoToSideMenu(SideMenu menu);

// ---- Requests ----

enum class MenuRequest : std::uint16_t {
    OpenBottom = 0x0001,    // show the pending bottom menu as it was left
    SwitchBottom = 0x0002,  // show the pending bottom menu and restore nothing
    OpenSide = 0x0004,      // show the pending side menu
    RebuildList = 0x0008,
    SelectionChanged = 0x0010,  // the highlight moved between two bottom keys
    OpenList = 0x0020,
    FlashKey = 0x0040,          // keep the selected bottom key highlighted for 200 ms, then ask to drop it
    DropKeyHighlight = 0x0080,  // the selected bottom key is highlighted no more
    DrawListMarker = 0x0200,
    RedrawBottomKeys = 0x0400,
    RedrawSideItems = 0x0800,
    RedrawListRows = 0x1000,  // the two entries whose selection changed
    RedrawListPage = 0x2000,  // the list shows another page: every row
    ShowCalWindow = 0x4000,   // show the calibration window and draw its page
    DrawCalWindow = 0x8000,   // draw the calibration page without showing the window
};
enum class MenuCloseRequest : std::uint16_t { Bottom = 0x1, Side = 0x2, List = 0x4, CalWindow = 0x8 };

inline FlagWord<MenuRequest> MenuRequests;
inline FlagWord<MenuCloseRequest> MenuCloseRequests;

// What goes with the requests until they are served.
struct MenuRequestRecord {
    // The bottom keys that the highlight left and took; -1 for none, as after a deselection.
    int previousSelectedKey = -1;
    int newSelectedKey = -1;
    // The side key whose list the last forgetting close took down: the press that closed it does not reopen it.
    int closedListKey = 0;
    // The side key whose list the menu update opens next.
    int listKeyToOpen = 0;
    // The list and its two entries whose selection changed.
    int listRedrawKey = 0;
    int newEntry = -1;
    int previousEntry = -1;
};
inline MenuRequestRecord MenuRequestState;

// The keys that the next menu update paints again: bit k - 1 for bottom key k, and for side item k.
inline std::uint32_t BottomKeyRedrawMask = 0;
inline std::uint32_t SideItemRedrawMask = 0;
inline constexpr std::uint32_t SideTitleRedrawBit = 1u << 5;  // in SideItemRedrawMask

// Whether the bottom menu reopens with what is being closed.
enum class OnReopen : std::uint8_t { Restore, Forget };

void Menu_RequestBottomMenuClose();
void Menu_RequestSideMenuClose(OnReopen memory = OnReopen::Forget);
// Remember: the list's key is noted as the one just closed (so that the same press does not open it again) and the menu
// reopens without the list. Keep: the menu still names the list, which comes back with it.
enum class ClosedList : std::uint8_t { Keep, Remember };
void Menu_RequestListClose(ClosedList closed = ClosedList::Remember);
void Menu_RequestBottomMenuSwitch();  // to MenuState.pendingBottom
void Menu_RequestSideMenuOpen();      // of MenuState.pendingSide
void Menu_RequestListOpen(int key);
void Menu_RequestListRedraw();      // the rows themselves changed
void Menu_RequestListPageRedraw();  // the current entry went to another page
// The selection of the list of side key `key` moved from one entry to another.
void Menu_RequestListSelectionRedraw(int key, int newEntry, int previousEntry);
void Menu_RequestBottomItemRedraw(int key);
void Menu_RequestSideItemRedraw(int key);  // 0 is the title
void Menu_CancelRequests();                // drops every open and redraw request

// Highlights a key, closing the side menu of the key that was highlighted.
void Menu_SelectBottomKey(BottomMenu menu, int key);
// The same for a key that opens MenuState.pendingSide; on the highlighted key it closes the side menu instead.
void Menu_PressBottomKey(BottomMenu menu, int key);
// Only moves the highlight; on the highlighted key it removes it.
void Menu_SetSelectedBottomKey(int key);

// ---- Pull-up lists, for handlers that need more than MenuList gives them ----

void Menu_ToggleSideList(int key);
// After a press on list key `key` of the current side menu, for a key that names `knobAfterList`: while its list
// opens no key has the knob (the key itself, if it keeps the knob with its list), and the menu may take note of the
// key that had it; once the press has closed the list the knob goes to the named or the remembered key.
void Menu_AssignKnobForListKey(int key);
// The list of side key `key` of the current side menu closes, however it closes: the knob goes back as a press that
// closes it would give it.
void Menu_GiveKnobBackFromList(int key);
// The key that side menu `menu` gives the knob back to when a list key's list closes (RememberedKnobKey), and the
// owner's note of it.
int Menu_RememberedKnobKey(SideMenu menu);
void Menu_RememberKnobKey(SideMenu menu, int key);
// Closes the open list of side key `key` and gives the knob on as a press that closes it would.
void Menu_CloseListAndAssignKnob(int key);
void Menu_RequestListReopen(int key);  // closes any other; opens this one also when it was the one open
// The rows of the list of side key `key` of the current side menu, and the row of its current choice, counting the
// page rows of a list longer than a page (0 rows: the key has no list). A key whose choice the knob steps with no
// list drawn answers its rows, and row 0.
int Menu_GetListCount(int key);
int Menu_GetListIndex(int key);
// The same list's choices alone, and the current one among them: what the knob steps.
int Menu_CountListEntries(int key);
int Menu_GetListEntry(int key);
bool Menu_IsListShown();

// Moves `row` by one entry in the open list or else the list of the knob key: held at the ends, or wrapping round to
// the other end. On a move the list's selection and the key are drawn again. True if it moved.
enum class ListEnds { Hold, Wrap };
bool Menu_StepListValue(int count, int& row, ListEnds ends = ListEnds::Hold);

// The knob over the list of side key `key`, open or not: Menu_StepListValue, then `choose` stores and applies the row
// reached. A count of 0 chooses the current row again. True if the selection moved.
bool Menu_TurnKeyList(int key, int count, const std::function<void(int row)>& choose);
// The same, and nothing when that list is not open.
bool Menu_TurnOpenList(int key, int count, const std::function<void(int row)>& choose);

// ---- Small shared handlers ----

// The value after an enum, a bool or a number, round to the first after `last`.
template <class Setting>
Setting Menu_NextKeyValue(Setting setting, Setting last) {
    const int next = static_cast<int>(setting) + 1;
    return static_cast<Setting>(next > static_cast<int>(last) ? 0 : next);
}

// The press of a key that steps its setting round to the first after `last`. A side key (`redrawSide`) is drawn
// again; a bottom key is highlighted in the current bottom menu. Returns `key`.
template <class Setting>
int Menu_CycleKeyValue(bool redrawSide, Setting& setting, Setting last, int key) {
    setting = Menu_NextKeyValue(setting, last);
    if (redrawSide) {
        Menu_RequestSideItemRedraw(key);
    } else {
        Menu_SelectBottomKey(MenuState.bottom, key);
    }
    return key;
}

// Sets a setting that several side keys share from the key that was pressed, and asks for the key that lost the mark
// and the key that took it to be drawn again, with bottom key `bottomKey` where that shows the setting too. The key
// that is already chosen changes and redraws nothing. Returns `key` when the setting changed, else `bottomKey` (so,
// without a bottom key, non-zero only on a change).
template <class Setting>
int Menu_SelectSideChoice(int bottomKey, Setting& setting, int key) {
    const auto chosen = static_cast<Setting>(key - 1);
    if (setting == chosen) return bottomKey;
    const int previousKey = static_cast<int>(setting) + 1;
    setting = chosen;
    if (bottomKey != 0) Menu_RequestBottomItemRedraw(bottomKey);
    Menu_RequestSideItemRedraw(previousKey);
    Menu_RequestSideItemRedraw(key);
    return key;
}

// ---- Services of the UI turn ----

void Menu_UpdateClose();  // early: closes, and asks for what lay underneath
void Menu_Update();       // late: opens and paints

// The acquisition's trigger state is taken once a turn, before its remote command, so that the command and every
// painter of the turn see the same state while the acquisition thread goes on changing it.
void Menu_SnapshotAcqStatus();
inline Flags<TriggerState> TriggerStateWord;
