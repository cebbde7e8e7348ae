// Companion instruments on the USB host port: a function generator, the demo board, or a device of any ids. Each has
// a serial function at the first free /dev/ttyACM port; it takes any line settings, and fails once it is unplugged.
//
//   companion plug generator|demo|VID:PID [model=TEXT]
//   companion unplug                 the last one plugged in
//   companion                        what is plugged in: how often the instrument set each up, and the lines it sent
#pragma once

#include "sim/board.h"
#include "sim/capture/fpga.h"
#include "sim/operating_system.h"

namespace sim {

// The ids by which the instrument's shipped lists know the companions.
inline constexpr std::uint16_t CompanionVendor = 0xF0E1;
inline constexpr std::uint16_t DemoBoardProduct = 0x7001;
inline constexpr std::uint16_t GeneratorProduct = 0x710B;  // the two-output generator

void AttachCompanions(Board& board, CaptureFpga& fpga, OperatingSystem& system);

}  // namespace sim
