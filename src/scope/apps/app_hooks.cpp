#include "scope/apps/app_hooks.h"

#include "scope/apps/dlog/dlog_run.h"
#include "scope/apps/dlog/dlog_views.h"
#include "scope/apps/dlog_settings.h"
#include "scope/apps/timed_save/timed_save.h"
#include "scope/apps/timed_save/timed_save_hooks.h"
#include "scope/script/lua_thread.h"
#include "scope/script_apps/app_list.h"
#include "scope/script_apps/launcher.h"
#include "scope/ui/menu.h"
#include "scope/ui/menu_ids.h"

void App_Start() {
    TimedSave_Init();
    App_LoadList();
}

void App_ResetState() { Dlog_ResetLog(Dlog_Record()); }

void App_NormaliseRestoredSettings() {
    // A run never survives a power cycle.
    TimedSaveSettings.active = 0;
    DlogSettings.running = 0;
    DlogSettings.fullScreen = 0;
    DlogSettings.cursors.on = 0;
    DlogSettings.recordSet = DlogSettings.liveSet;
    TimedSave_UpdateShortMinimum();
    Dlog_ClampTimeSettings();
    Dlog_SplitTimeSettings();
}

void App_ServiceRuns() {
    TimedSave_Service();
    Dlog_ServiceStopRequest();
    Dlog_SyncViewCode();
    Lua_ServiceRunMessages();
    App_LauncherHideIfLeft();
    App_LauncherShowIfMenu();
}
