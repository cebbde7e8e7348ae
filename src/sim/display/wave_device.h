// The driver of one waveform device: a sample buffer, and the settings by which the display controller draws it.
#pragma once

#include <functional>
#include <mutex>

#include "platform/board/display_registers.h"
#include "sim/board.h"

namespace sim {

class WaveDevice : public platform::Device {
public:
    struct Settings {
        WindowGeometry box{0, 0, 0, 0, 0, 0};
        std::uint32_t persistInfinite = 0;
        std::uint32_t persistOff = 1;
        std::uint32_t skipZeros = 0;
        std::uint32_t segmentInfo = 0;
        std::uint32_t segmentCount = 0;
        std::uint32_t rawBase = 0;
        std::uint32_t drawCount = 0;
        platform::display::WfrmRegisterRecord registers{};
    };

    // Called after each change of a persistence flag.
    void onPersistenceChange(std::function<void()> listener) { persistenceChanged_ = std::move(listener); }

    Settings settings() const;
    // The samples that the box filter selects, as far as the buffer has them.
    std::span<const std::uint8_t> selectedSamples() const;
    void noteDrawn();

    int request(std::uint32_t code, std::span<std::uint8_t> argument) override;
    std::span<std::uint8_t> map(std::size_t size) override;

private:
    bool serve(platform::display::WaveRequest request, std::span<std::uint8_t> argument);

    mutable std::mutex lock_;
    Settings settings_;
    // Always of the largest size, so that a mapping stays valid when the segment count changes.
    Memory buffer_{platform::display::SegmentBufferBytes(platform::display::MaxSegmentCount)};
    std::function<void()> persistenceChanged_ = [] {};
};

}  // namespace sim
