// What the measurement thread tells autoset and autoranging about each channel's newest acquisition.
#pragma once

#include <atomic>

#include "scope/measure/fast_levels.h"

// Set for a run of autoset. Meanwhile the measurement thread fills MeasFastLevels for every new acquisition of a shown
// channel instead of measuring it. A record that is only published again, as a stopped one is when it is drawn for a
// new scale, is no new acquisition: its samples were taken under the settings of before.
inline std::atomic<bool> AutosetRunning{false};

// Set while the temperature calibration checks the channel levels: the measurement thread fills MeasFastLevels as it
// does for autoset.
inline std::atomic<bool> AutosetMeasuring{false};

// Set while a calibration drives the inputs through its own settings: the UI loop's autoranging steps stand still, so
// that they do not move a scale or the timebase under it.
inline std::atomic<bool> AutosetStepBusy{false};

// Set while autoranging is on: the measurement thread measures as usual and fills MeasFastLevels too. A vertical step
// waits until AutorangeFresh holds two checks since the step before.
inline std::atomic<bool> AutorangeOn{false};
inline constexpr int AutorangeFreshNeeded = 2;
