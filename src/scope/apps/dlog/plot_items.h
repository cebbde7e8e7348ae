// Which items of an item set each view shows: the trend's enabled items, the histogram's statistics items and the
// roles of the XY plot. The searches walk the set's items in order.
#pragma once

#include <cstdint>

#include "scope/storage/setup/dlog_settings.h"

enum XyRole : std::uint8_t { NoRole, RoleX1, RoleX2, RoleY1, RoleY2 };

int Dlog_CountEnabledItems(const DlogItemSet& items);
// The k-th (from 1) enabled item; 0 when there are fewer.
int Dlog_EnabledItemAt(int k, const DlogItemSet& items);
int Dlog_CountStatisticsItems(const DlogItemSet& items);
int Dlog_StatisticsItemAt(int k, const DlogItemSet& items);
// The trend's shown items of the record set.
int Dlog_CountLoggedItems();
int Dlog_LoggedItemAt(int k);

// The first item of a role in the record set, or -1.
int Dlog_FindXItem();
int Dlog_FindRole2Item();
int Dlog_FindY1Item();
int Dlog_FindY2Item();
int Dlog_FindAnyYItem();  // Y1, else Y2
bool Dlog_HasY1Item(const DlogItemSet& items);
bool Dlog_HasY2Item();
// One X item and one or two Y items of different roles.
bool Dlog_XyRolesValid(const DlogItemSet& items);
void Dlog_UpdateXyPairCount(DlogItemSet& items);

// 30, 60 or 120 bins by the set's bin-count choice.
int Dlog_HistogramBinCount(const DlogItemSet& items);
