// The fetches of a segment capture, on the simulated board.
#include <gtest/gtest.h>

#include <string>

#include "scope/acq/applied.h"
#include "scope/acq/display_record.h"
#include "scope/acq/engine_state.h"
#include "scope/acq/fetch.h"
#include "scope/acq/pass_steps.h"
#include "scope/acq/sample_record.h"
#include "scope/acq/segmented_state.h"
#include "scope/acq/segments.h"
#include "scope/acq/stages.h"
#include "scope/core/physical_memory.h"
#include "scope/horizontal/run_state.h"
#include "scope/hw/acq_images.h"
#include "scope/hw/readout.h"
#include "scope/hw/trigger_point.h"
#include "scope/search/segment_settings.h"
#include "unit/sim/capture_rig.h"

namespace {

// A ring of three segments of CH1, taken one capture at a time.
class SegmentFetch : public testing::Test, public CaptureRig {
protected:
    static constexpr int Column = 15, Segments = 3, Blocks = 10;

    SegmentFetch() {
        platform::InstallBoard(board);
        Sys_OpenPhysMem();
        Hw_CreateReadoutBuffers();
        Hw_CreateStreamObjects();
        AcqCtrlImages.appliedColumn = Column;
        AcqCtrlImages.appliedBlocks = Blocks;
        write(fpga::TrigFlags, fpga::TrigFlag::AutoSweep);
        Fpga_WriteLastSegmentBase(Segments, Blocks * 1024);
        write(fpga::SegmentSelect, (Segments - 1) * Blocks);  // the next is segment 0
        Hw_GetStreamObject(Column).records[0] = {.step = 1, .length = Length};

        AcqSegState.viewFlag = true;
        AcqSegState.segmentCount = Segments;
        AcqSegState.currentSegment = Segments - 1;
        AcqSegState.flags.store(SegmentFlag::Processed);  // the instrument re-arms for each segment
        AcqSegState.stream = &Hw_GetStreamObject(Column);
        AcqNeedsProcessing = true;
        AcqChannelState[0].display = true;
    }
    ~SegmentFetch() override {
        AcqSegState.viewFlag = false;
        AcqSegState.flags.clear();
        AcqSegState.stream = nullptr;
        AcqSegState.segmentCount = 0;
        AcqSegState.currentSegment = 0;
        AcqCtrlImages.appliedColumn = 0;
        AcqCtrlImages.appliedBlocks = 0;
        AcqNeedsProcessing = false;
        AcqChannelState[0].display = shown_;
        AcqIndependentMask = AcqRunning;
        RunState = RunMode::Running;
    }

private:
    bool shown_ = AcqChannelState[0].display;
};

TEST_F(SegmentFetch, OnlyTheFirstAndTheShownSegmentGoThroughTheStagesAndTheLastEndsTheCapture) {
    const std::uint32_t taken = AcqTakenRecords[0];
    const struct {
        FetchResult result;
        std::uint32_t staged;  // records through CH1's stage so far
    } fetches[] = {{SegmentCaptureGoesOn, 1}, {SegmentCaptureGoesOn, 1}, {SegmentShown, 2}};
    for (const auto& fetch : fetches) {
        ASSERT_TRUE(captures());
        EXPECT_EQ(Acq_FetchNormal(), fetch.result);
        EXPECT_EQ(AcqTakenRecords[0] - taken, fetch.staged);
    }
    EXPECT_EQ(Hw_GetStreamObject(Column).count, Segments);
    EXPECT_TRUE(AcqSegState.flags.test(SegmentFlag::Complete));
    EXPECT_TRUE(Hor_IsStopped());
    EXPECT_EQ(AcqFetchSelect, 0u);
}

// Each segment is shown as it comes: a capture of a set number stops once the ring holds them, one that overwrites
// the ring runs on.
TEST_F(SegmentFetch, EachSegmentIsShownAndOnlyACaptureThatKeepsTheRingStops) {
    for (const bool overwrites : {false, true}) {
        SCOPED_TRACE(overwrites);
        AcqSegState.flags.store(overwrites ? Flags{SegmentFlag::Continuous} : Flags<SegmentFlag>{});
        RunState = RunMode::Running;
        const std::uint32_t taken = AcqTakenRecords[0];
        for (int segment = 0; segment < Segments + 1 && Hor_IsRunning(); ++segment) {
            ASSERT_TRUE(captures());
            EXPECT_EQ(Acq_FetchNormal(), SegmentShown);
        }
        EXPECT_EQ(AcqTakenRecords[0] - taken, overwrites ? Segments + 1u : Segments + 0u);
        EXPECT_EQ(Hor_IsStopped(), !overwrites);
        EXPECT_EQ(AcqSegState.flags.test(SegmentFlag::Complete), !overwrites);
    }
}

// Where the board counts the segments, the capture ends once the ring holds them, and the chosen segment is read from
// memory for the screen: here the middle one of three DC levels, not the newest.
TEST_F(SegmentFetch, ACaptureThatTheBoardCountsShowsTheChosenSegmentReadFromMemory) {
    AcqSegState.flags.store(SegmentFlag::Processed | SegmentFlag::HardwareCounts);
    AcqSegState.currentSegment = 1;
    const int savedPoints = AcqRecordPoints;
    AcqRecordPoints = Length;
    constexpr const char* Levels[Segments] = {"0.1", "0.2", "0.3"};  // volts, 2.5 divisions apart at 100 mV/div
    int liveBase = 0, liveStart = 0;
    for (int segment = 0; segment < Segments; ++segment) {
        bench(std::string("signal CH1 dc offset=") + Levels[segment]);
        ASSERT_TRUE(captures());
        liveBase = AcqCtrlImages.readoutBase;
        liveStart = AcqCtrlImages.positionOffset;
        EXPECT_EQ(Acq_FetchNormal(), segment + 1 < Segments ? SegmentCaptureGoesOn : SegmentShown) << segment;
    }
    EXPECT_TRUE(Hor_IsStopped());
    // The readout images are the live capture's again.
    EXPECT_EQ(AcqCtrlImages.readoutBase, liveBase);
    EXPECT_EQ(AcqCtrlImages.positionOffset, liveStart);
    const auto shown = AcqMainStream.samples(0);
    ASSERT_FALSE(shown.empty());
    constexpr int MiddleLevel = 128 + 50;  // 0.2 V at 25 codes a division
    EXPECT_NEAR(shown[shown.size() / 2], MiddleLevel, 3);
    AcqRecordPoints = savedPoints;
}

// A capture stopped half way shows the chosen segment if it was taken, else the last one taken. Only the chosen
// segment went through the stages, so one chosen in its place is drawn again; the segment shown is read again from
// memory either way.
TEST_F(SegmentFetch, AStopHalfWayShowsTheLastSegmentTakenInPlaceOfOneNotTaken) {
    for (int segment = 0; segment < 2; ++segment) {
        ASSERT_TRUE(captures());
        ASSERT_EQ(Acq_FetchNormal(), SegmentCaptureGoesOn);
    }
    const auto savedSettings = SegmentStatSettings;
    constexpr std::uint16_t Untouched = 99;
    const struct {
        Flags<SegmentFlag> mode;
        int chosen;
        int shown;
    } cases[]{
        {SegmentFlag::Processed, 2, 1},   // not taken
        {SegmentFlag::Processed, 0, 0},   // taken, and on screen
        {SegmentFlag::Continuous, 0, 1},  // the ring was overwritten: the newest counts
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.chosen);
        AcqSegState.flags.store(c.mode);
        AcqSegState.currentSegment = c.chosen;
        AcqChannelRedisplay = 0;
        AcqRereadRequest.clear();
        AcqSegmentResult = SegmentResult::None;
        SegmentStatSettings.current = Untouched;
        RunState = RunMode::Stopped;
        AcqIndependentMask = AcqRunning;
        Acq_ApplyRunState();
        EXPECT_EQ(AcqSegState.currentSegment, c.shown);
        EXPECT_EQ(SegmentStatSettings.current, c.shown == c.chosen ? Untouched : c.shown + 1);
        const bool moved = c.shown != c.chosen;
        EXPECT_TRUE(AcqRereadRequest.test(Reread::Segment));
        EXPECT_EQ(AcqChannelRedisplay & RedisplayFor(Redisplay::Main), moved ? RedisplayFor(Redisplay::Main) : 0u);
        EXPECT_EQ(AcqSegmentResult,
                  c.mode == SegmentFlag::Continuous ? SegmentResult::LastSegmentSelected : SegmentResult::None);
    }
    AcqSegmentResult = SegmentResult::None;
    SegmentStatSettings = savedSettings;
    AcqChannelRedisplay = 0;
    AcqRereadRequest.clear();
}

}  // namespace

// A triggered record outside the segment view: the stages ask for a fit of the trigger, which a processed record's
// later stages make, and which a record that the display hardware draws by itself no longer wants after its fetch.
TEST_F(SegmentFetch, ARecordThatTheHardwareDrawsLeavesNoFitOfItsTriggerWanted) {
    AcqSegState.viewFlag = false;
    const TriggerPoint saved = AcqTriggerRefinement;
    for (const bool processed : {true, false}) {
        SCOPED_TRACE(processed ? "processed" : "drawn by the hardware");
        AcqNeedsProcessing = processed;
        AcqTriggerRefinement = {.state = TriggerPointState::Enabled};
        ASSERT_TRUE(captures());
        EXPECT_GT(Acq_FetchNormal(), NothingFetched);
        EXPECT_EQ(AcqTriggerRefinement.state.test(TriggerPointState::NewFitWanted), processed);
        EXPECT_TRUE(AcqTriggerRefinement.state.test(TriggerPointState::Enabled));
    }
    AcqTriggerRefinement = saved;
}

namespace {

// A triggered record going through the stages re-arms the capture after its fetch, unless the run has ended; and with
// no column that stores segments, a segment view is no segment view.
TEST_F(SegmentFetch, ATriggeredFetchReArmsOnlyARunThatGoesOn) {
    AcqSegState.viewFlag = false;
    for (const unsigned run : {AcqRunning, 0u}) {
        AcqIndependentMask = run;
        ASSERT_TRUE(captures());
        AcqRearmWord = true;
        EXPECT_EQ(Acq_FetchNormal(), 1);
        EXPECT_EQ(AcqRearmWord.load(), run == 0) << run;
    }
    AcqSegState.viewFlag = true;
    AcqIndependentMask = AcqRunning;
    AcqCtrlImages.appliedColumn = RecordColumnCount;
    EXPECT_FALSE(Acq_SegmentViewed());
    AcqCtrlImages.appliedColumn = Column;
    EXPECT_TRUE(Acq_SegmentViewed());
}

// The statistics hand each stored segment to the measurements in the records of every channel: each entry names its
// own channel, and only the channels that are on are shown.
TEST_F(SegmentFetch, TheStatisticsDescribeEachSegmentInTheRecordOfItsOwnChannel) {
    for (int segment = 0; segment < Segments; ++segment) {
        ASSERT_TRUE(captures());
        Acq_FetchNormal();
    }
    ASSERT_TRUE(Hor_IsStopped());
    for (SampleRecord& record : AcqSegmentSampleRecords) record.source = TraceSource::Ch1;
    AcqSnapshotRequest.store({});
    AcqSegState.statistics.store(SegmentStatistics::Start);
    Acq_ReadSegmentStatistics(AcqSegState);
    for (int channel = 0; channel < MaxChannels; ++channel) {
        EXPECT_EQ(AcqSegmentSampleRecords[channel].source, ChannelSource(channel)) << channel;
        if (channel > 0) {
            EXPECT_FALSE(AcqSegmentSampleRecords[channel].shown) << channel;
        }
    }
    EXPECT_TRUE(AcqSnapshotRequest.test(Snapshot::Segments));
    EXPECT_EQ(AcqSegState.statisticsRemaining, Segments - 1);
    AcqSnapshotRequest.store({});
    AcqSegState.statistics.store({});
    AcqSegState.statisticsRemaining = 0;
}

// A turn reads a segment for the statistics only from a stopped capture whose stream stores segments, and only once
// the measurements have taken the last one.
TEST_F(SegmentFetch, TheStatisticsReadASegmentOnlyFromAStoppedCaptureOfAColumnThatStoresSegments) {
    struct Case {
        const char* name;
        int column;
        bool withStream, stopped, measuring, due;
    };
    for (const Case test :
         {Case{"stopped", Column, true, true, false, true}, Case{"running", Column, true, false, false, false},
          Case{"measuring", Column, true, true, true, false}, Case{"no stream", Column, false, true, false, false},
          Case{"roll column", RecordColumnCount, true, true, false, false}}) {
        SCOPED_TRACE(test.name);
        AcqCtrlImages.appliedColumn = test.column;
        AcqSegState.stream = test.withStream ? &Hw_GetStreamObject(Column) : nullptr;
        AcqIndependentMask = test.stopped ? 0 : AcqRunning;
        AcqSnapshotRequest.store(test.measuring ? Flags<Snapshot>(Snapshot::Segments) : Flags<Snapshot>{});
        EXPECT_EQ(Acq_SegmentStatisticsDue(AcqSegState), test.due);
    }
    AcqSnapshotRequest.store({});
}

}  // namespace

// Before any record is planned no block is applied: latching the newest segment finds segment 0 at the start of a
// stream without memory, where a division by the blocks of a segment would stop the instrument.
TEST_F(SegmentFetch, LatchingASegmentBeforeAnyRecordIsPlannedFindsTheFirstSegment) {
    AcqCtrlImages.appliedBlocks = 0;
    write(fpga::NewestSegmentBase, Blocks);
    const SegmentRecord record = Acq_LatchNewestSegment();
    EXPECT_EQ(record.readoutStart, 0);
    EXPECT_EQ(Hw_GetStreamObject(Column).newest, 0);
    EXPECT_EQ(Acq_SegmentOfBase(Blocks), 0);
    AcqCtrlImages.appliedBlocks = Blocks;
    EXPECT_EQ(Acq_SegmentOfBase(2 * Blocks), 2);
}
