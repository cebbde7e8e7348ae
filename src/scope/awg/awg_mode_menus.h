// The generator's modulation, sweep and burst menus, and the menu of each parameter in which its digits are edited.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "scope/awg/awg_model.h"
#include "scope/ui/menu_ids.h"

void Awg_RegisterModeMenus();

// The generator's bottom menus: main, the two outputs' setups and their arbitrary editors.
bool Awg_IsGeneratorMenu(BottomMenu menu);

// The keys of those menus that act on a press.
namespace ModeKey {
inline constexpr int Switch = 1;  // Off|On of modulation, sweep, marker and burst; the gate's polarity
inline constexpr int FiniteCycles = 1, InfiniteCycles = 2;    // of the burst's cycles: the count ends endless ones
inline constexpr int InternalTrigger = 1, ManualTrigger = 3;  // of the burst's trigger
}  // namespace ModeKey

// The key handlers of those menus, for the output whose setup menu is open.
void Awg_ModulationMenuKey(SideMenu menu, int key);
void Awg_SweepMenuKey(SideMenu menu, int key);
void Awg_BurstMenuKey(SideMenu menu, int key);
void Awg_ParamMenuKey(SideMenu menu, int key);

// The parameter menu of a parameter, and the parameter of such a menu (none for any other menu).
SideMenu Awg_ParamMenu(AwgParam param);
bool Awg_IsParamMenu(SideMenu menu);
// One knob step of a page's parameter on the output of the open setup menu, with the panel lines that show it and the
// page's Default key redrawn.
void Awg_StepParamPage(AwgParam param, int count);
// Opens the parameter menu; its Go Back key returns to the menu that is open now.
void Awg_OpenParamMenu(AwgParam param);

// The cursor bounds of a parameter menu's arrow keys, and where its unit key sends cursor digit d.
struct AwgCursorBounds {
    int low, high;
};
AwgCursorBounds Awg_ParamCursorBounds(AwgParam param);
int Awg_ParamUnitJump(AwgParam param, int digit);

// The preset lists: the frequency of the waveform menus, the amplitude and the offset, and the frequency again in the
// value entry.
namespace PresetKind {
inline constexpr int Frequency = 1, Amplitude = 2, Offset = 3, EntryFrequency = 4;
}
// The frequency preset list of the waveform menus (PresetKind::Frequency; any other kind does nothing): step 0 plays
// the preset of the record's index, or the user's frequency for index 0, with the cursor on its leading digit; a knob
// step goes back to the user's frequency and steps it.
void Awg_ApplyFrequencyPreset(int kind, int step);
// The names of a preset list: the two frequency kinds ("User", "100 mHz" .. " 10 MHz"), the amplitudes and the
// offsets (two groups of eight: "User", "+10.0 Vpp" .. and "User", "+20.0 Vpp" ..); none for other kinds.
std::span<const std::string_view> Awg_DrawPresetName(int kind);
// The value that the Default key of a parameter menu shows under its label ("1.00kHz", "1.00Vpp", "100.0Hz",
// "0.0Sec", "1Cyc", "1.000"); empty where the key has no Default.
std::string Awg_DrawPresetText(SideMenu menu);
struct MenuCanvas;
struct MenuValueSpot;
// Paints key `key` of the parameter menu `menu` where its face puts the value: the Default key's value on its field.
void Awg_DrawEntryUnitValue(const MenuCanvas& canvas, const MenuValueSpot& at, SideMenu menu, int key);
// Puts the cursor of a frequency, amplitude or offset on the leading digit of its value.
void Awg_CursorToLeadingDigit(AwgParam param);

// Marks the info panel of the current output for redraw by the item it shows.
void Awg_RequestShownItemRedraw();
