// The two-source items: delays between a crossing of one source and the first or last crossing of another, and
// the phase of the second against the first.
#pragma once

#include <span>

#include "scope/acq/code.h"
#include "scope/measure/crossings.h"

// What one source brings to a delay.
struct DelaySource {
    int code = 0;                        // sources are the same when their codes are
    const MeasEdgeList* main = nullptr;  // with its own mid level
    const MeasEdgeList* mid2 = nullptr;  // with the second mid level
    const MeasEdgeList* last = nullptr;  // the same searched from the end

    MeasValue period;
};

// Samples from the first source's crossing to the second's; positive when the second comes later.
MeasValue Meas_ComputeDelay(MeasItemId item, const DelaySource& first, const DelaySource& second);

// Degrees in -180..180.
MeasValue Meas_ComputePhase(const DelaySource& first, const DelaySource& second);

// Either of the two above by item.
MeasValue Meas_ComputeTwoSourceItem(MeasItemId item, const DelaySource& first, const DelaySource& second);
