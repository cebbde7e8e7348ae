// The instrument's UART, a terminal whose PC end is ROOT/ports/uart: what the instrument writes comes out there, and
// what the PC types there waits to be read. Its line settings are kept as the driver would keep them.
#pragma once

#include <termios.h>

#include <mutex>
#include <optional>

#include "sim/board.h"
#include "sim/cable.h"

namespace sim {

class UartPort : public platform::Device {
public:
    explicit UartPort(Board& board);

    int request(std::uint32_t code, std::span<std::uint8_t> argument) override;
    int command(std::uint32_t code, std::uint32_t value) override;
    long read(std::span<std::uint8_t> bytes, std::uint32_t position) override;
    long write(std::span<const std::uint8_t> bytes, std::uint32_t position) override;

private:
    std::mutex lock_;
    Cable cable_{"uart"};
    std::optional<platform::Stream> line_;
    termios settings_{};
};

}  // namespace sim
