// While a script holds the run state, the acquisition thread hands its records over to the measurements itself.
#include "scope/acq/held_run.h"

#include <gtest/gtest.h>

#include "scope/acq/display_record.h"
#include "scope/acq/engine_state.h"
#include "scope/acq/publish.h"
#include "scope/acq/sample_record.h"

namespace {

// A script's continuous acquisition publishes each new record, but never over the records that the measurements are
// still working on: those share their samples with the snapshot, and a publish would change them under it.
TEST(HeldRun, AContinuousAcquisitionPublishesOnlyOnceTheMeasurementsHaveTheirSnapshot) {
    const auto savedPublished = AcqSampleRecords;
    const auto savedRecords = AcqDisplayRecords;
    const auto savedChannels = AcqChannelState;
    const unsigned savedMasks[] = {AcqHeaderRefreshed, AcqChannelRescale};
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

    AcqSnapshotRequest.store({});
    AcqHoldFlags.store({});
    AcqSampleRecords = savedPublished;
    AcqDisplayRecords = savedRecords;
    AcqChannelState = savedChannels;
    AcqHeaderRefreshed = savedMasks[0];
    AcqChannelRescale = savedMasks[1];
}

}  // namespace
