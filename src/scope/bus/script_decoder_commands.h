// The commands of the external CAN FD decoder, listed with the bus event list's.
#pragma once

#include "scope/remote/commands/shapes.h"

ScpiCommands ScpiCmd_ScriptDecoderCommands();
