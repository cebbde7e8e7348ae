// The part of a record that a measurement covers.
#pragma once

#include <span>

#include "scope/acq/sample_record.h"
#include "scope/cursor/cursor_settings.h"
#include "scope/measure/measure_settings.h"

struct MeasGate {
    std::span<const Code> samples;  // empty: nothing to measure
    int timebaseIndex = 0;
    float samplesPerDiv = 0;  // of the samples measured
};

// The whole record less this many samples at each end: what autoset looks at.
inline constexpr int FastLevelMargin = 100;

// `cursors` is the set of the window that shows the record, for the cursor gating.
MeasGate Meas_GetGateWindow(const SampleRecord& record, MeasGatingMode mode, const CursorSet& cursors,
                            int zoomTimebaseIndex);

// The samples of the fast level check; empty for a record of 200 samples or fewer.
std::span<const Code> Meas_FastLevelSamples(const SampleRecord& record);
