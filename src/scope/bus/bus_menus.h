// The soft-key menus of the buses.
#pragma once

void Bus_RegisterMenus();
