// Capture memory: which record lies where in each channel's bank, and the segments' headers.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "sim/capture/record.h"

namespace sim {

struct SegmentHeader {
    std::uint32_t centre = 0;
    std::uint32_t interval = 0;
};

// Places count blocks of platform::fpga::BlockSize samples.
class SegmentMemory {
public:
    static constexpr std::uint32_t Blocks = platform::acq_memory::BankSize / platform::fpga::BlockSize;

    struct Segment {
        std::uint32_t base = 0;
        std::shared_ptr<const Record> record;  // null where nothing was ever stored
    };

    // Replaces all that it overlaps, in the banks of the channels in the mask.
    void store(std::uint32_t base, unsigned channels, const std::shared_ptr<const Record>& record,
               SegmentHeader header);
    Segment segmentAt(int channel, std::uint32_t block) const;
    SegmentHeader header(std::uint32_t base) const { return base < Blocks ? headers_[base] : SegmentHeader{}; }

private:
    std::array<std::map<std::uint32_t, std::shared_ptr<const Record>>, ChannelCount> banks_;
    std::vector<SegmentHeader> headers_ = std::vector<SegmentHeader>(Blocks);
};

}  // namespace sim
