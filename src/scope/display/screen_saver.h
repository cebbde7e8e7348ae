// Dims the backlight after the set time without a key, and lights it again on the next one.
#pragma once

// Every key and knob event: restarts the countdown and wakes the display.
void Disp_NoteKeyActivity();

// Restarts the countdown from the screen-saver time: at start, and when that time changes.
void Disp_RestartScreenSaver();

// Once per turn of the UI thread.
void Disp_ServiceScreenSaver();
