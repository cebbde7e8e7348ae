// Segmented memory inside the acquisition engine.
#pragma once

#include "scope/acq/segmented_state.h"

// What a segment capture does once a fetch has stored its segment: it goes on until the ring holds the `wanted`
// segments, and for ever when it overwrites the ring.
enum class SegmentCaptureStep { GoesOn, Complete };
SegmentCaptureStep Acq_SegmentCaptureStep(const SegmentedState& state, const StreamObject& stream, int wanted);

// No more segments come: works out their time stamps and tells the segment display.
void Acq_CloseSegmentCapture();

// Hands the next stored segment to the measurement thread, while the segment statistics are being taken.
void Acq_ReadSegmentStatistics(SegmentedState& state);
// Whether a turn may read a segment for the statistics: the stopped capture has a stream, in a record column that
// stores segments, and the measurement thread has taken the last hand-over.
bool Acq_SegmentStatisticsDue(const SegmentedState& state);
