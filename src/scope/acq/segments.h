// Segmented memory inside the acquisition engine.
#pragma once

#include "scope/acq/segmented_state.h"

// No more segments come: works out their time stamps and tells the segment display.
void Acq_CloseSegmentCapture();

// Hands the next stored segment to the measurement thread, while the segment statistics are being taken.
void Acq_ReadSegmentStatistics(SegmentedState& state);
