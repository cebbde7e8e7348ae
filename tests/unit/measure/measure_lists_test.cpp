#include "scope/measure/measure_lists.h"

#include <gtest/gtest.h>

#include <cmath>

#include "scope/acq/code.h"
#include "scope/measure/item_texts.h"
#include "scope/measure/statistics.h"
#include "scope/measure/unit_texts.h"

namespace {

MeasListEntry Entry(int slot, MeasItemId item = MeasItemId::PeakToPeak) {
    return {
        .group = MeasItemGroup::Amplitude, .itemIndex = static_cast<std::uint8_t>(item), .slot = slot, .item = item};
}

std::vector<int> Slots(const MeasList& list) {
    std::vector<int> slots;
    for (const MeasListEntry& e : list.used()) slots.push_back(e.slot);
    return slots;
}

TEST(MeasureLists, KeepSlotsInOrderAndWithinCapacity) {
    MeasList list{.capacity = MeasSlotCount};
    for (const int slot : {5, 1, 3}) EXPECT_TRUE(MeasList_Add(list, Entry(slot)));
    EXPECT_EQ(Slots(list), (std::vector{1, 3, 5}));
    MeasListEntry again = Entry(3, MeasItemId::Max);
    again.statisticsFlags = 0x04;
    EXPECT_TRUE(MeasList_Add(list, again));  // overwrites, and its statistics start again
    EXPECT_EQ(Slots(list), (std::vector{1, 3, 5}));
    EXPECT_EQ(list.entries[1].item, MeasItemId::Max);
    EXPECT_EQ(list.entries[1].statisticsFlags, 0);

    MeasList small{.capacity = 2};
    testing::internal::CaptureStdout();
    EXPECT_FALSE(MeasList_Add(small, Entry(2)));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "[MeasList_Add]:ID out of range(2).\n");
    EXPECT_TRUE(MeasList_Add(small, Entry(0)));
    EXPECT_TRUE(MeasList_Add(small, Entry(1)));
    EXPECT_FALSE(MeasList_Add(small, Entry(1)));  // full, even for a slot it holds

    MeasList_RemoveAt(list, 3);  // beyond the last
    EXPECT_EQ(list.count, 3);
    MeasList_RemoveById(list, 1);
    EXPECT_EQ(Slots(list), (std::vector{3, 5}));
    int position = 0;
    const MeasListEntry* found = MeasList_FindById(list, 5, &position);
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->slot, 5);
    EXPECT_EQ(position, 1);
    EXPECT_EQ(MeasList_FindById(list, 1, &position), nullptr);
    EXPECT_EQ(position, -1);
    EXPECT_EQ(MeasList_GetAt(list, 1)->slot, 5);
    EXPECT_EQ(MeasList_GetAt(list, 2), nullptr);  // beyond the last
    EXPECT_EQ(MeasList_GetAt(MeasList{}, 0), nullptr);

    // A copy takes the other's capacity and entries, with their statistics started again.
    MeasList copy{.capacity = 1};
    MeasList_Add(copy, Entry(0));
    list.entries[0].statisticsFlags = 0x04;
    EXPECT_EQ(MeasList_Assign(copy, list), 2);
    EXPECT_EQ(copy.capacity, MeasSlotCount);
    EXPECT_EQ(Slots(copy), (std::vector{3, 5}));
    EXPECT_EQ(copy.entries[0].statisticsFlags, 0);
}

// An entry's item follows from its group and its place in the group's list: a digital first source has a time list
// of its own and no two-source list, so that its two-source index is the item's own number.
TEST(MeasureLists, AnEntrysItemComesFromItsGroupAndIndex) {
    using enum MeasItemGroup;
    struct Case {
        MeasItemGroup group;
        std::uint8_t index;
        MeasSource source;
        MeasItemId item;
    };
    for (const Case c : {Case{Amplitude, 3, MeasSource::Ch1, MeasItemId::Amplitude},
                         {Time, 0, MeasSource::Ch2, MeasItemId::Frequency},
                         {Time, 0, MeasSource::D0, MeasItemId::DigitalFrequency},
                         {TwoSource, 8, MeasSource::Ch1, MeasItemId::Phase},
                         {TwoSource, 3, MeasSource::D15, MeasItemId::Amplitude},
                         {Time, 1, MeasSource::None, MeasItemId::DigitalPeriod},
                         {TwoSource, 8, MeasSource::Math, MeasItemId::Phase}}) {
        const MeasListEntry entry{.source = c.source, .group = c.group, .itemIndex = c.index};
        EXPECT_EQ(Meas_ItemIdOfEntry(entry), c.item) << static_cast<int>(c.group) << " " << int{c.index};
    }
}

TEST(MeasureLists, ARecalledListTakesOnlyWhatMakesSense) {
    MeasSetupRecord record;
    record.list.count = 200;  // more than the record holds
    record.list.capacity = 60;
    for (int i = 0; i < MeasSlotCount; ++i) record.list.entries[static_cast<std::size_t>(i)] = Entry(i);
    record.list.entries[2].item = static_cast<MeasItemId>(99);  // an unknown item
    record.list.entries[4].slot = 40;                           // a slot beyond the list
    record.list.entries[5].source = static_cast<MeasSource>(77);
    MeasList list;
    MeasList_LoadFromArray(record, list);
    EXPECT_EQ(list.capacity, MeasSlotCount);
    EXPECT_EQ(Slots(list), (std::vector{0, 1, 3, 6, 7}));

    record.options.statisticsWeighting = 1;  // would divide by zero
    Meas_ApplyOptionsFromSetup(record);
    EXPECT_EQ(MeasSelection.statisticsWeighting, LeastWeighting);
}

// A default setup empties the lists and gives their stored records the default record; an option change reaches the
// stored record's options and leaves its entries alone.
TEST(MeasureLists, ADefaultSetupLoadsTheDefaultRecordAndOptionsAreStoredApart) {
    const MeasSelectionLists lists = MeasSelection;
    const MeasSetupRecord main = MeasMainSetup;
    const auto channels = MeasChannelSetups;
    const MeasLiveOptions options = MeasOptions;
    MeasList_Add(MeasSelection.main, Entry(3));
    MeasSelection.statisticsWeighting = 500;
    MeasSelection.summarySource = MeasSource::Ch2;

    Meas_ResetMeasLists();
    EXPECT_EQ(MeasSelection.main.count, 0);
    EXPECT_EQ(MeasSelection.main.capacity, MeasSlotCount);
    EXPECT_EQ(MeasSelection.segments.capacity, MeasSlotCount);
    EXPECT_EQ(MeasSelection.channels[2].capacity, 2);
    EXPECT_EQ(MeasMainSetup.list.capacity, MeasSlotCount);
    EXPECT_EQ(MeasChannelSetups[1].list.capacity, 2);
    EXPECT_EQ(MeasChannelSetups[1].list.entries[7].secondSource, MeasSource::Ch2);
    EXPECT_EQ(MeasOptions.gating, MeasGatingMode::Screen);
    EXPECT_EQ(MeasSelection.summarySource, MeasSource::None);
    EXPECT_EQ(MeasOptions.statisticsOn, 0);
    EXPECT_EQ(MeasSelection.statisticsWeighting, 2);

    MeasSetupRecord record = MeasSetupDefault;
    record.list.entries[0] = Entry(6);
    MeasOptions.topBaseMethod = MeasTopBaseMethod::MinMax;
    MeasSelection.summarySource = MeasSource::Ch3;  // the selection's own options go to the same record
    MeasSelection.statisticsWeighting = 77;
    Meas_StoreOptionsInSetup(record);
    EXPECT_EQ(record.options.topBaseMethod, MeasTopBaseMethod::MinMax);
    EXPECT_EQ(record.options.summarySource, MeasSource::Ch3);
    EXPECT_EQ(record.options.statisticsWeighting, 77);
    EXPECT_EQ(record.list.entries[0].slot, 6);
    EXPECT_EQ(record.list.count, 0);

    MeasSelection = lists;
    MeasMainSetup = main;
    MeasChannelSetups = channels;
    MeasOptions = options;
}

TEST(MeasureStatistics, WeightedMeanAndDeviationFollowTheValues) {
    MeasListEntry entry = Entry(0);
    MeasStatControl control = Meas_NewStatControl();
    EXPECT_EQ(control.weighting, 256U);
    Meas_SetRequestItems(control, 0);  // no weighting handed on
    EXPECT_EQ(control.weighting, 256U);
    Meas_SetRequestItems(control, 2);
    Meas_UpdateEntryStatistics(entry, std::nullopt, control);  // nothing valid yet
    EXPECT_EQ(entry.statisticsFlags & 0x04, 0);
    Meas_UpdateEntryStatistics(entry, 4.0f, control);  // starts with the first valid value
    EXPECT_EQ(entry.mean, 4.0f);
    EXPECT_EQ(entry.variance, 0.0f);
    Meas_UpdateEntryStatistics(entry, 8.0f, control);
    EXPECT_EQ(entry.mean, 6.0f);
    EXPECT_EQ(entry.variance, (0 + 2 * 2.0f * 2.0f) / 2);
    EXPECT_FLOAT_EQ(entry.deviation, std::sqrt(entry.variance));
    EXPECT_EQ(entry.max, 8.0f);
    EXPECT_EQ(entry.min, 4.0f);
    Meas_UpdateEntryStatistics(entry, std::nullopt, control);  // only the current value changes
    EXPECT_EQ(entry.mean, 6.0f);
    EXPECT_EQ(entry.statisticsFlags & 0x01, 0);
    for (const MeasStatFlag restart : {MeasStatFlag::RestartUpdate, MeasStatFlag::RestartEntry}) {
        Meas_UpdateEntryStatistics(entry, 9.0f, control);
        control.flags = restart;
        Meas_UpdateEntryStatistics(entry, 1.0f, control);
        EXPECT_EQ(entry.mean, 1.0f);
        EXPECT_EQ(entry.max, 1.0f);
        control.flags.clear();
    }
}

TEST(MeasureStatistics, TheUpdateCountSkipsZeroWhenItWraps) {
    MeasStatControl control = Meas_NewStatControl();
    Meas_CountStatisticsUpdate(control);
    EXPECT_EQ(control.updateCount, 1U);
    control.updateCount = 0xFFFFFFFFU;
    Meas_CountStatisticsUpdate(control);
    EXPECT_EQ(control.updateCount, 1U);
}

namespace {

std::string TextOf(MeasItemId item, MeasValue value, const SourceScale& scale, TextForm form = TextForm::Full) {
    std::string text;
    Meas_FormatItemText(text, item, value, scale, form);
    return text;
}

}  // namespace

TEST(MeasureTexts, CutDigitsAndPrefixes) {
    const SourceScale scale{
        .shown = true, .voltsPerDiv = 0.005f, .scaleIndex = 3, .timebaseIndex = 18, .samplesPerDiv = 100};
    const struct {
        MeasItemId item;
        MeasValue value;
        const char* text;
    } cases[] = {
        {MeasItemId::Amplitude, 50.0f, "10.0mV"},      // 50 codes at 5 mV/div
        {MeasItemId::Min, 0.0f, "0.00V"},              // a zero in the unit itself, whatever the scale's prefix
        {MeasItemId::Frequency, 0.0125f, "1.250kHz"},  // 1.25 cycles a division of 1 ms
        {MeasItemId::Frequency, 0.0f, "0.000Hz"},
        {MeasItemId::Period, 250.0f, "2.500ms"},
        {MeasItemId::DutyCycle, 49.654f, "49.65%"},
        {MeasItemId::PositivePulses, 7.0f, "7"},
        {MeasItemId::Period, std::nullopt, "?"},
        {MeasItemId::Phase, 90.0f, "90.0°"},
    };
    for (const auto& c : cases) EXPECT_EQ(TextOf(c.item, c.value, scale), c.text) << Index(c.item);
    EXPECT_EQ(TextOf(MeasItemId::Max, 1.0f, {}), "Ch Off");
    EXPECT_EQ(TextOf(MeasItemId::Frequency, 0.0125f, scale, TextForm::Compact), "1.250k");
    EXPECT_EQ(Meas_CutToFiveChars("-10.000"), "-10.00");
    EXPECT_EQ(Meas_CutToFiveChars("1234.5678"), "1234");
}

// An amplitude is in the unit that the record names by its unit index: volts, amperes, or "?" for a unit it does
// not name, as a reference read from a file of another kind of source holds.
TEST(MeasureTexts, AnAmplitudeTakesTheUnitOfItsRecord) {
    const struct {
        int unitIndex;
        const char* text;
    } cases[] = {{0, "10.0mV"}, {1, "10.0mA"}, {2, "10.0m?"}, {7, "10.0m?"}};
    for (const auto& c : cases) {
        const SourceScale scale{.shown = true,
                                .voltsPerDiv = 0.005f,
                                .scaleIndex = 3,
                                .unit = Meas_UnitOfIndex(c.unitIndex),
                                .timebaseIndex = 18,
                                .samplesPerDiv = 100};
        EXPECT_EQ(TextOf(MeasItemId::Amplitude, 50.0f, scale), c.text) << c.unitIndex;
    }
}

// The count, delay and phase texts stand in for a hidden source before anything else, then for no value or a record
// over range; a text the dispatcher has no formatter for leaves the old one.
TEST(MeasureTexts, TwoSourceAndCountTextsStandInForWhatTheyCannotShow) {
    const SourceScale shown{.shown = true, .timebaseIndex = 18, .samplesPerDiv = 100};
    SourceScale hidden = shown;
    hidden.shown = false;
    SourceScale overRange = shown;
    overRange.overRange = true;
    const struct {
        MeasItemId item;
        MeasValue value;
        const SourceScale* scale;
        const char* text;
    } cases[] = {
        {MeasItemId::DelayLff, 250.0f, &hidden, "Ch Off"},  // a shown and a hidden source: not "?"
        {MeasItemId::DelayLff, std::nullopt, &hidden, "Ch Off"},
        {MeasItemId::DelayFfr, 250.0f, &overRange, "?"},
        {MeasItemId::DelayFfr, 250.0f, &shown, "2.500ms"},
        {MeasItemId::Phase, std::nullopt, &shown, "?"},
        {MeasItemId::Phase, 45.0f, &hidden, "Ch Off"},
        {MeasItemId::PositiveEdges, -1.0f, &shown, "?"},  // not measurable
        {MeasItemId::PositiveEdges, 12.0f, &overRange, "?"},
        {MeasItemId::NegativePulses, 12.0f, &hidden, "Ch Off"},
        {MeasItemId::DigitalPeriod, std::nullopt, &hidden, "Ch Off"},  // a digital channel that is off
        {MeasItemId::DigitalPeriod, std::nullopt, &shown, "?"},
    };
    for (const auto& c : cases) EXPECT_EQ(TextOf(c.item, c.value, *c.scale), c.text) << Index(c.item);

    std::string text = "old";
    Meas_FormatItemText(text, static_cast<MeasItemId>(MeasItemCount), 1.0f, shown);
    EXPECT_EQ(text, "old");
    Meas_FormatPhaseText(text, 1, 45.0f, shown);
    EXPECT_EQ(text, "old");
    Meas_FormatCountText(text, MeasItemId::Max, 3.0f, shown);
    EXPECT_EQ(text, "?");
    Meas_FormatDelayText(text, 0, 250.0f, shown, TextForm::Compact);
    EXPECT_EQ(text, "2.500m");
}

// The frequency's digits are rounded when printed and cut to the field; the prefix moves a step for each thousand,
// and two below the base at the most.
TEST(MeasureTexts, FourDigitsRoundAndMoveThePrefix) {
    const struct {
        float value;
        const char* text;
        int prefix;
    } cases[] = {
        {1.2346f, "1.235", 2},    {12.346f, "12.35", 2}, {123.46f, "123.5", 2}, {1234.6f, "1.235", 3},
        {0.0012346f, "1.235", 1}, {0.0f, "0.000", 1},    {9.9996f, "10.00", 2}, {-9.9996f, "-10.00", 2},
        {1.5e-5f, "15.00", 0},    {1.5e-6f, "1.500", 0}, {4.0e9f, "4.000", 5},
    };
    for (const auto& c : cases) {
        const SiMantissa digits = Meas_FormatFourDigits(c.value, 4, 2);
        EXPECT_EQ(digits.text, c.text) << c.value;
        EXPECT_EQ(digits.prefix, c.prefix) << c.value;
    }
}

// The families of the unit table stand where the readouts and the stored unit indexes look for them.
TEST(MeasureTexts, TheUnitTableHoldsEachFamilyInItsPlace) {
    const std::pair<int, std::string_view> cases[] = {
        {0, "ps"},        {4, "s"},     {10, "Hz"},  {13, "GHz"},   {16, "V"},    {28, "MVV"},
        {33, "\xC2\xB0"}, {36, "A"},    {44, "MVA"}, {66, "?"},     {102, "M??"}, {122, "k?/?"},
        {123, "%"},       {124, "Ohm"}, {131, "MW"}, {159, "MW/A"}, {162, "dBm"}, {167, "kdBV"},
    };
    for (const auto& [index, text] : cases) EXPECT_EQ(UnitTexts[static_cast<std::size_t>(index)], text) << index;
    EXPECT_EQ(Meas_UnitPairOf(MeasUnit::Amperes).base, 36);
}

TEST(MeasureTexts, TheFrequencyStartsFromThePrefixOfItsTimebaseGroup) {
    const std::pair<int, int> cases[] = {{8, 4}, {9, 3}, {17, 3}, {18, 2}, {26, 2}, {27, 1}};
    for (const auto& [timebase, step] : cases) EXPECT_EQ(Meas_FrequencyUnitStep(timebase), step) << timebase;
}

// A spectrum's samples lie hertz apart: its times are spans in hertz, its frequency in cycles a hertz, and its
// amplitudes and area in its own unit.
TEST(MeasureTexts, OnASpectrumTheTimesAreInHertz) {
    const SourceScale spectrum{.shown = true,
                               .voltsPerDiv = 20,
                               .ownScale = true,
                               .mathUnit = "dB",
                               .timebaseIndex = 18,
                               .samplesPerDiv = 100,
                               .hertzPerSample = 50};
    const struct {
        MeasItemId item;
        float value;
        const char* full;
        const char* compact;
        float scaled;
    } cases[] = {
        {MeasItemId::Period, 40, "2.000kHz", "2.000k", 2000},           // 40 samples, 50 Hz apart
        {MeasItemId::PositiveWidth, 3, "150.0Hz", "150.0", 150},        //
        {MeasItemId::Frequency, 0.025f, "500.0u/Hz", "500.0u", 5e-4f},  // a cycle every 40 samples
        {MeasItemId::Amplitude, 50, "40.0dB", "40.0", 40},              // 2 divisions of 20 dB
        {MeasItemId::Min, 0, "0.00dB", "0.00", 0},                      // in the unit itself, without a prefix
        {MeasItemId::Max, 1.25e6f, "1.00MdB", "1.00M", 1e6f},           // beyond the prefixes of the scales
        {MeasItemId::Area, 250, "10.0kdBHz", "10.0k", 1e4f},            // 200 dB-samples, 50 Hz apart
        {MeasItemId::DutyCycle, 25, "25.00%", "25.00", 25},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(TextOf(c.item, c.value, spectrum), c.full) << Index(c.item);
        EXPECT_EQ(TextOf(c.item, c.value, spectrum, TextForm::Compact), c.compact) << Index(c.item);
        EXPECT_FLOAT_EQ(Meas_ScaleResultItem(c.item, c.value, spectrum).value_or(-1), c.scaled) << Index(c.item);
    }
    // A delay keeps the time base: 250 samples at 1 ms a division.
    EXPECT_EQ(TextOf(MeasItemId::DelayFrr, 250.0f, spectrum), "2.500ms");
    // In time, an area is in the record's own unit times seconds: 123.456 W over one sample of 10 us.
    const SourceScale power{
        .shown = true, .voltsPerDiv = 1, .mathUnit = "W", .timebaseIndex = 18, .samplesPerDiv = 100};
    EXPECT_EQ(Meas_FormatAmplitudeText(MeasItemId::Area, 123.456f * CodesPerDivision, power), "1.23mWs");
    EXPECT_EQ(Meas_FormatTimeOrPercentText(MeasItemId::Max, 1.0f, power), "");
}

TEST(MeasureTexts, ScaledValuesAreInVoltsSecondsAndHertz) {
    const SourceScale probe{.shown = true, .voltsPerDiv = 10, .timebaseIndex = 9, .samplesPerDiv = 100};
    const struct {
        MeasItemId item;
        float value, scaled;
    } cases[] = {
        {MeasItemId::PeakToPeak, 50, 20},         // 2 divisions of 1 V with a 10:1 probe
        {MeasItemId::Period, 250, 2.5e-6f},       // 2.5 divisions of 1 us
        {MeasItemId::Frequency, 0.004f, 4e5f},    // a cycle every 250 samples
        {MeasItemId::DelayLrf, 250, 2.5e-6f},     //
        {MeasItemId::PositiveEdges, 7, 7},        // counts, percent and degrees as they are
        {MeasItemId::DutyCycle, 25, 25},          //
        {MeasItemId::Phase, 90, 90},              //
        {MeasItemId::PercentFlicker, 12.5f, -1},  // the flicker and digital items have no scaled form
        {MeasItemId::DigitalPeriod, 250, -1},
    };
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ(Meas_ScaleResultItem(c.item, c.value, probe).value_or(-1), c.scaled) << Index(c.item);
    EXPECT_FALSE(Meas_ScaleResultItem(MeasItemId::Period, std::nullopt, probe));
}

TEST(MeasureTexts, EachFamilyTakesItsOwnUnit) {
    const struct {
        const char* digits;
        int prefix;
        MeasItemId item;
        const char* text;
    } cases[] = {
        {"0", 0, MeasItemId::Period, "0s"},
        {"1.5", 5, MeasItemId::RiseTime, "1.5s"},
        {"1.5", -1, MeasItemId::DelayLff, "1.5ns"},
        {"12.0", 0, MeasItemId::DutyCycle, "12.0%"},
        {"3.00", 9, MeasItemId::RisePreshoot, "3.00%"},
        {"1.0", 5, MeasItemId::Frequency, "1.0GHz"},
        {"1.0", -2, MeasItemId::Frequency, "1.0mHz"},
        {"7", 2, MeasItemId::PositivePulses, "7"},
    };
    for (const auto& c : cases) {
        std::string text = c.digits;
        Meas_AppendItemUnit(text, c.prefix, c.item);
        EXPECT_EQ(text, c.text) << Index(c.item) << " " << c.prefix;
    }
}

// The voltmeter shows a frequency to five digits in hertz and a duty to one decimal, where the measurements show four
// and two.
TEST(MeasureTexts, TheVoltmetersFrequencyAndDutyHaveTheirOwnDigits) {
    const SourceScale scale{.shown = true, .timebaseIndex = 18, .samplesPerDiv = 100};
    EXPECT_EQ(Meas_FormatVoltmeterText(MeasItemId::Frequency, 1234.56f, scale), "1.2345kHz");
    EXPECT_EQ(Meas_FormatVoltmeterText(MeasItemId::Frequency, 1234.56f, scale, TextForm::Compact), "1.2345k");
    EXPECT_EQ(Meas_FormatVoltmeterText(MeasItemId::DutyCycle, 49.654f, scale), "49.7%");
    EXPECT_EQ(Meas_FormatVoltmeterText(MeasItemId::Frequency, std::nullopt, scale), "?");
    EXPECT_EQ(Meas_FormatVoltmeterText(MeasItemId::DutyCycle, 30.0f, {}), "Ch Off");
    SourceScale clipped = scale;
    clipped.overRange = true;
    EXPECT_EQ(Meas_FormatVoltmeterText(MeasItemId::DutyCycle, 30.0f, clipped), "?");
    // The voltmeter has no other readings.
    EXPECT_EQ(Meas_FormatVoltmeterText(MeasItemId::Period, 30.0f, scale), "");
}

}  // namespace
