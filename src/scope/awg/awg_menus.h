// The generator's soft-key menus.
#pragma once

#include "scope/seams/awg_hooks.h"
#include "scope/ui/menu_form.h"
#include "scope/ui/menu_ids.h"

// The painters of the rows of the generator's lists, each drawing entry `entry` in its row of the open list: the
// waveforms, and the frequency presets of a waveform's page.
void Awg_DrawWaveformEntry(const MenuCanvas& row, int entry);
void Awg_DrawFreqPresetEntry(const MenuCanvas& row, int entry);

// The main menu's State Disp (the info panel on or off) and Preset alone keys.
void Awg_MainMenuKey(BottomMenu menu, int key);
// The keys of the Output Setup menu, from the top.
namespace OutputSetupKey {
inline constexpr int Select = 1, Output = 2, Load = 3, Phase = 4, ResetPhases = 5;
}
// The keys of a waveform's menu, from the top: its three values and the waveform's own (filter, duty or symmetry).
namespace WaveMenuKey {
inline constexpr int Frequency = 1, Amplitude = 2, Offset = 3, Shape = 4;
}

// The Output Setup menu's keys of the output it names: Select, Output On/Off, Load, S_Phase (the Phase key only takes
// the knob).
void Awg_OutputKeyAction(SideMenu menu, int key);
// A key of a waveform's menu: Frequency opens its preset list and takes the knob, the arbitrary waveform's Shape key
// switches its output filter, the others take the knob.
void Awg_WaveMenuKey(SideMenu menu, int key);
