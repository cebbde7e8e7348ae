// What the display controller sees of the capture side: the newest record, while the board runs freely.
#pragma once

#include <cstdint>
#include <memory>
#include <span>

namespace sim {

// A finished record. It never changes, so it may be read without a lock and for as long as it is held. Samples are
// numbered from the record's centre: a record of M samples runs from -M/2 to M/2 - 1. They have passed the readout's
// gain, offset and inversion.
class RecordView {
public:
    virtual ~RecordView() = default;

    // Counts the records since power-on.
    virtual std::uint64_t serial() const = 0;
    virtual std::int64_t length() const = 0;
    // Every `step`-th sample from `first` on.
    virtual void samples(int channel, std::int64_t first, std::int64_t step, std::span<std::uint8_t> out) const = 0;
};

class TraceFeed {
public:
    virtual ~TraceFeed() = default;

    // The newest record that was captured while running freely. Null when there is none yet or the board does not run
    // freely now: the picture then stays as it is.
    virtual std::shared_ptr<const RecordView> liveRecord() = 0;
    // Samples from the record's centre to the zoom window's.
    virtual std::int32_t zoomOffset() = 0;
};

}  // namespace sim
