// A USB keyboard as a second front panel, and as the way to type project notes.
#pragma once

// Attaches a keyboard that was plugged in and lets go of one that was pulled. Called once a second by the main loop.
void Key_UsbDetect();

// Reads one waiting key record and hands a key stroke to the UI thread. Called by the panel reader once a cycle, after
// the panel's own event was taken.
void Key_UsbPoll();

// Carries out the oldest key stroke that the poll handed over; false when none waits. Called by the UI turn that had
// no other key, so that a stroke acts on the UI thread like a key of the panel.
bool Key_UsbServeStroke();
