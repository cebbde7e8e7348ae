// Whether the acquisition runs. The UI thread changes it, and the acquisition thread stops it after a single shot.
#pragma once

#include <atomic>
#include <cstdint>

#include "scope/horizontal/horizontal_settings.h"

enum class RunMode : std::int8_t { Running, Stopped };

inline std::atomic<RunMode> RunState{RunMode::Running};

// The split layouts keep a state per window: bit n set means that the window of channel n is stopped.
inline std::atomic<std::uint8_t> WindowRunBits{0};
inline constexpr std::uint8_t AllWindowsStopped = 0xF;

inline bool Hor_IsRunning() { return RunState == RunMode::Running; }
inline bool Hor_IsStopped() { return RunState == RunMode::Stopped; }
inline bool Hor_IsWindowStopped(int channel) { return (WindowRunBits >> channel & 1) != 0; }

// A rolling trace has no trigger, so the position and level controls rest.
inline bool Hor_IsRolling() { return MainTimebase.roll && Hor_IsRunning(); }
