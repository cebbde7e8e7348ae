// The threshold presets of the logic families, as the bus, trigger and digital-channel menus offer them: the label
// that a key shows for a preset, and the rows of the list that chooses one.
#pragma once

#include <string>
#include <string_view>

#include "scope/ui/menu_form.h"

// User, TTL, 5.0 V CMOS, 3.3 V CMOS, 2.5 V CMOS, ECL, PECL and 0 V, in this order.
inline constexpr int ThresholdPresetCount = 8;

// The level of a preset as the key's value shows it, "User" for the first; empty for a code that is none.
std::string Menu_PresetLabelText(int preset);

// Draws that label at the value's spot of a key, on its field, in the colours of the key's state; a code that is no
// preset draws nothing.
void Menu_DrawPresetLabel(const MenuCanvas& key, int preset, const MenuValueSpot& at);

// A row of a preset list: the family's name and, in a second column, its level. The user row shows `userLevel`.
void Menu_DrawThresholdPreset(const MenuCanvas& row, int preset, std::string_view userLevel);

// The list of a "Choose Preset" key: rows drawn as above, the highlighted one `index`, `choose` applies a row.
MenuList Menu_ThresholdPresetList(Dynamic<int> index, std::function<void(int preset)> choose,
                                  std::function<std::string()> userLevel);
