// The soft-key menus of the buses.
#pragma once

#include "scope/ui/menu_ids.h"

void Bus_RegisterMenus();

// The bottom menu of the searched bus's type.
BottomMenu Bus_SearchMenuForBusType();
