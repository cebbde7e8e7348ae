// The remote commands of the generator option.
#pragma once

#include "scope/remote/commands/shapes.h"
#include "scope/seams/awg_hooks.h"

// Modulation, sweep and coupling; part of the above.
ScpiCommands Awg_ModulationCommands();
// The arbitrary-waveform editor; part of the above.
ScpiCommands Awg_ArbCommands();
