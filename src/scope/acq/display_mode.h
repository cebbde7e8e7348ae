// Switching between the display modes, and in and out of roll mode.
#pragma once

enum class ViewKind { Normal, TwoWindows, FourWindows, Zoom, Xy, Unchanged, Spectrum, Fft };

// Stores the display mode and the layout, raises the acquisition's requests for them and sets the zoom LED.
void Hw_SetDisplayMode(ViewKind kind);

// Back to the normal mode with no XY pair. The layout stays.
void Hw_ResetDisplayMode();

// Enters zoom for an analysis application, which leaves the LED alone.
void Hw_EnterZoomState();

void Hw_SetRollMode(bool on);

// The fastest timebase that rolls.
int Hw_GetRollThresholdIndex();

// Decides whether the trace rolls, after a change of the timebase or of the sweep.
void Hor_UpdateRollMode();
