// The bookkeeping of stored segments, without a board.
#include "scope/hw/streams.h"

#include <gtest/gtest.h>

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

}  // namespace
