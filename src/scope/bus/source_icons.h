// The pictures that stand for the entries of a source list on the key that chooses among them.
#pragma once

#include "platform/kit/types.h"
#include "scope/ui/menu_form.h"
#include "scope/ui/source_list.h"

// Draws in white, with its top left at (x, y), the picture of the entry at `position` of the demonstration's list of
// modes (`list`); nothing for a position the list does not hold.
void Bus_DrawSourceIcon(DrawableId window, const SourceList& list, int position, int x, int y);
// Draws the picture of the mode of entry `entry` of the open list of the demonstration's modes at the left of its row;
// nothing for an entry the list does not hold. The list gives each end of a row this many pixels more than its names
// take, so that a centred name clears the picture.
void Bus_DrawDemoSignalEntry(const MenuCanvas& row, const SourceList& list, int entry);
inline constexpr int DemoSignalPictureRoom = 32;
