/*
 * Keeps the bookkeeping of stored segments for each record column and turns a segment number into
 * a record that a readout can use. Hw_CreateStreamObjects has to run first: it sizes one record
 * table per channel and lays every column's rings over those same tables. The range and push
 * functions then move a ring's newest slot and count. Hw_LoadSegmentInfo is the way to a current
 * record: for a Normal stream it rebuilds the record from record 0 and the header in acquisition
 * memory, and writes FPGA registers on the way.
 */
#include "scope/hw/streams.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <vector>

#include "base/casts.h"
#include "scope/acq/rate_tables.h"
#include "scope/acq/segmented_state.h"
#include "scope/hw/acq_images.h"
#include "scope/hw/presence.h"
#include "scope/hw/readout.h"
#include "scope/search/segment_settings.h"
#include "scope/trigger/trigger_settings.h"

namespace {

namespace memory = platform::acq_memory;

// Of each channel's bank.
constexpr int UsableSamples = 30'000'000;
// A block counts for 1000 samples of a record but takes fpga::BlockSize samples of memory. With
// blocks of 1024, a column of 10,000 samples has 10 blocks and 10,240 samples of memory per
// segment, and 3000 segments fit.
constexpr int RecordSamplesPerBlock = 1000;

std::array<StreamObject, RecordColumnCount> Streams;
// The streams and slots hold spans into these vectors, so resizing one without laying out the
// spans again can leave them dangling.
std::array<std::vector<SegmentRecord>, MaxChannels> SegmentTables;

int Capacity(int column) { return UsableSamples / Acq_ColumnMemoryLength(column); }
int SegmentBlocks(int column) { return Acq_ColumnMemoryLength(column) / RecordSamplesPerBlock; }

void SelectSegment(int base) {
    if (HwPresence.laModule && SegmentReadMode != DigitalReadMode::Seek) PeriphRegs.write(fpga::SegmentSelect, base);
    FpgaRegs.write(fpga::SegmentSelect, base);
}

// Segments differ from the template only in their place, their times and their trigger fraction.
void RefreshFromHeader(const StreamObject& stream, int segment) {
    // For segment 0 this is the template itself: the copy then changes nothing, and the header
    // values below go into the template.
    SegmentRecord& record = stream.records[segment];
    // None of the header fields read here gives the fraction, so it is saved from being
    // overwritten by the template's.
    const std::int32_t triggerFraction = record.triggerFraction;
    record = stream.records[0];
    record.triggerFraction = triggerFraction;
    record.base = SegmentBlocks(stream.column) * segment;
    // The segment is selected with its own stream's size, which may not be the one the capture now runs with.
    const int appliedBlocks = AcqCtrlImages.appliedBlocks;
    Fpga_WriteStreamBlockSize(stream.recordLength / static_cast<int>(fpga::BlockSize));
    SelectSegment(record.base);

    std::uint32_t trigger = 0;
    Acq_ReadSegmentHeader(stream.column, segment, SegmentHeaderField::TriggerAddress, trigger);
    Acq_ReadSegmentHeader(stream.column, segment, SegmentHeaderField::Interval, record.interval);
    record.triggerAddress = static_cast<std::int32_t>(trigger);
    // Half the record is counted back in steps. With length 1000, step 2 and the trigger at 5000,
    // reading starts at 5000 - 500 * 2 + 1 = 4001.
    record.readoutStart = Hw_WrapAddress(stream, record.triggerAddress - record.length / 2 * record.step + 1);
    // The running capture needs its own block size back, so no path may leave between the first
    // write and this one.
    Fpga_WriteStreamBlockSize(appliedBlocks);
}

// With a limit of 290, a total of 500 becomes 290 for an armed single capture and 289 otherwise.
// Calling again changes nothing, because the lowered total no longer exceeds the limit.
void LimitSegmentCount() {
    const int most = Hw_GetMaxSegments(AcqCtrlImages.plannedColumn);
    if (!SegmentStatSettings.on || SegmentStatSettings.total <= most) return;
    SegmentStatSettings.total = static_cast<std::uint16_t>(most);
    if (Trigger.sequenceFlags & SingleArmed) return;
    // A capture that goes round the ring keeps one segment free; the newest of those it may hold is shown.
    AcqSegState.segmentCount = --SegmentStatSettings.total;
    AcqSegState.currentSegment = SegmentStatSettings.total;
}

}  // namespace

StreamObject Acq_NewStream(int capacity, int memoryDepth, std::span<SegmentRecord> table) {
    StreamObject stream;
    // Only the ring part is assigned; the column, kind and slots keep their defaults. The span's
    // first() requires that `capacity` is no larger than the table.
    static_cast<SegmentRing&>(stream) =
        Acq_CreateSegmentRing(memoryDepth, table.first(static_cast<std::size_t>(capacity)));
    return stream;
}

void Hw_CreateStreamObjects() {
    // This precedes the taking of spans because assign may move a vector's storage.
    // fpga::MaxSegments must be at least the largest Capacity of any column.
    for (auto& table : SegmentTables) table.assign(fpga::MaxSegments, {});
    for (int column = 0; column < RecordColumnCount; ++column) {
        StreamObject& stream = Streams[column] =
            Acq_NewStream(Capacity(column), Acq_ColumnMemoryLength(column), SegmentTables[0]);
        stream.column = column;
        stream.firstTimebase = std::max(Acq_FirstTimebaseFor(column), 0);
        // The slots' own record length stays 0 here, and Hw_WrapAddress returns an address
        // unchanged for such a ring, so wrapping needs the stream.
        stream.recordLength = SegmentBlocks(column) * static_cast<int>(fpga::BlockSize);
        for (SegmentRing& slot : stream.slots) slot = Acq_NewStreamSlot();
    }
    // Only one stream is in use at a time: the slots of every stream share the tables, and slot 0's is the stream's.
    for (StreamObject& stream : Streams) {
        for (int slot = 0; slot < MaxChannels; ++slot)
            stream.slots[slot].records =
                std::span(SegmentTables[slot]).first(static_cast<std::size_t>(stream.capacity()));
    }
}

StreamObject& Hw_GetStreamObject(int column) { return ClampedAt(Streams, column); }

int Hw_GetStreamFirstSegment(int column) { return Acq_NewestSegmentSlot(Hw_GetStreamObject(column)); }

int Hw_GetSlotStartSegment(int column, int slot) { return Acq_NewestSegmentSlot(Hw_GetSlotSegmentTable(column, slot)); }

int Hw_GetMaxSegments(int column) {
    if (column < 0 || column >= RecordColumnCount) return 1;
    // One segment in thirty, and at least one, is kept in reserve.
    constexpr int ReserveShare = 30;
    // A capacity of 30,000 leaves 29,000. For a capacity of 10 the share rounds down to 0, so the
    // minimum of one applies and 9 are left.
    return Capacity(column) - std::max(Capacity(column) / ReserveShare, 1);
}

void Hw_ResetStreamSegments(int column) {
    StreamObject& stream = Hw_GetStreamObject(column);
    // Only the newest slot and the count are reset; the old records stay in the tables until
    // something overwrites them.
    Hw_ClearSlot(stream);
    for (SegmentRing& slot : stream.slots) Hw_ClearSlot(slot);
    // The limit comes from the planned column, which need not be `column`.
    LimitSegmentCount();
}

void Hw_SetStreamSegmentRange(int column, int newest, int count, const SegmentRecord* record) {
    StreamObject& stream = Hw_GetStreamObject(column);
    // The slots have the stream's capacity, so this check also guards the write to their records.
    // It turns NoSegment away too: emptying is left to Hw_ResetStreamSegments.
    if (newest < 0 || newest >= stream.capacity()) return;
    stream.newest = newest;
    stream.count = std::min(count, stream.capacity());
    for (SegmentRing& slot : stream.slots) {
        slot.newest = stream.newest;
        slot.count = stream.count;
        // Slot 0 shares the stream's table, so this updates the stream's own record as well.
        if (record) slot.records[newest] = *record;
    }
}

// Assigning through the base type keeps the ring's table, record length and memory depth.
void Hw_ClearSlot(SegmentRing& slot) { static_cast<SegmentSelection&>(slot) = Acq_CreateSegmentSelection(); }

SegmentRing* Hw_PushSlotRecord(SegmentRing* slot, const SegmentRecord& record) {
    if (slot) Acq_PushSegmentRecord(*slot, record);
    return slot;
}

void Acq_PushSegmentRecord(SegmentRing& slot, const SegmentRecord& record) {
    // A ring without records, as before the streams are made, has no slot to take the record.
    if (slot.capacity() == 0) return;
    // NoSegment is -1, so the first record goes to slot 0. In a ring of 3, the fourth record goes
    // to (2 + 1) % 3 = 0 and the count stays 3.
    slot.newest = (slot.newest + 1) % slot.capacity();
    slot.count = std::min(slot.count + 1, slot.capacity());
    slot.records[slot.newest] = record;
}

// `slot` is used unchecked and must be below MaxChannels.
SegmentRing& Hw_GetSlotSegmentTable(int column, int slot) { return Hw_GetStreamObject(column).slots[slot]; }

SegmentRecord* Hw_GetSlotRecord(int column, int slot, int segment) {
    const SegmentRing& ring = Hw_GetSlotSegmentTable(column, slot);
    // With a capacity of 30, segment -1 is record 29, while -31 is still negative after the shift
    // and gives null.
    return Acq_GetSegmentRecord(ring, segment < 0 ? segment + ring.capacity() : segment);
}

SegmentRecord* Acq_GetSegmentRecord(const SegmentRing& ring, int segment) {
    return segment >= 0 && segment < ring.capacity() ? &ring.records[segment] : nullptr;
}

int Hw_WrapAddress(const SegmentRing& ring, int address) {
    // One correction is made, not a modulo. With a record length of 10,240, -699 becomes 9541 and
    // 10,300 becomes 60.
    if (address < 0) return address + ring.recordLength;
    return address >= ring.recordLength ? address - ring.recordLength : address;
}

int Acq_SegmentStart(const SegmentRing& ring, int slot) {
    const SegmentRecord* record = Acq_GetSegmentRecord(ring, slot);
    return record ? record->triggerAddress : 0;
}

int Acq_SegmentBase(const SegmentRing& ring, int slot) {
    const SegmentRecord* record = Acq_GetSegmentRecord(ring, slot);
    return record ? record->base : 0;
}

int Acq_SegmentPosition(const SegmentRing& ring, int slot, int offset) {
    // The record is tested first because Acq_SegmentStart gives 0 for a missing one, which would
    // pass for a real trigger address.
    return Acq_GetSegmentRecord(ring, slot) ? Hw_WrapAddress(ring, Acq_SegmentStart(ring, slot) + offset) : 0;
}

// Acq_ReadSegmentHeader finds fields by their offset in the struct, so the build stops if a member
// moves away from the board's word order.
static_assert(sizeof(SegmentHeader) == memory::HeaderSize);
static_assert(offsetof(SegmentHeader, triggerAddress) == 4 * memory::CentreWord);
static_assert(offsetof(SegmentHeader, shortField) == 4 * memory::ShortFieldWord);
static_assert(offsetof(SegmentHeader, interval) == 4 * memory::IntervalWord);
static_assert(offsetof(SegmentHeader, startAddress) == 4 * memory::StartWord);
static_assert(offsetof(SegmentHeader, lastField) == 4 * memory::LastWord);

void Acq_ReadSegmentHeader(int column, int segment, SegmentHeaderField field, std::uint32_t& out) {
    // By field: its place in the header, and how many of the word's low bits it takes.
    struct Place {
        std::size_t offset;
        int width;
    };
    constexpr int WholeWord = 32;
    constexpr std::array<Place, 5> Places{{{offsetof(SegmentHeader, triggerAddress), fpga::RingAddress.width},
                                           {offsetof(SegmentHeader, shortField), 12},
                                           {offsetof(SegmentHeader, interval), WholeWord},
                                           {offsetof(SegmentHeader, startAddress), fpga::RingAddress.width},
                                           {offsetof(SegmentHeader, lastField), WholeWord}}};
    if (column < 0 || column >= RecordColumnCount || Index(field) >= std::ssize(Places)) return;
    const Place place = Places[Index(field)];
    // There is one header place per block, and a segment uses that of its first block. With 10
    // blocks per segment, segment 3 has its header 3 * 10 * 64 = 1920 bytes in. `segment` is not
    // checked here.
    const platform::Register<std::uint32_t> words{memory::AcqSegHeaders +
                                                  segment * SegmentBlocks(column) * memory::HeaderSize};
    const std::uint32_t word = AcqMemory.read(words[static_cast<int>(place.offset / sizeof(std::uint32_t))]);
    out = place.width == WholeWord ? word : platform::BitField{0, place.width}.get(word);
}

SegmentRecord* Hw_LoadSegmentInfo(int column, int segment, int slot) {
    const StreamObject& stream = Hw_GetStreamObject(column);
    if (stream.kind == StreamKind::Alternate) return Hw_GetSlotRecord(column, slot, segment);
    SegmentRecord* record = Acq_GetSegmentRecord(stream, segment);
    // Each load copies the template again, so changes made to a Normal record, other than its
    // trigger fraction, last only until the next load.
    if (record && stream.kind == StreamKind::Normal) RefreshFromHeader(stream, segment);
    return record;
}

bool Hw_MoveSegmentReference(int column, int segment, int slot, int offset) {
    SegmentRecord* record = Hw_LoadSegmentInfo(column, segment, slot);
    if (!record) return false;
    // Reverses the readout start formula: from 4001, with length 1000, step 2 and offset 10, the
    // reference becomes 4001 + 510 * 2 - 1 = 5020, ten steps past the trigger at 5000.
    record->triggerAddress = Hw_WrapAddress(Hw_GetStreamObject(column),
                                            record->readoutStart + (record->length / 2 + offset) * record->step - 1);
    return true;
}

void Hw_ComputeTrigOffset(std::int32_t triggerIndex, std::int32_t triggerPosition, RecordKind kind) {
    constexpr int OverviewLength = 1'000'000;
    const int thinning = Acq_ColumnMemoryLength(AcqCtrlImages.appliedColumn) / OverviewLength;
    // Records shorter than the overview are not thinned, and their index is stored as it is. For
    // 10,000,000 samples the thinning is 10, so position 2,000,000 gives 499,999 - 200,000 =
    // 299,999.
    TriggerOffsetPair[Index(kind)] = thinning == 0 ? triggerIndex : OverviewLength / 2 - 1 - triggerPosition / thinning;
}
