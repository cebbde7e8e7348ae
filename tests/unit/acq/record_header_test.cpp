// What a record notes of the settings it was taken with.
#include <gtest/gtest.h>

#include "scope/acq/channel_stages.h"
#include "scope/acq/display_record.h"
#include "scope/acq/engine_state.h"
#include "scope/acq/publish.h"
#include "scope/acq/sample_record.h"

namespace {

// The centred window lies about the middle of the record, whatever its length.
TEST(RecordHeader, CentredWindowStartsHalfAWindowBeforeTheMiddleOfTheRecord) {
    struct Case {
        int points;
        float ratio;
        int start;
    };
    const int savedPoints = AcqCtrlImages.recordPoints;
    const HorizontalRecord savedPlan = AcqSourceHorizontal[0];
    const auto savedRoll = AcqMainTimebase.roll;
    const DisplayRecord savedRecord = AcqDisplayRecords[0], savedZoom = AcqZoomDisplayRecords[0];
    const unsigned savedMasks[] = {AcqNewDisplayData, AcqHeaderRefreshed, AcqChannelRedisplay, AcqWorkBufferMask};
    const std::uint32_t savedTaken = AcqTakenRecords[0];
    AcqMainTimebase.roll = 0;
    for (const Case c :
         {Case{25'000, 10, 7'500}, Case{10'000, 2, 4'000}, Case{1'000'000, 100, 450'000}, Case{1'000, 1, 0}}) {
        AcqCtrlImages.recordPoints = c.points;
        AcqSourceHorizontal[0].ratio = c.ratio;
        AcqHeaderRefreshPending |= 1u;
        Acq_CountRecord(0);
        EXPECT_EQ(AcqDisplayRecords[0].centredStart, c.start) << c.points;
    }
    AcqCtrlImages.recordPoints = savedPoints;
    AcqSourceHorizontal[0] = savedPlan;
    AcqMainTimebase.roll = savedRoll;
    AcqDisplayRecords[0] = savedRecord;
    AcqZoomDisplayRecords[0] = savedZoom;
    AcqNewDisplayData = savedMasks[0];
    AcqHeaderRefreshed = savedMasks[1];
    AcqChannelRedisplay = savedMasks[2];
    AcqWorkBufferMask = savedMasks[3];
    AcqTakenRecords[0] = savedTaken;
}

// A reader can tell which channel a record is of before the channel has ever been acquired.
TEST(RecordHeader, EveryChannelsPublishedRecordNamesItsChannel) {
    const auto saved = AcqSampleRecords;
    const DisplayRecord savedRecord = AcqDisplayRecords[2];
    AcqDisplayRecords[2].updateCount = 0;
    for (SampleRecord& record : AcqSampleRecords) record.source = TraceSource::Ch1;
    AcqSampleRecords[2].sequence = 0;
    Acq_ProcessChannelRecords();
    for (int channel = 0; channel < MaxChannels; ++channel) {
        EXPECT_EQ(AcqSampleRecords[channel].source, ChannelSource(channel));
        EXPECT_EQ(AcqSampleRecords[channel].sourceKind, channel);
    }
    EXPECT_EQ(AcqSampleRecords[2].sequence, 0) << "nothing else of a channel without data is written";
    AcqSnapshotRequest.take();
    AcqSampleRecords = saved;
    AcqDisplayRecords[2] = savedRecord;
}

}  // namespace
