#include "scope/storage/waveform_capture.h"

#include <gtest/gtest.h>

#include <memory>
#include <string_view>

#include "platform/board/board.h"
#include "scope/acq/display_record.h"
#include "scope/display/display_settings.h"
#include "scope/math/fft_engine.h"
#include "scope/math/formula/formula.h"
#include "scope/math/math_request.h"
#include "scope/math/math_settings.h"
#include "scope/math/math_stage.h"
#include "scope/trigger/trigger_level.h"
#include "scope/trigger/trigger_settings.h"
#include "scope/vertical/channel_settings.h"
#include "sim/board.h"

namespace {

// Only the channels and the math waveform can be captured. Any other source leaves the record as it was and unmarked,
// so that nothing takes it for a filled header.
TEST(WaveformCapture, ASourceBeyondTheMathWaveformLeavesTheRecordUnmarked) {
    WaveformRecord& record = SaveWorkRecord();
    record.validMark = 0;
    record.memoryLength = 123;
    for (const int source : {MathCaptureSource + 1, 8, -1}) {
        EXPECT_FALSE(Save_CaptureWaveform(source, record)) << source;
        EXPECT_EQ(record.validMark, 0) << source;
        EXPECT_EQ(record.memoryLength, 123) << source;
    }
}

// The references follow the working record: reference n is its successor n + 1.
TEST(WaveformCapture, TheReferencesFollowTheWorkingRecord) {
    for (int reference = 0; reference < MaxReferences; ++reference)
        EXPECT_EQ(&SaveWorkRecord() + 1 + reference, &RefRecords[static_cast<std::size_t>(reference)]) << reference;
}

// A template takes the channel's header over the samples and position that were put into the record, as one screen of
// points, and for any other source nothing at all.
TEST(WaveformCapture, ATemplateKeepsItsOwnSamplesAndPositionAsOneScreen) {
    static sim::Board board{4};  // the header's time stamp reads the clock
    platform::InstallBoard(board);
    auto record = std::make_unique<WaveformRecord>();
    record->samples[0] = 90;
    record->samples[999] = 170;
    record->samples[1000] = 7;
    record->verticalPosition = -38;
    ASSERT_TRUE(Save_CaptureWaveform(1, *record, CapturePurpose::Template));
    EXPECT_EQ(record->kind, WaveformKind::Template);
    EXPECT_EQ(record->memoryLength, TemplateRecordPoints);
    EXPECT_EQ(record->displayLastDot, static_cast<std::uint32_t>(TemplateRecordPoints));
    EXPECT_EQ(record->verticalPosition, -38);
    EXPECT_EQ(record->validMark, ValidHeaderMark);
    EXPECT_EQ(record->samples[0], 90);
    EXPECT_EQ(record->samples[999], 170);
    EXPECT_EQ(record->samples[1000], 7);  // no readout cleared or filled the area

    auto other = std::make_unique<WaveformRecord>();
    for (const int source : {MathCaptureSource, MathCaptureSource + 1, -1}) {
        EXPECT_FALSE(Save_CaptureWaveform(source, *other, CapturePurpose::Template)) << source;
        EXPECT_EQ(other->validMark, 0) << source;
    }
}

// A header states the probe ratio with the prefix of its value, as the texts of the probe-ratio series read.
TEST(WaveformCapture, TheProbeRatioIsWrittenWithItsPrefix) {
    static sim::Board board{4};
    platform::InstallBoard(board);
    const struct {
        int probeIndex;
        std::string_view text;
    } cases[] = {{0, "1m"}, {8, "500m"}, {9, "1"}, {17, "500"}, {18, "1k"}};
    for (const auto& c : cases) {
        AcqDisplayRecords[0].probeIndex = c.probeIndex;
        WaveformHeader header;
        Save_CaptureChannelHeader(0, header);
        EXPECT_EQ(header.probeRatio.view(), c.text) << c.probeIndex;
        EXPECT_EQ(header.probeRatioIndex, c.probeIndex);
    }
}

// A math capture states the unit of its result, by its code of the unit texts, and the probe type that goes with it:
// a product or a quotient is of no probe's kind. Its fine number and horizontal positions are those of the record that
// times it, never what an earlier capture left in the record. Math has no window of its own in the split layouts: it
// states the level of the main trigger, not that of its source's window.
TEST(WaveformCapture, AMathCaptureStatesTheUnitOfItsResult) {
    static sim::Board board{4};
    platform::InstallBoard(board);
    const auto savedChannels = Channels;
    const MathSettingsRecord savedMath = MathSettings;
    const ExprProgram savedProgram = AdvancedMathProgram;
    const auto savedFormula = AdvancedMathSettings;
    static std::array<std::uint16_t, 2000> results{};
    results.fill(140);
    MathRecordBuffer = results.data();
    MathRecordLength = 1000;
    MathDataValid = true;
    MathSettings.shown = 1;
    AcqDisplayRecords[0].finePercent = 0;
    AcqDisplayRecords[0].horizontalPosition = 0;
    const DisplayLayout savedLayout = DisplaySettings.displayLayout;
    const TriggerSource savedSource = Trigger.source, savedWindowSource = TriggerChannelRecords[0].source;
    const auto savedTexts = TriggerLevelTexts;
    DisplaySettings.displayLayout = DisplayLayout::TwoWindows;
    Trigger.source = TriggerSource::Ch1;
    TriggerChannelRecords[0].source = TriggerSource::Ch2;
    TriggerLevelTexts[0] = "120mV";
    TriggerLevelTexts[1] = "-40mV";

    using P = ProbeType;
    const struct {
        MathType type;
        MathOperation op;
        P first, second;
        std::string_view formula, unit;
        UnitCode code;
        WaveformProbeType probe;
    } cases[] = {
        {MathType::Dual, MathOperation::Plus, P::Voltage, P::Voltage, "", "V", UnitCode::Volts,
         WaveformProbeType::Voltage},
        {MathType::Dual, MathOperation::Minus, P::Current, P::Current, "", "A", UnitCode::Amperes,
         WaveformProbeType::Current},
        {MathType::Dual, MathOperation::Plus, P::Voltage, P::Current, "", "?", UnitCode::Unknown,
         WaveformProbeType::Other},
        {MathType::Dual, MathOperation::Multiply, P::Voltage, P::Voltage, "", "VV", UnitCode::VoltSquared,
         WaveformProbeType::Other},
        {MathType::Dual, MathOperation::Divide, P::Voltage, P::Current, "", "V/A", UnitCode::VoltPerAmpere,
         WaveformProbeType::Other},
        {MathType::Advanced, MathOperation::Plus, P::Voltage, P::Voltage, "CH1*CH2", "VV", UnitCode::VoltSquared,
         WaveformProbeType::Other},
        {MathType::Advanced, MathOperation::Plus, P::Current, P::Voltage, "CH1+CH1", "A", UnitCode::Amperes,
         WaveformProbeType::Current},
    };
    for (const auto& c : cases) {
        Channels[0].probeType = c.first;
        Channels[1].probeType = c.second;
        MathSettings.type = c.type;
        MathSettings.dualOperator = c.op;
        MathSettings.dualSource1 = TraceSource::Ch1;
        MathSettings.dualSource2 = TraceSource::Ch2;
        if (!c.formula.empty()) {
            ASSERT_EQ(Expr_ApplyFormula(c.formula), FormulaApplyError::None) << c.formula;
        }
        auto record = std::make_unique<WaveformRecord>();
        record->verticalFineNumber = -7;  // left by an earlier capture
        record->horizontalPosition = 555;
        ASSERT_TRUE(Save_CaptureWaveform(MathCaptureSource, *record)) << c.unit;
        EXPECT_EQ(record->verticalUnit.view(), c.unit) << c.formula;
        EXPECT_EQ(record->verticalUnitCode, static_cast<int>(c.code)) << c.unit;
        EXPECT_EQ(record->probeType, c.probe) << c.unit;
        EXPECT_EQ(record->verticalFineNumber, 0) << c.unit;
        EXPECT_EQ(record->horizontalPosition, 0) << c.unit;
        EXPECT_EQ(record->samples[999], 140);
        EXPECT_EQ(record->triggerLevel.view(), "120mV") << c.unit;
    }
    TriggerLevelTexts = savedTexts;
    TriggerChannelRecords[0].source = savedWindowSource;
    Trigger.source = savedSource;
    DisplaySettings.displayLayout = savedLayout;
    MathDataValid = false;
    MathRecordBuffer = nullptr;
    AdvancedMathSettings = savedFormula;
    AdvancedMathProgram = savedProgram;
    MathSettings = savedMath;
    Channels = savedChannels;
}

}  // namespace
