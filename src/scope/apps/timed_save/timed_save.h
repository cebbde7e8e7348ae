// Timed saving: the screen image or waveforms, again and again at an interval for a duration, each run into a new
// numbered folder inside the current one. UI thread, except where said.
#pragma once

#include "scope/apps/timed_save/timed_save_clock.h"
#include "scope/ui/menu_ids.h"

// The two times as the menus show them; kept with the stored floats by the clamp and the split.
struct TimedSaveClock {
    ClockTime interval = DefaultInterval;
    ClockTime duration = DefaultDuration;
};
inline TimedSaveClock TimedSaveTimes;

inline constexpr int TimedSaveFilesPerFolder = 1000;
inline constexpr int TimedSaveSourceAll = 20;  // 0..3 CH1..CH4, 4..19 D0..D15
inline constexpr int TimedSaveFirstDigital = 4;
inline constexpr int TimedSaveLastDigital = 19;

void TimedSave_Init();

// 0 when the interval may be used for a start; else the conflict is shown and -1 returned.
int TimedSave_CheckInterval();
void TimedSave_SetActive(bool active);
// Start or stop as the menu's first key does.
void TimedSave_KeyAction();
void TimedSave_Service();

// All waveforms need the longer interval: a source or save-kind change sets this again.
void TimedSave_UpdateShortMinimum();
bool TimedSave_AllowsShortInterval();

// Whether a run started by the key holds the front panel.
bool TimedSave_IsBusy();

// The acquisition thread, after each record it fetched: releases a save that waits for a fresh acquisition.
void TimedSave_NoteAcquisition();

void TimedSave_RegisterMenus();

// The values of the setup menu's keys on their fields: the logged source (key 1); and the texts of menu `menu`'s key
// `key`: the setup's interval, duration and file format (keys 3 to 5), the clock editors' fields (keys 1 and 2).
struct MenuCanvas;
struct MenuValueSpot;
void TimedSave_DrawSourceKey(const MenuCanvas& key, const MenuValueSpot& at);
void TimedSave_DrawItemText(const MenuCanvas& canvas, const MenuValueSpot& at, SideMenu menu, int key);
// The painter of the rows of the source list: source `entry` of those that can be saved, in its row of the open list.
void TimedSave_DrawSourceListEntry(const MenuCanvas& row, int entry);

// The VARIABLE knob of the settings menu on its knob key `key`: the source, the save kind or the format, one entry a
// turn.
void TimedSave_KnobStep(int count, int key);
// The VARIABLE knob of the interval and duration editors: the field of the key with the knob.
void TimedSave_KnobHook(int count);
