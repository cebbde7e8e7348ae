// The screen saver.
#include "scope/display/screen_saver.h"

#include <algorithm>
#include <utility>

#include "base/soft_timer.h"
#include "scope/display/display_hardware.h"
#include "scope/display/display_settings.h"

namespace {

SoftTimer Countdown;
bool Dark = false;
bool KeySeen = false;

int CountdownTicks() { return std::max<int>(DisplaySettings.screenSaverMinutes, 1) * TicksPerMinute; }

}  // namespace

void Disp_RestartScreenSaver() { Countdown.count = CountdownTicks(); }

void Disp_NoteKeyActivity() {
    Disp_RestartScreenSaver();
    KeySeen = true;
}

void Disp_ServiceScreenSaver() {
    const bool keySeen = std::exchange(KeySeen, false);
    if (Dark && keySeen) {
        Dark = false;
        Disp_SetBacklightPercent(DisplaySettings.backlight);
    } else if (!Dark && Timer_Start(Countdown, CountdownTicks()) && DisplaySettings.screenSaverOn) {
        Dark = true;
        Disp_SetBacklightPercent(0);
    }
}
