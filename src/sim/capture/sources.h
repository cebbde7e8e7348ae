// The signal sources on the bench, as the `signal` command describes them.
#pragma once

#include <memory>
#include <string>
#include <variant>

#include "sim/board.h"
#include "sim/capture/shape.h"

namespace sim {

struct Source {
    std::shared_ptr<const Shape> shape;  // null for the instrument's own calibration output
    double noise = 0;                    // V rms
    bool probeComp = false;              // the probe-compensation terminal instead, whose rate the instrument sets
};

// The square wave of the probe-compensation terminal at this rate: 0 V to 2 V, half the period each.
std::shared_ptr<const Shape> ProbeCompShape(double hertz, double dutyPercent);

// From "SHAPE [key=value...]". The text says what is wrong with the words.
std::variant<Source, std::string> ParseSource(Arguments words);

// What is connected to a channel at power-on.
Source DefaultSource(int channel);

// The mains, which the line trigger follows; 1 V peak.
Shape MainsShape();

}  // namespace sim
