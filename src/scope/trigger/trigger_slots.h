// The steps that the changes of a trigger setting have in common.
#pragma once

#include <functional>

#include "scope/trigger/trigger_settings.h"

// Calls `write` for each slot that the live settings stand for: every channel under alternate triggering, the picked
// window of a split layout, and otherwise the shared slot.
void Trig_ForEachSlot(const std::function<void(int slot)>& write);

// The slot in which the level of `source` is written.
inline int Trig_LevelSlot(TriggerSource source) {
    return Trigger.alternate && IsChannel(source) ? ChannelOf(source) : SharedTriggerSlot;
}

void Trig_WriteBothLevels(int slot);

// Stores the live settings, waits until the hardware has what was written, and has the readout repainted.
void Trig_FinishChange();

// The same after calling `write` for each slot.
void Trig_FinishChange(const std::function<void(int slot)>& write);
