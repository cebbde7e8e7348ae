// The multimeter chip on the bridge of the FPGA, the leads on its three sockets, and the option straps that say
// whether the meter and the supply are fitted.
//
//   signal DMM QUANTITY value=X   the leads and what they touch: dcv acv dcmv acmv (V), dcma acma dca aca (A), ohm,
//                                 diode (V), tc (mV)
//   fault DMM [gain=X] [offset=V] [stuck=1]   a gain and offset error of the meter's input; a bridge that stays busy
//   dmm                           what the chip is set up for, its beeper line and its select line
//   option multimeter|supply fitted|absent    before power-on
#pragma once

#include <functional>
#include <string_view>

#include "sim/board.h"
#include "sim/capture/fpga.h"

namespace sim {

class MeterChip;

MeterChip& AttachMeterChip(Board& board, CaptureFpga& fpga, std::function<double()> clock);
// What a source at the bench, such as the calibrator, puts on the meter's socket, as `signal DMM` names it.
bool ConnectMeter(MeterChip& chip, std::string_view quantity, double value);
void OpenMeterLeads(MeterChip& chip);

}  // namespace sim
