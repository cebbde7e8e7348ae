// The board's temperature, which the bench sets or ramps, the sensor that reads it, and the drift of the channel
// offsets that follows it.
#pragma once

#include "sim/board.h"
#include "sim/capture/fpga.h"

namespace sim {

// `temperature DEGREES [rate=DEGREES_PER_MINUTE]` heads there, at once or at that rate in instrument time;
// `temperature` alone reports where it is.
void AttachThermalModel(Board& board, CaptureFpga& fpga, CaptureFpga::Clock clock);

}  // namespace sim
