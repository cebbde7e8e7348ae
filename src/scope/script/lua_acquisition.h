// The acquisition steps of the scripts, which talk to the acquisition and measurement threads directly.
#pragma once

#include "scope/seams/script_hooks.h"

// Takes a single sequence and waits for it: true when it completed within `timeoutTicks` of 50 ms (0: no limit).
bool LuaDso_WaitSingleRun(int timeoutTicks);
// The same for one channel's own sequence, where the channels trigger apart (slot 0 to 3).
bool LuaDso_WaitChannelSingleRun(int timeoutTicks, int slot);
// Gives the run back to continuous acquisition; returns when the acquisition thread has taken the request.
void LuaDso_RequestContinuousRun();
// Waits until the measurement thread has finished a full turn that began after the call, or the script is stopped.
void LuaDso_WaitMeasurementPass();
