// The simple function generator module: two register banks, the serial devices behind /dev/fg and a calibration
// flash for each output, and the wires from its sockets to the channel inputs.
//
//   wire FGEN1|FGEN2 CH1..CH4|off [load=50|high]   a cable from the output; the levels are those into 50 ohm
//   fault FGEN1|FGEN2 [gain=X] [offset=V]          a level error of the output
//   option fgen fitted|absent|fgen1                which outputs the module has: for a script, before power-on
//   fgen                                           each output's frequency, waveform, levels and range
#pragma once

#include "sim/board.h"
#include "sim/capture/fpga.h"

namespace sim {

class FunctionModule;

FunctionModule& AttachFunctionModule(Board& board, CaptureFpga& fpga);

}  // namespace sim
