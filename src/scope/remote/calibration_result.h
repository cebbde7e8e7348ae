// What a calibration that remote control started reports back: 100 for success, -1 or -2 for a failure.
#pragma once

#include <atomic>
#include <cstdint>

inline constexpr std::int16_t RemoteCalPassed = 100;

// The result of the calibration step that remote control runs; the last report stands.
inline std::atomic<std::int16_t> RemoteCalStepResult{0};

// Stores the code while a remote calibration runs; does nothing otherwise.
void Rmt_StoreCalResult(std::int16_t code);
