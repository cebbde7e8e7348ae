// The selected measurements: up to eight slots, each an item of a source or of a pair, kept in order of their slot.
// The UI thread edits the lists under MeasListMutex; the measurement thread reads a copy taken under it.
#pragma once

#include <mutex>
#include <optional>

#include "scope/measure/measure_settings.h"

inline std::mutex MeasListMutex;

// Bits of MeasListEntry::statisticsFlags.
enum class MeasEntryFlag : std::uint16_t {
    ValueValid = 0x01,  // the current value was measured
    Started = 0x04,     // the statistics hold valid values
};

// Stores a copy by its slot, in order; the slot's statistics start again. False when the list is full or the
// slot does not fit its capacity.
bool MeasList_Add(MeasList& list, MeasListEntry entry);
void MeasList_RemoveAt(MeasList& list, int position);
void MeasList_RemoveById(MeasList& list, int slot);
// The entry of the slot and, when `position` is given, its place in the list; none and -1 when the list lacks it.
const MeasListEntry* MeasList_FindById(const MeasList& list, int slot, int* position = nullptr);
// The entry at a position of the list; none beyond its last entry.
const MeasListEntry* MeasList_GetAt(const MeasList& list, int position);
void MeasList_Clear(MeasList& list);
// Makes `destination` a copy of `source`, entry by entry in order, with its capacity; the copies' statistics start
// again. Returns the new count.
int MeasList_Assign(MeasList& destination, const MeasList& source);
void MeasList_CopyToArray(const MeasList& list, MeasSetupRecord& record);
// Takes what a stored record holds that makes sense: counts and slots within bounds, known items and sources.
void MeasList_LoadFromArray(const MeasSetupRecord& record, MeasList& list);

// An entry's item from its source, group and index.
MeasItemId Meas_ItemIdOfEntry(const MeasListEntry& entry);
bool Meas_IsValidEntry(const MeasListEntry& entry);

// A default setup, and a recalled one.
void Meas_ResetMeasLists();
void Meas_RestoreMeasLists();
void Meas_ApplyOptionsFromSetup(const MeasSetupRecord& record);
// The live options into the option bytes of a stored record.
void Meas_StoreOptionsInSetup(MeasSetupRecord& record);
// After an edit: the live lists into their stored records and the options into the main one.
void Meas_StoreSelectionInSetup();
// A remote choice of how the top and base levels are found, kept in the setup.
void Meas_SetTopBaseMethod(MeasTopBaseMethod method);

// The statistics weighting in force: 2..1000.
inline constexpr int LeastWeighting = 2;
inline constexpr int MostWeighting = 1000;
