// The generator's soft-key menus.
#pragma once

#include "scope/seams/awg_hooks.h"
#include "scope/ui/menu_ids.h"

// The main menu's State Disp (the info panel on or off) and Preset alone keys.
void Awg_MainMenuKey(BottomMenu menu, int key);
// The Output Setup menu's keys of the output it names: Select, Output On/Off, Load, S_Phase (the Phase key only takes
// the knob).
void Awg_OutputKeyAction(SideMenu menu, int key);
// A key of a waveform's menu: Frequency opens its preset list and takes the knob, the arbitrary waveform's key 4
// switches its output filter, the others take the knob.
void Awg_WaveMenuKey(SideMenu menu, int key);
