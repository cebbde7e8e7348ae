#include "sim/capture/segment_memory.h"

#include <algorithm>
#include <ranges>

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
    // A capture under way when the signals changed ends by the plan that it began with.
    if (holdsGoneSignals(*record)) letGoneSignalsGo();
}

void SegmentMemory::setSignals(std::shared_ptr<const Sampling> current) {
    const bool changed = !signals_ || std::ranges::any_of(std::views::iota(0, ChannelCount), [&](int channel) {
        return signals_->channels[channel].waveform != current->channels[channel].waveform;
    });
    signals_ = std::move(current);
    if (changed) letGoneSignalsGo();
}

// Of a record that a roll made, the sequencer keeps the stretches, and so their signals, for as long as the roll goes
// on; only a record of one stretch is read out. The signal of a channel whose bank does not hold the record counts too:
// it is let go without being read.
bool SegmentMemory::holdsGoneSignals(const Record& record) const {
    if (!signals_ || record.stretches.size() != 1) return false;
    const Sampling& sampling = *record.stretches.front().sampling;
    return std::ranges::any_of(std::views::iota(0, ChannelCount), [&](int channel) {
        const auto& waveform = sampling.channels[channel].waveform;
        return waveform && waveform != signals_->channels[channel].waveform;
    });
}

void SegmentMemory::letGoneSignalsGo() {
    // The banks that hold each record.
    std::map<const Record*, unsigned> held;
    for (int channel = 0; channel < ChannelCount; ++channel) {
        for (const auto& [base, record] : banks_[channel]) {
            if (record->stretches.size() == 1) held[record.get()] |= 1u << channel;
        }
    }
    // For each signal that is gone, on each channel: what it weighs, the samples of the records that memory holds for
    // that channel, and all the records that refer to it.
    struct Holders {
        std::size_t bytes = 0;
        std::size_t samples = 0;
        std::vector<const Record*> records;
    };
    std::map<const Record*, unsigned> letGo;  // the channels of each record
    for (int channel = 0; channel < ChannelCount; ++channel) {
        std::map<const Waveform*, Holders> gone;
        for (const auto& [record, banks] : held) {
            const auto& waveform = record->stretches.front().sampling->channels[channel].waveform;
            if (!waveform || waveform == signals_->channels[channel].waveform) continue;
            Holders& holders = gone[waveform.get()];
            holders.bytes = waveform->heapBytes();
            if (banks >> channel & 1) holders.samples += static_cast<std::size_t>(record->ringSize);
            holders.records.push_back(record);
        }
        for (const auto& [waveform, holders] : gone) {
            if (holders.bytes <= holders.samples) continue;
            for (const Record* record : holders.records) letGo[record] |= 1u << channel;
        }
    }
    std::map<const Record*, std::shared_ptr<const Record>> replaced;
    for (const auto& [record, channels] : letGo)
        replaced[record] = std::make_shared<const Record>(WithSignalsLetGo(*record, channels, held[record]));
    for (auto& bank : banks_) {
        for (auto& [base, record] : bank) {
            if (const auto found = replaced.find(record.get()); found != replaced.end()) record = found->second;
        }
    }
}

SegmentMemory::Segment SegmentMemory::segmentAt(int channel, std::uint32_t block) const {
    const auto after = banks_[channel].upper_bound(block);
    if (after == banks_[channel].begin()) return {};
    const auto& [base, record] = *std::prev(after);
    return block < base + BlocksOf(*record) ? Segment{base, record} : Segment{};
}

}  // namespace sim
