// The bench instruments on the instrument's USB serial adapter: a multimeter that measures the CAL output, and a
// function generator whose triangle feeds EXT and CH1. One of them, a meter that never answers, or nothing is
// plugged in, as the `serial` bench command says;
// without arguments it reports the peer, the lines it has received and what the CAL output gives, in volts.
#pragma once

#include "sim/bench/meter_chip.h"
#include "sim/bench/supply.h"
#include "sim/board.h"
#include "sim/capture/fpga.h"

namespace sim {

// `serial meter [model=ZMLT715] [leads=cal|PWR1|PWR2]`: the meter's model, and what its leads touch.
// `serial calibrator [cable=V|mA|A]`: the calibrator, whose output reaches the meter's socket that its cable is in.
void AttachSerialPeers(Board& board, CaptureFpga& fpga, PowerSupply& supply, MeterChip& meter);

}  // namespace sim
