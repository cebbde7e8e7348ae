/*
 * Answers item queries by scanning the first itemCount entries of a set's per-item tables: how
 * many are flagged, which is the k-th, and which holds a given XY role. Functions without a set
 * parameter read DlogSettings.recordSet at each call, so a recalled record takes effect at once.
 * The one derived value kept is the pair count, stored in the set itself.
 */
#include "scope/apps/dlog/plot_items.h"

#include <algorithm>

#include "scope/apps/dlog/histogram.h"

namespace {

// The clamp keeps every scan inside the tables, even for a set whose count is out of range.
int ShownItems(const DlogItemSet& items) { return std::clamp<int>(items.itemCount, 0, DlogItemCount); }

int Count(const PerDlogItem<std::uint8_t>& flags, const DlogItemSet& items) {
    return static_cast<int>(std::count(flags.begin(), flags.begin() + ShownItems(items), 1));
}

// With flags 0, 1, 1 and k = 2, k drops to 1 at item 1 and to 0 at item 2, which is returned. The
// fallback 0 is also a real index, so compare k with the matching count first.
int Rank(const PerDlogItem<std::uint8_t>& flags, int k, const DlogItemSet& items) {
    for (int item = 0; item < ShownItems(items); ++item)
        if (flags[item] == 1 && --k == 0) return item;
    return 0;
}

int FirstOfRole(const DlogItemSet& items, XyRole role) {
    for (int item = 0; item < ShownItems(items); ++item)
        if (items.xyRole[item] == role) return item;
    return -1;
}

int CountOfRole(const DlogItemSet& items, XyRole role) {
    return static_cast<int>(std::count(items.xyRole.begin(), items.xyRole.begin() + ShownItems(items), role));
}

const DlogItemSet& Record() { return DlogSettings.recordSet; }

}  // namespace

int Dlog_CountEnabledItems(const DlogItemSet& items) { return Count(items.enabled, items); }
int Dlog_EnabledItemAt(int k, const DlogItemSet& items) { return Rank(items.enabled, k, items); }
int Dlog_CountStatisticsItems(const DlogItemSet& items) { return Count(items.statsEnabled, items); }
int Dlog_StatisticsItemAt(int k, const DlogItemSet& items) { return Rank(items.statsEnabled, k, items); }
int Dlog_CountLoggedItems() { return Dlog_CountEnabledItems(Record()); }
int Dlog_LoggedItemAt(int k) { return Dlog_EnabledItemAt(k, Record()); }

int Dlog_FindXItem() { return FirstOfRole(Record(), RoleX1); }
int Dlog_FindRole2Item() { return FirstOfRole(Record(), RoleX2); }
int Dlog_FindY1Item() { return FirstOfRole(Record(), RoleY1); }
int Dlog_FindY2Item() { return FirstOfRole(Record(), RoleY2); }
int Dlog_FindAnyYItem() {
    const int y1 = Dlog_FindY1Item();
    return y1 >= 0 ? y1 : Dlog_FindY2Item();
}
bool Dlog_HasY1Item(const DlogItemSet& items) { return FirstOfRole(items, RoleY1) >= 0; }
bool Dlog_HasY2Item() { return Dlog_FindY2Item() >= 0; }

bool Dlog_XyRolesValid(const DlogItemSet& items) {
    const int y1 = CountOfRole(items, RoleY1);
    const int y2 = CountOfRole(items, RoleY2);
    return CountOfRole(items, RoleX1) == 1 && y1 <= 1 && y2 <= 1 && y1 + y2 >= 1;
}

// Counts the Y roles in use, not the items: two Y1 items without a Y2 give 1.
void Dlog_UpdateXyPairCount(DlogItemSet& items) {
    items.xyPairCount = static_cast<std::uint8_t>((CountOfRole(items, RoleY1) > 0) + (CountOfRole(items, RoleY2) > 0));
}

int Dlog_HistogramBinCount(const DlogItemSet& items) { return Dlog_BinCount(items.histRange); }
