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
};

// From "SHAPE [key=value...]". The text says what is wrong with the words.
std::variant<Source, std::string> ParseSource(Arguments words);

// What is connected to a channel at power-on.
Source DefaultSource(int channel);

// The mains, which the line trigger follows; 1 V peak.
Shape MainsShape();

}  // namespace sim
