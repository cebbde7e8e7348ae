// The settings memory: a file in the root folder, so it survives a restart.
#pragma once

#include "platform/descriptor.h"
#include "sim/board.h"

namespace sim {

class Fram : public platform::Device {
public:
    explicit Fram(Board& board);

    long read(std::span<std::uint8_t> bytes, std::uint32_t position) override;
    long write(std::span<const std::uint8_t> bytes, std::uint32_t position) override;

private:
    platform::Descriptor file_;
};

}  // namespace sim
