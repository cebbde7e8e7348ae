// The device nodes of the signal path: clock, converters, amplifiers, I/O FPGA, temperature sensor and configuration.
#pragma once

#include "sim/board.h"
#include "sim/capture/fpga.h"

namespace sim {

// After the front panel, whose node the I/O FPGA shares.
void AttachCaptureDevices(Board& board, CaptureFpga& fpga);

}  // namespace sim
