// The rows of the measurement commands of the alternative command sets.
#pragma once

#include "scope/remote/commands/shapes.h"

ScpiCommands Meas_AlternativeCommands();

// After a statistics command: with statistics on, their table is shown in the measurement menu, which comes up.
void ScpiCmd_RefreshStatistics();
