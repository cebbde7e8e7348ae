// The rows of the measurement commands of the alternative command sets.
#pragma once

#include "scope/remote/commands/shapes.h"

ScpiCommands Meas_AlternativeCommands();
