// Autoset and autoranging: idle answers until they are built.
#pragma once

#include <atomic>

enum class ManualChange { Horizontal = 1, Vertical = 2, Any = 3 };
inline void Autorange_Cancel(ManualChange) {}
inline void Autorange_CheckTimebaseLimit() {}
inline std::atomic<bool> AutorangeOn{false};
inline std::atomic<bool> AutorangeStepActive{false};
inline void Autoset_RunFromKey() {}
inline void Autorange_TrackTimebase() {}
inline void Autorange_TrackVertical() {}
