// The Utility menu with its own pages: language, system, date and time, probe compensation, user settings, hardcopy.
#pragma once

#include "scope/ui/menu_ids.h"

void Sys_RegisterUtilityMenus();

// The keys of the two hardcopy menus, the save form and the print form: the function, the ink saver and the format.
void Menu_HardcopyMenuKey(SideMenu menu, int key);
