/*
 * Keeps the live measurement lists and options in step with the records that a setup stores. An
 * entry enters a list through MeasList_Add, which checks capacity and keeps slot order; loading
 * and assigning go through it too, so they inherit its rules. Restoring runs record to live list,
 * filtering what does not make sense; storing after an edit runs the other way. The list functions
 * take no lock themselves, while reset, restore and store hold MeasListMutex for their whole
 * exchange.
 */
#include "scope/measure/measure_lists.h"

#include <algorithm>

#include "platform/log.h"
#include "scope/measure/measure_menus.h"
#include "scope/measure/measure_result.h"
#include "scope/seams/la_hooks.h"

namespace {

int SlotOf(const MeasListEntry& entry) { return entry.slotKey; }

MeasSetupRecord DefaultSetupRecord(std::uint16_t capacity) {
    MeasSetupRecord record = MeasSetupDefault;
    record.list.capacity = capacity;
    return record;
}

// Runs with MeasListMutex held, once the lists are final: the flags come from their counts. The
// readout rows are worked out from the channel flags raised here, so that call must follow the
// loop.
void MarkListFlags() {
    MeasListFlags.clear();
    if (MeasSelection.main.count) MeasListFlags.raise(MeasBar::Main);
    for (int channel = 0; channel < MaxChannels; ++channel) {
        if (MeasSelection.channels[static_cast<std::size_t>(channel)].count) {
            MeasListFlags.raise(QuadWindowBars[static_cast<std::size_t>(channel)]);
        }
    }
    Menu_UpdateSplitReadoutRows();
    La_MarkMeasuredDigitalChannels();
}

// The two digital ranges do not overlap: code 9 is known only as a first source, code 26 only as a
// second. References, codes 4 to 7, are refused in both places, and None passes only as a second.
bool IsKnownSource(MeasSource source, bool second) {
    const auto code = static_cast<int>(source);
    if (code <= static_cast<int>(MeasSource::Math)) return code < 4 || source == MeasSource::Math;
    if (second)
        return source == MeasSource::None || (source >= MeasSource::SecondD0 && source <= MeasSource::SecondD15);
    return source >= MeasSource::D0 && source <= MeasSource::D15;
}

}  // namespace

// Every code from the first digital channel's on counts as digital, and a digital source has no two-source list.
MeasItemId Meas_ItemIdOfEntry(const MeasListEntry& entry) {
    const bool digital = entry.source >= MeasSource::D0;
    switch (entry.group) {
    // Time index 2 gives 16 + 2 = 18, RiseTime, for an analog source, but 29 + 2 = 31,
    // DigitalPositiveWidth, for a digital one.
    case MeasItemGroup::Time:
        return static_cast<MeasItemId>(entry.itemIndex +
                                       (digital ? Index(MeasItemId::DigitalFrequency) : Index(MeasItemId::Frequency)));
    case MeasItemGroup::TwoSource:
        return static_cast<MeasItemId>(entry.itemIndex + (digital ? 0 : Index(MeasItemId::DelayFrr)));
    default: return static_cast<MeasItemId>(entry.itemIndex);
    }
}

bool Meas_IsValidEntry(const MeasListEntry& entry) {
    // Tested on the full int, before MeasList_Add narrows the slot to its 8-bit key.
    if (entry.slot < 0 || entry.slot >= MeasSlotCount) return false;
    // The item is stored beside the source, group and index that imply it; an entry whose parts
    // disagree is refused.
    if (Index(entry.item) >= MeasItemCount || entry.item != Meas_ItemIdOfEntry(entry)) return false;
    // A pair's second source may be a reference, which IsKnownSource alone refuses; other groups'
    // second source is not looked at.
    if (entry.group == MeasItemGroup::TwoSource && !IsKnownSource(entry.secondSource, true) &&
        static_cast<int>(entry.secondSource) > static_cast<int>(MeasSource::Math)) {
        return false;
    }
    return IsKnownSource(entry.source, false);
}

bool MeasList_Add(MeasList& list, MeasListEntry entry) {
    const int capacity = std::min<int>(list.capacity, MeasSlotCount);
    // Comes before the search for the slot, so a full list refuses even a replacement.
    // Menu_SetMeasurementItem therefore removes the slot's entry first.
    if (list.count >= capacity) return false;
    entry.slotKey = static_cast<std::uint8_t>(entry.slot);
    entry.statisticsFlags = 0;
    if (entry.slotKey >= capacity) {
        platform::Print("[MeasList_Add]:ID out of range(%d).", entry.slotKey);
        return false;
    }
    const auto used = list.entries.begin() + list.count;
    // First entry whose slot is not lower. Adding slot 1 to slots 0, 2, 3 finds position 1; 2 and
    // 3 move up and the count becomes 4.
    const auto place =
        std::find_if(list.entries.begin(), used, [&](const MeasListEntry& e) { return SlotOf(e) >= SlotOf(entry); });
    if (place != used && SlotOf(*place) == SlotOf(entry)) {
        *place = entry;
        return true;
    }
    // Copies from the back because the ranges overlap; the count check above leaves room for the
    // extra entry.
    std::move_backward(place, used, used + 1);
    *place = entry;
    ++list.count;
    return true;
}

// Closes the gap in positions but leaves slots as they are: removing position 1 from slots 0, 1, 2
// leaves 0 and 2, and Meas_AddSelected later fills slot 1.
void MeasList_RemoveAt(MeasList& list, int position) {
    if (position < 0 || position >= list.count) return;
    const auto at = list.entries.begin() + position;
    std::move(at + 1, list.entries.begin() + list.count, at);
    --list.count;
}

void MeasList_RemoveById(MeasList& list, int slot) {
    int position = 0;
    if (MeasList_FindById(list, slot, &position)) MeasList_RemoveAt(list, position);
}

// Compares slot keys, not positions. The pointer leads into the list itself, so a later add or
// removal can put another entry behind it.
const MeasListEntry* MeasList_FindById(const MeasList& list, int slot, int* position) {
    if (position) *position = -1;
    for (int i = 0; i < list.count; ++i) {
        const MeasListEntry& entry = list.entries[static_cast<std::size_t>(i)];
        if (SlotOf(entry) != slot) continue;
        if (position) *position = i;
        return &entry;
    }
    return nullptr;
}

void MeasList_Clear(MeasList& list) { list.count = 0; }

const MeasListEntry* MeasList_GetAt(const MeasList& list, int position) {
    if (position < 0 || position >= list.count) return nullptr;
    return &list.entries[static_cast<std::size_t>(position)];
}

// The two must be different lists, since the destination is emptied before the source is read.
// Capacity is set before the entries because MeasList_Add checks against it.
int MeasList_Assign(MeasList& destination, const MeasList& source) {
    MeasList_Clear(destination);
    destination.capacity = source.capacity;
    for (const MeasListEntry& entry : source.used()) MeasList_Add(destination, entry);
    return destination.count;
}

// Leaves the record's options alone; those are written by Meas_StoreOptionsInSetup.
void MeasList_CopyToArray(const MeasList& list, MeasSetupRecord& record) {
    record.list = list;
    for (MeasListEntry& entry : record.list.entries) entry.statisticsFlags = 0;
}

void MeasList_LoadFromArray(const MeasSetupRecord& record, MeasList& list) {
    MeasList_Clear(list);
    list.capacity = std::min<std::uint16_t>(record.list.capacity, MeasSlotCount);
    const int count = std::min<int>(record.list.count, MeasSlotCount);
    for (int i = 0; i < count; ++i) {
        const MeasListEntry& entry = record.list.entries[static_cast<std::size_t>(i)];
        // Adding one by one also sorts a record that is out of order and drops slots at or above
        // its capacity.
        if (Meas_IsValidEntry(entry)) MeasList_Add(list, entry);
    }
}

void Meas_ApplyOptionsFromSetup(const MeasSetupRecord& record) {
    const MeasOptionsRecord& stored = record.options;
    // A number beyond the last known mode falls back to Screen, and an unknown method to Auto.
    const bool knownGating = static_cast<int>(stored.gating) <= static_cast<int>(MeasGatingMode::Cursor);
    const bool knownMethod = static_cast<int>(stored.topBaseMethod) <= static_cast<int>(MeasTopBaseMethod::MinMax);
    MeasOptions = {.gating = knownGating ? stored.gating : MeasGatingMode::Screen,
                   .topBaseMethod = knownMethod ? stored.topBaseMethod : MeasTopBaseMethod::Auto,
                   .statisticsOn = stored.statisticsOn,
                   .largeReadout = stored.largeReadout,
                   .statisticsOnSingle = stored.statisticsOnSingle,
                   .statisticsOnSplit = stored.statisticsOnSplit};
    // Anything that cannot be a first source, a reference included, turns the summary off.
    MeasSelection.summarySource = IsKnownSource(stored.summarySource, false) ? stored.summarySource : MeasSource::None;
    MeasSelection.summaryListSelection = stored.summaryListSelection;
    // A stored 1 becomes 2, and 5000 becomes 1000.
    MeasSelection.statisticsWeighting =
        static_cast<std::int16_t>(std::clamp<int>(stored.statisticsWeighting, LeastWeighting, MostWeighting));
}

// Stores the options but, unlike the high-low menu's key, asks for no new measurement pass.
void Meas_SetTopBaseMethod(MeasTopBaseMethod method) {
    MeasOptions.topBaseMethod = method;
    Meas_StoreOptionsInSetup(MeasMainSetup);
}

// Counterpart of Meas_ApplyOptionsFromSetup. The whole options record is replaced, so an option
// not named here would be stored as its default; a new one belongs in both functions.
void Meas_StoreOptionsInSetup(MeasSetupRecord& record) {
    record.options = {.gating = MeasOptions.gating,
                      .summarySource = MeasSelection.summarySource,
                      .topBaseMethod = MeasOptions.topBaseMethod,
                      .summaryListSelection = MeasSelection.summaryListSelection,
                      .statisticsOn = MeasOptions.statisticsOn,
                      .largeReadout = MeasOptions.largeReadout,
                      .statisticsWeighting = MeasSelection.statisticsWeighting,
                      .statisticsOnSingle = MeasOptions.statisticsOnSingle,
                      .statisticsOnSplit = MeasOptions.statisticsOnSplit};
}

// The lists change only through their setup copies, so the digital channels to measure are noted with them.
void Meas_StoreSelectionInSetup() {
    {
        // The mutex is not recursive, so callers must have released it, as the menu edits do
        // before Refresh.
        const std::scoped_lock lock(MeasListMutex);
        MeasList_CopyToArray(MeasSelection.main, MeasMainSetup);
        Meas_StoreOptionsInSetup(MeasMainSetup);
        for (int channel = 0; channel < MaxChannels; ++channel) {
            const auto c = static_cast<std::size_t>(channel);
            MeasList_CopyToArray(MeasSelection.channels[c], MeasChannelSetups[c]);
        }
    }
    La_MarkMeasuredDigitalChannels();
}

void Meas_ResetMeasLists() {
    const std::scoped_lock lock(MeasListMutex);
    MeasSelection.main = {.capacity = MeasSlotCount};
    MeasSelection.segments = {.capacity = MeasSlotCount};
    MeasMainSetup = DefaultSetupRecord(MeasSlotCount);
    for (int channel = 0; channel < MaxChannels; ++channel) {
        const auto c = static_cast<std::size_t>(channel);
        // A starting capacity only: Meas_AddSelected sets 2 or 4 by the layout on each add.
        MeasSelection.channels[c] = {.capacity = 2};
        MeasChannelSetups[c] = DefaultSetupRecord(2);
    }
    Meas_ApplyOptionsFromSetup(MeasMainSetup);
    MarkListFlags();
}

void Meas_RestoreMeasLists() {
    const std::scoped_lock lock(MeasListMutex);
    MeasList_LoadFromArray(MeasMainSetup, MeasSelection.main);
    // Set after loading, so the record's own capacity still decides which slots are taken, while
    // later edits can use all of them.
    MeasSelection.main.capacity = MeasSlotCount;
    Meas_ApplyOptionsFromSetup(MeasMainSetup);
    for (int channel = 0; channel < MaxChannels; ++channel) {
        const auto c = static_cast<std::size_t>(channel);
        MeasList_LoadFromArray(MeasChannelSetups[c], MeasSelection.channels[c]);
    }
    MarkListFlags();
}
