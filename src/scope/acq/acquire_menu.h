// The Acquire menu, and its handlers that remote commands, autoset and math also call.
#pragma once

#include <array>
#include <cstdint>

#include "scope/horizontal/acquire_settings.h"
#include "scope/ui/menu_ids.h"

void Acq_RegisterMenus();

// The keys of the mode menu: sample, peak detect and average.
void Menu_SelectAcqMode(AcquireMode mode);
// High resolution, for which the mode menu has no key: remote commands choose it.
void Menu_SelectHighResolution();

// 2 to this power acquisitions are averaged, 1..8, as the list of the Average key sets it.
void Menu_SetAverageExponent(int exponent);

// 1000 to 10M points. It does not ask whether the key is greyed; Menu_SideKeyAction does.
void Menu_SelectRecordLength(RecordLength length);
// The Expand By key (7) of the Acquire menu: the waveforms expand about the centre or about the trigger point.
void Menu_ToggleExpandReference(BottomMenu menu, int key);

// One marker for each key of the record-length menu: 0 on the key of the length chosen, 1 on the others. The menu
// boxes the key by its marker; the markers are set when a length is chosen and when the menu is shown.
inline std::array<std::uint8_t, 5> RecordLengthMarkers{1, 0, 1, 1, 1};  // 10k points, the default
void Menu_MarkRecordLengths();

void Menu_UpdateTimebaseLimits();     // the fastest timebases that the record length allows
void Menu_ApplyRecordLengthLimits();  // and moves the timebase inside them
