// The measurements: idle answers until they are built.
#pragma once

#include <optional>

#include "scope/core/sample_snapshot.h"
#include "scope/measure/measure_settings.h"

inline std::optional<int> Meas_ChannelMaxPixels(int /*channel*/) { return {}; }
inline std::optional<int> Meas_ChannelMinPixels(int /*channel*/) { return {}; }
inline void Disp_ClearSlotTitles() {}
inline void Meas_ServiceSegmentStatistics() {}
inline void Meas_FollowLayout() {}
