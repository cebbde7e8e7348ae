#include "scope/storage/setup_validate.h"

#include <gtest/gtest.h>

#include <limits>
#include <random>
#include <tuple>

#include "scope/calibration/temp_comp.h"
#include "scope/core/model.h"
#include "scope/core/system_settings.h"
#include "scope/cursor/cursor_settings.h"
#include "scope/display/display_settings.h"
#include "scope/horizontal/acquire_settings.h"
#include "scope/horizontal/horizontal_settings.h"
#include "scope/math/formula_settings.h"
#include "scope/measure/measure_settings.h"
#include "scope/storage/setup/fgen_settings.h"
#include "scope/storage/setup/la_settings.h"
#include "scope/storage/setup/sweep_settings.h"
#include "scope/storage/setup_apply.h"
#include "scope/storage/setup_blocks.h"
#include "scope/storage/setup_image.h"
#include "scope/trigger/trigger_settings.h"

namespace {

class SetupValidation : public testing::Test {
    void SetUp() override { Setup_UnpackDefaults(); }
    void TearDown() override { Setup_UnpackDefaults(); }
};

TEST_F(SetupValidation, LeavesTheDefaultsAlone) {
    const SetupImage before = Setup_PackImage();
    Setup_ValidateRecords();
    EXPECT_EQ(Setup_PackImage(), before);
}

TEST_F(SetupValidation, ChannelsAreClampedButAnUnknownProbeIs1X) {
    ChannelSettings channel{.coupling = Coupling{200},
                            .bandwidthLimit = 3,
                            .probeIndex = 25,
                            .scaleIndex = 20,
                            .deskew = 200'000,
                            .position = -5000};
    Setup_ValidateChannel(channel, 1);
    EXPECT_EQ(channel.coupling, Coupling::Dc);
    EXPECT_EQ(channel.bandwidthLimit, 1);
    EXPECT_EQ(channel.probeIndex, 9);
    EXPECT_EQ(channel.scaleIndex, 13);
    EXPECT_EQ(channel.deskew, 100'000);
    EXPECT_EQ(channel.position, -625);

    channel = {.scaleIndex = 11, .position = 5000};
    Setup_ValidateChannel(channel, 1);
    EXPECT_EQ(channel.position, 313);
}

// A fine scale lies below its 1-2-5 step, at most 99 % of the way down to the next one.
TEST_F(SetupValidation, AFineStepStaysBetweenItsScaleAndTheOneBelow) {
    for (const auto& [stored, kept] : {std::pair{-50, -50}, {0, 0}, {50, 0}, {-120, -99}}) {
        ChannelSettings channel{.finePercent = static_cast<std::int8_t>(stored)};
        Setup_ValidateChannel(channel, 1);
        EXPECT_EQ(channel.finePercent, kept) << stored;
    }
}

TEST_F(SetupValidation, TriggerValuesOutOfRangeFallBackToTheirSmallest) {
    TriggerSettings trigger{.type = TriggerType{10},
                            .level = {40'000, -100, 0, 0},
                            .videoLine1 = 700,
                            .pulseTime = 3,
                            .delayEvents = 70'000,
                            .holdoff = 20'000'000'000};
    trigger.sensitivity = {NoiseRejectSensitivity, 200, NormalSensitivity, 30};
    Setup_ValidateTriggerRecord(trigger);
    EXPECT_EQ(trigger.type, TriggerType::Edge);
    EXPECT_EQ(trigger.level, (std::array{0, -100, 0, 0}));
    EXPECT_EQ(trigger.videoLine1, 263);
    EXPECT_EQ(std::int64_t{trigger.pulseTime}, 4);
    EXPECT_EQ(std::int64_t{trigger.holdoff}, 4);
    EXPECT_EQ(trigger.delayEvents, 1);
    // Both sensitivities that the coupling writer stores survive; a byte beyond them stops at an end (200 is -56).
    EXPECT_EQ(trigger.sensitivity, (std::array<std::uint8_t, 4>{25, 0, 10, 25}));

    // The second line: limited to the standard's second field, which a standard of one field does not have.
    for (const auto& [standard, line, kept] : {std::tuple{0, 700, 262}, {1, 0, 1}, {3, 400, 0}, {7, 1, 0}}) {
        trigger = {.videoStandard = VideoStandard{static_cast<std::int8_t>(standard)}, .videoLine2 = line};
        Setup_ValidateTriggerRecord(trigger);
        EXPECT_EQ(trigger.videoLine2, kept) << standard;
    }
}

// The working record's trigger on the second field of a standard that has one field only takes the first; the stored
// stages keep their field, as they keep their other video choices.
TEST_F(SetupValidation, OnlyTheWorkingTriggerLeavesASecondFieldThatItsStandardLacks) {
    for (TriggerSettings* trigger : {&Trigger, &TriggerDelayStage})
        *trigger = {.videoField = VideoField::Even, .videoStandard = VideoStandard::Edtv480p};
    Setup_ValidateRecords();
    EXPECT_EQ(Trigger.videoField, VideoField::Odd);
    EXPECT_EQ(TriggerDelayStage.videoField, VideoField::Even);
    // A standard of two fields keeps the second.
    Trigger = {.videoField = VideoField::Even, .videoStandard = VideoStandard::Pal};
    Setup_ValidateRecords();
    EXPECT_EQ(Trigger.videoField, VideoField::Even);
}

TEST_F(SetupValidation, RandomBytesGiveUsableIndexesAndTexts) {
    std::mt19937 random(2);
    for (int round = 0; round < 50; ++round) {
        for (const SetupBlock& block : Setup_Blocks())
            for (std::uint8_t& byte : block.live) byte = random() % 256;
        Setup_ValidateRecords();

        EXPECT_LT(static_cast<std::uint8_t>(MainTimebase.index), TimebaseCount);
        EXPECT_LE(static_cast<std::uint8_t>(Acquire.recordLength), 4);
        EXPECT_LT(static_cast<int>(UiLanguage), LanguageCount);
        EXPECT_LE(MeasMainSetup.list.count, MeasSlotCount);
        EXPECT_EQ(AdvancedMathSettings.formula.back(), '\0');
        EXPECT_EQ(DisplaySettings.displayLayout, DisplayLayout::Single);
    }
}

// A setup is outside input: whatever its bytes say, it never starts a service procedure of the factory.
TEST_F(SetupValidation, NoSetupStartsTheTemperatureCalibration) {
    constexpr std::size_t MarkOffset = SetupHeaderSize + offsetof(ChannelSettings, calibrationMark);
    const auto unpackWithMark = [](std::uint32_t mark) {
        SetupImage image = Setup_PackImage();
        for (std::size_t byte = 0; byte < sizeof mark; ++byte) image[MarkOffset + byte] = mark >> 8 * byte & 0xFF;
        Setup_KeepInstrumentSettings();
        ASSERT_TRUE(Setup_UnpackImage(image));
    };
    for (const std::uint32_t mark : {1u, 0x100u, 0xFFFF'FFFFu, TempCalRequested}) {
        unpackWithMark(mark);
        Setup_ApplyAll(SetupOrigin::Recall);
        EXPECT_EQ(TempCalPending(), 0u) << "recalled " << mark;
        EXPECT_EQ(Channels[0].display, 1);
    }
    // The backup carries the request over the power cycle that the procedure asks for, and nothing else.
    for (const std::uint32_t mark : {1u, 0x100u, TempCalRequested}) {
        unpackWithMark(mark);
        Setup_ApplyAll(SetupOrigin::PowerOn);
        EXPECT_EQ(TempCalPending(), mark == TempCalRequested ? mark : 0u) << "restored " << mark;
    }
}

TEST_F(SetupValidation, CountsTheFieldsThatItReplaced) {
    EXPECT_EQ(Setup_ValidateRecords(), 0);
    Channels[1].fineKnob = 7;
    Acquire.mode = AcquireMode{40};
    Acquire.persistence = 99;
    GpibSettings.address = 200;
    SerialSettings.parity = SerialParity{9};
    MeasRefLevels.high = 3000;
    Trigger.videoLine1 = 700;
    EXPECT_EQ(Setup_ValidateRecords(), 7);
    EXPECT_EQ(Acquire.mode, AcquireMode{});
    EXPECT_EQ(GpibSettings.address, GpibSettingsRecord{}.address);
    EXPECT_EQ(MeasRefLevels.high, MeasRefLevelsRecord{}.high);
    EXPECT_EQ(Setup_ValidateRecords(), 0);
}

// The split windows are filled anew when the layout is entered, except the fourth window's trigger, which is kept
// and checked like the working record.
TEST_F(SetupValidation, SplitWindowRecordsStartFromTheirDefaults) {
    for (TriggerSettings& trigger : TriggerChannelRecords) trigger.type = TriggerType::PulseWidth;
    TriggerChannelRecords[3].delayEvents = 0;
    for (AcquireSettings& acquire : WindowAcquire) acquire.mode = AcquireMode::Average;
    SavedAcquire.mode = AcquireMode::Average;
    Acquire.mode = AcquireMode::Average;
    Setup_ValidateRecords();
    for (int window = 0; window < 3; ++window)
        EXPECT_EQ(TriggerChannelRecords[window].type, TriggerSettings{}.type) << window;
    EXPECT_EQ(TriggerChannelRecords[3].type, TriggerType::PulseWidth);
    EXPECT_EQ(TriggerChannelRecords[3].delayEvents, 1);
    for (const AcquireSettings& acquire : WindowAcquire) EXPECT_EQ(acquire.mode, AcquireSettings{}.mode);
    EXPECT_EQ(SavedAcquire.mode, AcquireSettings{}.mode);
    EXPECT_EQ(Acquire.mode, AcquireMode::Average) << "the working record is recalled";
}

// A two-channel model resets the windows of its channels and the one after them; the last stays as recalled.
TEST_F(SetupValidation, ATwoChannelModelResetsTheAcquisitionWindowsOfItsChannels) {
    const int channels = Sys_AnalogChannelCount;
    Sys_AnalogChannelCount = 2;
    for (AcquireSettings& acquire : WindowAcquire) acquire.mode = AcquireMode::Average;
    Setup_ValidateRecords();
    Sys_AnalogChannelCount = channels;
    for (int window = 0; window < 3; ++window) EXPECT_EQ(WindowAcquire[window].mode, AcquireSettings{}.mode) << window;
    EXPECT_EQ(WindowAcquire[3].mode, AcquireMode::Average);
}

// A setup comes back in the single layout with the XY view off, whatever its display record says; a graticule beyond
// the last stops at it.
TEST_F(SetupValidation, TheDisplayRecordComesBackInTheSingleLayout) {
    DisplaySettings.displayLayout = DisplayLayout::FourWindows;
    DisplaySettings.xyActiveFlag = 1;
    DisplaySettings.selectedWaveWindow[OfTwoWindows] = 1;
    DisplaySettings.selectedWaveWindow[OfFourWindows] = 3;
    DisplaySettings.graticuleType = GraticuleType{9};
    Setup_ValidateRecords();
    EXPECT_EQ(DisplaySettings.displayLayout, DisplayLayout::Single);
    EXPECT_EQ(DisplaySettings.xyActiveFlag, 0);
    EXPECT_EQ(DisplaySettings.selectedWaveWindow[OfTwoWindows], 0);
    EXPECT_EQ(DisplaySettings.selectedWaveWindow[OfFourWindows], 0);
    EXPECT_EQ(DisplaySettings.graticuleType, GraticuleType::Frame);
}

TEST_F(SetupValidation, TimebasePositionsStayWithinTheFarthestThatAnyTimebaseReaches) {
    MainTimebase.position = std::numeric_limits<std::int32_t>::min();
    WindowTimebases[2].position = std::numeric_limits<std::int32_t>::max();
    ZoomTimebase.position = -123'456;
    Setup_ValidateRecords();
    EXPECT_EQ(MainTimebase.position, -1'100'000'000);
    EXPECT_EQ(WindowTimebases[2].position, 1'100'000'000);
    EXPECT_EQ(ZoomTimebase.position, -123'456);
}

TEST_F(SetupValidation, CursorReferencesStayOnTheWindow) {
    CursorSets.main.ratioRef0 = -1'604'714'496;
    CursorSets.main.ratioRef100 = 839'014'400;
    CursorSets.lower.phaseRef0 = 1001;
    CursorSets.lower.phaseRef360 = 400;
    Setup_ValidateRecords();
    EXPECT_EQ(CursorSets.main.ratioRef0, 0);
    EXPECT_EQ(CursorSets.main.ratioRef100, 1000);
    EXPECT_EQ(CursorSets.lower.phaseRef0, 1000);
    EXPECT_EQ(CursorSets.lower.phaseRef360, 400);
}

// The row mode and the row tables index the digital layout's tables; a stored file may hold anything there.
TEST_F(SetupValidation, TheDigitalRowsAndTheirModeStayWithinTheLayout) {
    LaSettingsBlock.rowMode = DigitalRowMode{7};
    LaSettingsBlock.displayMode = LaDisplayMode{0};
    LaSettingsBlock.rows[3] = 77;
    LaSettingsBlock.channels[2].on = 9;
    LaSettingsBlock.userThreshold = std::numeric_limits<float>::quiet_NaN();
    LaSettingsBlock.selectedPod = 4;
    EXPECT_EQ(Setup_ValidateRecords(), 6);
    EXPECT_EQ(LaSettingsBlock.rowMode, DigitalRowMode::Small);
    EXPECT_EQ(LaSettingsBlock.displayMode, LaDisplayMode::Select);
    EXPECT_EQ(LaSettingsBlock.rows[3], FreeDigitalRow);
    EXPECT_EQ(LaSettingsBlock.channels[2].on, 0);
    EXPECT_EQ(LaSettingsBlock.userThreshold, LaSettingsRecord{}.userThreshold);
    EXPECT_EQ(LaSettingsBlock.selectedPod, 0);
}

TEST_F(SetupValidation, ARefusedRecallKeepsTheLanguageAndThePort) {
    SystemSettings.language = Language::Polish;
    SystemSettings.socketPort = 5025;
    Setup_KeepInstrumentSettings();

    SystemSettings.language = Language::Korean;
    SystemSettings.socketPort = 4000;
    LaSettingsBlock.savedProbeChannels = 16;
    LaSettingsBlock.channels[0].on = 1;

    EXPECT_FALSE(Setup_ApplyAll(SetupOrigin::Recall));
    EXPECT_EQ(UiLanguage, Language::Polish);
    EXPECT_EQ(SystemSettings.socketPort, 5025);
}

// The retired block is no one's any more, but an apply still clears its word at byte 8: a setup saved afterwards holds
// 0 there.
TEST_F(SetupValidation, AnApplyClearsTheRetiredWord) {
    constexpr std::size_t RetiredBlock = 45, ClearedWord = 8;
    const std::span<std::uint8_t> retired = Setup_Blocks()[RetiredBlock].live;
    ASSERT_EQ(retired.size(), 44u);
    retired[ClearedWord] = retired[ClearedWord + 1] = 0xA5;
    retired[ClearedWord + 2] = 0x5A;
    Setup_ApplyAll(SetupOrigin::Recall);
    EXPECT_EQ(retired[ClearedWord], 0);
    EXPECT_EQ(retired[ClearedWord + 1], 0);
    EXPECT_EQ(retired[ClearedWord + 2], 0x5A) << "the rest travels unchanged";
}

// The frequency axis of the response plot starts anew at power-on; after a calibration or a recall it is the setup's.
TEST_F(SetupValidation, OnlyAPowerOnClearsTheFrequencyAxisOfTheResponsePlot) {
    for (const auto& [origin, cleared] :
         {std::pair{SetupOrigin::PowerOn, true}, {SetupOrigin::Calibration, false}, {SetupOrigin::Recall, false}}) {
        FraSettings.firstDecade = 3;
        FraSettings.decadeWidthIndex = 2;
        Setup_ApplyAll(origin);
        EXPECT_EQ(FraSettings.firstDecade, cleared ? 0 : 3) << static_cast<int>(origin);
        EXPECT_EQ(FraSettings.decadeWidthIndex, cleared ? 0 : 2) << static_cast<int>(origin);
    }
}

// A sine amplitude above the full-scale mark brings every waveform of that output back to its default amplitude; an
// output below the mark keeps its own.
TEST_F(SetupValidation, AnAmplitudeAboveTheFullScaleMarkResetsTheOutputsAmplitudes) {
    const std::int16_t fullScale = FgenWaveSettings{}.amplitude;
    ASSERT_GT(fullScale, FgenFullScaleMark);
    for (const auto& [sine, kept] : {std::pair{std::int16_t{FgenFullScaleMark}, true}, {std::int16_t{300}, false}}) {
        for (FgenOutputSettings& output : FgenOutputs)
            output.waves = {{{.amplitude = sine}, {.amplitude = 40}, {.amplitude = 60}}};
        FgenOutputs[0].waves[0].amplitude = 80;
        Setup_ApplyAll(SetupOrigin::Recall);
        EXPECT_EQ(FgenOutputs[0].waves[1].amplitude, 40) << "the other output keeps its own";
        const auto& waves = FgenOutputs[1].waves;
        EXPECT_EQ(waves[0].amplitude, kept ? sine : fullScale) << sine;
        EXPECT_EQ(waves[1].amplitude, kept ? 40 : fullScale) << sine;
        EXPECT_EQ(waves[2].amplitude, kept ? 60 : fullScale) << sine;
    }
}

}  // namespace
