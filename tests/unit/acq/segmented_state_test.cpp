#include "scope/acq/segmented_state.h"

#include <gtest/gtest.h>

namespace {

struct SegmentedStateTest : testing::Test {
    std::vector<SegmentRecord> records{10, SegmentRecord{.interval = 2'500'000'000}};  // 10 s apart
    StreamObject stream;
    SegmentedState state;

    void hold(int newest, int count, int wanted, SegmentFlag kind) {
        stream.records = records;
        stream.newest = newest;
        stream.count = count;
        state.stream = &stream;
        state.segmentCount = wanted;
        state.flags.store(kind);
    }
    int slot(int segment) { return ConvSegmentedSegID(state, segment, stream); }
};

TEST_F(SegmentedStateTest, SegmentsOfAContinuousCaptureCountBackFromTheNewest) {
    hold(1, 10, 4, SegmentFlag::Continuous);
    EXPECT_EQ((std::array{slot(0), slot(1), slot(2), slot(3), slot(4), slot(-1)}), (std::array{8, 9, 0, 1, -1, -1}));
    hold(2, 3, 4, SegmentFlag::Continuous);
    EXPECT_EQ((std::array{slot(0), slot(2), slot(3)}), (std::array{0, 2, -1}));
    hold(NoSegment, 0, 4, SegmentFlag::Continuous);
    EXPECT_EQ(slot(0), -1);
}

TEST_F(SegmentedStateTest, TimeStampsRunOnOverTheEndOfTheRingAndPast32Bits) {
    hold(1, 10, 4, SegmentFlag::Continuous);
    EXPECT_FALSE(SegmentedState_GetTimeStamp(state, 0));
    SegmentedState_UpdateTimeStamp(state);
    for (int segment = 0; segment < 4; ++segment) {
        EXPECT_FLOAT_EQ(SegmentedState_GetTimeStamp(state, segment).value(), 10.0f * static_cast<float>(segment));
    }
    EXPECT_FALSE(SegmentedState_GetTimeStamp(state, 4));
}

}  // namespace
