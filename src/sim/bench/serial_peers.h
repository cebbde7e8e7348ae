// The bench instruments on the instrument's USB serial adapter: a multimeter that measures the CAL output, and a
// function generator whose triangle feeds EXT and CH1. One of them, a meter that never answers, or nothing is
// plugged in, as the `serial` bench command says;
// without arguments it reports the peer, the lines it has received and what the CAL output gives, in volts.
#pragma once

#include <functional>
#include <optional>
#include <string_view>

#include "sim/bench/meter_chip.h"
#include "sim/bench/supply.h"
#include "sim/board.h"
#include "sim/capture/fpga.h"

namespace sim {

// What the meter's leads touch, by name ("GEN1", "GEN2"), as the voltage at an open input; nothing for the CAL output.
using MeterLeads = std::function<std::optional<Shape>(std::string_view point)>;

// `serial meter [model=T703|T715|T735|T795] [leads=CAL|GEN1|GEN2|PWR1|PWR2]`: the T703 answers as it always has; the
// later models take the lines of the calibrations and read the point that their leads touch.
// `serial calibrator [cable=V|mA|A]`: the calibrator, whose output reaches the meter's socket that its cable is in.
void AttachSerialPeers(Board& board, CaptureFpga& fpga, PowerSupply& supply, MeterChip& meter, MeterLeads leads = {});

}  // namespace sim
