#include "scope/apps/app_hooks.h"

#include "scope/apps/dlog_settings.h"
#include "scope/apps/timed_save/timed_save.h"
#include "scope/apps/timed_save/timed_save_hooks.h"

void App_Start() { TimedSave_Init(); }

void App_ResetState() {}

void App_NormaliseRestoredSettings() {
    // A run never survives a power cycle.
    TimedSaveSettings.active = 0;
    TimedSave_UpdateShortMinimum();
    Dlog_ClampTimeSettings();
    Dlog_SplitTimeSettings();
}

void App_ServiceRuns() { TimedSave_Service(); }
