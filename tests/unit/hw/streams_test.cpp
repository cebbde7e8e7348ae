// The bookkeeping of stored segments, without a board.
#include "scope/hw/streams.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "platform/board/board.h"
#include "platform/board/registers.h"
#include "scope/acq/rate_tables.h"
#include "scope/acq/segmented_state.h"
#include "scope/hw/acq_images.h"
#include "scope/hw/presence.h"
#include "scope/hw/readout.h"
#include "scope/search/segment_settings.h"
#include "scope/trigger/trigger_settings.h"
#include "sim/board.h"

namespace {

constexpr int LongestColumn = 0, ShortestColumn = 23;  // 3 and 30,000 segments

class Streams : public testing::Test {
protected:
    Streams() { Hw_CreateStreamObjects(); }
    ~Streams() override { Hw_CreateStreamObjects(); }
};

TEST_F(Streams, HoldWhatMemoryTakesLessAReserve) {
    EXPECT_EQ(Hw_GetStreamObject(LongestColumn).capacity(), 3);
    EXPECT_EQ(Hw_GetMaxSegments(LongestColumn), 2);
    EXPECT_EQ(Hw_GetStreamObject(ShortestColumn).capacity(), 30'000);
    EXPECT_EQ(Hw_GetMaxSegments(ShortestColumn), 29'000);
}

// Emptying a stream in segmented memory limits the count to what it can hold; a capture round the ring keeps
// one more segment free and shows the newest it may hold, a single capture keeps the count and the selection.
TEST_F(Streams, AnEmptiedStreamLimitsTheSegmentsItIsToHold) {
    const auto settings = SegmentStatSettings;
    const auto trigger = Trigger;
    const auto planned = AcqCtrlImages.plannedColumn;
    struct Case {
        std::uint8_t sequence;
        int total, count, shown;
    };
    for (const Case c : {Case{0, 1, 1, 1}, Case{SingleArmed, 2, 7, 5}}) {
        SegmentStatSettings.on = 1;
        SegmentStatSettings.total = 100;
        Trigger.sequenceFlags = c.sequence;
        AcqCtrlImages.plannedColumn = LongestColumn;
        AcqSegState.segmentCount = 7;
        AcqSegState.currentSegment = 5;
        Hw_ResetStreamSegments(LongestColumn);
        EXPECT_EQ(SegmentStatSettings.total, c.total) << int{c.sequence};
        EXPECT_EQ(AcqSegState.segmentCount, c.count) << int{c.sequence};
        EXPECT_EQ(AcqSegState.currentSegment, c.shown) << int{c.sequence};
    }
    SegmentStatSettings = settings;
    Trigger = trigger;
    AcqCtrlImages.plannedColumn = planned;
    AcqSegState.segmentCount = 0;
    AcqSegState.currentSegment = 0;
}

// A new stream holds nothing yet, over as much of the table as its capacity takes; each column's stream is one.
TEST_F(Streams, ANewStreamHoldsNothingOverItsCapacityOfTheTable) {
    std::vector<SegmentRecord> table(10);
    const StreamObject stream = Acq_NewStream(3, 10'000'000, table);
    EXPECT_EQ(stream.capacity(), 3);
    EXPECT_EQ(stream.records.data(), table.data());
    EXPECT_EQ(stream.memoryDepth, 10'000'000);
    EXPECT_EQ(stream.newest, NoSegment);
    EXPECT_EQ(stream.count, 0);
    EXPECT_EQ(Acq_NewStreamSlot().records.size(), 0u) << "a slot has no table until the tables are laid out";

    // Every stream's slot r shares table r, and slot 0's is the stream's own.
    for (const int column : {LongestColumn, ShortestColumn}) {
        const StreamObject& built = Hw_GetStreamObject(column);
        EXPECT_EQ(built.records.data(), built.slots[0].records.data());
        for (int slot = 0; slot < MaxChannels; ++slot) {
            EXPECT_EQ(built.slots[slot].records.data(), Hw_GetStreamObject(LongestColumn).slots[slot].records.data());
            EXPECT_EQ(built.slots[slot].capacity(), built.capacity());
        }
    }
}

// A cursor reports that it is busy, and loads nothing, while no segmented view has a stream.
TEST_F(Streams, ASeekWithoutAStreamLeavesTheCursorBusy) {
    SegmentCursor cursor{.channels = 1};
    const SegmentedState state{};
    EXPECT_TRUE(Hw_SeekSegmentCursor(cursor, state));
    EXPECT_TRUE(cursor.busy);
    EXPECT_EQ(cursor.record, nullptr);
}

// The newest segment must lie in the ring: one at the capacity would be written past its table.
TEST_F(Streams, ARangeIsTakenOnlyWithItsNewestInTheRing) {
    const SegmentRecord record{.length = 1234};
    Hw_SetStreamSegmentRange(LongestColumn, 3, 3, &record);
    EXPECT_EQ(Hw_GetStreamFirstSegment(LongestColumn), NoSegment);

    Hw_SetStreamSegmentRange(LongestColumn, 2, 5, &record);
    const StreamObject& stream = Hw_GetStreamObject(LongestColumn);
    EXPECT_EQ(stream.newest, 2);
    EXPECT_EQ(stream.count, 3) << "no more than it holds";
    for (int slot = 0; slot < MaxChannels; ++slot) {
        EXPECT_EQ(Hw_GetSlotStartSegment(LongestColumn, slot), 2);
        EXPECT_EQ(Hw_GetSlotRecord(LongestColumn, slot, -1)->length, 1234) << "counted from the ring's end";
    }
    EXPECT_EQ(Hw_GetSlotRecord(LongestColumn, 0, 3), nullptr);
}

// A slot's ring wraps at the stream's capacity and then keeps its newest records; no slot takes nothing.
TEST_F(Streams, ASlotKeepsItsNewestRecordsOnceFull) {
    SegmentRing& slot = Hw_GetSlotSegmentTable(LongestColumn, 2);
    for (std::int32_t length = 1; length <= 4; ++length) {
        EXPECT_EQ(Hw_PushSlotRecord(&slot, SegmentRecord{.length = length}), &slot);
    }
    EXPECT_EQ(Hw_GetSlotStartSegment(LongestColumn, 2), 0);
    EXPECT_EQ(slot.count, 3);
    EXPECT_EQ(Hw_GetSlotRecord(LongestColumn, 2, 0)->length, 4);
    EXPECT_EQ(Hw_GetSlotRecord(LongestColumn, 2, 2)->length, 3);
    EXPECT_EQ(Hw_GetSlotStartSegment(LongestColumn, 1), NoSegment) << "the other slots are apart";
    EXPECT_EQ(Hw_PushSlotRecord(nullptr, SegmentRecord{}), nullptr);
}

namespace memory = platform::acq_memory;

// The headers of the segments, as the board writes them beside acquisition memory. The area reaches the last header
// of the shortest column's last segment.
class SegmentHeaders : public testing::Test {
protected:
    static constexpr std::size_t AreaSize = 1'920'000;

    SegmentHeaders() {
        board.attach(platform::AcqMemory.base + memory::AcqSegHeaders, AreaSize, area);
        platform::InstallBoard(board);
    }
    void put(std::uint32_t byte, int word, std::uint32_t value) {
        board.store(platform::AcqMemory.base + memory::AcqSegHeaders + byte + 4 * word, 4, value);
    }
    std::uint32_t field(int column, int segment, SegmentHeaderField selector) {
        std::uint32_t out = Untouched;
        Acq_ReadSegmentHeader(column, segment, selector, out);
        return out;
    }

    static constexpr std::uint32_t Untouched = 0xA5A5A5A5;
    sim::Board board{4};
    sim::Memory& area = board.add<sim::Memory>(AreaSize);
};

// A segment's header lies a column's stride of 64-byte blocks after the one before, and each field takes its word's
// bits that it names.
TEST_F(SegmentHeaders, EachFieldIsReadFromItsSegmentsHeaderWithItsOwnBits) {
    const struct {
        int column;
        int segment;
        std::uint32_t byte;
    } places[]{{3, 0, 0}, {3, 2, 1'280'000}, {20, 29'999, 1'919'936}, {9, 1, 64'000}, {13, 4, 25'600}};
    for (const auto& place : places) {
        SCOPED_TRACE(place.byte);
        for (int word :
             {memory::CentreWord, memory::ShortFieldWord, memory::IntervalWord, memory::StartWord, memory::LastWord})
            put(place.byte, word, 0xFFFFFFF0 + static_cast<std::uint32_t>(word));
        EXPECT_EQ(field(place.column, place.segment, SegmentHeaderField::TriggerAddress), 0x3FFFFF0u);
        EXPECT_EQ(field(place.column, place.segment, SegmentHeaderField::ShortField), 0xFF1u);
        EXPECT_EQ(field(place.column, place.segment, SegmentHeaderField::Interval), 0xFFFFFFF2u);
        EXPECT_EQ(field(place.column, place.segment, SegmentHeaderField::StartAddress), 0x3FFFFF3u);
        EXPECT_EQ(field(place.column, place.segment, SegmentHeaderField::LastField), 0xFFFFFFFFu);
    }
}

TEST_F(SegmentHeaders, AColumnOrAFieldBeyondTheLastLeavesTheAnswerAlone) {
    put(0, memory::CentreWord, 7);
    EXPECT_EQ(field(0, 0, SegmentHeaderField::TriggerAddress), 7u);
    EXPECT_EQ(field(RecordColumnCount, 0, SegmentHeaderField::TriggerAddress), Untouched);
    EXPECT_EQ(field(-1, 0, SegmentHeaderField::TriggerAddress), Untouched);
    EXPECT_EQ(field(0, 0, SegmentHeaderField{5}), Untouched);
}

// The capture registers that a segment's loading writes, in order.
struct CaptureWrites : sim::AddressRange {
    std::vector<std::pair<std::uint32_t, std::uint32_t>> writes;  // offset, value
    std::uint32_t load(std::uint32_t, int) override { return 0; }
    void store(std::uint32_t offset, int, std::uint32_t value) override { writes.emplace_back(offset, value); }
};

// A segment of a stream that the capture does not run with now is selected with that stream's segment size, and the
// capture's own size comes back after it.
TEST_F(SegmentHeaders, ASegmentIsSelectedWithTheSizeOfItsOwnStream) {
    CaptureWrites capture;
    board.attach(platform::FpgaRegs.base, platform::FpgaRegs.size, capture);
    Hw_CreateStreamObjects();
    AcqCtrlImages.appliedBlocks = AcqCtrlImages.plannedBlocks = 100;  // a record of 100,000 samples
    using platform::fpga::RingBlocks, platform::fpga::SegmentSelect;

    ASSERT_NE(Hw_LoadSegmentInfo(LongestColumn, 1), nullptr);
    EXPECT_EQ(capture.writes, (std::vector<std::pair<std::uint32_t, std::uint32_t>>{
                                  {RingBlocks.offset, 9999}, {SegmentSelect.offset, 10000}, {RingBlocks.offset, 99}}));
    EXPECT_EQ(AcqCtrlImages.appliedBlocks, 100);
    EXPECT_EQ(AcqCtrlImages.plannedBlocks, 100);

    capture.writes.clear();
    AcqCtrlImages.appliedBlocks = 1;
    ASSERT_NE(Hw_LoadSegmentInfo(ShortestColumn, 7), nullptr);
    EXPECT_EQ(capture.writes, (std::vector<std::pair<std::uint32_t, std::uint32_t>>{{SegmentSelect.offset, 7}}));
    AcqCtrlImages.appliedBlocks = AcqCtrlImages.plannedBlocks = 0;
}

// Placing the digital channels' readout at a segment holds the module's memory alone, and only where there is one.
TEST_F(SegmentHeaders, ADigitalPlacementHoldsOnlyTheModulesMemory) {
    using platform::fpga::MemoryHold;
    CaptureWrites capture, module;
    board.attach(platform::FpgaRegs.base, platform::FpgaRegs.size, capture);
    board.attach(platform::PeriphRegs.base, platform::PeriphRegs.size, module);
    Hw_CreateStreamObjects();
    const auto holds = [](const CaptureWrites& writes) {
        std::vector<std::uint32_t> values;
        for (const auto& [offset, value] : writes.writes)
            if (offset == MemoryHold.offset) values.push_back(value);
        return values;
    };
    for (const bool present : {true, false}) {
        SCOPED_TRACE(present);
        capture.writes.clear();
        module.writes.clear();
        HwPresence.laModule = present;
        ASSERT_NE(Hw_LoadSegmentForDigital(ShortestColumn, 7, &AcqMainStream), nullptr);
        EXPECT_EQ(holds(capture), std::vector<std::uint32_t>{});
        EXPECT_EQ(holds(module), present ? (std::vector<std::uint32_t>{1, 0}) : std::vector<std::uint32_t>{});
    }
    // Without a destination nothing is placed, and nothing held.
    HwPresence.laModule = true;
    module.writes.clear();
    ASSERT_NE(Hw_LoadSegmentForDigital(ShortestColumn, 7, nullptr), nullptr);
    EXPECT_EQ(holds(module), std::vector<std::uint32_t>{});
    HwPresence.laModule = false;
}

}  // namespace
