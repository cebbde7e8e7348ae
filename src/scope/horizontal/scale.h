// Time per division: changing it, and carrying the position over to the new scale.
#pragma once

#include "scope/horizontal/horizontal_record.h"

// Steps the window that has the knob's focus, positive toward slower, and waits for the acquisition. 0 steps apply
// what is stored. False when the step is refused.
bool Hor_StepScale(int steps);

// The same for the zoom window alone, whichever window has the focus. False outside the zoom view.
bool Hor_StepZoomWindowScale(int steps);

// Stores `index` and re-plans. `kind` is the display mode whose limits apply; Zoom means the main window while zoomed.
// False when the index is refused.
bool Hor_SetScale(DisplayMode kind, HorizontalSettings& settings, HorizontalRecord& record, int index, int channel = 0);

// The same for the zoom window's block and record.
bool Hor_SetZoomScale(HorizontalSettings& settings, HorizontalRecord& record, int index);

// Sets the main index while zoomed, and returns the nearest zoom index that goes with it.
int Hor_SetMainScaleInZoom(int index);

// Whether timebase `newIndex` would stretch a sample of a record taken at `recordIndex` over 200 points or more.
bool Hor_IsTooFineForRecord(int column, int recordIndex, int newIndex);
