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
    // The front end's signals from now on. Memory holds samples, and not the signals that they were taken from: a
    // stored record lets go of a signal that is gone, and keeps its codes instead where they weigh less than the
    // signal, so that what is held stays within the size of the banks.
    void setSignals(std::shared_ptr<const Sampling> current);
    Segment segmentAt(int channel, std::uint32_t block) const;
    SegmentHeader header(std::uint32_t base) const { return base < Blocks ? headers_[base] : SegmentHeader{}; }

private:
    bool holdsGoneSignals(const Record& record) const;
    void letGoneSignalsGo();

    std::array<std::map<std::uint32_t, std::shared_ptr<const Record>>, ChannelCount> banks_;
    std::shared_ptr<const Sampling> signals_;  // the front end's, as of the last plan
    std::vector<SegmentHeader> headers_ = std::vector<SegmentHeader>(Blocks);
};

}  // namespace sim
