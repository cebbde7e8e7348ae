// The measurements: idle answers until they are built.
#pragma once

#include <optional>

#include "scope/core/sample_snapshot.h"
#include "scope/measure/measure_settings.h"

inline std::optional<int> Meas_ChannelMaxPixels(int /*channel*/) { return {}; }
inline std::optional<int> Meas_ChannelMinPixels(int /*channel*/) { return {}; }
inline void Menu_SetMeasurementItem(bool /*on*/, const MeasListEntry&) {}
inline void Disp_ClearSlotTitles() {}
inline void Meas_ServiceSegmentStatistics() {}
inline void Meas_FollowLayout() {}

// The latest result of a single-source item on a channel; none when it has no result.
inline std::optional<float> Meas_ChannelResult(int /*channel*/, MeasItemId) { return {}; }
// A delay between two channels in seconds, or their phase in degrees; none when it has no result.
inline std::optional<float> Meas_TwoSourceResult(MeasItemId, int /*first*/, int /*second*/) { return {}; }
