// The loudspeaker. It makes no noise on the PC: it takes samples at their own pace, and `sound` reports what it got.
#pragma once

#include <atomic>

#include "sim/board.h"

namespace sim {

class Sound final : public platform::Device {
public:
    explicit Sound(Board& board);

    int request(std::uint32_t code, std::span<std::uint8_t> argument) override;
    int command(std::uint32_t code, std::uint32_t value) override;
    long write(std::span<const std::uint8_t> bytes, std::uint32_t position) override;

private:
    std::atomic<int> rate_{8000};
    std::atomic<int> bits_{8};
    std::atomic<int> stereo_{0};
    std::atomic<std::uint32_t> volume_{0};
    std::atomic<std::size_t> bytesPlayed_{0};
};

}  // namespace sim
