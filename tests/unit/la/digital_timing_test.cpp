#include "scope/la/digital_timing.h"

#include <gtest/gtest.h>

#include <vector>

#include "scope/acq/applied.h"
#include "scope/hw/presence.h"
#include "scope/la/la_snapshot.h"
#include "scope/measure/measure_settings.h"
#include "scope/storage/setup/la_settings.h"

namespace {

using enum DigitalTimingKind;

// A square wave on bit 2: `high` samples high and `low` samples low, from `startHigh`.
std::vector<std::uint16_t> Square(int length, int high, int low, bool startHigh, int offset = 0) {
    std::vector<std::uint16_t> samples(static_cast<std::size_t>(length));
    for (int k = 0; k < length; ++k) {
        const int phase = (k + offset) % (high + low);
        const bool level = startHigh ? phase < high : phase >= low;
        samples[static_cast<std::size_t>(k)] = level ? 0x4 : 0x1;  // bit 0 is noise to be ignored
    }
    return samples;
}

TEST(DigitalTiming, SquareWaveGivesTheSameValuesWhicheverEdgeComesFirst) {
    constexpr double SampleTime = 1e-6;
    for (const bool startHigh : {false, true}) {
        const auto samples = Square(200, 30, 70, startHigh, 10);
        const DigitalEdges edges = La_FindChannelEdges(samples, 2, 0, 200);
        ASSERT_EQ(edges.count, 3);
        const DigitalTiming timing = La_TimingOfEdges(edges, SampleTime);
        EXPECT_NEAR(timing[Period], 100e-6, 1e-9) << startHigh;
        EXPECT_NEAR(timing[Frequency], 10e3, 1e-2);
        EXPECT_NEAR(timing[PositiveWidth], 30e-6, 1e-9);
        EXPECT_NEAR(timing[NegativeWidth], 70e-6, 1e-9);
        EXPECT_NEAR(timing[Duty], 0.3, 1e-6);
    }
}

TEST(DigitalTiming, OneSampleGlitchIsNoEdgeButTheLastPairNeedsNoConfirmation) {
    std::vector<std::uint16_t> samples(20, 0);
    samples[5] = 0x4;  // a glitch
    EXPECT_EQ(La_FindChannelEdges(samples, 2, 0, 20).count, 0);
    samples[19] = 0x4;  // a change at the range's last pair
    const DigitalEdges edges = La_FindChannelEdges(samples, 2, 0, 20);
    ASSERT_EQ(edges.count, 1);
    EXPECT_EQ(edges.at[0], 18);
    EXPECT_EQ(edges.levelBefore[0], 0);
    // The range ends the scan: the same change lies outside [0, 19).
    EXPECT_EQ(La_FindChannelEdges(samples, 2, 0, 19).count, 0);
}

TEST(DigitalTiming, TwoEdgesGiveOnlyTheWidthBetweenThem) {
    std::vector<std::uint16_t> samples(50, 0);
    for (int k = 10; k < 20; ++k) samples[static_cast<std::size_t>(k)] = 0x4;
    const DigitalEdges edges = La_FindChannelEdges(samples, 2, 0, 50);
    ASSERT_EQ(edges.count, 2);
    const DigitalTiming timing = La_TimingOfEdges(edges, 1.0);
    EXPECT_FLOAT_EQ(timing[PositiveWidth], 11);  // counted inclusively
    for (const DigitalTimingKind kind : {Frequency, Period, NegativeWidth, Duty})
        EXPECT_EQ(timing[kind], NoTimingResult);
    // A flat channel has nothing.
    const std::vector<std::uint16_t> flat(100, 0xFFFF);
    EXPECT_EQ(La_TimingOfEdges(La_FindChannelEdges(flat, 2, 0, 100), 1.0)[Frequency], NoTimingResult);
}

TEST(DigitalTiming, ValuesAreFormattedWithCutDigits) {
    struct Case {
        DigitalTimingKind kind;
        float value;
        bool dropUnit;
        const char* text;
    };
    const Case cases[] = {
        {Frequency, 9999.6f, false, "9.999kHz"},
        {Frequency, 0, false, "0.000Hz"},
        {Frequency, 1.5e6f, false, "1.500MHz"},
        {Frequency, 250, false, "249.9Hz"},
        {Frequency, 12.5e-3f, true, "12.50m"},
        {Frequency, 1e-10f, false, ""},
        {Period, 0, false, "0.000s"},
        {Period, 2.5e-6f, false, "2.500us"},
        {PositiveWidth, 123.4e-9f, false, "123.4ns"},
        {NegativeWidth, 1500, false, "1.500ks"},
        {Duty, 0.25f, false, "25.00%"},
        {Duty, 0.25f, true, "25.00"},
        {Period, NoTimingResult, false, "?"},
    };
    for (const Case& c : cases) EXPECT_EQ(La_FormatTimingValue(c.kind, c.value, c.dropUnit), c.text) << c.value;
}

// A module with D2 on and a square wave on bit 2 in the measurement snapshot, measured over the whole record.
class DigitalRecordOnD2 : public testing::Test {
protected:
    DigitalRecordOnD2() {
        HwPresence.laModule = true;
        LaChannelCount = 8;
        LaSettingsBlock.channels[2].on = true;
        MeasOptions.gating = MeasGatingMode::Off;
        AcqSourceHorizontal[0].sampleRate = 1e6f;
        MeasSourceChoice.source = MeasSource::D0;  // the menus' first source measures every digital channel
        const std::scoped_lock lock(LaSnapshotMutex);
        LaMeasurementSnapshot.main.samples = Square(200, 30, 70, false, 10);
        LaMeasurementSnapshot.main.length = 200;
        LaMeasurementSnapshot.main.sequence = 1;
        LaMeasurementSnapshot.zoomed = false;
    }
    ~DigitalRecordOnD2() override {
        LaMeasurementSnapshot = {};
        HwPresence.laModule = false;
        LaChannelCount = 0;
        LaSettingsBlock = settings;
        MeasOptions = options;
        AcqSourceHorizontal[0] = horizontal;
        MeasSourceChoice = choice;
        MeasSelection = selection;
        La_MarkMeasuredDigitalChannels();
    }

    const LaSettingsRecord settings = LaSettingsBlock;
    const MeasLiveOptions options = MeasOptions;
    const HorizontalRecord horizontal = AcqSourceHorizontal[0];
    const MeasSourceChoiceRecord choice = MeasSourceChoice;
    const MeasSelectionLists selection = MeasSelection;
};

// The measurement reset forgets the last pass's values and texts of every channel.
TEST_F(DigitalRecordOnD2, TheResetForgetsThePassBefore) {
    // The values come with the measurement, the texts only once they are formatted.
    La_MeasureDigitalTiming();
    EXPECT_TRUE(La_DigitalTimingValue(2, Duty));
    EXPECT_EQ(La_DigitalTimingText(2, Duty), "?");
    La_FormatDigitalTiming();
    EXPECT_NE(La_DigitalTimingText(2, Duty), "?");

    La_ResetDigitalTiming();
    EXPECT_FALSE(La_DigitalTimingValue(2, Duty));
    EXPECT_EQ(La_DigitalTimingText(2, Duty), "?");
}

// Only the channels that a measurement takes are timed: a one-source entry of the list (of its first eight), the
// summary panel's source, or any digital first source of the menus.
TEST_F(DigitalRecordOnD2, OnlyMeasuredChannelsAreTimed) {
    struct Case {
        const char* what;
        MeasSource entrySource;
        MeasSource entrySecond;
        MeasSource summary;
        MeasSource firstSource;
        bool timed;
    };
    using enum MeasSource;
    constexpr auto D2 = static_cast<MeasSource>(static_cast<int>(D0) + 2);
    constexpr auto D3 = static_cast<MeasSource>(static_cast<int>(D0) + 3);
    const Case cases[] = {
        {"nothing takes D2", D3, None, None, Ch1, false},      {"an entry on D2", D2, None, None, Ch1, true},
        {"a two-source entry", D2, Ch1, None, Ch1, false},     {"the summary of D2", Ch1, None, D2, Ch1, true},
        {"a digital first source", D3, None, None, D15, true},
    };
    for (const Case& c : cases) {
        MeasSelection.main = {.capacity = MeasSlotCount};
        MeasSelection.main.entries[0] = {.source = c.entrySource, .secondSource = c.entrySecond};
        MeasSelection.main.count = 1;
        MeasSelection.summarySource = c.summary;
        MeasSourceChoice.source = c.firstSource;
        La_MarkMeasuredDigitalChannels();
        La_MeasureDigitalTiming();
        EXPECT_EQ(La_DigitalTimingValue(2, Duty).has_value(), c.timed) << c.what;
    }
}

}  // namespace
