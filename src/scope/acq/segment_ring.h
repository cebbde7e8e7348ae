// Where the records of a stream lie in acquisition memory.
#pragma once

#include <cstdint>
#include <span>

// One acquisition, and the part of it that a readout takes. Addresses count samples within the segment.
struct SegmentRecord {
    int decimationCode = 0;  // index into TimeRatioTable
    int step = 0;            // its factor; 0: there is no such record
    int length = 0;          // samples that the readout takes
    int base = 0;            // of the segment, in blocks
    int triggerAddress = 0;  // the middle of the record
    int readoutStart = 0;
    int triggerFraction = 0;     // 1/4096 of a sample
    std::uint32_t interval = 0;  // since the trigger of the segment before, in ticks of 4 ns
};

struct SegmentRing {
    static constexpr int NoSegment = -1;

    int newest = NoSegment;  // ring slot
    int count = 0;
    int capacity = 0;
    int segmentSize = 0;  // samples of memory for each segment and channel
    int memoryDepth = 0;  // samples of a record
    std::span<SegmentRecord> records;
};

// The place in a ring of `size` of an address before or beyond it.
constexpr int WrapIntoRing(std::int64_t address, int size) {
    return size < 1 ? 0 : static_cast<int>((address % size + size) % size);
}

// Null when the ring has no such slot.
inline SegmentRecord* Acq_GetSegmentRecord(const SegmentRing& ring, int slot) {
    return slot >= 0 && slot < ring.capacity && slot < std::ssize(ring.records) ? &ring.records[slot] : nullptr;
}
