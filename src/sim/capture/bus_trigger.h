// The bus-trigger engine of the partial bitstreams uart, i2c, spi, can and lin. It slices the channels at their
// trigger levels, decodes the frames on those lines with receivers of its own, and fires where a frame meets what its
// registers ask for.
#pragma once

#include <array>
#include <memory>
#include <optional>
#include <vector>

#include "sim/capture/register_file.h"
#include "sim/capture/shape.h"

namespace sim {

enum class BusBitstream { Uart, I2c, Spi, Can, Lin };

// A channel at the engine's comparator, in volts.
struct BusInput {
    std::shared_ptr<const Shape> shape;
    double level = 0;
    double hysteresis = 0;
};
// CH1-CH4 for the main engine; the logic-analyzer module's twin watches the probe's D0-D15. An input without a shape
// is not connected.
inline constexpr int BusInputCount = 16;
using BusInputs = std::array<BusInput, BusInputCount>;

// The moments at which the engine fires, counted from the start of a period of `clockLine`'s shape, whose period
// they repeat with.
struct BusEvents {
    int clockLine = 0;
    std::vector<double> times;
};

// Nothing while the engine is off. With the engine on but without the bitstream of its protocol, no events.
std::optional<BusEvents> BusTriggerEvents(const RegisterFile& registers, const BusInputs& inputs,
                                          std::optional<BusBitstream> bitstream);
// The module's twin of the engine, which has every protocol built in, on registers at the main engine's places.
std::optional<BusEvents> ModuleBusTriggerEvents(const RegisterFile& registers, const BusInputs& inputs);

}  // namespace sim
