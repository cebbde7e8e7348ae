// The measurements: idle answers until they are built.
#pragma once

#include <optional>

#include "scope/core/sample_snapshot.h"
#include "scope/measure/measure_settings.h"

inline std::optional<int> Meas_ChannelMaxPixels(int /*channel*/) { return {}; }
inline std::optional<int> Meas_ChannelMinPixels(int /*channel*/) { return {}; }
inline void Meas_StartCycle() {}
inline void Meas_RunCycle() { Sys_ReleaseSnapshot(Sys_TakeSnapshot()); }
inline void Meas_ResetMeasLists() {}
inline void Meas_StoreOptionsInSetup() {}
inline void Meas_RequestSummaryClose() {}
inline bool Meas_IsStatisticsWindowShown() { return false; }
inline void Menu_SetMeasurementItem(bool /*on*/, const MeasListEntry&) {}
inline void Meas_RestoreMeasLists() {}
inline void Disp_ClearSlotTitles() {}
inline void Panel_PlaceMeasBars() {}
inline void Panel_PaintMeasBars() {}
inline void Panel_DestroyMeasBars() {}
inline void Meas_ServiceAllValuesPanel() {}
inline void Meas_ServiceStatisticsPanel() {}
inline void Meas_ServiceSegmentStatistics() {}
inline bool Meas_AllValuesPanelMustClose() { return false; }
inline bool Meas_StatisticsPanelMustClose() { return false; }
inline std::optional<int> Panel_MeasBarY(int /*waveWindow*/) { return {}; }
inline void Meas_RequestTablesRedraw() {}
inline void Meas_FollowLayout() {}
inline bool Meas_TakeStatisticsReset() { return false; }

// The latest result of a single-source item on a channel; none when it has no result.
inline std::optional<float> Meas_ChannelResult(int /*channel*/, MeasItemId) { return {}; }
// A delay between two channels in seconds, or their phase in degrees; none when it has no result.
inline std::optional<float> Meas_TwoSourceResult(MeasItemId, int /*first*/, int /*second*/) { return {}; }
