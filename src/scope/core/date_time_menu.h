// The page of the Utility menu that sets the calendar clock.
#pragma once

#include <ctime>

#include "scope/ui/menu_form.h"

SideMenuDef Sys_DateTimeMenu();

// The local time being set: the menu's fields, or what a remote command gives. Whole minutes in the menu.
std::tm& Sys_DateTimeBeingSet();
