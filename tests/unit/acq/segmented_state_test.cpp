#include "scope/acq/segmented_state.h"

#include <gtest/gtest.h>

#include "scope/acq/segments.h"
#include "scope/acq/wave_windows.h"
#include "scope/hw/readout.h"

namespace {

struct SegmentedStateTest : testing::Test {
    std::vector<SegmentRecord> records{10, SegmentRecord{.interval = 2'500'000'000}};  // 10 s apart
    StreamObject stream;
    SegmentedState state;

    SegmentedStateTest() { SegmentedState_Alloc(state, MaxSegmentSlots); }

    void hold(int newest, int count, int wanted, Flags<SegmentFlag> kind) {
        stream.records = records;
        stream.newest = newest;
        stream.count = count;
        state.stream = &stream;
        state.segmentCount = wanted;
        state.flags.store(kind);
    }
    int slot(int segment) { return ConvSegmentedSegID(state, segment, stream); }
    // The time stamp of a segment, or -1 s where there is none; a segment without one reads as 0 s.
    float stamp(int segment) {
        float seconds = -1;
        const bool stamped = SegmentedState_GetTimeStamp(state, segment, seconds) == TimeStampResult::Stamped;
        EXPECT_TRUE(stamped || seconds == 0) << segment;
        return stamped ? seconds : -1;
    }
};

TEST_F(SegmentedStateTest, SegmentsOfAContinuousCaptureCountBackFromTheNewest) {
    hold(1, 10, 4, SegmentFlag::Continuous);
    EXPECT_EQ((std::array{slot(0), slot(1), slot(2), slot(3), slot(4), slot(-1)}), (std::array{8, 9, 0, 1, -1, -1}));
    hold(2, 3, 4, SegmentFlag::Continuous);
    EXPECT_EQ((std::array{slot(0), slot(2), slot(3)}), (std::array{0, 2, -1}));
    hold(NoSegment, 0, 4, SegmentFlag::Continuous);
    EXPECT_EQ(slot(0), -1);
}

// Each slot's record holds the time since the segment before it, so the sum is taken round the ring from the oldest.
// The digital channels' state, which reads the records without looking them up, comes to the same times.
TEST_F(SegmentedStateTest, TimeStampsRunOnOverTheEndOfTheRingAndPast32Bits) {
    // Slot n's record was taken (n + 1) x 1.6 s after the segment before it.
    for (std::uint32_t slot = 0; slot < records.size(); ++slot) records[slot].interval = (slot + 1) * 400'000'000;
    for (auto rebuild : {SegmentedState_UpdateTimeStamp, SegmentedState_UpdateTimeStampNoCheck}) {
        SegmentedState_Alloc(state, MaxSegmentSlots);
        hold(1, 10, 4, SegmentFlag::Continuous);  // segments 0..3 in slots 8, 9, 0, 1
        EXPECT_EQ(stamp(0), -1);
        rebuild(state);
        const std::array<float, 4> seconds{0.0f, 16.0f, 17.6f, 20.8f};
        for (int segment = 0; segment < 4; ++segment) {
            EXPECT_NEAR(stamp(segment), seconds[segment], 1e-4f) << segment;
        }
        EXPECT_EQ(stamp(4), -1);

        hold(5, 6, 8, SegmentFlag::Continuous);  // fewer than asked for: segment n is slot n
        rebuild(state);
        EXPECT_NEAR(stamp(5), 1.6f * (2 + 3 + 4 + 5 + 6), 1e-4f);
    }
}

// A state made ready again has nothing captured or shown, and no stream until a capture gives it one. One without
// room for its time stamps still converts segments, and has no times to give.
TEST_F(SegmentedStateTest, AStateMadeReadyHoldsNothingAndWithoutRoomForTimesGivesNone) {
    hold(1, 10, 4, SegmentFlag::Continuous | SegmentFlag::TimeStampsValid);
    state.currentSegment = 3;
    state.shownSegment = 2;
    SegmentedState_Alloc(state, 10);
    EXPECT_EQ((std::array{state.currentSegment.load(), state.segmentCount.load()}), (std::array{0, 0}));
    EXPECT_EQ(state.shownSegment, 0u);
    EXPECT_FALSE(state.flags.any());
    EXPECT_EQ(state.stream, nullptr);
    EXPECT_EQ(state.timeStamps.size(), 10u);

    SegmentedState_Alloc(state, 0);
    hold(1, 10, 4, SegmentFlag::Continuous);
    SegmentedState_UpdateTimeStamp(state);
    EXPECT_EQ(slot(0), 8);
    EXPECT_EQ(stamp(0), -1);
}

// The capture has one time, that of its first segment: a later segment leaves it, and one beyond the ring is refused.
TEST_F(SegmentedStateTest, OnlyTheFirstSegmentSetsTheTimeOfTheCapture) {
    const std::tm unset{.tm_year = 1};
    state.referenceTime = unset;
    EXPECT_TRUE(SegmentedState_SetReferenceTime(state, 5));
    EXPECT_FALSE(SegmentedState_SetReferenceTime(state, MaxSegmentSlots));
    EXPECT_FALSE(SegmentedState_SetReferenceTime(state, -1));
    EXPECT_EQ(state.referenceTime.tm_year, unset.tm_year);
}

// The capture's one time answers for each segment it holds; before the capture has a stream, for each slot.
TEST_F(SegmentedStateTest, TheTimeOfTheCaptureAnswersForEverySegmentItHolds) {
    state.referenceTime = std::tm{.tm_year = 126};
    EXPECT_EQ(SegmentedState_GetReferenceTime(state, 5)->tm_year, 126);
    EXPECT_FALSE(SegmentedState_GetReferenceTime(state, MaxSegmentSlots));
    hold(1, 10, 4, SegmentFlag::Continuous);
    EXPECT_EQ(SegmentedState_GetReferenceTime(state, 3), &state.referenceTime) << "the state's one record";
    EXPECT_FALSE(SegmentedState_GetReferenceTime(state, 4));
}

// A place in a segment keeps within it, whichever way the offset leads; a slot without a record has none.
TEST_F(SegmentedStateTest, APositionInASegmentWrapsOnceIntoTheSegment) {
    records[3].triggerAddress = 900;
    records[3].base = 30;
    stream.records = records;
    stream.recordLength = 1000;
    EXPECT_EQ(Acq_SegmentStart(stream, 3), 900);
    EXPECT_EQ(Acq_SegmentBase(stream, 3), 30);
    EXPECT_EQ(Acq_SegmentBase(stream, 10), 0);
    EXPECT_EQ(Acq_SegmentPosition(stream, 3, 50), 950);
    EXPECT_EQ(Acq_SegmentPosition(stream, 3, 150), 50);
    EXPECT_EQ(Acq_SegmentPosition(stream, 3, -950), 950);
    EXPECT_EQ(Acq_SegmentStart(stream, 10), 0);
    EXPECT_EQ(Acq_SegmentPosition(stream, 10, 50), 0);
}

// Columns 0..2 share a decade and differ in their rate ceiling; 3..5 are the zoom twins of 0..2; 6 starts the next
// decade and range group.
TEST(CompareStreams, NamesTheClassesInWhichTwoColumnsDiffer) {
    struct Case {
        int a, b;
        unsigned differences;
    };
    constexpr Case Cases[]{
        {0, 0, 0},     // the same stream
        {0, 24, 0},    // no such stream
        {-1, 3, 0},    //
        {0, 1, 0x12},  // rate ceiling
        {0, 3, 0x18},  // half readout
        {0, 6, 0x15},  // decade and range group
        {4, 0, 0x1a},  // rate ceiling and half readout, either way round
    };
    for (const Case& test : Cases) {
        EXPECT_EQ(Acq_CompareStreams(test.a, test.b), test.differences) << test.a << " " << test.b;
    }
}

// A new ring is empty; its records go in from slot 0 on, and once it is full the newest replaces the oldest. An
// emptied ring starts from slot 0 again.
TEST(SegmentRing, ANewRingFillsFromItsFirstSlotAndThenOverwritesTheOldest) {
    std::array<SegmentRecord, 3> records{};
    SegmentRing ring = Acq_CreateSegmentRing(1024, records);
    EXPECT_EQ(ring.memoryDepth, 1024);
    EXPECT_EQ(Acq_NewestSegmentSlot(ring), NoSegment);
    EXPECT_EQ(ring.count, 0);
    EXPECT_EQ(ring.capacity(), 3);
    for (std::uint32_t n = 1; n <= 4; ++n) Acq_PushSegmentRecord(ring, SegmentRecord{.interval = n});
    EXPECT_EQ(Acq_NewestSegmentSlot(ring), 0);
    EXPECT_EQ(ring.count, 3);
    EXPECT_EQ((std::array{records[0].interval, records[1].interval, records[2].interval}), (std::array{4u, 2u, 3u}));
    EXPECT_EQ(Acq_GetSegmentRecord(ring, 3), nullptr);

    // Emptied, it selects no segment again and keeps its records for the next capture.
    Hw_ClearSlot(ring);
    EXPECT_EQ(Acq_NewestSegmentSlot(ring), NoSegment);
    EXPECT_EQ(ring.count, 0);
    EXPECT_EQ(ring.capacity(), 3);
    Acq_PushSegmentRecord(ring, SegmentRecord{.interval = 5});
    EXPECT_EQ(Acq_NewestSegmentSlot(ring), 0);

    // A channel's ring brings a place into its segment by its own record length.
    ring.recordLength = 1000;
    Acq_PushSegmentRecord(ring, SegmentRecord{.triggerAddress = 900});
    EXPECT_EQ(Acq_SegmentPosition(ring, 1, 150), 50);
    EXPECT_EQ(Acq_SegmentPosition(ring, 1, -950), 950);

    // A ring without records takes none, and stays empty.
    SegmentRing none = Acq_CreateSegmentRing(1024, {});
    Acq_PushSegmentRecord(none, SegmentRecord{.interval = 6});
    EXPECT_EQ(Acq_NewestSegmentSlot(none), NoSegment);
    EXPECT_EQ(none.count, 0);
}

// A capture of a set number stops once the ring holds them; one that overwrites the ring goes on for ever.
TEST_F(SegmentedStateTest, ACaptureIsCompleteOnceTheRingHoldsWhatItWantsUnlessItOverwritesTheRing) {
    const struct {
        int held, wanted;
        Flags<SegmentFlag> kind;
        SegmentCaptureStep step;
    } cases[] = {
        {3, 4, {}, SegmentCaptureStep::GoesOn},
        {4, 4, {}, SegmentCaptureStep::Complete},
        {10, 4, SegmentFlag::Processed, SegmentCaptureStep::Complete},
        {3, 4, SegmentFlag::Continuous, SegmentCaptureStep::GoesOn},
        {10, 4, SegmentFlag::Continuous, SegmentCaptureStep::GoesOn},
    };
    for (const auto& c : cases) {
        hold(c.held - 1, c.held, c.wanted, c.kind);
        EXPECT_EQ(Acq_SegmentCaptureStep(state, stream, c.wanted), c.step) << c.held << " of " << c.wanted;
    }
}

}  // namespace

// Each window keeps one record; a programming leaves its control word at 0, and a window beyond the four has none.
TEST(WindowRecords, EachWindowHasOneRecordWhoseControlEndsEachProgrammingAtZero) {
    Acq_CreateWindowRecords();
    for (WaveWindow window : {WaveWindow::Full, WaveWindow::Overview, WaveWindow::Zoom, WaveWindow::Xy}) {
        AcqWindowRecord* record = Acq_GetWindowRecord(window);
        ASSERT_NE(record, nullptr);
        EXPECT_EQ(record, Acq_GetWindowRecord(window));
        EXPECT_EQ(record->window, window);
        EXPECT_EQ(record->channelMask, 0);
        EXPECT_FALSE(record->control.any());
        EXPECT_EQ(record->stream, window == WaveWindow::Zoom ? &AcqZoomStream : &AcqMainStream);
        Acq_BeginWindowUpdate(window);
        record->control = WaveWindowControl::WipeDuring;
        Acq_EndWindowUpdate(window);
        EXPECT_FALSE(record->control.any());
    }
    const auto beyond = static_cast<WaveWindow>(WaveWindowCount);
    EXPECT_EQ(Acq_GetWindowRecord(beyond), nullptr);
    Acq_BeginWindowUpdate(beyond);
    Acq_EndWindowUpdate(beyond);
}
