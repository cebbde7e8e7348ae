// The names by which the base reaches the limit tests: the mask test's run on each acquisition and its services of the
// UI turn, and the beeper that the tests and the hard copy sound.
#pragma once

// Acquisition thread: a record was processed.
void Mask_TestAcquisition();
bool Mask_IsTestOn();

// Before the default setup replaces the mask settings: what the test drew goes with them.
void Mask_PrepareDefaultSetup();

// The UI turn, in this order: the watch of the mask menu, erasing, then drawing and the follow-ups of a violation.
void Mask_ServiceMenuState();
void Mask_ServiceErase();
void Mask_ServiceDraw();

// One short beep, sounded by the UI turn; a request while one sounds is dropped.
void Gng_RequestBeep();
void Limits_ServiceBeeper();

// Whether the Go/No-Go templates are drawn over the references.
bool GoNoGo_IsTemplateShown();
// Whether the running script application is a Go/No-Go test, whose view the display commands leave alone.
bool GoNoGo_IsRunning();

// A short high pulse of the pass/fail output.
void Limits_PulsePassFailOutput();
