// A script takes the run state away from the front panel and asks for acquisitions itself.
#pragma once

#include <cstdint>

#include "base/flags.h"

enum class RunControl : std::uint16_t { Hold = 0x1, Release = 0x2, Single = 0x4, Continuous = 0x8 };

enum class HoldFlag : std::uint16_t { Held = 0x1, SinglePending = 0x4, Continuous = 0x8, NoTimeout = 0x10 };

// Written by the acquisition thread only.
inline FlagWord<HoldFlag> AcqHoldFlags;

// Waits until a pass has served the request.
void Acq_RequestRunStateWait(Flags<RunControl> request, bool rearm);

// Takes one record, or as many as the average needs, and publishes it. False when `timeoutTicks` of the soft timers
// passed first; 0 waits for ever. `channel` counts only where the channels trigger in turn.
bool Acq_AcquireSingleAndWait(int channel, int timeoutTicks);
