// The names of the measurement items as the menus and the bars show them, and the items of each menu list.
#pragma once

#include <span>
#include <string_view>

#include "platform/kit/types.h"
#include "scope/measure/measure_settings.h"

// Marked for translation; translate where shown.
std::string_view Meas_ItemName(MeasItemId item);

// The items of a group in the order of its menu list, for channels and math.
std::span<const MeasItemId> Meas_GroupItems(MeasItemGroup group);

// The colour of the item names of digital channel 0..15 in the measurement panels: the resistor code, repeating after
// eight, with the grey of the panels' own rules for black.
GrColour Meas_DigitalNameColour(int channel);
