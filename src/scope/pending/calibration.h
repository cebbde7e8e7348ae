// Calibration: idle answers of what is not built yet.
#pragma once

#include <atomic>

#include "scope/calibration/calibration.h"

inline bool StartupFailureRecordFlag = false;
inline void Cal_LoadTriggerFactory() {}
inline void Cal_LoadTriggerCompensation() {}
inline void Cal_TcInit() {}
inline void Cal_TcPeriodicApply() {}
inline void Cal_TcSaveWarmTemp() {}
inline void Cal_TcService() {}
inline void Cal_TcMenuGuard() {}
inline void Cal_TogglePassFailLine() {}
inline void Cal_TcSetReference() {}
inline std::atomic<bool> Cal_ForceProcessing{false};
inline bool Cal_ShowsTraces() { return false; }
inline void Cal_ShortenWarmUp() {}
