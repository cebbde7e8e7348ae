// The power-supply option: the bus master at PeriphRegs 0xA00-0xA14, and the two regulators behind it.
//
//   fault PWR1|PWR2 [overcurrent|ok] [gain=X]   an overload on the output, or none; a gain error of the regulator
//   wire PWR1|PWR2 CH1..CH4|off                 a probe on the output
//   supply                                      each output's code, on state, interrupt flags and volts
#pragma once

#include <functional>

#include "sim/board.h"
#include "sim/capture/fpga.h"

namespace sim {

class PowerSupply;

PowerSupply& AttachPowerSupply(Board& board, CaptureFpga& fpga, std::function<double()> clock);
// What the output gives now, in volts.
double SupplyOutputVolts(PowerSupply& supply, int output);

}  // namespace sim
