// The run-state steps of the settings pass ask for the segmented step only where a single shot changes how segments
// are taken.
#include <gtest/gtest.h>

#include <array>
#include <mutex>
#include <vector>

#include "scope/acq/display_record.h"
#include "scope/acq/engine_state.h"
#include "scope/acq/pass_steps.h"
#include "scope/acq/requests.h"
#include "scope/acq/sample_record.h"
#include "scope/acq/saved_copies.h"
#include "scope/acq/segmented_state.h"
#include "scope/horizontal/run_state.h"
#include "scope/search/segment_settings.h"
#include "scope/trigger/trigger_settings.h"
#include "unit/sim/capture_rig.h"

namespace {

struct Case {
    bool segmentsOn;
    bool armed;
    AcqLayout layout;
    bool asksForSegmentedStep;
};

TEST(RunSteps, AnArmedSingleShotWithSegmentsAsksForTheSegmentedStep) {
    constexpr Case Cases[]{
        {true, true, AcqLayout::Normal, true},
        {false, true, AcqLayout::Normal, false},
        {true, false, AcqLayout::Normal, false},
        {true, true, AcqLayout::Alternate, false},  // the channels take their turns without segments
    };
    const auto savedSegments = SegmentStatSettings;
    const auto savedFlags = Trigger.sequenceFlags;
    const AcqLayout savedLayout = AcqLayoutCode;
    const auto savedMask = AcqIndependentMask;
    for (const Case& test : Cases) {
        SegmentStatSettings.on = test.segmentsOn;
        Trigger.sequenceFlags = test.armed ? SingleArmed : 0;
        AcqLayoutCode = test.layout;
        AcqIndependentMask = 0;  // stopped: the step touches no hardware
        AcqStateRequest.clear();
        Acq_ApplyChannelRunState();
        EXPECT_EQ(AcqStateRequest.test(StateChange::Segments), test.asksForSegmentedStep)
            << test.segmentsOn << test.armed << static_cast<int>(test.layout);
    }
    AcqStateRequest.clear();
    SegmentStatSettings = savedSegments;
    Trigger.sequenceFlags = savedFlags;
    AcqLayoutCode = savedLayout;
    AcqIndependentMask = savedMask;
    AcqSingleShotMask.clear();
}

// The single-shot step arms the record under way, or in the alternate layout each channel's; the run-state step
// notes the sweep and arms nothing.
TEST(RunSteps, ASingleShotArmsTheRecordOrEveryChannelsTurn) {
    struct Arming {
        AcqLayout layout;
        bool single;
        Flags<SingleShot> armed;
    };
    const Arming Cases[]{
        {AcqLayout::Normal, true, SingleShot::Armed},
        {AcqLayout::Alternate, true, AnySingleShotArmed},
        {AcqLayout::Normal, false, {}},
        {AcqLayout::Alternate, false, {}},
    };
    const auto savedFlags = Trigger.sequenceFlags;
    const AcqLayout savedLayout = AcqLayoutCode;
    const auto savedMask = AcqIndependentMask;
    const RunMode savedRun = RunState;
    RunState = RunMode::Stopped;
    for (const Arming& test : Cases) {
        SCOPED_TRACE(static_cast<int>(test.layout) * 2 + test.single);
        Trigger.sequenceFlags = test.single ? SingleArmed : 0;
        AcqLayoutCode = test.layout;
        AcqIndependentMask = 0;  // stopped: the steps touch no hardware
        AcqSingleShotMask = AnySingleShotArmed;
        Acq_ApplyChannelRunState();
        EXPECT_EQ(AcqSingleShotMask, test.armed);
        EXPECT_EQ(Acq_SingleShotArmed(3), test.single && test.layout == AcqLayout::Alternate);

        Acq_ApplyRunState();
        EXPECT_EQ(AcqSingleShotMask, test.single ? Flags<SingleShot>{SingleShot::Sweep} : Flags<SingleShot>{});
        EXPECT_FALSE(Acq_SingleShotArmed());
    }
    AcqStateRequest.clear();
    Trigger.sequenceFlags = savedFlags;
    AcqLayoutCode = savedLayout;
    AcqIndependentMask = savedMask;
    RunState = savedRun;
    AcqSingleShotMask.clear();
}

// Each split window arms by its own trigger; the main one arms none of them. A window stopped by its shot is no longer
// armed, and the run-state step, which a start or stop of another window asks for, keeps the windows still waiting.
TEST(RunSteps, ASplitWindowsSingleShotArmsThatWindowAlone) {
    const auto savedRecords = TriggerChannelRecords;
    const auto savedFlags = Trigger.sequenceFlags;
    const auto savedMask = AcqIndependentMask;
    Trigger.sequenceFlags = SingleArmed;
    for (TriggerSettings& record : TriggerChannelRecords) record.sequenceFlags = 0;
    TriggerChannelRecords[0].sequenceFlags = SingleArmed;
    TriggerChannelRecords[2].sequenceFlags = SingleArmed;
    AcqMainTimebase.displayMode = DisplayMode::Split;
    AcqLayoutCode = AcqLayout::Alternate;
    WindowRunBits = ChannelBit(2);
    AcqIndependentMask = AllChannelsMask & ~ChannelBit(2);

    const auto armedWindows = [] {
        unsigned windows = 0;
        for (int channel = 0; channel < MaxChannels; ++channel) windows |= Acq_SingleShotArmed(channel) << channel;
        return windows;
    };
    Acq_ApplyChannelRunState();
    EXPECT_EQ(armedWindows(), ChannelBit(0));
    EXPECT_EQ(AcqIndependentMask, AllChannelsMask & ~ChannelBit(2)) << "the other windows run on";
    WindowRunBits = ChannelBit(2) | ChannelBit(3);  // another window is stopped
    Acq_ApplyRunState();
    EXPECT_EQ(armedWindows(), ChannelBit(0));

    AcqStateRequest.clear();
    TriggerChannelRecords = savedRecords;
    Trigger.sequenceFlags = savedFlags;
    AcqMainTimebase.displayMode = DisplayMode::Normal;
    AcqLayoutCode = AcqLayout::Normal;
    WindowRunBits = 0;
    AcqIndependentMask = savedMask;
    AcqSingleShotMask.clear();
}

class RunStateMask : public testing::Test, public CaptureRig {
protected:
    RunStateMask() { platform::InstallBoard(board); }
    ~RunStateMask() override {
        RunState = RunMode::Running;
        WindowRunBits = 0;
        AcqLayoutCode = AcqLayout::Normal;
        AcqMainTimebase.displayMode = DisplayMode::Normal;
        AcqIndependentMask = AcqRunning;
    }
};

// The run state in force is 1 while running and 0 when stopped; where the split windows take turns, it is the mask of
// the windows that run.
TEST_F(RunStateMask, TheRunStateInForceIsOneWhileRunning) {
    const struct {
        DisplayMode mode;
        AcqLayout layout;
        RunMode run;
        std::uint8_t stoppedWindows;
        unsigned mask;
    } cases[]{
        {DisplayMode::Normal, AcqLayout::Normal, RunMode::Stopped, 0, 0},
        {DisplayMode::Normal, AcqLayout::Normal, RunMode::Running, 0, AcqRunning},
        {DisplayMode::Split, AcqLayout::Alternate, RunMode::Running, 0b0101, 0b1010},
        {DisplayMode::Split, AcqLayout::Alternate, RunMode::Running, 0b1111, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(&c - cases);
        AcqMainTimebase.displayMode = c.mode;
        AcqLayoutCode = c.layout;
        RunState = c.run;
        WindowRunBits = c.stoppedWindows;
        Acq_ApplyRunState();
        EXPECT_EQ(AcqIndependentMask, c.mask);
        EXPECT_EQ(IsAcquiring(), c.mask != 0);
        EXPECT_EQ(Acq_StoppedChannels(), c.mode == DisplayMode::Split ? c.stoppedWindows
                                         : c.run == RunMode::Stopped  ? AllChannelsMask
                                                                      : 0u);
    }
}

// The roll buffers start afresh on a pass while roll runs, and are idle while roll is off; a stopped roll keeps its
// record.
TEST_F(RunStateMask, TheRollBuffersAreIdleWhileRollIsOff) {
    const struct {
        bool roll;
        bool acquiring;
        bool idleBefore;
        bool idle;
    } cases[]{
        {false, true, false, true}, {false, false, false, true}, {true, true, true, false},
        {true, false, true, true},  {true, false, false, false},
    };
    const bool savedRoll = AcqMainTimebase.roll;
    for (const auto& c : cases) {
        SCOPED_TRACE(&c - cases);
        AcqMainTimebase.roll = c.roll;
        AcqIndependentMask = c.acquiring ? AcqRunning : 0;
        AcqRollIdle = c.idleBefore;
        AcqRollCount = 7;
        Acq_ResetRollBuffers();
        EXPECT_EQ(AcqRollIdle, c.idle);
        EXPECT_EQ(AcqRollCount, c.roll && c.acquiring ? 0 : 7);
    }
    AcqMainTimebase.roll = savedRoll;
    AcqRollIdle = true;
    AcqRollCount = 0;
}

// A single shot, armed while stopped or while the capture runs, starts every record afresh and waits for it. An
// average keeps its samples for the rebuild; any other record gives its saved copy up.
TEST_F(RunStateMask, ASingleShotStartsTheRecordsAfresh) {
    const auto savedFlags = Trigger.sequenceFlags;
    const AcquireMode savedMode = AcqChannelAcqSettings[0].mode;
    const auto savedChannels = AcqChannelState;
    const auto savedRecord = AcqDisplayRecords[0];
    const auto savedCopy = AcqSavedCopy[0];
    const int savedPoints = AcqRecordPoints;
    AcqRecordPoints = 100;  // a copy keeps the record points of the screen
    std::vector<Code> samples(100, 7), copy(100, 0);
    AcqDisplayRecords[0].samples = samples;
    AcqSavedCopy[0] = copy;
    for (const bool acquiring : {false, true}) {
        for (const AcquireMode mode : {AcquireMode::Sample, AcquireMode::Average}) {
            SCOPED_TRACE(testing::Message() << "acquiring " << acquiring << ", mode " << static_cast<int>(mode));
            Trigger.sequenceFlags = SingleArmed;
            AcqChannelAcqSettings[0].mode = mode;
            AcqChannelState[0].display = 1;
            AcqIndependentMask = acquiring ? AcqRunning : 0;
            AcqDisplayRecords[0].updateCount = 5;
            AcqDisplayRecords[0].flags = RecordFlag::HoldsData;
            AcqDisplayRecords[0].recordLength = 100;
            AcqSavedCopyLength[0] = 0;
            {
                std::scoped_lock lock(AcqSampleMutex);
                AcqSampleRecords[0].sequence = 3;
            }
            Acq_ApplyChannelRunState();
            EXPECT_TRUE(AcqSingleShotMask.test(SingleShot::Armed));
            EXPECT_EQ(AcqDisplayRecords[0].updateCount, 0);
            EXPECT_FALSE(AcqDisplayRecords[0].flags.test(RecordFlag::HoldsData));
            EXPECT_EQ(AcqSampleRecords[0].sequence, 0u);
            EXPECT_TRUE(AcqClearDisplaysFlag);
            EXPECT_EQ(AcqSavedCopyLength[0], mode == AcquireMode::Average ? 100 : 0);
            AcqClearDisplaysFlag = false;
        }
    }
    Trigger.sequenceFlags = savedFlags;
    AcqChannelAcqSettings[0].mode = savedMode;
    AcqChannelState = savedChannels;
    AcqSingleShotMask.clear();
    AcqSampleRecords[0].sequence = 0;
    Acq_DropChannelCopies();
    AcqDisplayRecords[0] = savedRecord;
    AcqSavedCopy[0] = savedCopy;
    AcqRecordPoints = savedPoints;
}

// Segments switched on while stopped have nothing stored to show, and the pass says so; switched on while running, or
// off, they say nothing.
TEST_F(RunStateMask, SegmentsSwitchedOnWhileStoppedAreNoted) {
    const struct {
        bool wasOn;
        bool on;
        bool acquiring;
        SegmentResult result;
    } cases[]{
        {false, true, false, SegmentResult::SwitchedOnWhileStopped},
        {true, true, false, SegmentResult::SwitchedOnWhileStopped},  // still on, but no segment is stored
        {false, true, true, SegmentResult::None},
        {true, false, false, SegmentResult::None},
    };
    const auto savedSettings = SegmentStatSettings;
    StreamObject* const savedStream = AcqSegState.stream.load();
    AcqSegState.stream = nullptr;  // nothing stored
    for (const auto& c : cases) {
        SCOPED_TRACE(&c - cases);
        AcqSegState.viewFlag = c.wasOn;
        SegmentStatSettings.on = c.on;
        AcqIndependentMask = c.acquiring ? AcqRunning : 0;
        AcqSegmentResult = SegmentResult::None;
        Acq_ApplySegmentedMode();
        EXPECT_EQ(AcqSegmentResult, c.result);
    }
    SegmentStatSettings = savedSettings;
    AcqSegState.stream = savedStream;
    AcqSegState.viewFlag = AcqDigitalSegState.viewFlag = false;
    AcqSegState.flags.clear();
    AcqSegmentResult = SegmentResult::None;
}

// A stopped capture whose segments stay on shows the chosen segment again: read, drawn under the settings in force,
// and published again. Switching segments on or off starts afresh instead, and keeps none of the samples; switched
// off, the record in force is read again, switched on there is none to read.
TEST_F(RunStateMask, BrowsingStoredSegmentsDrawsAndPublishesTheSegmentAgain) {
    const struct {
        bool wasOn;
        bool on;
        bool browses;
        bool rereads;
    } cases[]{{true, true, true, true}, {false, true, false, false}, {true, false, false, true}};
    const auto savedSettings = SegmentStatSettings;
    StreamObject* const savedStream = AcqSegState.stream.load();
    std::array<SegmentRecord, 4> table{};
    StreamObject stream = Acq_NewStream(static_cast<int>(table.size()), 1024, table);
    stream.count = 2;
    AcqSegState.stream = &stream;
    const auto savedState = AcqChannelState[0];
    const auto savedSamples = AcqDisplayRecords[0].samples, savedZoomSamples = AcqZoomDisplayRecords[0].samples;
    std::array<Code, 8> samples{}, zoomSamples{};
    AcqChannelState[0].display = 1;
    AcqDisplayRecords[0].samples = samples;
    AcqZoomDisplayRecords[0].samples = zoomSamples;
    for (const auto& c : cases) {
        SCOPED_TRACE(&c - cases);
        samples.fill(100);
        zoomSamples.fill(100);
        AcqSegState.viewFlag = c.wasOn;
        SegmentStatSettings.on = c.on;
        AcqIndependentMask = 0;
        AcqChannelRedisplay = AcqChannelRescale = 0;
        AcqRereadRequest.clear();
        Acq_ApplySegmentedMode();
        EXPECT_EQ(AcqChannelRedisplay, c.browses ? RedisplayFor(Redisplay::Vertical) : 0u);
        EXPECT_EQ(AcqChannelRescale, c.browses ? AllChannelsMask : 0u);
        EXPECT_EQ(AcqRereadRequest.test(Reread::Segment), c.rereads);
        EXPECT_EQ(samples.front() + zoomSamples.back(), c.browses ? 200 : 0);
    }
    AcqChannelState[0] = savedState;
    AcqDisplayRecords[0].samples = savedSamples;
    AcqZoomDisplayRecords[0].samples = savedZoomSamples;
    SegmentStatSettings = savedSettings;
    AcqSegState.stream = savedStream;
    AcqSegState.viewFlag = AcqDigitalSegState.viewFlag = false;
    AcqSegState.flags.clear();
    AcqSegmentResult = SegmentResult::None;
    AcqRereadRequest.clear();
    AcqChannelRedisplay = AcqChannelRescale = 0;
}

}  // namespace
