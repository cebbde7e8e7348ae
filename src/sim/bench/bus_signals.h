// Serial traffic on the bench: `signal INPUT uart|i2c|spi|can|canfd|lin key=value...` puts a transmitter's lines on
// one or more inputs, as voltages with edges of a rise time, on the board's one time axis.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "sim/bench/bus_traffic.h"
#include "sim/board.h"
#include "sim/capture/sources.h"

namespace sim {

struct BusConnection {
    int input;
    Source source;
};
using InputLookup = std::function<std::optional<int>(std::string_view)>;

bool IsBusShape(std::string_view name);

// `words` begin with the protocol; `input` carries its first line (UART data, I2C SCL, SPI clock, the CAN or LIN
// line), and keys such as sda=CH2 name the inputs of the others. The text says what is wrong with the words.
std::variant<std::vector<BusConnection>, std::string> ParseBusSignal(int input, Arguments words,
                                                                     const InputLookup& inputNamed);

// A logic line as volts: `low` for 0, `high` for 1, each edge passing its middle at the toggle and taking `rise` from
// 10 % to 90 %.
Shape LineShape(const traffic::LogicLine& line, double period, double low, double high, double rise);

}  // namespace sim
