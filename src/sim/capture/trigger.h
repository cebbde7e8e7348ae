// The trigger logic: turns the trigger registers and the signals into the moments at which it would fire.
#pragma once

#include <optional>

#include "sim/capture/bus_trigger.h"
#include "sim/capture/events.h"
#include "sim/capture/front_end.h"
#include "sim/capture/register_file.h"

namespace sim {

class Trigger {
public:
    Trigger() = default;
    // `personality` is the type that the partial bitstream in the FPGA adds to the edge trigger; a bus bitstream adds
    // the bus-trigger engine instead.
    Trigger(const RegisterFile& registers, FrontEnd& frontEnd, platform::fpga::TrigMode personality,
            std::optional<BusBitstream> busBitstream = std::nullopt);
    // One that another part of the board, such as the logic-analyzer module, has worked out.
    Trigger(EventTrain train, double holdoff, double latency, double frequency)
        : train_(std::move(train)), holdoff_(holdoff), latency_(latency), frequency_(frequency) {}

    // The first moment at or after `time` at which it fires.
    std::optional<Time> next(Time time) const;
    double holdoff() const { return holdoff_; }
    // Seconds by which the capture logic hears of a trigger late.
    double latency() const { return latency_; }
    // Of the source's rising edges, for the frequency counter.
    double frequency() const { return frequency_; }

private:
    // After an event of the first stage: wait for `time`, then count `events` of the second.
    struct DelayStage {
        EventTrain train;
        double time = 0;
        std::int64_t events = 1;
    };

    EventTrain train_;
    std::optional<DelayStage> delay_;
    double holdoff_ = 0;
    double latency_ = 0;
    double frequency_ = 0;
};

// The rate of a channel's rising edges at its own comparator level, in Hz: what its counter finds.
double ChannelEdgeRate(const RegisterFile& registers, FrontEnd& frontEnd, int channel);

}  // namespace sim
