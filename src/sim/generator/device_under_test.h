// A device under test on the bench, driven by GEN1: CH1 at its input, CH2 at its output (`dut ...`). Its output is
// the steady state of the generator's sine through the network: the gain and the delay of its response at the
// sine's frequency, applied exactly.
#pragma once

#include <complex>
#include <functional>
#include <string>
#include <variant>

#include "sim/board.h"
#include "sim/capture/shape.h"

namespace sim {

class WaveformGenerator;

// The response of a network: output over input at a frequency in Hz (0 for DC).
using Network = std::function<std::complex<double>(double hertz)>;

// From the words after `dut` (without `off`); the text says what is wrong.
std::variant<Network, std::string> ParseNetwork(Arguments words);

// The output of the network for a periodic input: its mean through the DC gain, and the rest through the gain and
// the delay at the frequency of one period. Exact for a sine, which is what the sweeps play.
Shape SteadyState(const Shape& input, const Network& network);

void AttachDeviceUnderTest(Board& board, WaveformGenerator& generator);

}  // namespace sim
