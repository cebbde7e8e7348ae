// A cable from the instrument to the PC: a pseudo-terminal, whose PC end is linked as ROOT/ports/NAME.
#pragma once

#include <optional>
#include <string>

#include "platform/sockets.h"

namespace sim {

class Cable {
public:
    explicit Cable(const std::string& name);

    // The instrument's end, with whatever was on its way dropped. The link appears at the first call.
    std::optional<platform::Stream> plugIn();

private:
    bool create();

    std::string link_;
    platform::Descriptor instrumentEnd_;
    platform::Descriptor pcEnd_;  // held open, so that clients can come and go without a hang-up
};

}  // namespace sim
