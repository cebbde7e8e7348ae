// Two small devices of the board: the volume control and the watchdog.
#pragma once

// Sends the stored beeper level.
void Sys_SetAudioLevel();

void Sys_WatchdogCommand();
