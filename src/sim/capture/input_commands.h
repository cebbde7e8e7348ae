// The bench commands that reach the inputs: `signal` and `fault`.
#pragma once

#include "sim/board.h"
#include "sim/capture/fpga.h"

namespace sim {

void AddInputCommands(Board& board, CaptureFpga& fpga);

}  // namespace sim
