// A USB keyboard as a second front panel, and as the way to type project notes.
#pragma once

// Attaches a keyboard that was plugged in and lets go of one that was pulled. Called once a second by the main loop.
void Key_UsbDetect();

// Handles one waiting key record. Called in every UI turn that had no other key; the key's action runs on the UI
// thread.
void Key_UsbPoll();
