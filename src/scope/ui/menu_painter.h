// The menu bar and the side column on the screen. For the framework's own files.
// Each remembers what its keys show, so bringing it up to date paints only those that differ.
#pragma once

void Menu_DrawBottomMenu();  // shows the current bottom menu, or brings it up to date
// Key 1..7 of the current bottom menu where it differs from what its window shows; 0 is the menu's tab. Nothing
// while the bar shows another menu.
void Menu_DrawBottomKey(int key);
void Menu_HideBottomMenu();
// Has the bar put up afresh at its next paint, every key and the trigger box beside it, as when a menu is opened.
void Menu_InvalidateBottomMenu();
void Menu_DrawSideMenu(int listKey);  // the key whose list is shown stands out towards it
// Item 1..5 of the current side menu with the connectors beside it, or 0: the column with its title and frame. Nothing
// while the column shows another menu.
void Menu_DrawSideItem(int key);

// Before the analog-view menu of the digital channels is drawn, while a view is shown: the selected reference comes
// to the top and the position markers of the traces are drawn again.
void Menu_PrepareCursorSideMenu();
void Menu_HideSideMenu();
// Before the key of a list stands out beside it: the connectors that join the key to its neighbours are taken away,
// and the key and its neighbours are painted again.
void Menu_UncoverListItems(int key);
// The key whose list is shown stands out towards it, 0 for none; the key that stood out before goes back.
void Menu_MoveListKey(int listKey);

// Has a key painted again even though it shows the same. Side key 0 is the title.
void Menu_InvalidateBottomKey(int key);
void Menu_InvalidateSideItem(int key);

// Has the keys looked at in this turn, and not only at the next periodic check.
void Menu_NoteChange();
