/*
 * Registers the APP key's own bottom menu and then has each application register its menus. A key
 * of that menu is greyed by a test on whether its page is registered.
 */
#include "scope/apps/course/course_viewer.h"
#include "scope/apps/dlog/dlog_menus.h"
#include "scope/apps/limits/gng_engine.h"
#include "scope/apps/limits/mask_menus.h"
#include "scope/apps/sweep/sweep_menus.h"
#include "scope/apps/timed_save/timed_save.h"
#include "scope/script_apps/launcher.h"
#include "scope/script_apps/qr_window.h"
#include "scope/seams/app_hooks.h"
#include "scope/ui/menu_form.h"

void App_RegisterMenus() {
    // The page is passed once, for the grey test and for the opening, so the two cannot disagree.
    // The empty second entry below leaves that key blank.
    const auto pageKey = [](const char* label, SideMenu page) {
        return MenuItemRecord{.label = label, .greyed = UnlessRegistered(page), .opens = page};
    };
    Menu_Register(BottomMenuDef{.id = BottomMenu::Applications,
                                .keys = {{
                                    pageKey(N_("App."), SideMenu::ApplicationList),
                                    {},
                                    pageKey(N_("Demo"), SideMenu::Demo),
                                    pageKey(N_("Mount Remote Disk"), SideMenu::MountDrive),
                                }},
                                .helpTopic = "TEST"});
    TimedSave_RegisterMenus();
    Dlog_RegisterMenus();
    Mask_RegisterMenus();
    Gng_RegisterMenus();
    App_RegisterLauncherMenus();
    App_RegisterQrMenu();
    Course_RegisterMenus();
    Sweep_RegisterMenus();
}
