// Calibration and the service pages: idle answers until they are built.
#pragma once

#include <atomic>

#include "platform/board/panel.h"

inline void Cal_RequestAdjustRedraw() {}
inline void Cal_ServiceKeySequence(int /*kind*/, int /*key*/) {}
inline std::atomic<bool> CalibrationBusy{false};
inline bool StartupFailureRecordFlag = false;
inline int CalServiceLevel = 0;
inline void Cal_ServiceKeyPressed() {}
inline void Cal_OfferSideKey(Key) {}
inline void Cal_LoadTriggerFactory() {}
inline void Cal_LoadTriggerCompensation() {}
inline void Cal_TcInit() {}
inline void Cal_TcPeriodicApply() {}
inline void Cal_TcSaveWarmTemp() {}
inline void Cal_TcService() {}
inline void Cal_TcMenuGuard() {}
inline void Cal_TogglePassFailLine() {}
inline void Cal_TcSetReference() {}
inline void Cal_SpcCalibration() {}
inline const char* Cal_SpcStatusText() { return ""; }
inline bool CalExtendedService = false;
inline std::atomic<bool> Cal_RunFlag{false};
inline std::atomic<bool> Cal_ForceProcessing{false};
inline bool Cal_ShowsTraces() { return false; }
inline void Cal_ShortenWarmUp() {}
