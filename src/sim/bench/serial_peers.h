// The bench instruments on the instrument's USB serial adapter: a multimeter that measures the CAL output, and a
// function generator whose triangle feeds EXT and CH1. One of them, a meter that never answers, or nothing is
// plugged in, as the `serial` bench command says;
// without arguments it reports the peer, the lines it has received and what the CAL output gives, in volts.
#pragma once

#include "sim/board.h"
#include "sim/capture/fpga.h"

namespace sim {

void AttachSerialPeers(Board& board, CaptureFpga& fpga);

}  // namespace sim
