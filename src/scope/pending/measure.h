// The measurements: idle answers until they are built.
#pragma once

#include "scope/core/sample_snapshot.h"
#include "scope/measure/measure_settings.h"

// The window of the segment statistics.
inline void Meas_ServiceSegmentStatistics() {}
