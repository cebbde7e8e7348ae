// The sixteen digital inputs of the logic probe: voltages, each compared with its pod's threshold, and what the
// module's sample memory makes of them for a captured record.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "platform/board/la_registers.h"
#include "sim/capture/events.h"
#include "sim/capture/record.h"
#include "sim/capture/sources.h"
#include "sim/capture/waveform.h"

namespace sim {

inline constexpr int DigitalInputs = platform::la::DigitalChannels;
// The comparators' hysteresis, in volts either side of the threshold.
inline constexpr double ComparatorHysteresis = 0.02;
using DigitalSample = std::uint16_t;

// What decides the bits at one moment: the signals, the thresholds and the delays, and where each channel goes.
struct DigitalLines {
    std::array<std::shared_ptr<const Waveform>, DigitalInputs> waves;  // null: the calibration output
    std::array<double, DigitalInputs> thresholds{};                    // volts, as the comparators see them
    std::array<double, DigitalInputs> lags{};                          // seconds behind the analog channels
    std::array<int, DigitalInputs> channelOfBit{};                     // the channel on each sample bit
    unsigned live = 0;    // bit n: channel n is on a pod of the plugged and enabled probe
    double calVolts = 0;  // of the calibration output, for the inputs connected to it

    // Whether the channel is above its threshold at a time.
    bool levelAt(int channel, Time time) const;
    // Every `step`-th sample of `record` from ring address `address` on, bit n carrying channelOfBit[n].
    void readRing(const Record& record, std::int64_t address, std::int64_t step, std::span<DigitalSample> out) const;
    // The channel's edges as its comparator sees them, within one period of its signal; empty when it has none.
    std::vector<Edge> edges(int channel) const;
};

// A square wave that bit `bit` of a binary counter at `frequency` counts would make; all count up from time 0.
Shape CounterBitShape(int bit, double frequency, double lowVolts, double highVolts);

}  // namespace sim
