// Every folder that declares soft-key menus, one line each.
#include "scope/acq/acquire_menu.h"
#include "scope/autoset/autoset.h"
#include "scope/calibration/calibration.h"
#include "scope/core/utility_menus.h"
#include "scope/cursor/cursor.h"
#include "scope/display/display_menus.h"
#include "scope/horizontal/zoom_menu.h"
#include "scope/math/formula/formula.h"
#include "scope/math/math_menus.h"
#include "scope/measure/measure_menus.h"
#include "scope/remote/lan_menus.h"
#include "scope/seams/app_hooks.h"
#include "scope/seams/awg_hooks.h"
#include "scope/seams/bus_hooks.h"
#include "scope/seams/la_hooks.h"
#include "scope/seams/option_hooks.h"
#include "scope/search/search.h"
#include "scope/storage/files/files_service.h"
#include "scope/storage/menus/save_menus.h"
#include "scope/storage/reference/ref_menus.h"
#include "scope/trigger/trigger_menus.h"
#include "scope/ui/menu.h"
#include "scope/ui/split_windows.h"
#include "scope/ui/value_entry.h"
#include "scope/vertical/channel_menus.h"
#include "scope/vertical/filter_menus.h"

void Menu_RegisterAll() {
    // The order does not matter.
    Menu_RegisterValueEditor();
    Menu_RegisterSplitWindowsMenu();
    Acq_RegisterMenus();
    Sys_RegisterUtilityMenus();
    Opt_RegisterMenus();
    Awg_RegisterMenus();
    App_RegisterMenus();
    Chan_RegisterMenus();
    Chan_RegisterFilterMenus();
    Hor_RegisterMenus();
    Trig_RegisterMenus();
    Bus_RegisterMenus();
    Disp_RegisterMenus();
    Expr_RegisterMenus();
    Ref_RegisterMenus();
    Autoset_RegisterMenus();
    Meas_RegisterMenus();
    Cal_RegisterMenus();
    Math_RegisterMenus();
    Save_RegisterMenus();
    Cursor_RegisterMenus();
    Ref_RegisterMenus(), Fm_RegisterMenus();
    Search_RegisterMenus();
    Lan_RegisterMenus();
    La_RegisterMenus();
}
