#include "sim/capture/segment_memory.h"

namespace sim {
namespace {

std::uint32_t BlocksOf(const Record& record) {
    return static_cast<std::uint32_t>(record.ringSize / platform::fpga::BlockSize);
}

}  // namespace

void SegmentMemory::store(std::uint32_t base, unsigned channels, const std::shared_ptr<const Record>& record,
                          SegmentHeader header) {
    if (base >= Blocks) return;
    headers_[base] = header;
    for (int channel = 0; channel < ChannelCount; ++channel) {
        if (!(channels >> channel & 1)) continue;
        auto& bank = banks_[channel];
        auto stored = bank.insert_or_assign(base, record).first;
        if (stored != bank.begin()) {
            const auto before = std::prev(stored);
            if (before->first + BlocksOf(*before->second) > base) bank.erase(before);
        }
        for (++stored; stored != bank.end() && stored->first < base + BlocksOf(*record);) stored = bank.erase(stored);
    }
}

SegmentMemory::Segment SegmentMemory::segmentAt(int channel, std::uint32_t block) const {
    const auto after = banks_[channel].upper_bound(block);
    if (after == banks_[channel].begin()) return {};
    const auto& [base, record] = *std::prev(after);
    return block < base + BlocksOf(*record) ? Segment{base, record} : Segment{};
}

}  // namespace sim
