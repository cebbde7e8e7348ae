// What a record notes of the settings it was taken with.
#include <gtest/gtest.h>

#include <algorithm>
#include <utility>
#include <vector>

#include "base/casts.h"
#include "scope/acq/channel_stages.h"
#include "scope/acq/display_record.h"
#include "scope/acq/engine_state.h"
#include "scope/acq/fetch.h"
#include "scope/acq/publish.h"
#include "scope/acq/sample_record.h"
#include "scope/acq/stages.h"
#include "scope/acq/status.h"
#include "scope/hw/presence.h"
#include "scope/la/la_record.h"
#include "scope/la/la_snapshot.h"
#include "scope/storage/setup/la_settings.h"
#include "scope/vertical/reference_properties.h"

namespace {

// Puts back what counting a channel's record changes, so that each test leaves the engine as it found it.
class CountedRecordGuard {
public:
    explicit CountedRecordGuard(int channel)
        : channel_(channel),
          roll_(AcqMainTimebase.roll),
          record_(AcqDisplayRecords[Index(channel)]),
          zoom_(AcqZoomDisplayRecords[Index(channel)]),
          taken_(AcqTakenRecords[Index(channel)]),
          masks_{AcqNewDisplayData, AcqHeaderRefreshed, AcqChannelRedisplay, AcqWorkBufferMask} {}
    ~CountedRecordGuard() {
        AcqMainTimebase.roll = roll_;
        AcqDisplayRecords[Index(channel_)] = record_;
        AcqZoomDisplayRecords[Index(channel_)] = zoom_;
        AcqTakenRecords[Index(channel_)] = taken_;
        AcqNewDisplayData = masks_[0];
        AcqHeaderRefreshed = masks_[1];
        AcqChannelRedisplay = masks_[2];
        AcqWorkBufferMask = masks_[3];
    }
    CountedRecordGuard(const CountedRecordGuard&) = delete;
    CountedRecordGuard& operator=(const CountedRecordGuard&) = delete;

private:
    static std::size_t Index(int channel) { return static_cast<std::size_t>(channel); }
    int channel_;
    decltype(AcqMainTimebase.roll) roll_;
    DisplayRecord record_, zoom_;
    std::uint32_t taken_;
    unsigned masks_[4];
};

// Puts back what publishing the channels' records changes: the published and displayed records, the channels' states
// and work buffers, the record length, the display mode and the request masks.
class PublishedRecordsGuard {
public:
    PublishedRecordsGuard() = default;
    ~PublishedRecordsGuard() {
        AcqSampleRecords = published_;
        AcqDisplayRecords = records_;
        AcqZoomDisplayRecords = zoom_;
        AcqChannelState = channels_;
        AcqChannelWorkBuffers = work_;
        AcqMainTimebase.displayMode = mode_;
        AcqRecordPoints = points_;
        AcqHeaderRefreshed = masks_[0];
        AcqChannelRescale = masks_[1];
        AcqWorkBufferMask = masks_[2];
    }
    PublishedRecordsGuard(const PublishedRecordsGuard&) = delete;
    PublishedRecordsGuard& operator=(const PublishedRecordsGuard&) = delete;

private:
    decltype(AcqSampleRecords) published_ = AcqSampleRecords;
    decltype(AcqDisplayRecords) records_ = AcqDisplayRecords;
    decltype(AcqZoomDisplayRecords) zoom_ = AcqZoomDisplayRecords;
    decltype(AcqChannelState) channels_ = AcqChannelState;
    decltype(AcqChannelWorkBuffers) work_ = AcqChannelWorkBuffers;
    DisplayMode mode_ = AcqMainTimebase.displayMode;
    int points_ = AcqRecordPoints;
    unsigned masks_[3] = {AcqHeaderRefreshed, AcqChannelRescale, AcqWorkBufferMask};
};

// The centred window lies about the middle of the record, whatever its length.
TEST(RecordHeader, CentredWindowStartsHalfAWindowBeforeTheMiddleOfTheRecord) {
    struct Case {
        int points;
        float ratio;
        int start;
    };
    const int savedPoints = AcqRecordPoints;
    const HorizontalRecord savedPlan = AcqSourceHorizontal[0];
    const CountedRecordGuard guard(0);
    AcqMainTimebase.roll = 0;
    for (const Case c :
         {Case{25'000, 10, 7'500}, Case{10'000, 2, 4'000}, Case{1'000'000, 100, 450'000}, Case{1'000, 1, 0}}) {
        AcqRecordPoints = c.points;
        AcqSourceHorizontal[0].ratio = c.ratio;
        AcqHeaderRefreshPending |= 1u;
        Acq_CountRecord(0, AcqSourceHorizontal[0]);
        EXPECT_EQ(AcqDisplayRecords[0].centredStart, c.start) << c.points;
    }
    AcqRecordPoints = savedPoints;
    AcqSourceHorizontal[0] = savedPlan;
}

// A refreshed header names its channel and holds data (a roll record's headers are the roll stage's).
TEST(RecordHeader, ARefreshedHeaderNamesItsChannelAndHoldsData) {
    const CountedRecordGuard guard(3);
    AcqMainTimebase.roll = false;
    AcqDisplayRecords[3].flags = RecordFlag::Untriggered;
    const std::uint8_t bandwidthLimit = std::exchange(AcqChannelState[3].bandwidthLimit, 2);
    AcqHeaderRefreshPending |= 8u;
    Acq_CountRecord(3, AcqSourceHorizontal[3]);
    EXPECT_EQ(AcqDisplayRecords[3].flags, RecordFlag::OfCh4 | RecordFlag::HoldsData);
    EXPECT_EQ(AcqZoomDisplayRecords[3].flags, RecordFlag::OfCh4 | RecordFlag::HoldsData);
    // With the channel settings that the record was taken with, the bandwidth limit among them.
    EXPECT_EQ(AcqDisplayRecords[3].bandwidthLimit, 2);
    EXPECT_EQ(AcqZoomDisplayRecords[3].bandwidthLimit, 2);
    AcqChannelState[3].bandwidthLimit = bandwidthLimit;
}

// Only the channels that a capture brought are ready after it, also while rolling; the references stay ready.
TEST(RecordHeader, ACaptureMarksReadyTheChannelsItBrought) {
    const CountedRecordGuard guard(1);
    const std::uint32_t saved = AcqRecordReadyWord;
    for (const bool roll : {false, true}) {
        AcqMainTimebase.roll = roll;
        AcqRecordReadyWord = AllSourcesReady;
        AcqRecordsDelivered = 0;  // what the records counted by the tests before brought
        Acq_CountRecord(1, AcqSourceHorizontal[1]);
        Acq_NoteNewRecord();
        EXPECT_EQ(AcqRecordReadyWord.load(), AllSourcesReady & ~0xdu) << roll;
        Acq_NoteNewRecord();  // a record of no channel leaves none ready
        EXPECT_EQ(AcqRecordReadyWord.load(), AllSourcesReady & ~AllChannelsMask) << roll;
    }
    AcqRecordReadyWord = saved;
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

// A header refresh gives the published record its new horizontal scale before the record is published again: the
// plan's samples a division, or the 100 display points a division of a window filled by interpolation.
TEST(RecordHeader, ARefreshedHeaderPublishesTheNewScaleAtOnce) {
    const auto savedPublished = AcqSampleRecords[1];
    const HorizontalRecord savedPlan = AcqSourceHorizontal[1];
    const CountedRecordGuard guard(1);
    struct Case {
        float ratio;
        HeaderScale scale;
        float samplesPerDiv;
    };
    for (const Case c : {Case{2.5f, HeaderScale::PlannedSamples, 250}, Case{0.2f, HeaderScale::PlannedSamples, 20},
                         Case{0.2f, HeaderScale::DisplayPoints, 100}}) {
        AcqSampleRecords[1].samplesPerDiv = 1;
        AcqSourceHorizontal[1].ratio = c.ratio;
        AcqHeaderRefreshPending |= 2u;
        Acq_CountRecord(1, AcqSourceHorizontal[1], c.scale);
        EXPECT_FLOAT_EQ(AcqSampleRecords[1].samplesPerDiv, c.samplesPerDiv) << c.ratio;
        Acq_CountRecord(1, AcqSourceHorizontal[1], c.scale);
        EXPECT_FLOAT_EQ(AcqSampleRecords[1].samplesPerDiv, c.samplesPerDiv) << "only a refresh writes it";
    }
    EXPECT_FALSE(AcqSnapshotRequest.any()) << "nothing is handed to the measurement thread";
    AcqSampleRecords[1] = savedPublished;
    AcqSourceHorizontal[1] = savedPlan;
}

// Asked to measure again, the publish hands over the records as they stand at the first channel without news, and
// leaves the channels after it for the next publish.
TEST(RecordHeader, ARepublishStopsAtTheFirstChannelWithoutNews) {
    const PublishedRecordsGuard guard;
    for (int channel = 0; channel < MaxChannels; ++channel) AcqChannelState[channel].display = channel < 2;
    AcqHeaderRefreshed = AcqChannelRescale = 0;
    AcqDisplayRecords[0].updateCount = AcqSampleRecords[0].sequence = 5;
    AcqDisplayRecords[1].updateCount = 9;
    AcqSampleRecords[1].sequence = 8;
    AcqRepublishRequest = true;
    Acq_ProcessChannelRecords();
    const Flags<Snapshot> request = AcqSnapshotRequest.take();
    EXPECT_TRUE(request.test(Snapshot::ChangedChannels));
    EXPECT_FALSE(request.test(Snapshot::AllChannels | Snapshot::AcquiredChannels));
    EXPECT_EQ(AcqSampleRecords[1].sequence, 8) << "the second channel waits";
    EXPECT_FALSE(AcqRepublishRequest);
}

// New vertical settings reach a channel's published record with the record drawn again for them. A re-description
// asked of a record taken before the change (a scale or probe change asks one while the acquisition runs) keeps the
// scale the record was taken at: its codes were converted at that scale, and measured at the new one they would be
// wrong.
TEST(RecordHeader, ARedescribedRecordTakesTheNewScaleOnlyWhenItIsDrawnAgainForIt) {
    const PublishedRecordsGuard guard;
    std::vector<Code> work(2 * static_cast<std::size_t>(std::max(AcqRecordPoints, 1)));
    AcqChannelWorkBuffers[0] = work;
    for (int channel = 0; channel < MaxChannels; ++channel) AcqChannelState[channel].display = channel == 0;
    for (const bool redrawn : {false, true}) {
        SCOPED_TRACE(redrawn ? "drawn again" : "taken before the change");
        AcqHeaderRefreshed = 0;
        AcqDisplayRecords[0].updateCount = AcqSampleRecords[0].sequence = 5;
        AcqDisplayRecords[0].scaleIndex = 4;
        AcqChannelState[0].scaleIndex = 7;
        AcqChannelRescale = 1u;
        AcqWorkBufferMask = redrawn ? 1u : 0u;
        AcqSampleRecords[0].reserved = 9;
        Acq_ProcessChannelRecords();
        EXPECT_EQ(AcqSampleRecords[0].reserved, 0) << "a channel's reserved byte";
        EXPECT_EQ(AcqSampleRecords[0].vScaleIndex, redrawn ? 7 : 4);
        EXPECT_TRUE(AcqSampleRecords[0].flags.test(SampleFlag::Refreshed));
        EXPECT_EQ(AcqChannelRescale, 0u) << "the request is served either way";
        AcqSnapshotRequest.take();
    }
}

// A grounded channel's record is published flat at its ground level, whatever the converter read, when it is new and
// when it is described again. A channel that is off is not described again, and its request waits until it is on.
TEST(RecordHeader, AGroundedChannelIsPublishedFlatAndAnOffChannelKeepsItsRescaleRequest) {
    constexpr int Points = 100;
    const PublishedRecordsGuard guard;
    std::vector<Code> acquired(Points, 200), published(2 * Points, 0);
    AcqRecordPoints = Points;
    AcqHeaderRefreshed = AcqWorkBufferMask = 0;
    for (int channel = 0; channel < MaxChannels; ++channel) AcqChannelState[channel].display = channel == 0;
    AcqChannelState[0].coupling = Coupling::Ground;
    AcqChannelState[0].position = 20;
    DisplayRecord& record = AcqDisplayRecords[0];
    record.updateCount = 6;
    record.position = 20;
    record.wholeRatio = 1;
    record.samples = acquired;
    AcqSampleRecords[0].sequence = 5;
    AcqSampleRecords[0].samples = published;
    AcqDisplayRecords[1].updateCount = 3;
    AcqSampleRecords[1].sequence = 2;
    AcqChannelRescale = 0x2;

    Acq_ProcessChannelRecords();
    EXPECT_TRUE(
        std::all_of(published.begin(), published.begin() + Points, [](Code code) { return code == CentreCode + 20; }));
    EXPECT_EQ(AcqSampleRecords[0].sequence, 6);
    EXPECT_EQ(AcqSampleRecords[1].sequence, 2) << "a channel that is off is not described";
    EXPECT_EQ(AcqChannelRescale, 0x2u);
    AcqSnapshotRequest.take();

    // Described again at another ground level, the flat record moves with it: left where it was, it would read as a
    // voltage.
    record.position = 40;
    AcqChannelRescale |= 0x1;
    Acq_ProcessChannelRecords();
    EXPECT_TRUE(
        std::all_of(published.begin(), published.begin() + Points, [](Code code) { return code == CentreCode + 40; }));
    EXPECT_EQ(AcqSampleRecords[0].position, 40);
    EXPECT_EQ(AcqChannelRescale, 0x2u);
    AcqSnapshotRequest.take();
}

// A record published in the zoom window carries the rate that it was taken at, as it does outside it: left as the
// record before had them, a record taken at another time base would be timed wrong.
TEST(RecordHeader, AZoomedRecordIsPublishedAtItsOwnSampleRate) {
    constexpr int Points = 100;
    const PublishedRecordsGuard guard;
    std::vector<Code> main(Points, 100), zoom(Points, 100), published(2 * Points, 0);
    AcqRecordPoints = Points;
    AcqHeaderRefreshed = AcqChannelRescale = AcqWorkBufferMask = 0;
    AcqMainTimebase.displayMode = DisplayMode::Zoom;
    for (int channel = 0; channel < MaxChannels; ++channel) AcqChannelState[channel].display = channel == 0;
    DisplayRecord& record = AcqDisplayRecords[0];
    record.updateCount = 4;
    record.wholeRatio = AcqZoomDisplayRecords[0].wholeRatio = 1;
    record.samples = main;
    AcqZoomDisplayRecords[0].samples = zoom;
    record.rateIndex = 7;
    record.sampleRate = 2.5e8f;
    SampleRecord& out = AcqSampleRecords[0];
    out.sequence = 3;
    out.samples = published;
    out.rateIndex = 2;  // of the record before, taken at another time base
    out.sampleRate = 1e6f;

    Acq_ProcessChannelRecords();
    EXPECT_EQ(out.sequence, 4);
    EXPECT_EQ(out.rateIndex, 7);
    EXPECT_EQ(out.sampleRate, 2.5e8f);
    AcqSnapshotRequest.take();
}

// A redrawn roll record whose part in the window is empty is published as it stands, and the channels after it are
// published all the same: stopping the publish there would leave their new records and the math unmeasured.
TEST(RecordHeader, ARecordThatShowsNothingStopsNoOtherChannelsPublish) {
    constexpr int Points = 100;
    const PublishedRecordsGuard guard;
    std::vector<Code> rolled(Points, 90), work(2 * Points, 90), acquired(Points, 150);
    std::vector<Code> published0(2 * Points, 0), published1(2 * Points, 0);
    AcqRecordPoints = Points;
    AcqHeaderRefreshed = AcqChannelRescale = 0;
    AcqWorkBufferMask = ChannelBit(0);
    AcqChannelWorkBuffers[0] = work;
    for (int channel = 0; channel < MaxChannels; ++channel) AcqChannelState[channel].display = channel < 2;
    DisplayRecord& roll = AcqDisplayRecords[0];
    roll.updateCount = 3;
    roll.layoutCode = AcqLayout::Roll;
    roll.recordLength = 40;
    roll.wholeRatio = 1;
    roll.samples = rolled;
    roll.readout.length = Points;
    roll.result = {};  // the window shows none of it
    roll.window = {};
    DisplayRecord& plain = AcqDisplayRecords[1];
    plain.updateCount = 8;
    plain.layoutCode = AcqLayout::Normal;
    plain.wholeRatio = 1;
    plain.samples = acquired;
    AcqSampleRecords[0].sequence = 2;
    AcqSampleRecords[0].samples = published0;
    AcqSampleRecords[1].sequence = 7;
    AcqSampleRecords[1].samples = published1;

    Acq_ProcessChannelRecords();
    EXPECT_EQ(AcqSampleRecords[0].sequence, 3);
    EXPECT_EQ(AcqSampleRecords[1].sequence, 8) << "the next channel is published too";
    EXPECT_TRUE(AcqSnapshotRequest.take().test(Snapshot::AllChannels));
}

// A redrawn record narrower than the window is published on the points where it lies: one point on the point before
// the middle, and moved by as many points as the window has moved since the record was taken.
TEST(RecordHeader, ARedrawnRecordIsPublishedOnThePointsWhereItLies) {
    constexpr int Points = 100;
    const PublishedRecordsGuard guard;
    const HorizontalSettings savedMain = AcqMainTimebase;
    std::vector<Code> samples(Points, 120), work(2 * Points, 120), published(2 * Points, 0);
    AcqRecordPoints = Points;
    AcqMainTimebase.displayMode = DisplayMode::Normal;
    AcqWorkBufferMask = ChannelBit(0);
    AcqChannelWorkBuffers[0] = work;
    for (int channel = 0; channel < MaxChannels; ++channel) AcqChannelState[channel].display = channel == 0;
    DisplayRecord& record = AcqDisplayRecords[0];
    record.layoutCode = AcqLayout::Normal;
    record.samples = samples;
    record.wholeRatio = Points;
    record.shownRatio = Points;  // the whole record on one point
    record.timeRatio = 2;        // the window shows twice the time a division that the record was taken at
    record.horizontalPosition = 100;
    record.result = {.overlap = Overlap::RecordInside, .spanPoints = 1, .recordSamples = Points};
    AcqSampleRecords[0].samples = published;
    for (const auto& [position, first] : {std::pair{50, 499}, {250, 299}, {-460, 1009}}) {
        SCOPED_TRACE(position);
        AcqMainTimebase.position = position;
        record.updateCount = AcqSampleRecords[0].sequence + 1;
        Acq_ProcessChannelRecords();
        EXPECT_EQ(AcqSampleRecords[0].viewFirstPoint, first);
        EXPECT_EQ(AcqSampleRecords[0].viewPoints, first < WindowPoints ? 1 : 0);
        AcqSnapshotRequest.take();
    }
    AcqMainTimebase = savedMain;
}

// A zoom window drawn through its display points is published as points, also where its geometry covers fewer than
// the window's 1000: marked as zoom samples behind the record, it would send readers to samples that are not there.
TEST(RecordHeader, AZoomWindowOfDisplayPointsIsPublishedAsPointsOnly) {
    constexpr int Points = 100;
    const PublishedRecordsGuard guard;
    const HorizontalSettings savedMain = AcqMainTimebase;
    const DisplayRecord savedZoomRecord = AcqZoomDisplayRecords[0];
    std::vector<Code> samples(2 * Points, 120), published(2 * Points, 0);
    AcqRecordPoints = Points;
    AcqMainTimebase.displayMode = DisplayMode::Zoom;
    AcqWorkBufferMask = 0;
    for (int channel = 0; channel < MaxChannels; ++channel) AcqChannelState[channel].display = channel == 0;
    for (DisplayRecord* record : {&AcqDisplayRecords[0], &AcqZoomDisplayRecords[0]}) {
        record->layoutCode = AcqLayout::Zoom;
        record->samples = samples;
        record->shownRatio = 1;
        record->timeRatio = 1;
    }
    AcqDisplayRecords[0].wholeRatio = 1;
    AcqZoomDisplayRecords[0].wholeRatio = 0;
    AcqZoomDisplayRecords[0].shownRatio = 0.5f;
    AcqZoomDisplayRecords[0].expansion = 2;  // two display points a sample
    AcqZoomDisplayRecords[0].window = {.firstSample = 250, .lastSample = 749, .firstPixel = 0, .lastPixel = 749};
    AcqSampleRecords[0].samples = published;
    AcqDisplayRecords[0].updateCount = AcqSampleRecords[0].sequence + 1;
    Acq_ProcessChannelRecords();
    EXPECT_TRUE(AcqSampleRecords[0].flags.test(SampleFlag::UsesPoints));
    EXPECT_FALSE(AcqSampleRecords[0].flags.test(SampleFlag::ZoomFollows));
    EXPECT_EQ(AcqSampleRecords[0].zoomFirstPoint, 250);
    AcqSnapshotRequest.take();
    AcqMainTimebase = savedMain;
    AcqZoomDisplayRecords[0] = savedZoomRecord;
}

// In the zoom screen a redrawn zoom record is published on the points of the zoom window where it lies, moved by as
// many points as the zoom window has moved since it was taken.
TEST(RecordHeader, ARedrawnZoomRecordIsPublishedOnThePointsWhereItLies) {
    constexpr int Points = 100;
    const PublishedRecordsGuard guard;
    const HorizontalSettings savedMain = AcqMainTimebase, savedZoom = AcqZoomTimebase;
    const DisplayRecord savedZoomRecord = AcqZoomDisplayRecords[0];
    std::vector<Code> samples(Points, 120), work(2 * Points, 120), published(2 * Points, 0);
    AcqRecordPoints = Points;
    AcqMainTimebase.displayMode = DisplayMode::Zoom;
    AcqWorkBufferMask = ChannelBit(0);
    AcqChannelWorkBuffers[0] = work;
    for (int channel = 0; channel < MaxChannels; ++channel) AcqChannelState[channel].display = channel == 0;
    for (DisplayRecord* record : {&AcqDisplayRecords[0], &AcqZoomDisplayRecords[0]}) {
        record->layoutCode = AcqLayout::Zoom;
        record->samples = samples;
        record->wholeRatio = record->readout.length = Points;
        record->shownRatio = Points;
        record->timeRatio = 1;
        record->result = {.overlap = Overlap::RecordInside, .spanPoints = 1, .recordSamples = Points};
    }
    AcqZoomDisplayRecords[0].horizontalPosition = 40;
    AcqSampleRecords[0].samples = published;
    for (const auto& [position, first] : {std::pair{40, 499}, {140, 399}}) {
        SCOPED_TRACE(position);
        AcqZoomTimebase.position = position;
        AcqDisplayRecords[0].updateCount = AcqSampleRecords[0].sequence + 1;
        Acq_ProcessChannelRecords();
        EXPECT_EQ(AcqSampleRecords[0].zoomFirstPoint, first);
        EXPECT_EQ(AcqSampleRecords[0].zoomPoints, 1);
        AcqSnapshotRequest.take();
    }
    AcqMainTimebase = savedMain;
    AcqZoomTimebase = savedZoom;
    AcqZoomDisplayRecords[0] = savedZoomRecord;
}

// A channel is described at its own time base in the split view and at the main one otherwise; a reference at the
// one it was saved with, whatever its display record last held.
TEST(RecordHeader, EachSourceIsDescribedAtTheTimeBaseThatAppliesToIt) {
    const HorizontalSettings savedMain = AcqMainTimebase;
    const auto savedWindows = AcqWindowTimebases;
    const ReferencePropertyRecord savedReference = Chan_SourceProperties(TraceSource::Ref2);
    const DisplayRecord savedRecord = AcqDisplayRecords[Index(TraceSource::Ref2)];
    AcqMainTimebase.index = 12;
    AcqWindowTimebases[1].index = 20;
    Chan_SourceProperties(TraceSource::Ref2).timebaseIndex = 7;
    AcqDisplayRecords[Index(TraceSource::Ref2)].timebaseIndex = 30;
    struct Case {
        DisplayMode mode;
        TraceSource source;
        int index;
    };
    for (const Case c :
         {Case{DisplayMode::Normal, TraceSource::Ch2, 12}, Case{DisplayMode::Split, TraceSource::Ch2, 20},
          Case{DisplayMode::Normal, TraceSource::Ref2, 7}}) {
        AcqMainTimebase.displayMode = c.mode;
        EXPECT_EQ(Acq_SourceTimebaseIndex(c.source), c.index) << Index(c.source);
    }
    AcqMainTimebase = savedMain;
    AcqWindowTimebases = savedWindows;
    Chan_SourceProperties(TraceSource::Ref2) = savedReference;
    AcqDisplayRecords[Index(TraceSource::Ref2)] = savedRecord;
}

}  // namespace

// A record with a sample for every point notes where between samples the fetch put the trigger; an average of
// records, whose triggers fell each at its own place, notes none.
TEST(RecordHeader, AStageNotesTheFetchedTriggerFractionExceptInAnAverage) {
    const CountedRecordGuard guard(1);
    const std::uint16_t savedFraction = AcqTriggerFraction;
    const ChannelFilter savedFilter = AcqDisplayFilter[1];
    AcqDisplayFilter[1].enabled = false;
    const struct {
        const char* name;
        ChannelStage stage;
        int fraction;
    } cases[]{{"plain", Acq_ChannelStage, 1234},
              {"averaged", Acq_ChannelStageAveraged, 0},
              {"filtered", Acq_ChannelStageFiltered, 1234}};
    for (const auto& c : cases) {
        Acq_SetTriggerFraction(1234);
        AcqDisplayRecords[1].triggerFraction = 99;
        EXPECT_TRUE(c.stage(1, AcqSourceHorizontal[1])) << c.name;
        EXPECT_EQ(AcqDisplayRecords[1].triggerFraction, c.fraction) << c.name;
    }
    AcqTriggerFraction = savedFraction;
    AcqDisplayFilter[1] = savedFilter;
}

// Every stage describes the zoom record with the acquisition that it holds, the filtered one too: a zoom record left
// with an older record's length and rate would be read short or long and timed wrong.
TEST(RecordHeader, EveryStageDescribesTheZoomRecordWithItsOwnAcquisition) {
    const CountedRecordGuard guard(2);
    const int savedPoints = AcqRecordPoints;
    const HorizontalRecord savedPlan = AcqSourceHorizontal[2];
    const ChannelFilter savedFilter = AcqDisplayFilter[2];
    AcqDisplayFilter[2].enabled = false;
    for (const ChannelStage stage : {Acq_ChannelStage, Acq_ChannelStageAveraged, Acq_ChannelStageFiltered}) {
        AcqZoomDisplayRecords[2].recordLength = 1;
        AcqZoomDisplayRecords[2].sampleRate = 1;
        AcqRecordPoints = 0;  // no samples to copy
        AcqSourceHorizontal[2].sampleRate = 2.5e9f;
        AcqHeaderRefreshPending |= 4u;
        stage(2, AcqSourceHorizontal[2]);
        EXPECT_EQ(AcqZoomDisplayRecords[2].recordLength, 0);
        EXPECT_FLOAT_EQ(AcqZoomDisplayRecords[2].sampleRate, 2.5e9f);
    }
    AcqRecordPoints = savedPoints;
    AcqSourceHorizontal[2] = savedPlan;
    AcqDisplayFilter[2] = savedFilter;
}

// The digital record goes to the measurements with the channels' records, before them: the publish takes it into the
// measurement snapshot, and in the zoom state its zoom record with it.
TEST(RecordHeader, ThePublishTakesTheDigitalRecordsIntoTheMeasurementSnapshot) {
    const PublishedRecordsGuard guard;
    const LaSettingsRecord settings = LaSettingsBlock;
    HwPresence.laModule = true;
    LaChannelCount = 8;
    LaSettingsBlock.channels[2].on = true;
    for (const DisplayMode mode : {DisplayMode::Normal, DisplayMode::Zoom}) {
        const bool zoomed = mode == DisplayMode::Zoom;
        SCOPED_TRACE(zoomed ? "zoom" : "normal");
        AcqMainTimebase.displayMode = mode;
        {
            const std::scoped_lock lock(LaRecordLock);
            for (DigitalRecord* record : {&LaMainRecord, &LaZoomRecord}) {
                record->samples.assign(400, 0x4);
                record->length = 400;
                ++record->sequence;
            }
        }
        Acq_ProcessChannelRecords();
        const std::scoped_lock lock(LaSnapshotMutex, LaRecordLock);
        EXPECT_EQ(LaMeasurementSnapshot.main.sequence, LaMainRecord.sequence);
        EXPECT_EQ(LaMeasurementSnapshot.zoomed, zoomed);
        if (zoomed) {
            EXPECT_EQ(LaMeasurementSnapshot.zoom.sequence, LaZoomRecord.sequence);
        }
    }
    LaMeasurementSnapshot = {};
    {
        const std::scoped_lock lock(LaRecordLock);
        LaMainRecord = {};
        LaZoomRecord = {};
    }
    HwPresence.laModule = false;
    LaChannelCount = 0;
    LaSettingsBlock = settings;
}
