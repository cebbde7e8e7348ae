// The remote commands of the frequency-response application.
#pragma once

#include "scope/remote/commands/shapes.h"

ScpiCommands Fra_Commands();
