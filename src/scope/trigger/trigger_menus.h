// What other code needs of the trigger menus.
#pragma once

#include "scope/trigger/trigger_settings.h"
#include "scope/ui/menu_ids.h"

// The bottom menu of a trigger type; for the bus type, that of the triggering bus.
BottomMenu Trig_MenuOfType(TriggerType type);

// Redraws the keys that show the sweep, after run control changed it.
void Trig_RefreshModeItems();

// Redraws the keys that show a level.
void Trig_RefreshLevelItems();
