// Calibration and the service pages: idle answers until they are built.
#pragma once

inline void Cal_RequestAdjustRedraw() {}
inline void Cal_ServiceKeySequence(int /*kind*/, int /*key*/) {}
