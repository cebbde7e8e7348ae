// The parallel bus's shape for the decoder, and the check and load of its bit assignment.
#pragma once

#include <optional>

#include "scope/la/la_threshold.h"
#include "scope/la/parallel_decode.h"
#include "scope/storage/setup/bus_settings.h"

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

// ---- What the parallel bus's menus and commands change. Bus 0 is B1, 1 is B2; the menus edit ParallelBusEdit.

inline constexpr int ParallelClockSignal = 20;  // the selected signal and the line index of the clock
inline constexpr int ParallelNoClockEdge = 3;
inline constexpr int ParallelEdgeCount = 4;  // rise, fall, either, no clock

// Stores the clock edge (0-3; 3 no clock), selects the clock or the highest bit, and applies the assignment.
void La_SetParallelClockEdge(int edge, int bus);
// Changes the width by `step`, within 1 and the probe's channel count, and applies the assignment.
void La_SetParallelWidth(int step, int bus);
// The module's assignment with bus bit i on channel i.
void La_SetDefaultParallelBitAssignment();
bool La_IsIdentityBitAssignment();
// The edited bus's source (4 + n for Dn) of signal `signal`: a bit or ParallelClockSignal.
int La_ParallelSignalSource(int bus, int signal);
// Puts the edited signal on channel `channel` and applies the assignment.
void La_SetParallelSignalChannel(int bus, int signal, int channel);
// Gives bit `bit` source `source`; the bit that had that source takes the old one (no bit has it: nothing changes).
bool La_ExchangeParallelBitSource(int bus, int bit, int source);
// The shown value's format: 0 hex, 1 binary; stored at once and decoded again.
void La_ParallelDisplayKey(int bus, int choice);

// The source (4 + n for Dn) of the selected signal of the bus whose parallel menu is open; B1's outside them.
int La_ParallelSelectedBitChannel();
// A threshold step for a line of a bus: a digital channel's pod, or an analog channel's bus threshold.
void La_BusThresholdStep(int step, int source, ThresholdAction action);

// The parallel bus's bottom menus and their side menus, B1's and B2's.
void Bus_RegisterParallelMenus();
