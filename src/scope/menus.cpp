// Every folder that declares soft-key menus, one line each.
#include "scope/display/display_menus.h"
#include "scope/acq/acquire_menu.h"
#include "scope/apps/application_menu.h"
#include "scope/core/utility_menus.h"
#include "scope/options/option_menu.h"
#include "scope/ui/menu.h"
#include "scope/ui/split_windows.h"
#include "scope/ui/value_entry.h"

void Menu_RegisterAll() {
    // The order does not matter.
    Menu_RegisterValueEditor();
    Menu_RegisterSplitWindowsMenu();
    Acq_RegisterMenus();
    Sys_RegisterUtilityMenus();
    Opt_RegisterMenus();
    App_RegisterMenus();
    Disp_RegisterMenus();
}
