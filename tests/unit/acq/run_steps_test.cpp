// The run-state steps of the settings pass ask for the segmented step only where a single shot changes how segments
// are taken.
#include <gtest/gtest.h>

#include "scope/acq/engine_state.h"
#include "scope/acq/pass_steps.h"
#include "scope/acq/requests.h"
#include "scope/search/segment_settings.h"
#include "scope/trigger/trigger_settings.h"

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
        AcqIndependentMask = AllChannelsMask;  // stopped: the step touches no hardware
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
    AcqSingleShotArmed = false;
}

}  // namespace
