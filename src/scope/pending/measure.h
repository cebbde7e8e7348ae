// The measurements: idle answers until they are built.
#pragma once

#include <optional>

#include "scope/core/sample_snapshot.h"
#include "scope/measure/measure_settings.h"

inline void Meas_ServiceSegmentStatistics() {}
