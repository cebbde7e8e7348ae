// The remote commands of the generator option.
#pragma once

#include "scope/remote/commands/shapes.h"

ScpiCommands Awg_Commands();
