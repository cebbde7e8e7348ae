// The rows of each family of commands. Each is defined in the file of that name and listed in command_table.cpp.
#pragma once

#include "scope/remote/commands/shapes.h"

ScpiCommands ScpiCmd_CommonCommands();
ScpiCommands ScpiCmd_SystemCommands();
ScpiCommands ScpiCmd_FormulaCommands();
ScpiCommands ScpiCmd_CursorCommands();
ScpiCommands ScpiCmd_AlternativeCursorCommands();
