// The screen saver.
#include "scope/display/screen_saver.h"

#include <algorithm>
#include <utility>

#include "base/soft_timer.h"
#include "scope/display/display_hardware.h"
#include "scope/display/display_settings.h"

namespace {

// Minutes of 50 ms ticks until the screen goes dark; every key starts it again.
SoftTimer ScreenSaverTimer;
bool Dark = false;
bool KeyActivityFlag = false;  // a key came since the last service, which lights a dark screen again

int CountdownTicks() { return std::max<int>(DisplaySettings.screenSaverMinutes, 1) * TicksPerMinute; }

}  // namespace

void Disp_RestartScreenSaver() { ScreenSaverTimer.count = CountdownTicks(); }

void Disp_NoteKeyActivity() {
    Disp_RestartScreenSaver();
    KeyActivityFlag = true;
}

void Disp_ServiceScreenSaver() {
    const bool keySeen = std::exchange(KeyActivityFlag, false);
    if (Dark && keySeen) {
        Dark = false;
        Disp_SetBacklightPercent(DisplaySettings.backlight);
    } else if (!Dark && Timer_Start(ScreenSaverTimer, CountdownTicks()) && DisplaySettings.screenSaverOn) {
        Dark = true;
        Disp_SetBacklightPercent(0);
    }
}
