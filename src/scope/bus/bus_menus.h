// The soft-key menus of the buses.
#pragma once

#include "scope/ui/menu_ids.h"

void Bus_RegisterMenus();
void Bus_RegisterSetupMenus();
// The B1 key: the set-up menu of its protocol.
void Bus_KeyAction(int bus);
