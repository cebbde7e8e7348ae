// The page of the Utility menu that sets the calendar clock.
#pragma once

#include "scope/ui/menu_form.h"

SideMenuDef Sys_DateTimeMenu();
