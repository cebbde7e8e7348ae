// Changing the search settings, as the menus and the remote commands do: each stores, limits and searches again.
#pragma once

#include <cstdint>

#include "scope/search/search_settings.h"
#include "scope/trigger/trigger_settings.h"
#include "scope/ui/menu_ids.h"

enum class SearchLevelPreset : std::uint8_t { Ttl, Ecl, Half };

inline constexpr float TtlLevel = 1.4f;           // V
inline constexpr float EclLevel = -1.3f;          // V
inline constexpr std::int64_t MinSearchTime = 4;  // ns
inline constexpr std::int64_t MaxSearchTime = 10'000'000'000;

void Search_SelectType(SearchType type);
void Search_SelectSource(SearchSource source);
// Whether the source list offers the SearchSource of this code now.
bool Search_IsSourceAvailable(int code);
// The source's position in that list, which the search settings keep beside the source.
int Search_SourceListPosition(SearchSource source);
// Whether the type list offers the SearchType of this code now.
bool Search_IsListEntryAvailable(int code);
// The bottom menu of a search type: its own, or for the bus search that of the searched bus's protocol.
BottomMenu Search_TypeMenu(SearchType type);

// A level in volts (or the unit of math), and the presets: TTL, ECL and the middle of the source's swing.
void Search_SetLevelValue(double value, LevelKind kind);
// Sets the TTL or ECL preset; false where it does not apply, to the main level of math.
bool Search_SetLevel(SearchLevelPreset preset, LevelKind kind);
// Sets the level to the middle of the source's swing; false but for a channel's edge or pulse-width search.
bool Search_SetLevelTo50(LevelKind kind);

// Steps the stored time limit through its bands (0 steps: none), keeps it within 4 ns to 10 s and rebuilds its text.
void Search_ApplyTime(int steps);

// Stores a slope, polarity or comparison and searches again when it changed.
template <class Field>
void Search_SetCondition(Field& field, Field value);
void Search_ConditionChanged();

template <class Field>
void Search_SetCondition(Field& field, Field value) {
    if (field == value) return;
    field = value;
    Search_ConditionChanged();
}

void Search_SetPeakMethod(PeakMethod method);
// The keys of the FFT-peak method menu: 1 the highest peaks, 2 those above the level. The knob moves to the key's
// count or level.
void Search_PeakMethodKey(int key);
void Search_SetPeakInfo(PeakInfo info);
// The Info key of the FFT-peak menus: the peak marks switch between their places and their readouts. A greyed key
// (the search off) does nothing.
inline constexpr int PeakInfoKey = 6;
void Menu_TogglePeakStateInfo(BottomMenu menu, int key);
void Search_SetPeakCount(int count);
// The search levels are no longer being edited: their lines go.
void Search_ClearLevelState();

// Between the search and the trigger: type, source, slope, polarity, comparison, time and levels.
void Search_CopyToTrigger();
void Search_CopyFromTrigger();
// The copy keys of the search menu: 4 copies the search to the trigger, 5 the trigger to the search. Segmented
// memory has no search, and the keys then only say so.
inline constexpr int CopyToTriggerKey = 4;
inline constexpr int CopyFromTriggerKey = 5;
void Search_CopySettingsKey(int key);
