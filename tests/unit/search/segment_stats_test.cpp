// The per-segment measurement rows, and the summary that is written from them.
#include "scope/search/segment_stats.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "../measure/measure_signals.h"
#include "base/text.h"
#include "platform/files.h"
#include "scope/acq/sample_record.h"
#include "scope/acq/segmented_state.h"
#include "scope/core/model.h"
#include "scope/core/system_settings.h"
#include "scope/measure/source_measurement.h"
#include "scope/search/segment_histogram.h"
#include "scope/search/segment_settings.h"
#include "scope/ui/language.h"
#include "scope/vertical/channel_settings.h"
#include "unit/temporary_root.h"

namespace {

constexpr int Length = 1000;

// A segment record of pulses 40 codes high, `period` samples apart.
struct PulseRecord {
    std::vector<Code> codes;
    SampleRecord record;

    explicit PulseRecord(double period)
        : codes(MakeRecord({.shape = Shape::Pulse, .amplitude = 40, .period = period, .duty = 0.25}, Length)) {
        record.shown = true;
        record.samples = codes;
        record.recordLength = Length;
        record.position = 0;
        record.vScaleIndex = 7;
        Acq_SetMainView(record, {.start = 0,
                                 .span = Length,
                                 .firstPoint = 0,
                                 .points = Length,
                                 .samplesPerPoint = 1,
                                 .samplesPerDiv = 100});
    }
};

MeasListEntry Entry(MeasSource source, MeasItemId item, MeasItemGroup group = MeasItemGroup::Amplitude) {
    return {.source = source, .group = group, .item = item};
}

// Each entry in a slot of its own, as the menus keep them.
MeasList ListOf(std::initializer_list<MeasListEntry> entries) {
    MeasList list{.capacity = MeasSlotCount};
    for (MeasListEntry e : entries) {
        e.slot = e.slotKey = static_cast<std::uint8_t>(list.count);
        list.entries[static_cast<std::size_t>(list.count++)] = e;
    }
    return list;
}

class SegmentStats : public ::testing::Test {
protected:
    void SetUp() override {
        Sys_AnalogChannelCount = 4;
        for (int c = 0; c < MaxChannels; ++c) Channels[static_cast<std::size_t>(c)].display = c == 0;
    }
    void TearDown() override {
        Meas_AllocSegmentStatTables(0, &list);
        AcqSegState.statisticsCount = 0;
        SegmentStatSettings = {};
    }

    // Measures segment `segment` of a run over `segments`, as the statistics run counts them.
    void run(int segment, int segments, const SampleRecord* ch1) {
        AcqSegState.statisticsCount = segments;
        SegmentStatSettings.total = static_cast<std::uint16_t>(segments);
        if (segment == 0) Meas_AllocSegmentStatTables(segments, &list);
        Meas_RunSegmentPipeline(segment, list, {ch1, nullptr, nullptr, nullptr}, MeasGatingMode::Off, {});
    }

    MeasList list = ListOf({
        Entry(MeasSource::Ch1, MeasItemId::PeakToPeak),
        Entry(MeasSource::Math, MeasItemId::PeakToPeak),                         // not a channel
        Entry(MeasSource::Ch1, MeasItemId::DelayFrr, MeasItemGroup::TwoSource),  // two sources
        Entry(MeasSource::Ch1, MeasItemId::PercentFlicker),                      // not kept per segment
        Entry(MeasSource::Ch1, MeasItemId::Period),
        Entry(MeasSource::Ch1, MeasItemId::PeakToPeak),  // twice: two columns
        Entry(MeasSource::Ch2, MeasItemId::Period),      // CH2 is off
    });
};

TEST_F(SegmentStats, RowsHoldTheChannelItemsOfEachMeasuredSegment) {
    const PulseRecord fast(100), slow(200);
    run(0, 3, &fast.record);
    run(2, 3, &slow.record);  // segment 1 brought no valid record

    const std::optional<SegmentStatRow> first = Meas_GetSegmentStatRow(0, 0);
    ASSERT_TRUE(first);
    ASSERT_EQ(first->count, 3u);
    EXPECT_EQ(first->items[0].item, MeasItemId::PeakToPeak);
    EXPECT_EQ(first->items[1].item, MeasItemId::Period);
    EXPECT_EQ(first->items[2].item, MeasItemId::PeakToPeak);
    EXPECT_NEAR(first->items[0].value.value_or(0), 40, 1);
    EXPECT_EQ(first->items[2].value, first->items[0].value);
    EXPECT_NEAR(first->items[1].value.value_or(0), 100, 1);
    EXPECT_EQ(Meas_GetSegmentStatRow(0, 1)->count, 0u);
    EXPECT_NEAR(Meas_GetSegmentStatRow(0, 2)->items[1].value.value_or(0), 200, 1);

    // Past the end, and a channel that was off when the capture began.
    EXPECT_FALSE(Meas_GetSegmentStatRow(0, 3));
    EXPECT_FALSE(Meas_GetSegmentStatRow(1, 0));
    EXPECT_EQ(Meas_FormatSegmentRow(0, 1), 0);
    EXPECT_EQ(Meas_FormatSegmentRow(0, 3), 0);

    EXPECT_EQ(Meas_FindSegmentItemColumn(first, Entry(MeasSource::Ch1, MeasItemId::Period)), 1);
    EXPECT_EQ(Meas_FindSegmentItemColumn(first, Entry(MeasSource::Ch1, MeasItemId::Rms)), -1);
    std::array<std::optional<float>, 3> values{};
    const std::span<const std::optional<float>> periods = Meas_SegmentColumnValues(0, 1, values);
    ASSERT_EQ(periods.size(), 3u);
    EXPECT_TRUE(periods[0] && !periods[1] && periods[2]);

    // The histogram of a column over the segments of the run; none for a column that row 0 does not reach.
    // The segments counted are those the capture was set to take: two it never took count as unmeasured.
    SegmentHistogram histogram = *Meas_NewHistogram(MaxHistogramBins);
    for (const auto& [total, unmeasured] : {std::pair{3, 1}, std::pair{5, 3}}) {
        SegmentStatSettings.total = static_cast<std::uint16_t>(total);
        Meas_ComputeSegmentHistogram(0, 1, histogram);
        ASSERT_EQ(histogram.status, SegmentHistogramStatus::Computed) << total;
        EXPECT_EQ(histogram.measured, 2) << total;
        EXPECT_EQ(histogram.unmeasured, unmeasured) << total;
        EXPECT_EQ(histogram.segmentOfMax, 2) << total;
    }
    Meas_ComputeSegmentHistogram(0, 3, histogram);
    EXPECT_EQ(histogram.status, SegmentHistogramStatus::NoResult);
    SegmentStatSettings.total = 0;
    Meas_ComputeSegmentHistogram(0, 1, histogram);
    EXPECT_EQ(histogram.status, SegmentHistogramStatus::NoResult);
    SegmentStatSettings.total = SegmentStatSettingsRecord{}.total;
}

// Each item kept per segment is measured by its own step, and reads what the whole pass over the same record reads;
// an item whose step serves several (mean and area, the counts) reads the same after it as before.
TEST_F(SegmentStats, EachItemOfASegmentReadsWhatTheWholePassReads) {
    const PulseRecord pulses(100);
    const SourceMeasurement whole = Meas_MeasureSamples(pulses.codes, GroundCode(0), {});
    for (int first = 0; first < Index(MeasItemId::PercentFlicker); first += MaxSegmentRowItems) {
        list = ListOf({});
        const int last = std::min(first + MaxSegmentRowItems, Index(MeasItemId::PercentFlicker));
        // From the last item back, so that a shared step runs first for the item that is not its first.
        for (int id = last - 1; id >= first; --id) {
            MeasListEntry e = Entry(MeasSource::Ch1, static_cast<MeasItemId>(id));
            e.slot = e.slotKey = static_cast<std::uint8_t>(list.count);
            list.entries[static_cast<std::size_t>(list.count++)] = e;
        }
        run(0, 1, &pulses.record);
        const std::optional<SegmentStatRow> row = Meas_GetSegmentStatRow(0, 0);
        ASSERT_TRUE(row);
        ASSERT_EQ(row->count, static_cast<std::uint32_t>(last - first));
        for (const SegmentStatItem& item : row->used()) {
            EXPECT_EQ(item.value, whole.result[item.item]) << Index(item.item);
            EXPECT_TRUE(item.value) << Index(item.item);
        }
    }
}

TEST_F(SegmentStats, TheNextCaptureStartsWithEmptyRowsAndSegmentsOffDropThem) {
    const PulseRecord fast(100);
    run(0, 2, &fast.record);
    run(1, 2, &fast.record);
    run(0, 5, &fast.record);
    EXPECT_EQ(Meas_GetSegmentStatRow(0, 1)->count, 0u);
    EXPECT_TRUE(Meas_GetSegmentStatRow(0, 4));
    EXPECT_FALSE(Meas_AllocSegmentStatTables(0, &list));
    EXPECT_FALSE(Meas_GetSegmentStatRow(0, 0));
    EXPECT_FALSE(Meas_AllocSegmentStatTables(5, nullptr));
}

TEST_F(SegmentStats, AChannelSwitchedOffReadsChOffUntilTheTablesGo) {
    const PulseRecord fast(100);
    run(0, 2, &fast.record);
    ASSERT_TRUE(Meas_GetSegmentStatRow(0, 0));
    ASSERT_EQ(Meas_FormatSegmentRow(0, 0), 3);
    EXPECT_NE(SegmentRowTexts[0], "Ch Off");
    Channels[0].display = 0;
    ASSERT_EQ(Meas_FormatSegmentRow(0, 0), 3);
    EXPECT_EQ(std::vector(SegmentRowTexts.begin(), SegmentRowTexts.begin() + 3), std::vector<std::string>(3, "Ch Off"));
    EXPECT_TRUE(Meas_SegmentStatTablesAllocated());
    Meas_AllocSegmentStatTables(0, &list);
    EXPECT_FALSE(Meas_SegmentStatTablesAllocated());
    EXPECT_FALSE(Meas_GetSegmentStatRow(0, 0));
}

TEST_F(SegmentStats, TablesAndRowsAreBounded) {
    EXPECT_EQ(Meas_NewSegmentTable(30'000, 1).size(), 29'000u);
    EXPECT_TRUE(Meas_NewSegmentTable(0, 1).empty());
    EXPECT_EQ(Meas_NewSegmentRow(10).capacity, 8u);
    EXPECT_EQ(Meas_NewSegmentRow(0).capacity, 0u);
    // A list of delays only makes no table, and still succeeds.
    const MeasList delays = ListOf({Entry(MeasSource::Ch1, MeasItemId::DelayFrr, MeasItemGroup::TwoSource)});
    EXPECT_TRUE(Meas_AllocSegmentStatTables(4, &delays));
    EXPECT_FALSE(Meas_GetSegmentStatRow(0, 0));
}

TEST_F(SegmentStats, TheSummaryHasAHeaderAndALineForEveryMeasuredSegment) {
    const PulseRecord fast(100);
    run(0, 3, &fast.record);
    run(2, 3, &fast.record);
    const std::string csv = Meas_BuildSegmentSummaryCsv(0);
    const std::vector<std::string_view> lines = Split(csv, '\n');
    ASSERT_EQ(lines.size(), 6u);  // the last is empty
    EXPECT_EQ(lines[1], "Segment Summary : CH1,\r");
    EXPECT_EQ(lines[2], "  Seg.,Time,Pk-Pk  (V),Period  (s),Pk-Pk  (V),\r");
    EXPECT_TRUE(lines[3].starts_with("   1,"));
    EXPECT_TRUE(lines[4].starts_with("   3,"));  // segment 2 was not measured: the gap shows
    EXPECT_EQ(Split(lines[4], ',').size(), 6u);
    EXPECT_TRUE(Meas_BuildSegmentSummaryCsv(1).empty());
    // The file has as many segments as the menu's segment count, even when that was lowered after the capture.
    SegmentStatSettings.total = 1;
    EXPECT_EQ(Split(Meas_BuildSegmentSummaryCsv(0), '\n').size(), 5u);

    // Thousands of segments make a file as long as they need.
    const int many = MaxStatSegments;
    for (int s = 0; s < many; ++s) run(s, many, &fast.record);
    EXPECT_EQ(Split(Meas_BuildSegmentSummaryCsv(0), '\n').size(), static_cast<std::size_t>(many + 4));
}

// The amplitude columns are named in the unit that the segments were taken in, as their values are, whatever the
// channel's probe has been set to since.
TEST_F(SegmentStats, TheAmplitudeColumnsReadTheUnitOfTheCapture) {
    PulseRecord current(100);
    current.record.unitIndex = static_cast<std::uint8_t>(ProbeType::Current);
    Channels[0].probeType = ProbeType::Voltage;
    run(0, 1, &current.record);
    EXPECT_EQ(Meas_SegmentUnitCode(0), ProbeType::Current);
    const std::string summary = Meas_BuildSegmentSummaryCsv(0);  // the lines below are views into it
    std::vector<std::string_view> lines = Split(summary, '\n');
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(lines[2], "  Seg.,Time,Pk-Pk  (A),Period  (s),Pk-Pk  (A),\r");

    const PulseRecord voltage(100);
    Channels[0].probeType = ProbeType::Current;
    run(0, 1, &voltage.record);
    const std::string csv = Meas_BuildSegmentSummaryCsv(0);
    Channels[0].probeType = ProbeType::Voltage;
    lines = Split(csv, '\n');
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(lines[2], "  Seg.,Time,Pk-Pk  (V),Period  (s),Pk-Pk  (V),\r");
}

// The file reads the same in every language of the interface, except the item labels, which follow it.
TEST_F(SegmentStats, TheSummaryTitleStaysEnglishWhileTheLabelsAreTranslated) {
    const TemporaryRoot root;
    std::ifstream catalogue(DSO_BUILT_DATA "/home/dso/locale/de.mo", std::ios::binary);
    const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(catalogue), {}};
    ASSERT_FALSE(bytes.empty());
    ASSERT_TRUE(platform::MakeFolders("/home/dso/locale"));
    ASSERT_TRUE(platform::WriteFile("/home/dso/locale/de.mo", bytes));
    const PulseRecord fast(100);
    run(0, 1, &fast.record);
    UiLanguage = Language::German;
    const std::string csv = Meas_BuildSegmentSummaryCsv(0);
    const std::string translatedPeriod = Translate("Period");
    // The remote table reply reads its labels in English whatever the interface speaks.
    const std::optional<SegmentItemLabel> remote = Meas_SegmentLabelsForRemote(MeasItemId::Period);
    UiLanguage = Language::English;
    ASSERT_TRUE(remote);
    EXPECT_EQ(remote->first, "Period");
    const std::vector<std::string_view> lines = Split(csv, '\n');
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(lines[1], "Segment Summary : CH1,\r");
    ASSERT_NE(translatedPeriod, "Period");  // the catalogue was read
    EXPECT_NE(lines[2].find(translatedPeriod), std::string_view::npos) << lines[2];
}

TEST(SegmentLabels, WordsAndUnitsByItem) {
    struct Case {
        MeasItemId item;
        const char* first;
        const char* second;
        std::optional<std::string_view> unit;
    };
    const Case cases[] = {
        {MeasItemId::PeakToPeak, "Pk-Pk", " ", "V"},
        {MeasItemId::CycleArea, "Cycle", "Area", "V"},
        {MeasItemId::RisePreshoot, "Rise", "PreShoot", "%"},
        {MeasItemId::Frequency, "Freq", " ", "Hz"},
        {MeasItemId::DutyCycle, "Duty", "Cycle", "%"},
        {MeasItemId::NegativeWidth, "-Width", " ", "s"},
        {MeasItemId::PositivePulses, "+Pulses", " ", std::nullopt},
    };
    for (const Case& c : cases) {
        const std::optional<SegmentItemLabel> label = Meas_GetSegmentItemLabels(c.item);
        ASSERT_TRUE(label) << Index(c.item);
        EXPECT_EQ(label->first, c.first);
        EXPECT_EQ(label->second, c.second);
        const std::optional<int> unit = Meas_GetSegmentItemUnit(c.item, ProbeType::Voltage);
        EXPECT_EQ(unit.has_value(), c.unit.has_value()) << Index(c.item);
        if (unit && c.unit) {
            EXPECT_EQ(Meas_UnitText(*unit), *c.unit) << Index(c.item);
        }
        EXPECT_EQ(Meas_SegmentLabelsForRemote(c.item)->second, c.second) << Index(c.item);
    }
    EXPECT_FALSE(Meas_SegmentLabelsForRemote(MeasItemId::PercentFlicker));
    EXPECT_FALSE(Meas_GetSegmentItemLabels(MeasItemId::PercentFlicker));
    EXPECT_FALSE(Meas_GetSegmentItemLabels(MeasItemId::Phase));
    // The indexes of the unit table: "A", the degree sign, "%", "Hz", "s".
    EXPECT_EQ(Meas_GetSegmentItemUnit(MeasItemId::Max, ProbeType::Current), 36);
    EXPECT_EQ(Meas_GetSegmentItemUnit(MeasItemId::Phase, ProbeType::Voltage), 33);
    EXPECT_EQ(Meas_UnitText(33), "\xC2\xB0");
    EXPECT_EQ(Meas_GetSegmentItemUnit(MeasItemId::DutyCycle, ProbeType::Voltage), 123);
    EXPECT_EQ(Meas_GetSegmentItemUnit(MeasItemId::Frequency, ProbeType::Voltage), 10);
    EXPECT_EQ(Meas_GetSegmentItemUnit(MeasItemId::DelayFrr, ProbeType::Voltage), 4);
    EXPECT_FALSE(Meas_GetSegmentItemUnit(MeasItemId::PositivePulses, ProbeType::Voltage));
}

TEST(SegmentLabels, PlotLinesArePaddedToTwentyFiveCharacters) {
    EXPECT_EQ(Meas_PadText25("Max: 1.00V"), "Max: 1.00V" + std::string(15, ' '));
    EXPECT_EQ(Meas_PadText25(""), "");
    const std::string longer(30, 'x');
    EXPECT_EQ(Meas_PadText25(longer), longer);
    // A translated line fills the same 25 cells: Cyrillic letters take one cell and two bytes each, Chinese ones two
    // cells and three bytes.
    EXPECT_EQ(Meas_PadText25("\u041C\u0430\u043A\u0441: 1.00V"),
              "\u041C\u0430\u043A\u0441: 1.00V" + std::string(14, ' '));
    EXPECT_EQ(Meas_PadText25("\u6700\u5927: 1.00V"), "\u6700\u5927: 1.00V" + std::string(14, ' '));
}

}  // namespace
