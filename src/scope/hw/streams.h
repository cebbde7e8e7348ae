// The bookkeeping of capture memory: for each record column, how many segments fit and where the stored ones lie.
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "scope/acq/source.h"

// The readout's step by decimation code.
inline constexpr std::array<std::uint16_t, 22> TimeRatioTable{1,  2,   4,   5,   8,   10,  16,  20,  25,  40,   50,
                                                              80, 100, 125, 160, 200, 250, 400, 500, 500, 1000, 2000};

// One stored record, and how it is read. Addresses count samples within the segment.
struct SegmentRecord {
    std::uint16_t decimationCode = 0;
    std::uint16_t step = 0;
    std::int32_t length = 0;          // samples that a readout yields
    std::int32_t base = 0;            // of the segment, in blocks of 1024 samples
    std::int32_t triggerAddress = 0;  // the record's centre
    std::int32_t readoutStart = 0;
    std::int32_t triggerFraction = 0;  // 1/4096 sample
    std::uint32_t interval = 0;        // since the previous segment's trigger, in ticks of 4 ns
};
static_assert(sizeof(SegmentRecord) == 28);

inline constexpr int NoSegment = -1;

// Which stored segments a ring holds: the slot of the newest, and how many.
struct SegmentSelection {
    int newest = NoSegment;
    int count = 0;
};
// A selection of no segments, as a new or emptied ring has.
constexpr SegmentSelection Acq_CreateSegmentSelection() { return {}; }

// A ring of segment records; its capacity is the size of `records`. A position in a segment is brought into the
// segment's memory by the ring's record length.
struct SegmentRing : SegmentSelection {
    int recordLength = 0;  // samples of memory for each segment and channel; set by the fetch
    int memoryDepth = 0;   // samples of a record, as given when the ring was made
    std::span<SegmentRecord> records;

    int capacity() const { return static_cast<int>(records.size()); }
};

// Where the records of a stream are found.
enum class StreamKind : std::uint8_t {
    Normal,     // made from record 0, the template, and the segment's header
    Roll,       // in the stream's own table
    Alternate,  // in the table of each channel's slot
};

// Only one stream is in use at a time, so all share their tables, and slot 0's table is the stream's own.
struct StreamObject : SegmentRing {
    int column = 0;
    StreamKind kind = StreamKind::Normal;
    int memoryMode = 0;
    int firstTimebase = 0;  // the fastest that needs no interpolation
    std::array<SegmentRing, MaxChannels> slots;
};

// A stream of `capacity` segments over `table`, which has room for them, with no segment stored.
StreamObject Acq_NewStream(int capacity, int memoryDepth, std::span<SegmentRecord> table);
// A channel's slot with no segment stored and, until the stream's tables are laid out, no table.
constexpr SegmentRing Acq_NewStreamSlot() { return {}; }

void Hw_CreateStreamObjects();
// `column` is 0..23.
StreamObject& Hw_GetStreamObject(int column);
// The newest segment, or NoSegment.
int Hw_GetStreamFirstSegment(int column);
int Hw_GetSlotStartSegment(int column, int slot);
// How many segments the user may ask for.
int Hw_GetMaxSegments(int column);

// Empties the stream, and lowers the segment count setting to what the planned column holds.
void Hw_ResetStreamSegments(int column);
// Notes the newest segment and the number held, in the stream and its slots; `record` becomes the newest's record.
void Hw_SetStreamSegmentRange(int column, int newest, int count, const SegmentRecord* record = nullptr);
// The ring of a channel's slot, and one of its records: null beyond the ring; a negative segment counts from its end.
SegmentRing& Hw_GetSlotSegmentTable(int column, int slot);
SegmentRecord* Hw_GetSlotRecord(int column, int slot, int segment);
void Hw_ClearSlot(SegmentRing& slot);
// Stores the record as the slot's newest, over its oldest once the ring is full; null, and nothing done, for no slot.
SegmentRing* Hw_PushSlotRecord(SegmentRing* slot, const SegmentRecord& record);
// An empty ring over `records`, which it keeps: its capacity.
constexpr SegmentRing Acq_CreateSegmentRing(int memoryDepth, std::span<SegmentRecord> records) {
    SegmentRing ring;
    ring.memoryDepth = memoryDepth;
    ring.records = records;
    return ring;
}
void Acq_PushSegmentRecord(SegmentRing& slot, const SegmentRecord& record);
// The slot of the newest record, or NoSegment while the ring is empty.
inline int Acq_NewestSegmentSlot(const SegmentRing& ring) { return ring.newest; }
// Null for a segment beyond the ring.
SegmentRecord* Acq_GetSegmentRecord(const SegmentRing& ring, int segment);

// An address that is at most one segment outside it, brought into the segment.
int Hw_WrapAddress(const SegmentRing& ring, int address);
// Where a slot's segment lies in the stream (its trigger address), where its memory begins (in blocks), and a place
// `offset` samples from the trigger brought into the segment. All 0 for a slot without a record.
int Acq_SegmentStart(const SegmentRing& ring, int slot);
int Acq_SegmentBase(const SegmentRing& ring, int slot);
int Acq_SegmentPosition(const SegmentRing& ring, int slot, int offset);

// What the board wrote beside a segment: sixteen little-endian words, of which five are read on request.
struct SegmentHeader {
    std::uint32_t triggerAddress;  // low 26 bits: ring address of the trigger sample
    std::uint32_t shortField;      // low 12 bits: a field that nothing reads
    std::uint32_t interval;        // since the previous segment's trigger, in acq_memory::IntervalTick
    std::uint32_t startAddress;    // low 26 bits: ring address of the segment's first sample
    std::array<std::uint32_t, 11> unread;
    std::uint32_t lastField;  // a field that nothing reads
};

// The fields of the header that the FPGA writes beside each segment.
enum class SegmentHeaderField : std::uint8_t {
    TriggerAddress,  // ring address of the trigger sample
    ShortField,      // 12 bits that nothing reads
    Interval,        // since the previous segment's trigger, in acq_memory::IntervalTick
    StartAddress,    // ring address of the segment's first sample
    LastField,       // 32 bits that nothing reads
};
// Writes the field of a segment's header to `out`; a column without a stream, or a field that a header does not have,
// leaves `out` as it was.
void Acq_ReadSegmentHeader(int column, int segment, SegmentHeaderField field, std::uint32_t& out);

// The record of a segment, brought up to date from its header; null when there is none. `slot`, a channel, counts only
// for StreamKind::Alternate.
SegmentRecord* Hw_LoadSegmentInfo(int column, int segment, int slot = 0);
// Moves the record's reference point to `offset` read samples from its middle.
bool Hw_MoveSegmentReference(int column, int segment, int slot, int offset);

// For the bus decoder: how far the trigger lies before the middle of the overview of a long record.
enum class RecordKind { Analog, Digital };
inline std::array<std::int32_t, 2> TriggerOffsetPair{};
void Hw_ComputeTrigOffset(std::int32_t triggerIndex, std::int32_t triggerPosition, RecordKind kind);
