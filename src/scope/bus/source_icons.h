// The pictures that stand for the entries of a source list on the key that chooses among them.
#pragma once

#include "platform/kit/types.h"
#include "scope/ui/source_list.h"

// Draws in white, with its top left at (x, y), the picture of the entry at `position` of the demonstration's list of
// modes (`list`); nothing for a position the list does not hold.
void Bus_DrawSourceIcon(DrawableId window, const SourceList& list, int position, int x, int y);
