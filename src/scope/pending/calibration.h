// Calibration: idle answers of what is not built yet.
#pragma once

#include <atomic>

#include "scope/calibration/calibration.h"
#include "scope/calibration/service_adjust.h"
#include "scope/calibration/temp_comp.h"

inline bool StartupFailureRecordFlag = false;
inline void Cal_LoadTriggerFactory() {}
inline std::atomic<bool> Cal_ForceProcessing{false};
inline bool Cal_ShowsTraces() { return false; }
