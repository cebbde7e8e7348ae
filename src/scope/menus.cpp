// Every folder that declares soft-key menus, one line each.
#include "scope/display/display_menus.h"
#include "scope/ui/menu.h"

void Menu_RegisterAll() {
    // The order does not matter.
    Disp_RegisterMenus();
}
