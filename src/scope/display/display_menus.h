// The Display menu, and the complete changes that its keys and the remote commands make. Values are limited to their
// ranges, and each change is on its way to the screen when the call returns.
#pragma once

#include "scope/display/display_settings.h"
#include "scope/horizontal/acquire_settings.h"
#include "scope/ui/menu_ids.h"

// The persistence choices after the nine times.
inline constexpr int PersistenceInfinite = 9;
inline constexpr int PersistenceOff = 10;

// The keys of the Display menu that have a handler of their own.
namespace DisplayBottomKey {
inline constexpr int WaveStyle = 1, Persistence = 2, Unused = 4;
}

// The key of the persistence side menu whose value the knob steps.
inline constexpr int PersistenceTimeKey = 1;

// The keys of the Display menu's intensity side menu.
namespace DisplayMenuKey {
inline constexpr int WaveIntensity = 1, GraticuleIntensity = 2, Backlight = 3, SaverOn = 4, SaverMinutes = 5;
}

void Disp_RegisterMenus();

// A key of the intensity side menu: the saver switch toggles and never takes the knob; any other key takes it, the
// saver time only while the saver is on.
void Disp_DisplayMenuKey(SideMenu menu, int key);
// The VARIABLE knob on the key that has it: the wave intensity in any step, the graticule intensity by 10 and the
// backlight by 2 a detent, the saver time in minutes while the saver is on.
void Disp_DisplayMenuKnob(int count);
// A key of the graticule side menu chooses the grid of that key.
void Disp_GraticuleMenuKey(SideMenu menu, int key);

void Disp_SetWaveStyle(WaveStyle style);
// The style key of the Display menu: dots and vectors take turns in every window, and the key stays the menu's
// selected one, kept with the settings of the window being set.
void Menu_ToggleWaveStyle(BottomMenu menu, int key);
// A key that has no setting: its press changes nothing.
void Menu_IgnoreKey(BottomMenu menu, int key);
void Disp_PersistenceKnob(int count);  // the VARIABLE knob on the persistence time
void Disp_SetPersistence(int choice);
void Menu_ClearPersistence();
void Disp_SetWaveIntensity(int percent);
void Disp_SetGraticuleIntensity(int percent);
void Disp_SetGraticuleType(GraticuleType type);
void Disp_SetBacklight(int percent);
void Disp_SetScreenSaverMinutes(int minutes);
