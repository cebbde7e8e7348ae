// The sample rates and units that the cursors count time, frequency and levels with.
#include <gtest/gtest.h>

#include <array>
#include <tuple>

#include "scope/acq/display_record.h"
#include "scope/acq/engine_state.h"
#include "scope/acq/rate_tables.h"
#include "scope/acq/status.h"
#include "scope/cursor/cursor.h"
#include "scope/display/display_settings.h"
#include "scope/display/xy_panel.h"
#include "scope/horizontal/horizontal_settings.h"
#include "scope/horizontal/run_state.h"
#include "scope/la/la_record.h"
#include "scope/math/math_request.h"
#include "scope/math/math_settings.h"
#include "scope/storage/save_settings.h"
#include "scope/storage/setup/bus_settings.h"
#include "scope/storage/waveform_record.h"
#include "scope/vertical/channel_settings.h"
#include "scope/vertical/reference_properties.h"

namespace {

float SettingsRate() {
    const int column = AcqCtrlImages.appliedColumn, timebase = MainTimebase.index;
    return Acq_LookupSampleRate(column, timebase) /
           static_cast<float>(Acq_PreDecimation(column, timebase, timebase).factor);
}

// CH1 holds a record taken at another timebase than the one now set, as after turning the knob while stopped.
struct CursorScales : testing::Test {
    DisplayRecord saved = AcqDisplayRecords[0];
    int savedTimebase = MainTimebase.index;

    void SetUp() override {
        MainTimebase.index = 20;
        DisplayRecord& record = AcqDisplayRecords[0];
        record.updateCount = 1;
        record.column = AcqCtrlImages.appliedColumn;
        record.timebaseIndex = 10;
        record.sampleRate = Acq_LookupSampleRate(record.column, record.timebaseIndex);
        SaveRecallSettings.refShown = {};
    }
    void TearDown() override {
        AcqDisplayRecords[0] = saved;
        MainTimebase.index = savedTimebase;
    }
};

TEST_F(CursorScales, AReferenceWithNoneShownReadsTheRateOfTheSettingsAndAChannelThatOfItsRecord) {
    const DisplayRecord& record = AcqDisplayRecords[0];
    ASSERT_NE(record.sampleRate, SettingsRate());
    EXPECT_FLOAT_EQ(Cursor_GetSampleRate(TraceSource::Ref3), SettingsRate());
    const float recordRate =
        record.sampleRate /
        static_cast<float>(Acq_PreDecimation(record.column, record.timebaseIndex, MainTimebase.index).factor);
    EXPECT_FLOAT_EQ(Cursor_GetSampleRate(TraceSource::Ch1), recordRate);
}

// The math waveform runs on its source's time axis: a shown reference taken at another rate does not lend it its
// rate, and a math waveform that is switched off has nothing under the cursors, whatever its last result was.
TEST_F(CursorScales, TheMathWaveformReadsItsSourcesRateAndNothingWhileOff) {
    const MathSettingsRecord savedMath = MathSettings;
    const WaveformRecord savedRef = RefRecords[3];
    MathSettings.type = MathType::Dual;
    MathSettings.dualSource1 = TraceSource::Ch1;
    RefRecords[3].sampleRate = 123.0;
    SaveRecallSettings.refShown[3] = 1;
    EXPECT_FLOAT_EQ(Cursor_GetSampleRate(TraceSource::Math), Cursor_GetSampleRate(TraceSource::Ch1));
    EXPECT_FLOAT_EQ(Cursor_GetSampleRate(TraceSource::Ref4), 123.0f);

    MathDataValid = true;
    MathSettings.shown = true;
    EXPECT_FALSE(Cursor_IsSourceUnavailable(CursorSource::Math));
    MathSettings.shown = false;
    EXPECT_TRUE(Cursor_IsSourceUnavailable(CursorSource::Math));
    EXPECT_TRUE(Cursor_IsSourceUnavailable(CursorSource::SpectrumNormal));
    MathDataValid = false;
    MathSettings = savedMath;
    RefRecords[3] = savedRef;
}

// A reference keeps the unit its source had: volts, amperes, or another unit that the readout cannot name.
TEST(CursorUnits, TheLevelLinesOfAReferenceReadInItsOwnUnit) {
    const DisplayRecord saved = AcqDisplayRecords[4];
    DisplayModeState = DisplayMode::Normal;
    Cursor_InitLines();
    ActiveCursorSet->mode = CursorMode::TimeAndLevel;
    ActiveCursorSet->source = CursorSource::Ref1;
    for (const auto& [unit, ending] : {std::pair{0, "V"}, {1, "A"}, {2, "?"}}) {
        AcqDisplayRecords[4].unitIndex = unit;
        Cursor_UpdateReadouts();
        EXPECT_TRUE(CursorReadoutTexts[0].valueA.ends_with(ending)) << CursorReadoutTexts[0].valueA;
    }
    // A saved product or ratio reads in the unit it was shown in.
    WaveformRecord& held = RefRecords[0];
    const WaveformHeader savedHeader = held;
    const ReferencePropertyRecord savedProperties = ReferenceProperties[0];
    for (const char* unit : {"VA", "V/A"}) {
        held.kind = WaveformKind::Math;
        ReferenceProperties[0].kind = static_cast<std::uint8_t>(held.kind);
        held.verticalUnit = unit;
        Cursor_UpdateReadouts();
        EXPECT_TRUE(CursorReadoutTexts[0].valueA.ends_with(unit)) << CursorReadoutTexts[0].valueA;
    }
    static_cast<WaveformHeader&>(held) = savedHeader;
    ReferenceProperties[0] = savedProperties;
    AcqDisplayRecords[4] = saved;
    Cursor_InitLines();
}

// A channel reads in the unit of the record that the last acquisition delivered; while its record is drawn again from
// store, in that of its probe.
TEST(CursorUnits, AChannelReadsInTheUnitOfItsRecordWhileItIsReady) {
    const DisplayRecord saved = AcqDisplayRecords[0];
    const ChannelSettings savedChannel = Channels[0];
    DisplayModeState = DisplayMode::Normal;
    Cursor_InitLines();
    ActiveCursorSet->mode = CursorMode::TimeAndLevel;
    ActiveCursorSet->source = CursorSource::Ch1;
    AcqDisplayRecords[0].updateCount = 1;
    Channels[0].probeType = ProbeType::Current;
    for (const auto& [ready, unit, ending] : {std::tuple{true, 0, "V"}, {true, 2, "?"}, {false, 0, "A"}}) {
        AcqRecordReadyWord = ready ? AllSourcesReady : AllSourcesReady & ~1u;
        AcqDisplayRecords[0].unitIndex = unit;
        Cursor_UpdateReadouts();
        EXPECT_TRUE(CursorReadoutTexts[0].valueA.ends_with(ending)) << CursorReadoutTexts[0].valueA;
    }
    AcqRecordReadyWord = AllSourcesReady;
    AcqDisplayRecords[0] = saved;
    Channels[0] = savedChannel;
    Cursor_InitLines();
}

// A reference lies on its own time axis only when it holds a waveform of time: its offset is where its window shows
// its data. A spectrum and a template have none, and neither has a channel that no window of two shows.
TEST(CursorOffsets, OnlyWaveformsOfTimeAreShiftedAndOnlyWhereAWindowShowsThem) {
    const DisplayRecord savedRecord = AcqDisplayRecords[4];
    const ReferencePropertyRecord savedProperties = ReferenceProperties[0];
    const DisplaySettingsRecord savedDisplay = DisplaySettings;
    DisplayRecord& record = AcqDisplayRecords[4];
    record.source = TraceSource::Ref1;
    record.shownRatio = 1;
    record.window = {.firstSample = 100, .lastSample = 1099, .firstPixel = 0, .lastPixel = 749};
    ReferenceProperties[0].recordLength = 1000;
    ReferenceProperties[0].horizontalPosition = 40;
    for (const auto& [kind, offset] : {std::pair{WaveformKind::Ch1, 100},
                                       {WaveformKind::Math, 100},
                                       {WaveformKind::AdvancedMath, 100},
                                       {WaveformKind::Fft, 0},
                                       {WaveformKind::FftRms, 0},
                                       {WaveformKind::Template, 0}}) {
        ReferenceProperties[0].kind = static_cast<std::uint8_t>(kind);
        EXPECT_EQ(Cursor_GetRefTimeOffset(TraceSource::Ref1), offset) << static_cast<int>(kind);
    }
    EXPECT_EQ(Cursor_GetTriggerShift(record), -60) << "the stored position less where the window shows the data";

    DisplaySettings.displayLayout = DisplayLayout::TwoWindows;
    DisplaySettings.splitWindowSource = {TraceSource::Ch2, TraceSource::None};
    AcqDisplayRecords[0].window = {.firstSample = 100, .lastSample = 1099, .firstPixel = 0, .lastPixel = 749};
    EXPECT_EQ(Cursor_GetChannelTimeOffset(0), 0);
    AcqDisplayRecords[4] = savedRecord;
    ReferenceProperties[0] = savedProperties;
    DisplaySettings = savedDisplay;
}

// The XY figure follows the probe now while the acquisition runs on; a redrawn record keeps the unit it was taken in.
TEST(CursorUnits, TheXyReadoutOfAChannelTakesItsProbeUnlessItsRecordIsRedrawn) {
    const DisplayRecord saved = AcqDisplayRecords[0];
    const ChannelSettings savedChannel = Channels[0];
    DisplayModeState = DisplayMode::Xy;
    Cursor_InitLines();
    ActiveCursorSet = &CursorSets.xyPlot;
    ActiveCursorSet->mode = CursorMode::TimeAndLevel;
    ActiveCursorSet->source = CursorSource::XyCh1Ch2;
    Channels[0].probeType = ProbeType::Current;
    AcqDisplayRecords[0].updateCount = 1;
    AcqDisplayRecords[0].unitIndex = static_cast<int>(ProbeType::Voltage);
    for (const auto& [replay, ending] : {std::pair{false, "A"}, {true, "V"}}) {
        AcqReplayFlag = replay;
        Cursor_UpdateReadouts();
        EXPECT_TRUE(XyValueTexts[3].ends_with(ending)) << XyValueTexts[3];
    }
    AcqReplayFlag = false;
    AcqDisplayRecords[0] = saved;
    Channels[0] = savedChannel;
    DisplayModeState = DisplayMode::Normal;
    Cursor_InitLines();
}

// X is the cursor source's trace and Y the set's vertical source, which choosing a pair sets to the pair's second.
TEST(CursorUnits, TheXyReadoutTakesXFromTheSourceAndYFromTheVerticalSource) {
    const std::array<ChannelSettings, 4> savedChannels{Channels[0], Channels[1], Channels[2], Channels[3]};
    const CursorSetTable savedSets = CursorSets;
    DisplayModeState = DisplayMode::Xy;
    Cursor_InitLines();
    ActiveCursorSet = &CursorSets.xyPlot;
    ActiveCursorSet->mode = CursorMode::TimeAndLevel;
    for (ChannelSettings& channel : Channels) channel.probeType = ProbeType::Voltage;
    Channels[3].probeType = ProbeType::Current;
    Cursor_SetSource(CursorSource::XyCh3Ch4);
    EXPECT_EQ(ActiveCursorSet->xySource, CursorSource::Ch4);
    Cursor_UpdateReadouts();
    constexpr std::size_t XAtA = 3, YAtA = 6;
    EXPECT_TRUE(XyValueTexts[XAtA].ends_with("V")) << XyValueTexts[XAtA];
    EXPECT_TRUE(XyValueTexts[YAtA].ends_with("A")) << XyValueTexts[YAtA];
    ActiveCursorSet->xySource = CursorSource::Ch3;
    Cursor_UpdateReadouts();
    EXPECT_TRUE(XyValueTexts[YAtA].ends_with("V")) << XyValueTexts[YAtA];
    std::ranges::copy(savedChannels, Channels.begin());
    CursorSets = savedSets;
    ActiveCursorSet = &CursorSets.main;
    DisplayModeState = DisplayMode::Normal;
    Cursor_InitLines();
}

// A saved formula's derivative reads per second and its integral in unit-seconds, as the live one did.
TEST(CursorUnits, ASavedDerivativeOrIntegralKeepsItsTime) {
    DisplayModeState = DisplayMode::Normal;
    Cursor_InitLines();
    ActiveCursorSet->mode = CursorMode::TimeAndLevel;
    ActiveCursorSet->source = CursorSource::Ref1;
    WaveformRecord& held = RefRecords[0];
    const WaveformHeader savedHeader = held;
    const ReferencePropertyRecord savedProperties = ReferenceProperties[0];
    held.kind = WaveformKind::AdvancedMath;
    ReferenceProperties[0].kind = static_cast<std::uint8_t>(held.kind);
    for (const auto& [operation, unit, ending] : {std::tuple{MathOperation::Differentiate, "V", "V/s"},
                                                  {MathOperation::Integrate, "V", "Vs"},
                                                  {MathOperation::Differentiate, "?", "?"},
                                                  {MathOperation::Plus, "V", "V"}}) {
        held.mathOperation = static_cast<std::int8_t>(operation);
        ReferenceProperties[0].mathOperation = static_cast<std::uint8_t>(operation);
        held.verticalUnit = unit;
        Cursor_UpdateReadouts();
        EXPECT_TRUE(CursorReadoutTexts[0].valueA.ends_with(ending)) << CursorReadoutTexts[0].valueA;
        EXPECT_FALSE(CursorReadoutTexts[0].valueA.ends_with(std::string(ending) + "/s"));
    }
    static_cast<WaveformHeader&>(held) = savedHeader;
    ReferenceProperties[0] = savedProperties;
    Cursor_InitLines();
}

// The math waveform reads in the unit of its operation: the product or ratio of its sources' units, their common unit
// for a sum, and a spectrum in decibels (its differences in plain dB, its slope labelled d/dt) or in its source's unit.
TEST(CursorUnits, TheMathWaveformReadsInTheUnitOfItsOperation) {
    const MathSettingsRecord savedMath = MathSettings;
    const std::array savedRecords{AcqDisplayRecords[0], AcqDisplayRecords[1]};
    const ChannelSettings savedChannel = Channels[1];
    DisplayModeState = DisplayMode::Normal;
    Cursor_InitLines();
    ActiveCursorSet->mode = CursorMode::TimeAndLevel;
    ActiveCursorSet->source = CursorSource::Math;
    AcqRecordReadyWord = AllSourcesReady & ~0x3u;  // the channels read in the units of their probes
    Channels[1].probeType = ProbeType::Current;
    MathSettings.dualSource1 = TraceSource::Ch1;
    MathSettings.dualSource2 = TraceSource::Ch2;
    MathSettings.fftSource = TraceSource::Ch2;
    struct Case {
        MathType type;
        MathOperation op;
        FftUnit fftUnit;
        const char *value, *delta, *label;
    };
    for (const Case& c : {Case{MathType::Dual, MathOperation::Multiply, {}, "VA", "VA", "dV/dt"},
                          {MathType::Dual, MathOperation::Divide, {}, "V/A", "V/A", "dV/dt"},
                          {MathType::Dual, MathOperation::Plus, {}, "?", "?", "dV/dt"},
                          {MathType::Fft, {}, FftUnit::Decibel, "dB", "dB", "d/dt"},
                          {MathType::Fft, {}, FftUnit::Linear, "A", "A", "dV/dt"}}) {
        MathSettings.type = c.type;
        MathSettings.dualOperator = c.op;
        MathSettings.fftUnit = c.fftUnit;
        Cursor_UpdateReadouts();
        const CursorTexts& texts = CursorReadoutTexts[0];
        EXPECT_TRUE(texts.valueA.ends_with(c.value)) << texts.valueA;
        EXPECT_TRUE(texts.delta.ends_with(c.delta)) << texts.delta;
        EXPECT_EQ(texts.slopeLabel, c.label);
    }
    // A spectrum has no unavailable state of its own: a hidden FFT reads no sample, in its unit.
    MathSettings.type = MathType::Fft;
    MathSettings.fftUnit = FftUnit::Decibel;
    MathSettings.shown = false;
    ActiveCursorSet->mode = CursorMode::Time;
    Cursor_UpdateReadouts();
    EXPECT_EQ(CursorReadoutTexts[0].valueA, " --- dB");
    AcqRecordReadyWord = AllSourcesReady;
    MathSettings = savedMath;
    AcqDisplayRecords[0] = savedRecords[0];
    AcqDisplayRecords[1] = savedRecords[1];
    Channels[1] = savedChannel;
    Cursor_InitLines();
}

// Before the first digital record a running acquisition has no states to show; a stopped one shows what it holds.
TEST(CursorUnits, OnlyARunningAcquisitionWaitsForItsFirstDigitalRecord) {
    const DigitalRecord none{};
    RunState = RunMode::Running;
    EXPECT_FALSE(Cursor_DigitalDataValid(none));
    RunState = RunMode::Stopped;
    EXPECT_TRUE(Cursor_DigitalDataValid(none));
    RunState = RunMode::Running;
}

// A bus that is off reads nothing: the window keeps what it showed, in either cursor mode.
TEST(CursorUnits, ABusThatIsOffLeavesTheTextsAlone) {
    DisplayModeState = DisplayMode::Normal;
    Cursor_InitLines();
    BusDecodeSettings.on = {};
    ActiveCursorSet->source = CursorSource::Bus2;
    for (const CursorMode mode : {CursorMode::Time, CursorMode::TimeAndLevel}) {
        ActiveCursorSet->mode = mode;
        CursorReadoutTexts[0].valueA = CursorReadoutTexts[0].delta = "kept";
        Cursor_UpdateReadouts();
        EXPECT_EQ(CursorReadoutTexts[0].valueA, "kept");
        EXPECT_EQ(CursorReadoutTexts[0].delta, "kept");
    }
    Cursor_InitLines();
}

}  // namespace
