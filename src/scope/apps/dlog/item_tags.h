// The tag of a measurement item where the data log lists its items: a coloured mark for each measured source, then
// the measurement's name in the colour of the first source.
#pragma once

#include "platform/kit/types.h"
#include "scope/apps/dlog/item_names.h"

// (x, y) is the top left of the first mark; the name's baseline lies 13 rows lower.
void Dlog_DrawMeasurementTag(const DlogMeasDescriptor& measure, DrawableId drawable, int x, int y);
// Entry n of the measurement list; nothing when the list is shorter.
void Dlog_DrawTagFromMeasList(const MeasList& list, DrawableId drawable, int n, int x, int y);
void Dlog_DrawTagFromDescriptor(DrawableId drawable, int item, int x, int y, DlogSet set);
// From the stored descriptor once a record is in memory, so that the tag matches the data; from the list before.
void Dlog_DrawItemSourceTag(DrawableId drawable, int item, int x, int y, DlogSet set);
