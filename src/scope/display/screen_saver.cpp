// The screen saver.
#include "scope/display/screen_saver.h"

#include <algorithm>
#include <utility>

#include "base/soft_timer.h"
#include "scope/core/key_state.h"
#include "scope/display/display_hardware.h"
#include "scope/display/display_settings.h"

namespace {

// True from the turn that puts the backlight out until the turn that sees a key.
bool Dark = false;

}  // namespace

int Disp_ScreenSaverTicks() { return DisplaySettings.screenSaverMinutes * TicksPerMinute; }

void Disp_RestartScreenSaver() { ScreenSaverTimer.count = Disp_ScreenSaverTicks(); }

void Disp_ServiceScreenSaver() {
    // Taken on every turn, lit or dark, so a key pressed while lit cannot end a later darkness.
    const bool keySeen = std::exchange(KeyActivityFlag, false);
    if (Dark && keySeen) {
        Dark = false;
        Disp_SetBacklightPercent(DisplaySettings.backlight);
    } else if (!Dark && Timer_Start(ScreenSaverTimer, Disp_ScreenSaverTicks()) && DisplaySettings.screenSaverOn) {
        Dark = true;
        Disp_SetBacklightPercent(0);
    }
}
