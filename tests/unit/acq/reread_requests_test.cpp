// Which windows and channels of a stopped record are read out of memory again, by the requests that steps raised.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <functional>
#include <span>
#include <tuple>
#include <vector>

#include "scope/acq/engine_state.h"
#include "scope/acq/pass_steps.h"
#include "scope/acq/rate_tables.h"
#include "scope/acq/redisplay.h"
#include "scope/acq/saved_copies.h"
#include "scope/calibration/calibration.h"
#include "scope/core/physical_memory.h"
#include "scope/core/search_request.h"
#include "scope/horizontal/run_state.h"
#include "scope/hw/acq_images.h"
#include "scope/hw/readout.h"
#include "scope/hw/streams.h"
#include "scope/hw/volts_per_div.h"
#include "scope/search/search_settings.h"
#include "sim/board.h"
#include "unit/sim/capture_rig.h"

namespace {

struct Requests : testing::Test {
    void SetUp() override {
        saved_ = {AcqMainTimebase.displayMode, AcqRecordPoints};
        AcqMainTimebase.displayMode = DisplayMode::Normal;
        AcqRecordPoints = 1 << 30;  // every record is read whole
        AcqRereadRequest = {};
    }
    void TearDown() override {
        AcqMainTimebase.displayMode = saved_.mode;
        AcqRecordPoints = saved_.points;
        AcqRereadRequest = {};
    }
    struct {
        DisplayMode mode;
        int points;
    } saved_{};
};

TEST_F(Requests, AChannelsRequestReadsThatChannelAlone) {
    struct Case {
        const char* name;
        Flags<Reread> raised;
        unsigned channels;
        bool reread;
        unsigned channelsAfter;
        Flags<Reread> left;
    };
    const Flags<Reread> averages01 = RereadOfChannels(Reread::Average, 0b11);
    for (const Case& c : std::initializer_list<Case>{
             {"nothing asked", {}, 0b1111, false, 0b1111, {}},
             {"channel 3's filter", RereadOf(Reread::Filter, 2), 0b1111, true, 0b0100, {}},
             {"a segment", Reread::Segment, 0b0011, true, 0b0011, {}},
             {"offsets written", Reread::Offsets, 0b0011, true, 0b0011, {}},
             // Averages one channel a call: the later ones, and what lies behind them, wait for the next.
             {"two averages", averages01 | Reread::RecordLength, 0b1111, true, 0b1111,
              RereadOf(Reread::Average, 1) | Reread::RecordLength},
             {"the second average", RereadOf(Reread::Average, 1) | Reread::RecordLength, 0b1111, true, 0b1110,
              Reread::RecordLength},
             {"the zoom window's request", Reread::ZoomEntered, 0b0001, false, 0b0001, Reread::ZoomEntered},
         }) {
        SCOPED_TRACE(c.name);
        AcqRereadRequest = c.raised;
        unsigned channels = c.channels;
        EXPECT_EQ(Acq_TakeRereadRequests(AcqMainStream, channels), c.reread);
        EXPECT_EQ(channels, c.channelsAfter);
        EXPECT_EQ(AcqRereadRequest, c.left);
    }
}

TEST_F(Requests, ZoomedEveryWindowIsReadAndChannelRequestsWait) {
    AcqMainTimebase.displayMode = DisplayMode::Zoom;
    const Flags<Reread> channelRequests = RereadOf(Reread::Filter, 1) | RereadOf(Reread::Average, 3);
    AcqRereadRequest = channelRequests | Reread::ZoomEntered | Reread::Segment | Reread::RecordLength;
    unsigned channels = 0b0001;
    EXPECT_TRUE(Acq_TakeRereadRequests(AcqMainStream, channels));
    EXPECT_EQ(AcqRereadRequest, channelRequests | Reread::ZoomEntered) << "the zoom window's request is its own";
    EXPECT_TRUE(Acq_TakeRereadRequests(AcqZoomStream, channels));
    EXPECT_EQ(AcqRereadRequest, channelRequests);
    EXPECT_EQ(channels, 0b0001u);
}

// A readout that is decimated under the record length in force is always read again.
TEST_F(Requests, ADecimatedReadoutIsAlwaysReadAgain) {
    const int savedLength = AcqMemoryLength;
    AcqRecordPoints = 1000;
    for (const int memory : {1000, 1001}) {
        AcqMemoryLength = memory;
        unsigned channels = 0b0001;
        EXPECT_EQ(Acq_TakeRereadRequests(AcqMainStream, channels), memory > AcqRecordPoints) << memory;
    }
    AcqMemoryLength = savedLength;
}

// The requests answer by the record length in force: a stopped record taken decimated under another record length
// asks for no re-read here, and is read again when it is placed, by its own decimation.
TEST_F(Requests, TheRequestsAnswerByTheRecordLengthInForce) {
    constexpr int Column = 15;
    const DisplayRecord savedRecord = AcqDisplayRecords[0];
    const int savedLength = AcqMemoryLength;
    AcqRecordPoints = AcqMemoryLength = 1000;
    AcqDisplayRecords[0].column = Column;
    ASSERT_GT(Acq_ColumnMemoryLength(Column), AcqRecordPoints);
    unsigned channels = 0b0001;
    EXPECT_FALSE(Acq_TakeRereadRequests(AcqMainStream, channels));
    EXPECT_EQ(channels, 0b0001u);
    AcqDisplayRecords[0] = savedRecord;
    AcqMemoryLength = savedLength;
}

// The held samples stand for the main window only where they are the whole undecimated record that the window reads,
// no wider than the window; a request of rewritten offsets is taken by the question, and other requests are left.
TEST_F(Requests, TheHeldSamplesStandForTheMainWindowOnlyWhileTheyAreWhatItShows) {
    const int savedMemory = AcqMemoryLength;
    struct Case {
        const char* name;
        int memory;
        std::int64_t points, readLength, span;
        Flags<Reread> raised;
        bool reread;
        Flags<Reread> left;
    };
    for (const Case& c : std::initializer_list<Case>{
             {"held as read", 1000, 1000, 1000, 1000, Reread::Segment, false, Reread::Segment},
             {"one point wider than the window", 1000, 1000, 1000, 1001, {}, true, {}},
             {"another read length", 1000, 1000, 500, 1000, {}, true, {}},
             {"a decimated readout", 2000, 1000, 1000, 1000, {}, true, {}},
             {"offsets rewritten", 1000, 1000, 1000, 1000, Reread::Offsets | Reread::Segment, true, Reread::Segment},
         }) {
        SCOPED_TRACE(c.name);
        AcqRecordPoints = 1000;
        AcqMemoryLength = c.memory;
        AcqRereadRequest = c.raised;
        EXPECT_EQ(Acq_NeedsMainReread(true, c.points, c.readLength, c.span), c.reread);
        EXPECT_EQ(AcqRereadRequest, c.left);
    }
    AcqMainTimebase.displayMode = DisplayMode::Zoom;
    EXPECT_TRUE(Acq_NeedsMainReread(false, 1000, 1000, 1000)) << "the zoom window";
    AcqMemoryLength = savedMemory;
}

// A record whose segment is no longer stored is neither read nor fitted: its readout has no step, and the window has
// nothing of it to overlap.
TEST_F(Requests, ARecordWhoseSegmentIsGoneIsNotPlaced) {
    constexpr int Column = 15;
    Hw_CreateStreamObjects();
    Hw_ResetStreamSegments(Column);
    for (const AcqLayout layout : {AcqLayout::Normal, AcqLayout::Roll}) {
        SCOPED_TRACE(static_cast<int>(layout));
        DisplayRecord record;
        record.layoutCode = layout;
        record.column = Column;
        record.source = TraceSource::Ch2;
        record.readout = {.step = 5, .length = 1000};
        record.result.overlap = Overlap::RollWindowOverEnd;
        const WindowPlan window{.state = {.timebase = 12}, .readoutLength = 1000, .currentStream = Column};
        const auto place = layout == AcqLayout::Roll ? Acq_PlaceReadoutKind16 : Acq_PlaceReadout;
        EXPECT_EQ(place(window, record, ChannelBit(1), AllChannelsMask, AcqMainStream), std::nullopt);
        EXPECT_EQ(record.readout.step, 0);
        EXPECT_EQ(record.result.overlap, Overlap::None);
    }
}

// A roll window that shows none of its record's data reads the record's segment as it stands, where the record lies
// in the stream in force; a record of another stream has nothing to read then.
TEST_F(Requests, ARollWindowThatShowsNoneOfItsDataReadsItsSegmentAsItStands) {
    constexpr int Column = 15, Held = 3000, Untouched = 8;
    CaptureRig rig;
    platform::InstallBoard(rig.board);
    const std::array savedBuffers{AcqMainStream, AcqZoomStream, AcqOverviewStream};
    Sys_OpenPhysMem();
    Hw_CreateReadoutBuffers();
    Hw_CreateStreamObjects();
    Hw_ResetStreamSegments(Column);
    StreamObject& stream = Hw_GetStreamObject(Column);
    stream.kind = StreamKind::Roll;
    stream.recordLength = Acq_ColumnMemoryLength(Column);
    const SegmentRecord stored{.step = 1, .length = Held, .readoutStart = stream.recordLength - Held};
    Hw_SetStreamSegmentRange(Column, 0, 1, &stored);
    std::vector<Code> samples(Acq_ColumnMemoryLength(Column));

    const struct {
        const char* name;
        int currentStream;
        bool reads;
        int lengthRead;
    } cases[] = {{"the stream in force", Column, true, Held}, {"another stream", Column - 3, false, Untouched}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DisplayRecord record{.source = TraceSource::Ch1,
                             .updateCount = 1,
                             .layoutCode = AcqLayout::Roll,
                             .recordLength = Held,
                             .column = Column,
                             .timebaseIndex = 24,
                             .preDecimation = 1,
                             .samplesPerPoint = Acq_SamplesPerPoint(Column, 24)};
        record.samples = samples;
        // Far to the left of the data, which fill the end of the record.
        const WindowPlan window{.state = {.timebase = 24, .position = -1'000'000},
                                .readoutLength = Acq_ColumnReadoutLength(Column),
                                .currentStream = c.currentStream};
        AcqMainStream.length = Untouched;
        const auto read = Acq_PlaceReadoutKind16(window, record, ChannelBit(0), ChannelBit(0), AcqMainStream);
        EXPECT_EQ(read, c.reads ? ChannelBit(0) : 0u);
        EXPECT_EQ(record.result.overlap, Overlap::None);
        EXPECT_EQ(record.readout.length, 0);
        EXPECT_EQ(AcqMainStream.length, c.lengthRead);
    }
    Hw_ResetStreamSegments(Column);
    // The main and zoom buffers lay in the rig's memory; the overview's is the heap's, given back here.
    Hw_FreeReadoutBuffer(&AcqOverviewStream);
    AcqMainStream = savedBuffers[0];
    AcqZoomStream = savedBuffers[1];
    AcqOverviewStream = savedBuffers[2];
}

// Channels with records of column 15 on the screen, over one stored segment of that column; what the tests change is
// put back after each.
struct StoredRecords : Requests {
    static constexpr int Column = 15;

    void SetUp() override {
        Requests::SetUp();
        platform::InstallBoard(board_);
        kept_ = {AcqDisplayRecords,     AcqChannelState,    AcqSavedCopy,
                 AcqChannelWorkBuffers, AcqWindowTimebases, AcqMainTimebase};
        Hw_CreateStreamObjects();
        Hw_ResetStreamSegments(Column);
        for (auto& channel : AcqChannelState) channel.display = 0;
    }
    void TearDown() override {
        Acq_DropChannelCopies();
        AcqDisplayRecords = kept_.records;
        AcqChannelState = kept_.channels;
        AcqSavedCopy = kept_.copies;
        AcqChannelWorkBuffers = kept_.work;
        AcqWindowTimebases = kept_.windows;
        AcqMainTimebase = kept_.timebase;
        AcqChannelRedisplay = 0;
        Hw_ResetStreamSegments(Column);
        Requests::TearDown();
    }

    // The column's stream of this kind, holding one segment, which `stored` makes for the stream's length.
    static void StoreSegment(StreamKind kind, const std::function<SegmentRecord(int streamLength)>& stored) {
        StreamObject& stream = Hw_GetStreamObject(Column);
        stream.kind = kind;
        stream.recordLength = Acq_ColumnMemoryLength(Column);
        const SegmentRecord segment = stored(stream.recordLength);
        Hw_SetStreamSegmentRange(Column, 0, 1, &segment);
    }

    // The channel shown with a record of this layout and length at timebase 24, over these samples, with its saved copy
    // over `copy`.
    static DisplayRecord& Show(int channel, AcqLayout layout, int recordLength, std::span<Code> samples,
                               std::span<Code> copy) {
        DisplayRecord& record = AcqDisplayRecords[channel];
        record = {.source = ChannelSource(channel),
                  .updateCount = 1,
                  .layoutCode = layout,
                  .recordLength = recordLength,
                  .column = Column,
                  .timebaseIndex = 24,
                  .preDecimation = 1,
                  .samplesPerPoint = Acq_SamplesPerPoint(Column, 24)};
        record.samples = samples;
        AcqChannelState[channel].display = 1;
        AcqChannelState[channel].scaleIndex = record.scaleIndex;
        AcqSavedCopy[channel] = copy;
        AcqSavedCopyLength[channel] = static_cast<int>(copy.size());
        return record;
    }

    static SegmentRecord WholeStream(int length) { return {.step = 1, .length = length, .triggerAddress = length / 2}; }

private:
    sim::Board board_{MaxChannels};
    struct {
        decltype(AcqDisplayRecords) records;
        decltype(AcqChannelState) channels;
        decltype(AcqSavedCopy) copies;
        decltype(AcqChannelWorkBuffers) work;
        decltype(AcqWindowTimebases) windows;
        HorizontalSettings timebase;
    } kept_{};
};

// Channels acquired together are placed together: the first of them works out where the window's readout lies, and
// the others take its readout and its window result as they stand, whatever their own records held before. Averages
// are rebuilt from their saved copies, each from its own.
TEST_F(StoredRecords, ChannelsAcquiredTogetherTakeTheFirstOnesPlacement) {
    constexpr int Held = 3000, Points = 10'000;
    StoreSegment(StreamKind::Roll,
                 [](int length) { return SegmentRecord{.step = 1, .length = Held, .readoutStart = length - Held}; });
    AcqRecordPoints = Points;

    std::vector<std::vector<Code>> samples(2, std::vector<Code>(Points));
    std::vector<std::vector<Code>> copies{std::vector<Code>(Held, 10), std::vector<Code>(Held, 20)};
    for (int channel : {0, 1}) Show(channel, AcqLayout::Roll, Held, samples[channel], copies[channel]);
    // Left by another placement, and taken at another position: only the first channel's record counts.
    AcqDisplayRecords[1].readout = {.step = 7, .length = 5, .readoutStart = 99};
    AcqDisplayRecords[1].result.overshoot = 1234;
    AcqDisplayRecords[1].horizontalPosition = 700;
    AcqChannelRedisplay = RedisplayFor(Redisplay::Main, 0b11);
    AcqRereadRequest = Reread::Segment;

    Acq_RereadChannelWindows();
    const DisplayRecord& first = AcqDisplayRecords[0];
    const DisplayRecord& second = AcqDisplayRecords[1];
    EXPECT_GT(first.readout.step, 0);
    EXPECT_EQ(second.readout.step, first.readout.step);
    EXPECT_EQ(second.readout.length, first.readout.length);
    EXPECT_EQ(second.readout.readoutStart, first.readout.readoutStart);
    EXPECT_EQ(second.recordLength, first.recordLength);
    EXPECT_EQ(second.result.overshoot, first.result.overshoot);
    EXPECT_EQ(second.result.overlap, first.result.overlap);
    EXPECT_EQ(samples[0].back(), 10);
    EXPECT_EQ(samples[1].back(), 20);
}

// The split windows have a timebase each: each channel's record is placed by its own window, not by the first one's.
TEST_F(StoredRecords, EachSplitWindowPlacesItsOwnChannel) {
    constexpr int Points = 1000;
    StoreSegment(StreamKind::Normal, WholeStream);
    AcqRecordPoints = Points;
    AcqMainTimebase.displayMode = DisplayMode::Split;

    std::vector<std::vector<Code>> samples(2, std::vector<Code>(Points));
    std::vector<Code> copy(Points, 10);
    for (int channel : {0, 1}) {
        Show(channel, AcqLayout::SplitWindows, Points, samples[channel], copy);
        AcqWindowTimebases[channel] = {.index = 24, .position = channel == 0 ? 0 : 3000};
    }
    AcqChannelRedisplay = RedisplayFor(Redisplay::Main, 0b11);
    AcqRereadRequest = Reread::Segment;

    Acq_RereadChannelWindows();
    const DisplayRecord& first = AcqDisplayRecords[0];
    const DisplayRecord& second = AcqDisplayRecords[1];
    EXPECT_GT(first.readout.step, 0);
    EXPECT_GT(second.readout.step, 0);
    EXPECT_NE(std::tuple(second.readout.readoutStart, second.result.overshoot),
              std::tuple(first.readout.readoutStart, first.result.overshoot));
}

// A record of fewer samples than points, redrawn at another vertical scale, has its samples fitted to that scale in
// the channel's work buffer as well as its interpolated points: the published record and the mask test read them.
TEST_F(StoredRecords, ASparseRecordRedrawnAtAnotherScaleFitsItsSamplesToo) {
    constexpr int Points = 1000, Above = 20;
    StoreSegment(StreamKind::Normal, WholeStream);
    AcqRecordPoints = Points;
    AcqMainTimebase.index = 18;

    std::vector<Code> samples(Points), work(2 * Points, 7);
    std::vector<Code> copy(Points, static_cast<Code>(GroundCode(0) + Above));
    DisplayRecord& record = Show(0, AcqLayout::Normal, Points, samples, copy);
    record.scaleIndex = 5;
    AcqChannelState[0].scaleIndex = 4;
    AcqChannelWorkBuffers[0] = work;
    AcqChannelRedisplay = RedisplayFor(Redisplay::Main, 0b1) | RedisplayFor(Redisplay::Vertical, 0b1);
    AcqRereadRequest = Reread::Segment;

    Acq_PostProcessRecords();
    ASSERT_EQ(record.wholeRatio, 0) << "the record is sparse at this timebase";
    const float gain = Hw_VoltsPerDivFine(5, 0) / Hw_VoltsPerDivFine(4, 0);
    EXPECT_NEAR(work[Points - 1], GroundCode(0) + Above * gain, 1);
}

// A redraw of channels that hold no record leaves nothing for the display to take, and no request behind.
TEST_F(Requests, ARedrawOfChannelsWithoutARecordLeavesNothingToShow) {
    const auto savedRecords = AcqDisplayRecords;
    for (DisplayRecord& record : AcqDisplayRecords) record.updateCount = 0;
    AcqChannelRedisplay = RedisplayFor(Redisplay::Main, 0b11) | RedisplayFor(Redisplay::Vertical, 0b1);
    Acq_PostProcessRecords();
    EXPECT_EQ(AcqChannelRedisplay, 0u);
    AcqDisplayRecords = savedRecords;
}

// The stored record is drawn again only in a turn that allows it; a calibration leaves the requests for a later turn
// instead of dropping them. A board that draws the records by itself does not hold them back.
TEST(RedisplayTurn, RequestsWaitForATurnThatServesThem) {
    struct Case {
        const char* name;
        unsigned requests;
        bool calibrating, armed, freeRunning, due;
    };
    const Case cases[] = {
        {"a main request", RedisplayFor(Redisplay::Main, 0b1), false, true, false, true},
        {"a vertical change", RedisplayFor(Redisplay::Vertical, 0b10), false, true, false, true},
        {"a zoom request", RedisplayFor(Redisplay::Zoom, 0b1000), false, true, false, true},
        {"none", 0, false, true, false, false},
        {"while calibrating", RedisplayFor(Redisplay::Main), true, true, false, false},
        {"disarmed", RedisplayFor(Redisplay::Main), false, false, false, false},
        {"running freely", RedisplayFor(Redisplay::Main), false, true, true, true},
    };
    for (const Case& c : cases) {
        AcqChannelRedisplay = c.requests;
        CalRunning = c.calibrating;
        AcqArmEnable = c.armed;
        AcqFreeRunning = c.freeRunning;
        EXPECT_EQ(Acq_RedisplayDue(), c.due) << c.name;
        EXPECT_EQ(AcqChannelRedisplay, c.requests) << c.name;
    }
    CalRunning = AcqFreeRunning = false;
    AcqArmEnable = true;
    AcqChannelRedisplay = 0;
}

// The saved copies' tests change the records, the channels, the layout and the copies; each is put back as it was,
// the copies the test made dropped.
class SavedCopies : public testing::Test {
protected:
    void TearDown() override {
        Acq_DropChannelCopies();
        AcqRecordPoints = savedPoints;
        AcqWorkBufferMask = savedWorkMask;
        AcqSavedCopy = savedCopies;
        AcqDisplayRecords = savedRecords;
        AcqZoomDisplayRecords = savedZoomRecords;
        AcqChannelState = savedChannels;
        AcqLayoutCode = savedLayout;
        AcqMainStep = savedMainStep;
        AcqZoomStep = savedZoomStep;
    }

    // A readout of `points` samples of `column` about the record's middle, every `step` samples of memory, whose
    // samples hold the number of their memory sample; channel 0 alone is on, and its copy is saved.
    void SaveRamp(int column, int step, int points) {
        first = (Acq_ColumnMemoryLength(column) - points * step) / 2;
        ramp.resize(static_cast<std::size_t>(points));
        copy.assign(ramp.size(), 0);
        for (std::size_t i = 0; i < ramp.size(); ++i) ramp[i] = Sample(first + step * static_cast<int>(i));
        AcqDisplayRecords[0] = {.source = ChannelSource(0), .updateCount = 1, .recordLength = points, .column = column};
        AcqDisplayRecords[0].preDecimation = step;
        AcqDisplayRecords[0].samples = ramp;
        for (int channel = 0; channel < MaxChannels; ++channel) AcqChannelState[channel].display = channel == 0;
        AcqSavedCopy[0] = copy;
        AcqWorkBufferMask = 0;
        AcqRecordPoints = points;
        Acq_SaveChannelCopies();
    }

    static Code Sample(int memorySample) { return static_cast<Code>(memorySample % 4096); }

    int first = 0;  // the memory sample of the saved readout's first sample
    // Gives a window's record of channel 0 a readout buffer of `points` that holds `held` samples.
    static void GiveReadout(DisplayRecord& record, std::vector<Code>& buffer, int points, int held) {
        buffer.assign(static_cast<std::size_t>(points), Code{7});
        record.samples = buffer;
        record.recordLength = held;
    }

    std::vector<Code> ramp, copy;

private:
    decltype(AcqDisplayRecords) savedRecords = AcqDisplayRecords;
    decltype(AcqZoomDisplayRecords) savedZoomRecords = AcqZoomDisplayRecords;
    decltype(AcqChannelState) savedChannels = AcqChannelState;
    decltype(AcqSavedCopy) savedCopies = AcqSavedCopy;
    unsigned savedWorkMask = AcqWorkBufferMask;
    int savedPoints = AcqRecordPoints;
    AcqLayout savedLayout = AcqLayoutCode;
    std::int32_t savedMainStep = AcqMainStep, savedZoomStep = AcqZoomStep;
};

// When an acquisition stops, each channel that is on keeps the first AcqRecordPoints samples of its record; the
// copies of a channel that is off are dropped.
TEST_F(SavedCopies, EachChannelThatIsOnKeepsTheFirstReadoutOfItsRecord) {
    std::vector<std::vector<Code>> samples(MaxChannels), copies(MaxChannels, std::vector<Code>(8, 99));
    for (int channel = 0; channel < MaxChannels; ++channel) {
        samples[channel].assign(8, static_cast<Code>(10 * (channel + 1)));
        DisplayRecord& record = AcqDisplayRecords[channel];
        record = {.source = ChannelSource(channel), .updateCount = 1, .recordLength = 8};
        record.samples = samples[channel];
        AcqChannelState[channel].display = channel != 3;
        AcqSavedCopy[channel] = copies[channel];
        AcqSavedCopyLength[channel] = 8;  // left from an earlier acquisition
    }
    AcqRecordPoints = 5;

    Acq_SaveChannelCopies();
    for (int channel : {0, 1, 2}) {
        EXPECT_EQ(AcqSavedCopyLength[channel], 5) << channel;
        const auto value = static_cast<Code>(10 * (channel + 1));
        EXPECT_EQ(copies[channel], (std::vector<Code>{value, value, value, value, value, 99, 99, 99})) << channel;
    }
    EXPECT_FALSE(Acq_HasSavedCopy(3));
    EXPECT_EQ(copies[3].front(), 99);
}

// An average exists only in the display records, so stopping keeps each channel's record as its copy, for the
// redraws while stopped to start from; dropping them at the stop would have those redraws show one acquisition read
// from memory. A stop outside average acquisition drops the copies, since memory holds the records.
TEST_F(SavedCopies, StoppingAnAverageKeepsTheCopiesAndAnyOtherStopDropsThem) {
    const auto savedSettings = AcqChannelAcqSettings;
    const auto savedMask = AcqIndependentMask;
    const RunMode savedRun = RunState;
    AcqChannelState[0].display = true;
    AcqRecordPoints = 6;
    std::vector<Code> samples(6, Code{42}), copy(6, Code{0});
    for (const auto& [mode, kept] : {std::pair{AcquireMode::Average, true}, {AcquireMode::Sample, false}}) {
        std::ranges::fill(copy, Code{0});
        AcqDisplayRecords[0] = {.source = TraceSource::Ch1, .updateCount = 3, .recordLength = 6};
        AcqDisplayRecords[0].samples = samples;
        AcqSavedCopy[0] = copy;
        AcqSavedCopyLength[0] = 6;
        AcqWorkBufferMask = 0;
        AcqChannelAcqSettings[0].mode = mode;
        AcqIndependentMask = ChannelBit(0);
        RunState = RunMode::Stopped;
        Acq_ApplyRunState();
        EXPECT_EQ(Acq_HasSavedCopy(0), kept) << static_cast<int>(mode);
        EXPECT_EQ(copy == samples, kept);
    }
    RunState = savedRun;
    AcqIndependentMask = savedMask;
    AcqChannelAcqSettings = savedSettings;
}

// The main window of the normal layout is rebuilt from the copy where each readout sample lies in memory: the readout
// that the copy was saved from is the copy, a slower time base takes every other sample of it, and a readout past the
// copy's end repeats its last sample. Handing back a copy of a full readout whatever the step would put the samples
// of one time base on the points of another. The samples go to the end of the readout, as a readout from memory
// would, and the main step is noted.
TEST_F(SavedCopies, TheMainWindowIsRebuiltWhereEachReadoutSampleLies) {
    constexpr int Column = 15;
    constexpr int Points = 1000;
    SaveRamp(Column, 1, Points);
    ASSERT_EQ(AcqSavedCopyLength[0], Points);
    const int last = first + Points - 1;  // the copy's last sample
    AcqLayoutCode = AcqLayout::Normal;
    std::vector<Code> readout;

    struct Case {
        const char* name;
        int from, step, held;
        std::vector<int> expected;  // the memory samples of the first samples rebuilt
    };
    for (const Case& c : std::initializer_list<Case>{
             {"the saved readout", first, 1, Points, {first, first + 1, first + 2}},
             {"a slower time base", first, 2, Points, {first, first + 2, first + 4, first + 6}},
             {"fewer samples held", first + 400, 1, 3, {first + 400, first + 401, first + 402}},
             {"past the copy's end", last - 1, 1, 4, {last - 1, last, last, last}},
         }) {
        SCOPED_TRACE(c.name);
        GiveReadout(AcqDisplayRecords[0], readout, Points, c.held);
        Acq_RebuildFromSavedCopies(AcqMainStream, ChannelBit(0), c.step, c.from);
        EXPECT_EQ(AcqMainStep, c.step);
        const auto out = std::span(readout).last(static_cast<std::size_t>(c.held));
        for (std::size_t k = 0; k < c.expected.size(); ++k) EXPECT_EQ(out[k], Sample(c.expected[k])) << k;
        EXPECT_TRUE(std::ranges::all_of(std::span(readout).first(readout.size() - out.size()), [](Code sample) {
            return sample == 0;
        })) << "the points before the rebuilt samples are cleared";
    }
}

// A copy saved from a readout of every second sample is thinned by memory samples too: a readout of every fourth
// sample takes every second sample of the copy, and not every fourth. The split windows have time bases of their own,
// which change while the acquisition is stopped, and their main readouts are rebuilt as the normal layout's; the zoom
// layout's main readout is left to the zoom window's rebuild, which only notes the main step.
TEST_F(SavedCopies, ACopyOfADecimatedReadoutIsThinnedByMemorySamples) {
    constexpr int Column = 15;
    SaveRamp(Column, 2, Acq_ColumnMemoryLength(Column) / 2);
    std::vector<Code> readout;
    for (const AcqLayout layout : {AcqLayout::Normal, AcqLayout::SplitWindows, AcqLayout::Zoom}) {
        AcqLayoutCode = layout;
        GiveReadout(AcqDisplayRecords[0], readout, 4, 4);
        Acq_RebuildFromSavedCopies(AcqMainStream, ChannelBit(0), 4, 0);
        EXPECT_EQ(AcqMainStep, 4);
        const std::vector<Code> expected =
            layout == AcqLayout::Zoom ? std::vector<Code>(4, 7) : std::vector<Code>{0, 4, 8, 12};
        EXPECT_EQ(readout, expected) << "layout " << static_cast<int>(layout);
    }
}

// The zoom window's rebuild: with a decimated main window both readouts are taken again from the copy, the main one
// from where the main window's rebuild put it and the zoom one from its start. With the main window undecimated the
// main readout is left as it is; the zoom one is the main readout where there is no copy, and otherwise the part of
// the copy under the zoom window, not the copy's start, which would show the main window's span in the zoom window.
TEST_F(SavedCopies, TheZoomWindowIsRebuiltFromTheCopyOrTheMainReadout) {
    constexpr int Column = 15;
    const int depth = Acq_ColumnMemoryLength(Column);
    SaveRamp(Column, 1, depth);
    AcqLayoutCode = AcqLayout::Zoom;
    std::vector<Code> main, zoom;
    AcqZoomDisplayRecords[0] = AcqDisplayRecords[0];

    GiveReadout(AcqDisplayRecords[0], main, 4, 4);
    GiveReadout(AcqZoomDisplayRecords[0], zoom, 4, 4);
    Acq_RebuildFromSavedCopies(AcqMainStream, ChannelBit(0), 8, 16);
    Acq_RebuildFromSavedCopies(AcqZoomStream, ChannelBit(0), 2, 4000);
    EXPECT_EQ(AcqZoomStep, 2);
    EXPECT_EQ(main, (std::vector<Code>{16, 24, 32, 40}));
    EXPECT_EQ(zoom, (std::vector<Code>{Sample(4000), Sample(4002), Sample(4004), Sample(4006)}));

    GiveReadout(AcqDisplayRecords[0], main, 4, 4);
    GiveReadout(AcqZoomDisplayRecords[0], zoom, 4, 4);
    Acq_RebuildFromSavedCopies(AcqMainStream, ChannelBit(0), 1, 0);
    Acq_RebuildFromSavedCopies(AcqZoomStream, ChannelBit(0), 1, 4000);
    EXPECT_EQ(main, std::vector<Code>(4, 7));
    EXPECT_EQ(zoom, (std::vector<Code>{Sample(4000), Sample(4001), Sample(4002), Sample(4003)}));

    Acq_DropChannelCopies();
    std::ranges::copy(std::vector<Code>{1, 2, 3, 4}, main.begin());
    GiveReadout(AcqZoomDisplayRecords[0], zoom, 4, 4);
    Acq_RebuildFromSavedCopies(AcqZoomStream, ChannelBit(0), 1, 4000);
    EXPECT_EQ(zoom, main);

    // Without a copy, a decimated main window leaves both readouts as they are.
    Acq_RebuildFromSavedCopies(AcqMainStream, ChannelBit(0), 8, 16);
    Acq_RebuildFromSavedCopies(AcqZoomStream, ChannelBit(0), 2, 4000);
    EXPECT_EQ(main, (std::vector<Code>{1, 2, 3, 4}));
    EXPECT_EQ(zoom, main);
}

// A stopped record that is drawn again is offered to search and decoding, which read its overview at once when they
// have not seen it; while the capture runs they wait for the records that it brings.
TEST_F(Requests, ARedrawnStoppedRecordIsOfferedToSearchAndDecoding) {
    sim::Board board{MaxChannels};
    platform::InstallBoard(board);
    const auto savedRecords = AcqDisplayRecords;
    const auto savedChannels = AcqChannelState;
    const auto savedSearch = SearchSettings.on;
    const unsigned savedRun = AcqIndependentMask;
    Hw_CreateStreamObjects();
    for (auto& channel : AcqChannelState) channel.display = 0;
    AcqChannelState[1].display = 1;
    AcqDisplayRecords[1] = {.source = TraceSource::Ch2, .updateCount = 3};
    SearchSettings.on = 1;
    DriveModeLongRecord = true;
    for (const unsigned run : {0u, AcqRunning}) {
        AcqIndependentMask = run;
        Acq_FetchedDataState.clear(DataState::HeldAnalog);
        AcqChannelRedisplay = RedisplayFor(Redisplay::Main, ChannelBit(1));
        Acq_RereadChannelWindows();
        EXPECT_EQ(Acq_FetchedDataState.test(DataState::HeldAnalog), run == 0) << "run " << run;
    }
    DriveModeLongRecord = false;
    Acq_FetchedDataState.clear(DataState::HeldAnalog);
    AcqChannelRedisplay = 0;
    AcqIndependentMask = savedRun;
    SearchSettings.on = savedSearch;
    AcqChannelState = savedChannels;
    AcqDisplayRecords = savedRecords;
}

}  // namespace
