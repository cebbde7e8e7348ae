// Dims the backlight after the set time without a key, and lights it again on the next one.
#pragma once

// The countdown of the set minutes (one at least), in timer ticks.
int Disp_ScreenSaverTicks();

// Restarts the countdown from the screen-saver time: at start, and when that time changes.
void Disp_RestartScreenSaver();

// Once per turn of the UI thread.
void Disp_ServiceScreenSaver();
