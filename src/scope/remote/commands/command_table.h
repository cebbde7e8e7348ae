// Every remote command of the instrument, by family.
#pragma once

#include <span>

#include "scope/remote/commands/shapes.h"
#include "scope/remote/scpi/command_tree.h"

struct CommandGroup {
    const char* title;  // its heading in docs/remote.md
    ScpiCommands (*rows)();
};

std::span<const CommandGroup> Scpi_CommandGroups();

// Built from the groups at the first call. Any thread.
const ScpiCommandTree& Scpi_CommandTree();

// The ids that the dispatch knows.
inline constexpr int KeyboardCodeCommand = 175;
inline constexpr int AwgLoadWaveCommand = 583;
inline constexpr int DatalogStateCommand = 446;
inline constexpr int SystemLockCommand = 172;
inline constexpr int FraStopCommand = 691;
