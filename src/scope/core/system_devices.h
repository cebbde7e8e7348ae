// Two small devices of the board: the volume control and the watchdog.
#pragma once

// Sends the stored beeper level: at start and whenever the level is changed, which is how the setting reaches the
// device at all.
void Sys_SetAudioLevel();

void Sys_WatchdogCommand();
