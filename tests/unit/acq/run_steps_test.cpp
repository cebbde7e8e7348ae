// The run-state steps of the settings pass ask for the segmented step only where a single shot changes how segments
// are taken.
#include <gtest/gtest.h>

#include "scope/acq/engine_state.h"
#include "scope/acq/pass_steps.h"
#include "scope/acq/requests.h"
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
    const auto savedSegments = SegmentSettings;
    const auto savedFlags = Trigger.sequenceFlags;
    const AcqLayout savedLayout = AcqLayoutCode;
    const auto savedMask = AcqIndependentMask;
    for (const Case& test : Cases) {
        SegmentSettings.on = test.segmentsOn;
        Trigger.sequenceFlags = test.armed ? SingleArmed : 0;
        AcqLayoutCode = test.layout;
        AcqIndependentMask = 0;  // stopped: the step touches no hardware
        AcqStateRequest.clear();
        Acq_ApplyChannelRunState();
        EXPECT_EQ(AcqStateRequest.test(StateChange::Segments), test.asksForSegmentedStep)
            << test.segmentsOn << test.armed << static_cast<int>(test.layout);
    }
    AcqStateRequest.clear();
    SegmentSettings = savedSegments;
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

}  // namespace
