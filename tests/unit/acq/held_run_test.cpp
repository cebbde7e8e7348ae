// While a script holds the run state, the acquisition thread hands its records over to the measurements itself.
#include "scope/acq/held_run.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "base/soft_timer.h"
#include "scope/acq/display_record.h"
#include "scope/acq/engine_state.h"
#include "scope/acq/handshake.h"
#include "scope/acq/pass_steps.h"
#include "scope/acq/publish.h"
#include "scope/acq/requests.h"
#include "scope/acq/sample_record.h"

namespace {

// Each test leaves the engine's records, channel states, layout and masks as it found them.
class HeldRun : public testing::Test {
protected:
    ~HeldRun() override {
        AcqHeaderRefreshed = savedHeaderRefreshed;
        AcqChannelRescale = savedRescale;
        AcqIndependentMask = savedIndependent;
    }

    decltype(AcqSampleRecords) savedPublished = AcqSampleRecords;
    decltype(AcqDisplayRecords) savedRecords = AcqDisplayRecords;
    decltype(AcqChannelState) savedChannels = AcqChannelState;
    decltype(AcqChannelAcqSettings) savedSettings = AcqChannelAcqSettings;
    AcqLayout savedLayout = AcqLayoutCode;
    unsigned savedHeaderRefreshed = AcqHeaderRefreshed;
    unsigned savedRescale = AcqChannelRescale;
    unsigned savedIndependent = AcqIndependentMask;
};

// A script's continuous acquisition publishes each new record once, but never over the records that the measurements
// are still working on: those share their samples with the snapshot, and a publish would change them under it.
TEST_F(HeldRun, AContinuousAcquisitionPublishesEachNewRecordOnceTheMeasurementsHaveTheirSnapshot) {
    for (int channel = 0; channel < MaxChannels; ++channel) AcqChannelState[channel].display = channel == 0;
    AcqHeaderRefreshed = AcqChannelRescale = 0;
    AcqDisplayRecords[0].updateCount = 6;
    AcqSampleRecords[0].sequence = 5;
    AcqHoldFlags.store(HoldFlag::Held | HoldFlag::Continuous);
    AcqArmEnable = false;
    AcqNewData = true;

    AcqSnapshotRequest.store(Snapshot::ChangedChannels);
    Acq_PublishSequenceRecords();
    EXPECT_TRUE(AcqArmEnable) << "the acquisition goes on meanwhile";
    EXPECT_EQ(AcqSampleRecords[0].sequence, 5);
    EXPECT_TRUE(AcqNewData);

    AcqSnapshotRequest.store({});
    Acq_PublishSequenceRecords();
    EXPECT_EQ(AcqSampleRecords[0].sequence, 6);
    EXPECT_FALSE(AcqNewData);
    EXPECT_TRUE(AcqSnapshotRequest.load().any());

    // A turn that brought no new record hands the measurements nothing, so that they do not count a record twice.
    AcqSnapshotRequest.store({});
    Acq_PublishSequenceRecords();
    EXPECT_EQ(AcqSampleRecords[0].sequence, 6);
    EXPECT_FALSE(AcqSnapshotRequest.load().any());

    AcqSnapshotRequest.store({});
    AcqHoldFlags.store({});
}

// A script's single acquisition hands its record over as a new one, even where the record was described before (its
// description would otherwise stand as it is). In the alternate layout that is the record of the channel whose turn
// it was; every other channel that is on keeps its description.
TEST_F(HeldRun, ASingleAcquisitionHandsOverTheRecordOfItsTurnAsNew) {
    using namespace std::chrono_literals;
    AcqHeaderRefreshed = AcqChannelRescale = 0;
    for (int channel = 0; channel < MaxChannels; ++channel) {
        AcqChannelState[channel].display = channel < 2;
        AcqChannelAcqSettings[channel].mode = AcquireMode::Sample;
        AcqDisplayRecords[channel].updateCount = 7;
        AcqSampleRecords[channel].sequence = 7;
        AcqSampleRecords[channel].recordLength = -1;
    }

    for (const AcqLayout layout : {AcqLayout::Normal, AcqLayout::Alternate}) {
        AcqLayoutCode = layout;
        bool published = false;
        std::jthread script([&] { published = Acq_AcquireSingleAndWait(1, 0); });
        const auto deadline = std::chrono::steady_clock::now() + 5s;
        while (!Sys_AcqPassPending() && std::chrono::steady_clock::now() < deadline) std::this_thread::yield();
        EXPECT_TRUE(Acq_RunControlPending());
        Acq_ApplyRunControl();
        Acq_EndPass(Acq_BeginPass(), false);

        AcqNewDisplayData = 1;
        AcqSnapshotRequest.store({});
        Acq_PublishSequenceRecords();
        script.join();
        EXPECT_TRUE(published);
        EXPECT_TRUE(AcqSnapshotRequest.load().any());
        EXPECT_NE(AcqSampleRecords[1].recordLength, -1) << "the channel of the turn";
        EXPECT_EQ(AcqSampleRecords[0].recordLength == -1, layout == AcqLayout::Alternate);
        EXPECT_EQ(AcqSampleRecords[2].recordLength, -1) << "a channel that is off";
        for (SampleRecord& record : AcqSampleRecords) record.recordLength = -1;
    }

    AcqSnapshotRequest.store({});
    AcqHoldFlags.store({});
}

// The measurements may still hold the last snapshot when a single acquisition's record is complete; it then waits for
// them, and its time running out meanwhile does not throw it away. Time that runs out before the record is complete
// ends the acquisition empty.
TEST_F(HeldRun, ASingleAcquisitionThatIsCompleteOutlastsItsTimeOut) {
    using namespace std::chrono_literals;
    AcqHeaderRefreshed = AcqChannelRescale = 0;
    for (int channel = 0; channel < MaxChannels; ++channel) {
        AcqChannelState[channel].display = channel == 0;
        AcqChannelAcqSettings[channel].mode = AcquireMode::Sample;
        AcqDisplayRecords[channel].updateCount = 3;
    }

    for (const bool complete : {true, false}) {
        bool published = !complete;
        std::jthread script([&] { published = Acq_AcquireSingleAndWait(0, 1); });
        const auto deadline = std::chrono::steady_clock::now() + 5s;
        while (!Sys_AcqPassPending() && std::chrono::steady_clock::now() < deadline) std::this_thread::yield();
        Acq_ApplyRunControl();
        Acq_EndPass(Acq_BeginPass(), false);

        AcqNewDisplayData = complete ? 1 : 0;
        AcqSnapshotRequest.store(Snapshot::ChangedChannels);
        Acq_PublishSequenceRecords();
        Timer_OnAlarm();
        Timer_TickAll();
        AcqSnapshotRequest.store({});
        Acq_PublishSequenceRecords();
        script.join();
        EXPECT_EQ(published, complete);
        EXPECT_FALSE(AcqHoldFlags.test(HoldFlag::SinglePending));
    }

    AcqSnapshotRequest.store({});
    AcqHoldFlags.store({});
}

// A stopped acquisition brings no record, so a single acquisition that waits without a time-out ends empty at once;
// while the acquisition runs it waits for its record. In the alternate layout the channels stop after their turns, and
// the acquisition goes on waiting.
TEST_F(HeldRun, ASingleAcquisitionEndsEmptyWhenTheAcquisitionIsStopped) {
    using namespace std::chrono_literals;
    for (int channel = 0; channel < MaxChannels; ++channel) {
        AcqChannelState[channel].display = channel == 0;
        AcqChannelAcqSettings[channel].mode = AcquireMode::Sample;
    }
    struct Case {
        AcqLayout layout;
        unsigned running;
        bool ends;
    };
    for (const Case test : {Case{AcqLayout::Normal, 0, true}, Case{AcqLayout::Normal, AcqRunning, false},
                            Case{AcqLayout::Alternate, 0, false}}) {
        SCOPED_TRACE(static_cast<int>(test.layout) * 10 + static_cast<int>(test.running));
        AcqLayoutCode = test.layout;
        AcqIndependentMask = test.running;
        bool published = true;
        std::jthread script([&] { published = Acq_AcquireSingleAndWait(0, 0); });
        const auto deadline = std::chrono::steady_clock::now() + 5s;
        while (!Sys_AcqPassPending() && std::chrono::steady_clock::now() < deadline) std::this_thread::yield();
        Acq_ApplyRunControl();
        Acq_EndPass(Acq_BeginPass(), false);

        AcqNewDisplayData = 0;
        AcqSnapshotRequest.store({});
        Acq_PublishSequenceRecords();
        EXPECT_EQ(!AcqHoldFlags.test(HoldFlag::SinglePending), test.ends);
        if (AcqHoldFlags.test(HoldFlag::SinglePending)) {
            // The record comes after all.
            AcqNewDisplayData = 1;
            Acq_PublishSequenceRecords();
        }
        script.join();
        EXPECT_EQ(published, !test.ends);
    }

    AcqSnapshotRequest.store({});
    AcqHoldFlags.store({});
}

}  // namespace
