// The parallel bus's shape for the decoder, and the check and load of its bit assignment.
#pragma once

#include <optional>

#include "scope/bus/bus_settings.h"
#include "scope/la/parallel_decode.h"

// Set while the edited parallel bus is refused (two bits on one channel) and not stored.
inline bool ParallelBusNotSaved = false;

// The width, clock and clock bit of a bus's stored settings; nothing when they cannot be decoded (no digital clock,
// or without a clock a data bit that is not a digital channel).
std::optional<ParallelBus> Bus_ParallelShape(int bus);

// Whether each of bus `bus`'s bits 0 to width - 1 has a channel of its own.
bool La_ParallelAssignmentValid(int bus, const ParallelBusRecord& record);
// Gives every bit from 0 to the probe's channel count that repeats an earlier bit's channel the lowest channel that no
// earlier bit uses, so that the module's assignment is a permutation.
void La_FixDuplicateBitSources(int bus, ParallelBusRecord& record);
// Checks the edited settings of bus `bus`; when they hold, stores them and loads the module's assignment from them,
// else shows why and keeps the stored settings. True when stored.
bool La_ApplyParallelBitAssignment(int bus);
// The module's assignment from bus `bus`'s stored bit sources.
void La_LoadParallelBitAssignment(int bus);
