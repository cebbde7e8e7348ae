// The data log's menus and the list of the instrument's own applications.
#pragma once

#include "scope/storage/setup/dlog_settings.h"
#include "scope/ui/menu_form.h"

void Dlog_RegisterMenus();

// The Select key on the item lists of the trend, XY and histogram menus; gives back `value`.
int Dlog_SelectKeyToggle(int value);

// What an item's row of the item lists marks before its name: whether the trend shows it, whether it has
// statistics, its role in the XY plot, or nothing.
enum class DlogRowMark { Enabled, Statistics, XyRole, None };

// The painter of the rows of the item lists: item `item` of `set` in its row of the open list, with its mark, its
// name and its source (a measurement's tag), and the square of its colour.
void Dlog_DrawListEntryText(const MenuCanvas& row, const DlogItemSet& set, DlogRowMark mark, int item);

// The interval and the duration in seconds, from their hours, minutes, seconds and milliseconds.
void AppView_IntervalToSeconds();
void AppView_DurationToSeconds();
