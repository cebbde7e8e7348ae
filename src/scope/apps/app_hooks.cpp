#include "scope/apps/app_hooks.h"

#include "scope/apps/dlog/dlog_run.h"
#include "scope/apps/dlog/dlog_views.h"
#include "scope/apps/dlog_settings.h"
#include "scope/apps/sweep/sweep_run.h"
#include "scope/apps/sweep/sweep_view.h"
#include "scope/apps/timed_save/timed_save.h"
#include "scope/apps/timed_save/timed_save_hooks.h"
#include "scope/script/lua_thread.h"
#include "scope/ui/menu.h"
#include "scope/ui/menu_ids.h"

void App_Start() {
    TimedSave_Init();
    Fra_InitBuffers();
    Imp_InitBuffers();
}

void App_ResetState() {
    Dlog_ResetLog(Dlog_Record());
    Fra_Reset();
    Imp_Reset();
}

void App_StartBuiltIn(BuiltInApp app) {
    switch (app) {
    case BuiltInApp::TimedSaving: Menu_OpenAppMenu(BottomMenu::DataLogging); break;
    case BuiltInApp::DataLog: Menu_OpenAppMenu(BottomMenu::DataLogMain); break;
    case BuiltInApp::FrequencyResponse:
        Fra_DisableConflictingFeatures();
        Menu_OpenAppMenu(BottomMenu::FraMain);
        break;
    case BuiltInApp::Impedance:
        Fra_DisableConflictingFeatures();
        Menu_OpenAppMenu(BottomMenu::ImpedanceMain);
        break;
    }
}

void App_NormaliseRestoredSettings() {
    // A run never survives a power cycle.
    TimedSaveSettings.active = 0;
    DlogSettings.running = 0;
    DlogSettings.fullScreen = 0;
    DlogSettings.cursors.on = 0;
    DlogSettings.recordSet = DlogSettings.liveSet;
    Fra_NormaliseRestored();
    TimedSave_UpdateShortMinimum();
    Dlog_ClampTimeSettings();
    Dlog_SplitTimeSettings();
}

void App_ServiceRuns() {
    TimedSave_Service();
    Dlog_ServiceStopRequest();
    Dlog_SyncViewCode();
    Lua_ServiceRunMessages();
    Fra_ServiceRuns();
    Fra_CheckView();
}
