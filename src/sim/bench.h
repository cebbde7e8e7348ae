// The ways by which bench commands reach the board: the socket in the root folder, and a script.
#pragma once

#include <optional>
#include <string>

#include "sim/board.h"

namespace sim {

// Serves ROOT/sim.sock from now on. On failure errno says why.
bool StartBenchSocket(Board& board);

// Carries out the commands in a file of the PC; "#" starts a comment line. Returns what went wrong, if anything.
std::optional<std::string> RunBenchScript(Board& board, const std::string& path);

}  // namespace sim
