// The pull-up list beside a side key. For the framework's own files.
#pragma once

#include <string>

#include "platform/kit/image.h"
#include "platform/kit/types.h"
#include "scope/ui/menu_ids.h"

inline constexpr int SideKeyLeft = 670;
inline constexpr int ListKeyShift = 10;  // how far the key of the open list moves towards it
constexpr int SideKeyTop(int key) { return 38 + 76 * (key - 1); }

inline constexpr int ListPageRows = 18;

// The part of a list that is on the screen. A long list gives up its first and last row to page arrows.
struct ListPage {
    int first = 0;
    int entries = 0;
    bool moreAbove = false;
    bool moreBelow = false;
    bool operator==(const ListPage&) const = default;
};
ListPage Menu_ListPageOf(int count, int index);
// The position of an entry among a long list's rows, the page arrows counted: each page before the entry's adds its
// down arrow and the next page's up arrow.
int Menu_ListPositionOf(int count, int index);

// How wide the texts of the list of a key of a side menu are at least; the rows widen for a longer text.
int Menu_ListWidthOf(SideMenu menu, int key);

// Level with its key where there is room, and otherwise as low as it can be.
GrBox Menu_ListBox(int key, int rows, int textWidth);

// Of the current side menu, unless a list is shown already. False, with nothing shown, when the key is greyed or its
// list is empty.
bool Menu_OpenSideList(int key);
// The list of side key `key`, when it is the one shown; its key goes back beside the column at the next paint.
void Menu_CloseSideList(int key);
// After a list closed: one wider than 300 pixels has the wide panels that it reached over painted again.
void Menu_NoteWideList();
// The bridge between the open list and its key, which the menu update draws once the list's windows are made.
void Menu_DrawListMarker();
int Menu_ShownListKey();  // 0 for none

// The label variant of entry `entry` of the open list, for the lists whose rows are their key's label variants: its
// text, and the language's label file of it where there is one. Empty for other lists.
struct ListItemLabel {
    std::string text;
    const MWIMAGEHDR* image = nullptr;
};
ListItemLabel Menu_GetListItemLabel(int entry);

// Draws entry `row` of the open list of side key `key` of the current side menu, into `window` at the entry's top
// `y`: by the owner's painter, as a label variant, or as its text. Lights the knob's LED, which an open list uses.
void Menu_DrawListEntry(DrawableId window, int key, int row, int y);

// Lights the LED of the VARIABLE knob now, unless it is lit.
void Menu_LightEditLed();

// Removes the list and the marker beside its key, and asks for the panels that the list covered.
void Menu_DestroyListWindows();

// Paint every row of the list, or only those that changed, and the rows of the two entries given even where they look
// the same, as the two of a moved selection. A list whose size changed is made again. False when the list has become
// empty. A list that has turned to another page (MenuRequest::RedrawListPage) shows light rows, the current one edged
// in white, until the knob moves over them and paints them as the list opened.
bool Menu_RebuildSideList();
bool Menu_RedrawListSelection(int newEntry = -1, int previousEntry = -1);
