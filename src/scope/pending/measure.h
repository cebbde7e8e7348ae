// The measurements: idle answers until they are built.
#pragma once

#include <optional>

#include "scope/core/sample_snapshot.h"
#include "scope/measure/measure_settings.h"

// A delay between two channels in seconds, or their phase in degrees; none when it has no result.
inline std::optional<float> Meas_TwoSourceResult(MeasItemId, int /*first*/, int /*second*/) { return {}; }
