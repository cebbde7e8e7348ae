#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "scope/acq/applied.h"
#include "scope/acq/engine_state.h"
#include "scope/acq/sample_record.h"
#include "scope/acq/segmented_state.h"
#include "scope/bus/bus_decode.h"
#include "scope/calibration/calibration.h"
#include "scope/core/model.h"
#include "scope/core/sample_snapshot.h"
#include "scope/display/redraw.h"
#include "scope/hw/presence.h"
#include "scope/la/la_record.h"
#include "scope/la/la_snapshot.h"
#include "scope/math/math_settings.h"
#include "scope/measure/fast_levels.h"
#include "scope/measure/item_texts.h"
#include "scope/measure/levels.h"
#include "scope/measure/measure.h"
#include "scope/measure/measure_settings.h"
#include "scope/measure/statistics.h"
#include "scope/seams/la_hooks.h"
#include "scope/search/segment_settings.h"
#include "scope/search/segment_stats.h"
#include "scope/storage/setup/la_settings.h"
#include "scope/storage/setup/option_settings.h"
#include "scope/vertical/channel_settings.h"
#include "unit/measure/measure_signals.h"
#include "unit/soft_tick.h"

namespace {

constexpr int Length = 2000;

// Turns of the measurement thread over channel 1, measured over its whole record. The live record and its snapshot
// share the test's samples, as they share the acquisition's buffer.
struct MeasurementTurn : testing::Test {
    std::vector<Code> codes = std::vector<Code>(Length, CentreCode);
    MeasGatingMode gating = MeasOptions.gating;

    void SetUp() override {
        MeasOptions.gating = MeasGatingMode::Off;
        Channels[0].display = 1;
        AcqSampleRecords[0] = {};
        MeasSnapshot[0] = {};
        AcqSampleRecords[0].samples = MeasSnapshot[0].samples = codes;
        AcqSnapshotRequest.take();
        Sys_AutoThreadInit();
    }
    void TearDown() override {
        MeasOptions.gating = gating;
        AcqSnapshotRequest.take();
        AcqSampleRecords[0] = {};
        MeasSnapshot[0] = {};
        Sys_AutoThreadInit();
    }

    // Publishes a record of a square wave of `amplitude` codes, holding an acquisition or not, and runs one turn that
    // takes what `news` announces.
    void Turn(double amplitude, bool holdsAcquisition, Flags<Snapshot> news = Snapshot::AllChannels) {
        const std::vector<Code> wave = MakeRecord({Shape::Square, amplitude, 100}, Length);
        std::ranges::copy(wave, codes.begin());
        SampleRecord& live = AcqSampleRecords[0];
        live.shown = holdsAcquisition;
        live.recordLength = Length;
        ++live.sequence;
        AcqSnapshotRequest.raise(news);
        Meas_RunCycle();
    }

    MeasValue PeakToPeak() const { return Meas_ScaledValue(MeasSource::Ch1, MeasItemId::PeakToPeak); }
};

// A measuring turn works with the settings' levels as they were at its start; the reset takes both working records
// back to 10, 50 and 90 %.
TEST_F(MeasurementTurn, ATurnLoadsTheSettingsLevelsAndTheResetRestoresTheDefaults) {
    const MeasRefLevelsRecord saved = MeasRefLevels;
    MeasRefLevels.high = 800;
    MeasRefLevels.mid2 = 300;
    Turn(100, true);
    EXPECT_EQ(MeasRefLevelRecords.global.high, 800);
    EXPECT_EQ(MeasRefLevelRecords.global.mid2, 300);
    MeasRefLevelRecords.voltmeter.low = 200;
    Meas_ResetAll();
    for (const MeasRefLevelWork& levels : {MeasRefLevelRecords.global, MeasRefLevelRecords.voltmeter}) {
        EXPECT_EQ(levels.mode, 0);
        EXPECT_EQ(levels.high, 900);
        EXPECT_EQ(levels.low, 100);
        EXPECT_EQ(levels.mid, 500);
        EXPECT_EQ(levels.mid2, 500);
    }
    MeasRefLevels = saved;
}

// The digital record is measured with the channel records even when no analog record holds an acquisition, and not
// while a calibration runs. A turn that measured it decodes the buses that are on.
TEST_F(MeasurementTurn, TheDigitalRecordIsMeasuredOnItsOwnOutsideACalibration) {
    const LaSettingsRecord settings = LaSettingsBlock;
    const auto buses = BusDecodeSettings;
    BusDecodeSettings.on[0] = 1;
    BusDecodeSettings.protocol[0].type = BusType::Parallel;
    const HorizontalRecord horizontal = AcqSourceHorizontal[0];
    HwPresence.laModule = true;
    LaChannelCount = 8;
    LaSettingsBlock.channels[2].on = true;
    AcqSourceHorizontal[0].sampleRate = 1e6f;
    const MeasList main = MeasSelection.main;
    MeasSelection.main = {.capacity = MeasSlotCount};
    MeasSelection.main.entries[0] = {.source = static_cast<MeasSource>(static_cast<int>(MeasSource::D0) + 2),
                                     .secondSource = MeasSource::None,
                                     .item = MeasItemId::DigitalPeriod};
    MeasSelection.main.count = 1;
    La_MarkMeasuredDigitalChannels();
    std::vector<std::uint16_t> square(200);
    for (std::size_t k = 0; k < square.size(); ++k) square[k] = k % 100 < 30 ? 0x4 : 0x0;
    {
        const std::scoped_lock lock(LaSnapshotMutex);
        LaMeasurementSnapshot.main.samples = square;
        LaMeasurementSnapshot.main.length = 200;
        LaMeasurementSnapshot.main.sequence = 1;
        LaMeasurementSnapshot.zoomed = false;
    }
    for (const bool calibrating : {true, false}) {
        CalRunning = calibrating;
        const std::uint32_t decoded = BusResultGeneration[0];
        Turn(100, false);
        EXPECT_EQ(La_DigitalTimingValue(2, DigitalTimingKind::Period).has_value(), !calibrating) << calibrating;
        EXPECT_EQ(BusResultGeneration[0] != decoded, !calibrating) << calibrating;
    }
    CalRunning = false;
    // With every analog trace off a digital channel that is on still has its entry's value text written every turn.
    Channels[0].display = 0;
    Turn(100, false);
    Turn(100, false);
    const std::string before = Meas_EntryValueText(0);
    for (std::size_t k = 0; k < square.size(); ++k) square[k] = k % 50 < 15 ? 0x4 : 0x0;
    {
        const std::scoped_lock lock(LaSnapshotMutex);
        LaMeasurementSnapshot.main.samples = square;
        LaMeasurementSnapshot.main.sequence = 2;
    }
    Turn(100, false);
    EXPECT_NE(Meas_EntryValueText(0), before) << before;
    Channels[0].display = 1;
    BusDecodeSettings = buses;
    MeasSelection.main = main;
    La_MarkMeasuredDigitalChannels();
    La_ResetDigitalTiming();
    LaMeasurementSnapshot = {};
    HwPresence.laModule = false;
    LaChannelCount = 0;
    LaSettingsBlock = settings;
    AcqSourceHorizontal[0] = horizontal;
}

// A digital record read with other settings than the one before it restarts the statistics of the entries that
// measure a digital channel, as a channel record taken with new settings restarts those of its channel.
TEST_F(MeasurementTurn, ADigitalRecordOfNewSettingsRestartsTheStatisticsOfItsChannels) {
    const LaSettingsRecord settings = LaSettingsBlock;
    const HorizontalRecord horizontal = AcqSourceHorizontal[0];
    const MeasList main = MeasSelection.main;
    const std::uint8_t statisticsOn = MeasOptions.statisticsOn;
    HwPresence.laModule = true;
    LaChannelCount = 8;
    LaSettingsBlock.channels[2].on = true;
    AcqSourceHorizontal[0].sampleRate = 1e6f;
    MeasOptions.statisticsOn = 1;
    MeasSelection.main = {.capacity = MeasSlotCount};
    MeasSelection.main.entries[0] = {.source = static_cast<MeasSource>(static_cast<int>(MeasSource::D0) + 2),
                                     .secondSource = MeasSource::None,
                                     .item = MeasItemId::DigitalFrequency};
    MeasSelection.main.count = 1;
    La_MarkMeasuredDigitalChannels();
    // A record of a square wave on D2 of `period` samples, read at the timebase `timebase`.
    const auto read = [&](int period, int timebase) {
        const std::scoped_lock lock(LaRecordLock);
        LaMainRecord.samples.assign(400, 0);
        for (std::size_t k = 0; k < LaMainRecord.samples.size(); ++k)
            LaMainRecord.samples[k] = static_cast<int>(k) % period < period / 2 ? 0x4 : 0x0;
        LaMainRecord.length = 400;
        ++LaMainRecord.sequence;
        LaMainRecord.taken.timebaseIndex = timebase;
    };
    const auto turn = [&](int period, int timebase) {
        read(period, timebase);
        La_CopyMeasurementSnapshot();
        Turn(100, false);
        const MeasListEntry entry = Meas_SelectedEntries().entries[0];
        return std::pair(entry.min, entry.max);
    };
    turn(100, 5);
    EXPECT_EQ(turn(50, 5), std::pair(10e3f, 20e3f)) << "the same settings go on with the statistics";
    EXPECT_EQ(turn(100, 6), std::pair(10e3f, 10e3f)) << "a new timebase starts them over";

    MeasSelection.main = main;
    La_MarkMeasuredDigitalChannels();
    MeasOptions.statisticsOn = statisticsOn;
    La_ResetDigitalTiming();
    LaMeasurementSnapshot = {};
    {
        const std::scoped_lock lock(LaRecordLock);
        LaMainRecord = {};
    }
    HwPresence.laModule = false;
    LaChannelCount = 0;
    LaSettingsBlock = settings;
    AcqSourceHorizontal[0] = horizontal;
}

// A statistics restart takes the weighting that the acquisition handed on with it, not the one in force now; a turn
// without a restart leaves the weighting alone.
TEST_F(MeasurementTurn, ARestartTakesTheAcquisitionsWeighting) {
    const MeasStatControl acquisition = Meas_ResultHolder;
    const std::int16_t weighting = MeasSelection.statisticsWeighting;
    MeasSelection.statisticsWeighting = 7;
    Meas_SetRequestItems(Meas_ResultHolder, 100);
    Turn(100, true, Snapshot::AllChannels | Snapshot::RestartStatistics);
    EXPECT_EQ(Meas_StatControl().weighting, 100U);
    Meas_SetRequestItems(Meas_ResultHolder, 40);
    Turn(100, true);
    EXPECT_EQ(Meas_StatControl().weighting, 100U);
    Meas_ResultHolder = acquisition;
    MeasSelection.statisticsWeighting = weighting;
}

TEST_F(MeasurementTurn, ARecordWithoutAnAcquisitionIsCopiedButNotMeasured) {
    Turn(100, true);
    const MeasValue measured = PeakToPeak();
    ASSERT_TRUE(measured.has_value());

    Turn(40, false);
    EXPECT_EQ(MeasSnapshot[0].sequence, AcqSampleRecords[0].sequence);
    EXPECT_EQ(PeakToPeak(), measured);

    Turn(40, true);
    ASSERT_TRUE(PeakToPeak().has_value());
    EXPECT_NEAR(*PeakToPeak() / *measured, 0.4, 0.05);
}

// A channel switched off keeps the physical values of its last pass, which the formulas and the data log read;
// only its texts say that it is off.
TEST_F(MeasurementTurn, AHiddenChannelKeepsItsLastValues) {
    Turn(100, true);
    const MeasValue measured = PeakToPeak();
    ASSERT_TRUE(measured.has_value());
    Channels[0].display = 0;
    Turn(100, false);
    EXPECT_EQ(PeakToPeak(), measured);
    EXPECT_EQ(Meas_ItemText(MeasSource::Ch1, MeasItemId::PeakToPeak), "Ch Off");
}

// While a calibration drives the inputs its captures measure nothing: the channel keeps the values of its last pass,
// and only the extremes of the first acquisition after a settings pass are taken, unless an acquisition change is
// still pending.
TEST_F(MeasurementTurn, ACalibrationsCapturesOnlyHaveTheirExtremesChecked) {
    Turn(100, true);
    const MeasValue measured = PeakToPeak();
    ASSERT_TRUE(measured.has_value());
    CalRunning = true;
    const auto firstAfterSettings = [](std::uint32_t acquisition) {
        AcqSampleRecords[0].sequence = 0;  // the settings pass restarts the count; the turn takes the first
        AcqSampleRecords[0].acquisition = acquisition;
    };
    AcqRequest.raise(AcqJob::Rearm);
    firstAfterSettings(MeasFastLevels[0].acquisition + 1);
    const int checkedTop = MeasFastLevels[0].top;
    Turn(40, true);
    EXPECT_EQ(MeasFastLevels[0].top, checkedTop) << "an acquisition change is pending";
    AcqRequest.take();
    AcqSampleRecords[0].acquisition = MeasFastLevels[0].acquisition + 1;
    Turn(40, true);
    EXPECT_EQ(MeasFastLevels[0].top, checkedTop) << "a second acquisition of the same settings";
    firstAfterSettings(MeasFastLevels[0].acquisition + 1);
    Turn(40, true);
    EXPECT_EQ(PeakToPeak(), measured);
    EXPECT_NEAR(MeasFastLevels[0].top, 20, 2) << "the new record's extremes";
    CalRunning = false;
    Turn(40, true);
    ASSERT_TRUE(PeakToPeak().has_value());
    EXPECT_NEAR(*PeakToPeak() / *measured, 0.4, 0.05);
}

// The bars' value text follows every pass; the statistics texts only while the statistics are on, and stand as they
// were while they are off.
TEST_F(MeasurementTurn, TheStatisticsTextsAreWrittenOnlyWhileTheStatisticsAreOn) {
    const MeasList main = MeasSelection.main;
    const std::uint8_t statisticsOn = MeasOptions.statisticsOn;
    MeasSelection.main = {.capacity = MeasSlotCount};
    MeasSelection.main.entries[0] = {.item = MeasItemId::PeakToPeak};
    MeasSelection.main.count = 1;
    MeasOptions.statisticsOn = 1;
    Turn(100, true);
    const MeasEntryTexts on = Meas_EntryTexts(0);
    EXPECT_EQ(on[0], Meas_EntryValueText(0));
    EXPECT_NE(on[1], InvalidText) << "the mean of the first value";

    MeasOptions.statisticsOn = 0;
    Turn(40, true);
    EXPECT_EQ(Meas_EntryTexts(0), on);
    EXPECT_NE(Meas_EntryValueText(0), on[0]);

    MeasOptions.statisticsOn = 1;
    Turn(40, true);
    EXPECT_EQ(Meas_EntryTexts(0)[0], Meas_EntryValueText(0));
    EXPECT_NE(Meas_EntryTexts(0)[0], on[0]);
    MeasSelection.main = main;
    MeasOptions.statisticsOn = statisticsOn;
}

// An entry that no result record holds (a delay's item outside the pair group, as a damaged setup may hold) ends the
// statistics update: the entries after it are left as they are and the update is not counted.
TEST_F(MeasurementTurn, AnEntryThatNoResultHoldsEndsTheStatisticsUpdate) {
    const MeasList main = MeasSelection.main;
    const std::uint8_t statisticsOn = MeasOptions.statisticsOn;
    MeasOptions.statisticsOn = 1;
    const auto started = [](int position) {
        const MeasListEntry entry = Meas_SelectedEntries().entries[static_cast<std::size_t>(position)];
        return Flags<MeasEntryFlag>::fromBits(entry.statisticsFlags).test(MeasEntryFlag::Started);
    };
    for (const MeasItemId middle : {MeasItemId::DelayFrr, MeasItemId::Max}) {
        SCOPED_TRACE(static_cast<int>(middle));
        MeasSelection.main = {.capacity = MeasSlotCount};
        MeasSelection.main.entries[0] = {.slot = 0, .item = MeasItemId::PeakToPeak, .slotKey = 0};
        MeasSelection.main.entries[1] = {.slot = 1, .item = middle, .slotKey = 1};
        MeasSelection.main.entries[2] = {.slot = 2, .item = MeasItemId::Amplitude, .slotKey = 2};
        MeasSelection.main.count = 3;
        const std::uint32_t updates = Meas_StatControl().updateCount;
        Turn(100, true);
        const bool counted = middle != MeasItemId::DelayFrr;
        EXPECT_TRUE(started(0));
        EXPECT_EQ(started(2), counted);
        EXPECT_EQ(Meas_StatControl().updateCount, counted ? updates + 1 : updates);
    }
    MeasSelection.main = main;
    MeasOptions.statisticsOn = statisticsOn;
}

// Every turn takes the statistics switch, with or without a new record: the statistics' texts follow it at once.
TEST_F(MeasurementTurn, ATurnWithoutNewsStillTakesTheStatisticsSwitch) {
    const std::uint8_t statisticsOn = MeasOptions.statisticsOn;
    for (const std::uint8_t on : {1, 0}) {
        MeasOptions.statisticsOn = on;
        Meas_RunCycle();
        EXPECT_EQ(Meas_StatControl().flags.test(MeasStatFlag::StatisticsOn), on != 0);
    }
    MeasOptions.statisticsOn = statisticsOn;
}

// Every half second a turn has the acquisition-state badges painted again; the measurement bars only when their
// texts were written anew.
TEST_F(MeasurementTurn, EveryHalfSecondATurnRepaintsTheAcquisitionStateBadges) {
    const auto turnPaints = [] {
        PanelPaintFlags.clear(Panel::AcqStateAll | Panel::MeasBars);
        Meas_RunCycle();
        return PanelPaintFlags.load() & (Panel::AcqStateAll | Panel::MeasBars);
    };
    Meas_RunCycle();  // the first turn writes the texts of the shown channel and starts the timer
    EXPECT_EQ(turnPaints(), Flags<Panel>{});
    for (int tick = 0; tick < TicksPerSecond / 2; ++tick) TickTimersOnce();
    EXPECT_EQ(turnPaints(), Flags<Panel>(Panel::AcqStateAll));
    EXPECT_EQ(turnPaints(), Flags<Panel>{});
}

TEST_F(MeasurementTurn, OnlyTheNewsOfAChannelRecordMeasuresTheChannel) {
    Turn(100, true, Snapshot::Segments);
    EXPECT_FALSE(PeakToPeak().has_value());
    Turn(100, true, Snapshot::ChangedChannels);
    EXPECT_TRUE(PeakToPeak().has_value());
}

// A segmented capture measures every segment with the segment list as it stood at the capture's first segment, which
// also makes the tables for the capture's segments. Once segmented memory is off, a turn without a segment frees them.
TEST_F(MeasurementTurn, ASegmentedCaptureKeepsTheListOfItsFirstSegment) {
    const MeasList segments = MeasSelection.segments;
    const MeasList main = MeasSelection.main;
    const SegmentStatSettingsRecord segmentSettings = SegmentStatSettings;
    const std::vector<Code> wave = MakeRecord({Shape::Square, 100, 100}, Length);
    std::ranges::copy(wave, codes.begin());
    SampleRecord& live = AcqSegmentSampleRecords[0];
    live = {.shown = true};
    live.samples = MeasSnapshot[FirstSegmentSnapshot].samples = codes;
    live.recordLength = Length;
    SegmentStatSettings.on = 1;
    const auto measureSegment = [&](int segment, std::initializer_list<MeasItemId> items) {
        MeasList list{.capacity = MeasSlotCount};
        for (const MeasItemId item : items) {
            list.entries[static_cast<std::size_t>(list.count)] = {
                .slot = list.count, .item = item, .slotKey = static_cast<std::uint8_t>(list.count)};
            ++list.count;
        }
        // The first segment takes the segment list from the main list; a later change of either does not count.
        MeasSelection.main = MeasSelection.segments = list;
        AcqSegState.statisticsSegment = segment;
        AcqSegState.statisticsCount = 2;
        ++live.sequence;
        AcqSnapshotRequest.raise(Snapshot::Segments);
        Meas_RunCycle();
        const std::optional<SegmentStatRow> row = Meas_GetSegmentStatRow(0, segment);
        return row ? static_cast<int>(row->count) : -1;
    };
    EXPECT_EQ(measureSegment(0, {MeasItemId::PeakToPeak, MeasItemId::Period}), 2);
    EXPECT_EQ(measureSegment(1, {MeasItemId::PeakToPeak}), 2);

    Turn(100, true, Snapshot::ChangedChannels);
    EXPECT_TRUE(Meas_SegmentStatTablesAllocated());
    SegmentStatSettings.on = 0;
    Turn(100, true, Snapshot::ChangedChannels);
    EXPECT_FALSE(Meas_SegmentStatTablesAllocated());

    MeasSelection.segments = segments;
    MeasSelection.main = main;
    SegmentStatSettings = segmentSettings;
    AcqSegState.statisticsSegment = AcqSegState.statisticsCount = 0;
    live = {};
    MeasSnapshot[FirstSegmentSnapshot] = {};
}

TEST_F(MeasurementTurn, TheVoltmeterMeasuresItsOwnSourceOnlyWhileItIsOn) {
    const DvmSettingsRecord settings = DvmSettings;
    const auto reading = [] { return Meas_VoltmeterText(0, DvmMode::DcRms); };
    DvmSettings.source = 0;
    Turn(100, true);
    EXPECT_EQ(reading(), InvalidText);
    DvmSettings.on = 1;
    DvmSettings.source = 1;
    Turn(100, true);
    EXPECT_EQ(reading(), InvalidText);
    DvmSettings.source = 0;
    Turn(100, true);
    EXPECT_NE(reading(), InvalidText);
    DvmSettings = settings;
}

// Until a turn measures it again, a source has no value after the thread's reset: not a reading of 0.
TEST_F(MeasurementTurn, TheResetLeavesEverySourceWithoutAValue) {
    Turn(100, true);
    ASSERT_TRUE(PeakToPeak().has_value());
    Sys_AutoThreadInit();
    EXPECT_FALSE(PeakToPeak().has_value());
    EXPECT_EQ(Meas_ItemText(MeasSource::Ch1, MeasItemId::PeakToPeak), InvalidText);
}

// A snapshot slot's source is shown by its display byte: a channel of the model, the math trace, and the segment
// record of such a channel behind them.
TEST(MeasureSources, ASlotIsShownByItsDisplayByte) {
    const auto channels = Channels;
    const std::uint8_t math = MathSettings.shown;
    const int model = Sys_AnalogChannelCount;
    for (auto& channel : Channels) channel.display = 0;
    Channels[1].display = 2;  // a display byte other than 1 comes back as it is
    Channels[3].display = 1;
    MathSettings.shown = 1;
    Sys_AnalogChannelCount = 2;
    const std::pair<int, int> cases[] = {{0, 0}, {1, 2}, {3, 0},  {4, 0},  {7, 0},
                                         {8, 1}, {9, 0}, {10, 2}, {12, 0}, {13, 0}};
    for (const auto& [slot, shown] : cases) EXPECT_EQ(Meas_IsSourceShown(slot), shown) << slot;
    MathSettings.shown = 2;
    EXPECT_FALSE(Meas_IsSourceShown(8));
    Channels = channels;
    MathSettings.shown = math;
    Sys_AnalogChannelCount = model;
}

}  // namespace

// A waiter of each kind is released by the end of a turn that began after it asked. One that gave up before a turn
// began leaves nothing behind: the next wait of its kind waits for a turn of its own.
TEST_F(MeasurementTurn, AFreshPassReleasesEachKindOfWaiter) {
    for (const FreshPassWaiter waiter :
         {FreshPassWaiter::Script, FreshPassWaiter::CompatibilitySet, FreshPassWaiter::Other}) {
        EXPECT_FALSE(Meas_WaitForFreshPass(0.01, waiter)) << static_cast<int>(waiter);
        Meas_RunCycle();
        EXPECT_FALSE(Meas_WaitForFreshPass(0.01, waiter)) << static_cast<int>(waiter);

        std::atomic<bool> released{false};
        std::thread thread([&] { released = Meas_WaitForFreshPass(5, waiter); });
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (!released && std::chrono::steady_clock::now() < deadline) Meas_RunCycle();
        thread.join();
        EXPECT_TRUE(released) << static_cast<int>(waiter);
    }
}
