// The commands of the simple function generator module.
#pragma once

#include "scope/remote/commands/shapes.h"

ScpiCommands Awg_FgenCommands();
