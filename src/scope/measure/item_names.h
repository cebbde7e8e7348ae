// The names of the measurement items as the menus and the bars show them, and the items of each menu list.
#pragma once

#include <span>
#include <string_view>

#include "scope/measure/measure_settings.h"

// Marked for translation; translate where shown.
std::string_view Meas_ItemName(MeasItemId item);

// The items of a group in the order of its menu list, for channels and math.
std::span<const MeasItemId> Meas_GroupItems(MeasItemGroup group);
