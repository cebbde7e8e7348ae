// The calibration of the EXT trigger level with a function generator on the serial adapter.
#pragma once

#include <cstdint>

#include "scope/trigger/trigger_settings.h"
#include "scope/ui/menu_ids.h"

// The correction of `source`'s trigger level under the present slope, coupling and noise reject: the entry of its row
// of the trigger-level correction tables, to read, to write or to keep for the adjustment page. A digital source has
// the row of the AC line.
std::int16_t& Cal_TrigLevelEntry(TriggerSource source);

// The handler of its key, side key 2 of the self-calibration menu: 0, or -1 when refused (another menu or key, four
// channels, a stopped acquisition, no generator) or when a step failed, which leaves the stored table as it was. At the
// factory level the instrument programs the generator.
int TriggerCal(SideMenu menu, int key);
