// The Display menu, and the complete changes that its keys and the remote commands make. Values are limited to their
// ranges, and each change is on its way to the screen when the call returns.
#pragma once

#include "scope/display/display_settings.h"
#include "scope/horizontal/acquire_settings.h"

// The persistence choices after the nine times.
inline constexpr int PersistenceInfinite = 9;
inline constexpr int PersistenceOff = 10;

void Disp_RegisterMenus();

void Disp_SetWaveStyle(WaveStyle style);
void Disp_PersistenceKnob(int count);  // the VARIABLE knob on the persistence time
void Disp_SetPersistence(int choice);
void Menu_ClearPersistence();
void Disp_SetWaveIntensity(int percent);
void Disp_SetGraticuleIntensity(int percent);
void Disp_SetGraticuleType(GraticuleType type);
void Disp_SetBacklight(int percent);
void Disp_SetScreenSaverMinutes(int minutes);
