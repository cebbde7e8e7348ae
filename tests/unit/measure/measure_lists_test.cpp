#include "scope/measure/measure_lists.h"

#include <gtest/gtest.h>

#include <cmath>

#include "scope/measure/item_texts.h"
#include "scope/measure/statistics.h"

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
    EXPECT_FALSE(MeasList_Add(small, Entry(2)));
    EXPECT_TRUE(MeasList_Add(small, Entry(0)));
    EXPECT_TRUE(MeasList_Add(small, Entry(1)));
    EXPECT_FALSE(MeasList_Add(small, Entry(1)));  // full, even for a slot it holds

    MeasList_RemoveAt(list, 3);  // beyond the last
    EXPECT_EQ(list.count, 3);
    MeasList_RemoveById(list, 1);
    EXPECT_EQ(Slots(list), (std::vector{3, 5}));
    EXPECT_EQ(MeasList_FindById(list, 5), 1);
    EXPECT_FALSE(MeasList_FindById(list, 1));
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
    EXPECT_EQ(MeasOptions.statisticsWeighting, LeastWeighting);
}

TEST(MeasureStatistics, WeightedMeanAndDeviationFollowTheValues) {
    MeasListEntry entry = Entry(0);
    constexpr int N = 2;
    Meas_UpdateEntryStatistics(entry, std::nullopt, N, false);  // nothing valid yet
    EXPECT_EQ(entry.statisticsFlags & 0x04, 0);
    Meas_UpdateEntryStatistics(entry, 4.0f, N, false);  // starts with the first valid value
    EXPECT_EQ(entry.mean, 4.0f);
    EXPECT_EQ(entry.variance, 0.0f);
    Meas_UpdateEntryStatistics(entry, 8.0f, N, false);
    EXPECT_EQ(entry.mean, 6.0f);
    EXPECT_EQ(entry.variance, (0 + 2 * 2.0f * 2.0f) / 2);
    EXPECT_FLOAT_EQ(entry.deviation, std::sqrt(entry.variance));
    EXPECT_EQ(entry.max, 8.0f);
    EXPECT_EQ(entry.min, 4.0f);
    Meas_UpdateEntryStatistics(entry, std::nullopt, N, false);  // only the current value changes
    EXPECT_EQ(entry.mean, 6.0f);
    EXPECT_EQ(entry.statisticsFlags & 0x01, 0);
    Meas_UpdateEntryStatistics(entry, 1.0f, N, true);
    EXPECT_EQ(entry.mean, 1.0f);
    EXPECT_EQ(entry.max, 1.0f);
}

TEST(MeasureTexts, CutDigitsAndPrefixes) {
    const SourceScale scale{
        .shown = true, .voltsPerDiv = 0.005f, .scaleIndex = 3, .timebaseIndex = 18, .samplesPerDiv = 100};
    const struct {
        MeasItemId item;
        MeasValue value;
        const char* text;
    } cases[] = {
        {MeasItemId::Amplitude, 50.0f, "10.0mV"},      // 50 codes at 5 mV/div
        {MeasItemId::Frequency, 0.0125f, "1.250kHz"},  // 1.25 cycles a division of 1 ms
        {MeasItemId::Frequency, 0.0f, "0.000Hz"},     {MeasItemId::Period, 250.0f, "2.500ms"},
        {MeasItemId::DutyCycle, 49.654f, "49.65%"},   {MeasItemId::PositivePulses, 7.0f, "7"},
        {MeasItemId::Period, std::nullopt, "?"},      {MeasItemId::Phase, 90.0f, "90.0°"},
    };
    for (const auto& c : cases) EXPECT_EQ(Meas_FormatItemText(c.item, c.value, scale), c.text) << Index(c.item);
    EXPECT_EQ(Meas_FormatItemText(MeasItemId::Max, 1.0f, {}), "Ch Off");
    EXPECT_EQ(Meas_FormatItemText(MeasItemId::Frequency, 0.0125f, scale, TextForm::Compact), "1.250k");
    EXPECT_EQ(Meas_CutToFiveChars("-10.000"), "-10.00");
    EXPECT_EQ(Meas_CutToFiveChars("1234.5678"), "1234");
}

// The voltmeter shows a frequency to five digits in hertz and a duty to one decimal, where the measurements show four
// and two.
TEST(MeasureTexts, TheVoltmetersFrequencyAndDutyHaveTheirOwnDigits) {
    const SourceScale scale{.shown = true, .timebaseIndex = 18, .samplesPerDiv = 100};
    EXPECT_EQ(Meas_FormatVoltmeterText(MeasItemId::Frequency, 0.0123456f, scale), "1.2345kHz");
    EXPECT_EQ(Meas_FormatVoltmeterText(MeasItemId::Frequency, 0.0123456f, scale, TextForm::Compact), "1.2345k");
    EXPECT_EQ(Meas_FormatVoltmeterText(MeasItemId::DutyCycle, 49.654f, scale), "49.7%");
    EXPECT_EQ(Meas_FormatVoltmeterText(MeasItemId::Frequency, std::nullopt, scale), "?");
    EXPECT_EQ(Meas_FormatVoltmeterText(MeasItemId::DutyCycle, 30.0f, {}), "Ch Off");
    SourceScale clipped = scale;
    clipped.overRange = true;
    EXPECT_EQ(Meas_FormatVoltmeterText(MeasItemId::DutyCycle, 30.0f, clipped), "?");
}

}  // namespace
