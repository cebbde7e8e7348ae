// Formulas on the instrument's records: from the display records of the channels to the screen codes of math.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "base/casts.h"
#include "scope/acq/applied.h"
#include "scope/acq/display_record.h"
#include "scope/acq/engine_state.h"
#include "scope/acq/handshake.h"
#include "scope/acq/requests.h"
#include "scope/acq/status.h"
#include "scope/horizontal/horizontal_settings.h"
#include "scope/hw/volts_per_div.h"
#include "scope/math/fft_engine.h"
#include "scope/math/fft_settings.h"
#include "scope/math/formula/formula.h"
#include "scope/math/formula/formula_edit.h"
#include "scope/math/math_request.h"
#include "scope/math/math_settings.h"
#include "scope/math/math_stage.h"
#include "scope/seams/dlog_hooks.h"
#include "scope/storage/reference/ref_scale.h"
#include "scope/storage/save_settings.h"
#include "scope/storage/waveform_record.h"
#include "scope/vertical/channel_settings.h"
#include "scope/vertical/scale_tables.h"

namespace {

constexpr int ScaleIndex = 5;
constexpr std::uint8_t OneToOne = 9;  // probe factor 1
constexpr std::uint16_t Untouched = 999;

// A data-log row compiled from a text, as the data log compiles its stored expressions.
FormulaApplyError CompileLogText(int row, std::string_view text) {
    FormulaEdit tokens;
    EXPECT_EQ(Expr_Tokenize(tokens, text), 0) << text;
    return Expr_CompileLogExpression(tokens, row);
}

struct Records : testing::Test {
    std::vector<Code> ch1, ch2, zoom1, zoom2;

    void SetUp() override {
        if (!MathWorkBuffers[0]) Math_AllocWorkBuffers();  // as at start-up
        for (int j = 0; j < 400; ++j) {
            ch1.push_back(static_cast<Code>(128 + std::lround(80 * std::sin(j / 20.0))));
            ch2.push_back(static_cast<Code>(120 + j % 30));
            zoom1.push_back(static_cast<Code>(128 + j % 40));
            zoom2.push_back(static_cast<Code>(140 - j % 25));
        }
        AcqRecordPoints = 400;
        Use(0, ch1, zoom1, 0);
        Use(1, ch2, zoom2, -8);
        AcqMainTimebase.displayMode = DisplayMode::Normal;
        MathSettings.position = 0;
        Fft_FillSourceTable();  // as at start-up, once the records have their samples
    }
    void TearDown() override {
        MathSourceSamples = {};
        for (int ch : {0, 1}) {
            AcqDisplayRecords[ch] = {};
            AcqZoomDisplayRecords[ch] = {};
            Channels[ch] = DefaultChannels[ch];
        }
        AcqMainTimebase.displayMode = DisplayMode::Normal;
        AcqRecordPoints = 0;
    }
    static void Use(int ch, std::vector<Code>& main, std::vector<Code>& zoom, int position) {
        for (auto [record, codes] : {std::pair{&AcqDisplayRecords[ch], &main}, {&AcqZoomDisplayRecords[ch], &zoom}}) {
            record->updateCount = 1;
            record->recordLength = static_cast<int>(codes->size());
            record->samples = *codes;
            record->scaleIndex = ScaleIndex;
            record->probeIndex = OneToOne;
            record->position = position;
            record->sampleRate = 1e6;
        }
        Channels[ch].display = 1;
    }
    static double VoltsPerCode() { return Hw_VoltsPerDivFine(ScaleIndex, 0) * ProbeFactor[OneToOne] / 25.0; }
};

// Screen codes worked out here from the formula's volts and the scale it chose.
std::uint16_t Expected(double volts) {
    const double perCode = ClampedAt(MathAdvScaleTable, MathSettings.advScaleIndex) / 25.0;
    double q = volts / perCode;
    q += q < 0 ? -0.00005 : 0.00005;
    return static_cast<std::uint16_t>(std::clamp(std::trunc(q) + 128, 0.0, 255.0));
}

TEST_F(Records, AFormulaOfTwoChannelsBecomesTheMathTraceAtTheScaleItChose) {
    ASSERT_EQ(Expr_ApplyFormula("CH1-CH2*2"), FormulaApplyError::None);
    std::vector<std::uint16_t> main(1000, Untouched), zoom(1000, Untouched);
    const AdvancedMathResult result = Expr_EvaluateWaveProgram(main, zoom);
    ASSERT_TRUE(result.evaluated);
    EXPECT_EQ(result.length, 400);
    EXPECT_EQ(result.source, TraceSource::Ch1);

    double lowest = 0, highest = 0;
    std::vector<double> volts;
    for (int j = 0; j < 400; ++j) {
        const double v = (ch1[j] - 128) * VoltsPerCode() - (ch2[j] - 120) * VoltsPerCode() * 2;
        volts.push_back(v);
        lowest = std::min(lowest, static_cast<double>(static_cast<float>(v)));
        highest = std::max(highest, static_cast<double>(static_cast<float>(v)));
    }
    // The first scale whose four divisions hold the whole result.
    const double chosen = ClampedAt(MathAdvScaleTable, MathSettings.advScaleIndex);
    EXPECT_LT(highest, 4 * chosen);
    EXPECT_GT(lowest, -4 * chosen);
    EXPECT_TRUE(4 * ClampedAt(MathAdvScaleTable, MathSettings.advScaleIndex - 1) <= std::max(highest, -lowest));
    for (int j = 0; j < 400; ++j) EXPECT_EQ(main[j], Expected(volts[j])) << j;
    EXPECT_EQ(zoom[0], Untouched) << "no zoom window";
}

// The volts of a channel already carry its probe: a formula of the channel alone lies on the channel's trace at the
// scale that holds those volts, not a tenth of it under a 10x probe.
TEST_F(Records, AChannelAloneIsDrawnAtItsVoltsThroughItsProbe) {
    constexpr std::uint8_t TenToOne = OneToOne + 3;
    ASSERT_EQ(ProbeFactor[TenToOne], 10.0f);
    AcqDisplayRecords[0].probeIndex = TenToOne;
    ASSERT_EQ(Expr_ApplyFormula("CH1"), FormulaApplyError::None);
    std::vector<std::uint16_t> main(1000), zoom(1000);
    ASSERT_TRUE(Expr_EvaluateWaveProgram(main, zoom).evaluated);
    const double perCode = Hw_VoltsPerDivFine(ScaleIndex, 0) * 10.0 / 25.0;
    const double highest = 80 * perCode;
    EXPECT_LT(highest, 4 * ClampedAt(MathAdvScaleTable, MathSettings.advScaleIndex));
    EXPECT_GE(highest, 4 * ClampedAt(MathAdvScaleTable, MathSettings.advScaleIndex - 1));
    for (int j = 0; j < 400; ++j) EXPECT_EQ(main[j], Expected((ch1[j] - 128) * perCode)) << j;
}

TEST_F(Records, InTheZoomDisplayTheZoomWindowIsComputedFromItsOwnRecords) {
    AcqMainTimebase.displayMode = DisplayMode::Zoom;
    ASSERT_EQ(Expr_ApplyFormula("Abs(CH1)+CH2"), FormulaApplyError::None);
    std::vector<std::uint16_t> main(1000), zoom(1000);
    ASSERT_TRUE(Expr_EvaluateWaveProgram(main, zoom).evaluated);
    for (int j = 0; j < 400; ++j) {
        const double mainVolts = std::abs((ch1[j] - 128) * VoltsPerCode()) + (ch2[j] - 120) * VoltsPerCode();
        const double zoomVolts = std::abs((zoom1[j] - 128) * VoltsPerCode()) + (zoom2[j] - 120) * VoltsPerCode();
        EXPECT_EQ(main[j], Expected(mainVolts)) << j;
        EXPECT_EQ(zoom[j], Expected(zoomVolts)) << j;
    }
}

// Two-source math in the zoom display reads each source's record through its zoom-mapped copy: a channel's
// zoom-window record, and a reference its own record, which has no zoom window.
TEST_F(Records, InTheZoomDisplayTwoSourceMathReadsTheZoomMappedRecords) {
    std::vector<std::uint16_t> buffer(MathRecordCells);
    MathRecordBuffer = buffer.data();
    const MathSettingsRecord saved = MathSettings;
    const auto savedShown = SaveRecallSettings.refShown;
    const WaveformKind savedKind = RefRecords[0].kind;
    MathSettings.shown = 1;
    MathSettings.type = MathType::Dual;
    MathSettings.dualOperator = MathOperation::Plus;
    MathSettings.dualSource1 = TraceSource::Ch1;
    DisplayRecord& ref1 = AcqDisplayRecords[Index(TraceSource::Ref1)];
    std::vector<Code> refCodes = ch2;
    ref1 = AcqDisplayRecords[1];
    ref1.samples = refCodes;
    SaveRecallSettings.refShown[0] = 1;
    RefRecords[0].kind = WaveformKind::Ch1;
    // The main result of the normal display over `a` and `b`.
    const auto mainOver = [&](std::vector<Code>& a, std::vector<Code>& b, TraceSource secondary) {
        AcqMainTimebase.displayMode = DisplayMode::Normal;
        AcqDisplayRecords[0].samples = a;
        (secondary == TraceSource::Ch2 ? AcqDisplayRecords[1] : ref1).samples = b;
        MathSettings.dualSource2 = secondary;
        Fft_FillSourceTable();
        Math_Stage();
        AcqDisplayRecords[0].samples = ch1;
        AcqDisplayRecords[1].samples = ch2;
        ref1.samples = refCodes;
        Fft_FillSourceTable();
        return std::vector<std::uint16_t>(buffer.begin(), buffer.begin() + 400);
    };
    struct Case {
        TraceSource secondary;
        std::vector<Code>* zoomSecondary;
        int secondarySlot;
    };
    for (const Case& c : {Case{TraceSource::Ch2, &zoom2, ZoomCopySlot + 1}, Case{TraceSource::Ref1, &refCodes, 4}}) {
        const std::vector<std::uint16_t> expected = mainOver(zoom1, *c.zoomSecondary, c.secondary);
        const std::vector<std::uint16_t> mainWindow = mainOver(ch1, ch2, c.secondary);
        ASSERT_NE(expected, mainWindow);
        AcqMainTimebase.displayMode = DisplayMode::Zoom;
        MathSettings.dualSource2 = c.secondary;
        Math_Stage();
        EXPECT_EQ(MathPrimaryZoomSource, ZoomCopySlot);
        EXPECT_EQ(MathSecondaryZoomSource, c.secondarySlot);
        EXPECT_EQ(std::vector<std::uint16_t>(buffer.begin(), buffer.begin() + 400), mainWindow);
        EXPECT_EQ(std::vector<std::uint16_t>(buffer.begin() + MathZoomHalf, buffer.begin() + MathZoomHalf + 400),
                  expected)
            << Index(c.secondary);
    }
    ref1 = {};
    RefRecords[0].kind = savedKind;
    SaveRecallSettings.refShown = savedShown;
    MathSettings = saved;
    MathRecordBuffer = nullptr;
}

TEST_F(Records, ASourceThatIsOffStopsTheEvaluationAndTheTraceKeepsItsCodes) {
    ASSERT_EQ(Expr_ApplyFormula("CH1+CH3"), FormulaApplyError::None);
    std::vector<std::uint16_t> main(1000, Untouched), zoom(1000, Untouched);
    const AdvancedMathResult result = Expr_EvaluateWaveProgram(main, zoom);
    EXPECT_FALSE(result.evaluated);
    EXPECT_EQ(result.failure, FormulaFailure::SecondSourceUnavailable);
    EXPECT_EQ(main[0], Untouched);
}

// A recompute stands while everything the formula reads is new; a source shown through its display points asks for
// its trace afresh when the last acquisition delivered it, and for an interpolation of the standing record otherwise.
TEST_F(Records, TheFreshnessOfTheRecordsDecidesHowTheTraceIsMade) {
    constexpr std::uint32_t Ch1 = 0x1, Ch2 = 0x2, Refs = 0xf0;
    constexpr int Expanded = 0, SampleBySample = 1;
    struct Case {
        const char* formula;
        int ratio;  // of CH1, the formula's source
        std::uint32_t ready;
        bool recompute, interpolate;
        TraceSource left = TraceSource::Ch1;  // the source the last evaluation left
    };
    const Case cases[] = {
        {"CH1+CH2", SampleBySample, Refs | Ch1 | Ch2, true, false},
        {"CH1+CH2", SampleBySample, Refs | Ch1, false, false},      // CH2 stands
        {"CH1*2", SampleBySample, Refs | Ch1 | Ch2, false, false},  // a constant is never new
        {"CH1+CH2", Expanded, Refs | Ch1, true, false},  // asked again: the trace is computed on CH1's new points
        {"CH1+CH2", Expanded, Refs | Ch2, false, true},
        {"CH2+CH1", Expanded, Refs | Ch1, false, true, TraceSource::Ch2},  // CH2's standing record is interpolated
        // A logic operator computes on CH1's time base whatever the last evaluation left: CH1's new points decide.
        {"CH2&&CH1", Expanded, Refs | Ch1, true, false, TraceSource::Ch2},
    };
    std::vector<std::uint16_t> buffer(MathRecordCells);
    MathRecordBuffer = buffer.data();
    const int ch2Ratio = AcqDisplayRecords[1].wholeRatio;
    const float ch1Expansion = AcqDisplayRecords[0].expansion, ch2Expansion = AcqDisplayRecords[1].expansion;
    for (const Case& c : cases) {
        ASSERT_EQ(Expr_ApplyFormula(c.formula), FormulaApplyError::None);
        AcqDisplayRecords[0].wholeRatio = AcqDisplayRecords[1].wholeRatio = c.ratio;
        AcqDisplayRecords[0].expansion = AcqDisplayRecords[1].expansion = c.ratio == Expanded ? 2.0f : 1.0f;
        AcqRecordReadyWord = c.ready;
        MathSource = c.left;
        MathRequestWord.raise(MathReqRecompute);
        MathRequestWord.clear(MathReqTraceInterpolate);
        Math_EvaluateAdvanced();
        EXPECT_EQ(MathRequestWord.test(MathReqRecompute), c.recompute) << c.formula << " " << c.ready;
        EXPECT_EQ(MathRequestWord.test(MathReqTraceInterpolate), c.interpolate) << c.formula << " " << c.ready;
    }
    AcqRecordReadyWord = AllSourcesReady;
    AcqDisplayRecords[1].wholeRatio = ch2Ratio;
    AcqDisplayRecords[0].expansion = ch1Expansion;
    AcqDisplayRecords[1].expansion = ch2Expansion;
    MathSource = TraceSource::Ch1;
    MathRequestWord.clear(MathReqRecompute | MathReqTraceInterpolate);
    MathRecordBuffer = nullptr;
}

TEST_F(Records, ARestartWhileTheRecordIsReplayedRecomputesTheFormulaAtOnce) {
    std::vector<std::uint16_t> buffer(MathRecordCells);
    MathRecordBuffer = buffer.data();
    const MathSettingsRecord saved = MathSettings;
    MathSettings.shown = 1;
    MathSettings.type = MathType::Advanced;
    ASSERT_EQ(Expr_ApplyFormula("CH1*2"), FormulaApplyError::None);
    // CH1's record stands: only the restart may ask for the formula again.
    AcqRecordReadyWord = AllSourcesReady & ~1u;
    for (const bool replayed : {false, true}) {
        AcqReplayFlag = replayed;
        MathRequestWord.clear(MathReqRecompute);
        MathRequestWord.raise(MathReqFftRestart);
        Math_Stage();
        EXPECT_EQ(MathRequestWord.test(MathReqRecompute), replayed) << replayed;
    }
    AcqReplayFlag = false;
    AcqRecordReadyWord = AllSourcesReady;
    MathRequestWord.clear(MathReqRecompute | MathReqFftRestart | MathReqDisplayCopy | MathReqTraceInterpolate);
    MathSettings = saved;
    MathRecordBuffer = nullptr;
}

TEST_F(Records, TheScaleIsChosenTwiceAfterANewFormulaAndThenKept) {
    ASSERT_EQ(Expr_ApplyFormula("2.5"), FormulaApplyError::None);
    std::vector<std::uint16_t> main(1000), zoom(1000);
    Expr_EvaluateWaveProgram(main, zoom);
    EXPECT_EQ(MathSettings.advScaleIndex, 35) << "1 V/div holds 2.5 V in four divisions";
    EXPECT_EQ(main[399], Expected(2.5)) << "a flat line over the record";
    Expr_EvaluateWaveProgram(main, zoom);
    EXPECT_FALSE(MathAutoRangeArmed) << "two conversions used the arming up";
    Expr_RequestRescale();
    MathSettings.advScaleIndex = 40;
    for (int pass = 0; pass < 3; ++pass) Expr_EvaluateWaveProgram(main, zoom);
    EXPECT_EQ(MathSettings.advScaleIndex, 40) << "a later rescale keeps the scale";
    // A rescale right after a new formula, as a remote type switch may bring, leaves the new formula its choice.
    ASSERT_EQ(Expr_ApplyFormula("2.5"), FormulaApplyError::None);
    Expr_RequestRescale();
    Expr_EvaluateWaveProgram(main, zoom);
    EXPECT_EQ(MathSettings.advScaleIndex, 35);
}

// A stored math waveform's scale list leaves the probe out, so a formula reads it at that scale times its probe factor;
// a stored channel's scale carries its probe already.
TEST_F(Records, AStoredMathWaveformIsReadAtItsScaleTimesItsProbe) {
    constexpr int Ref1 = 4, ScaleStep = 5, OneToTen = 12;
    std::vector<Code> stored;
    for (int j = 0; j < 400; ++j) stored.push_back(static_cast<Code>(110 + j % 40));
    WaveformRecord& header = RefRecords[0];
    const WaveformRecord saved = header;
    header.kind = WaveformKind::Math;
    header.mathOperation = 0;
    SaveRecallSettings.refShown[0] = 1;
    DisplayRecord& record = AcqDisplayRecords[Ref1];
    record = {};
    record.updateCount = 1;
    record.recordLength = 400;
    record.samples = stored;
    record.scaleIndex = ScaleStep;
    ASSERT_EQ(Expr_ApplyFormula("Ref1"), FormulaApplyError::None);
    std::vector<std::uint16_t> main(1000), zoom(1000);
    for (const std::uint8_t probe : {OneToOne, static_cast<std::uint8_t>(OneToTen)}) {
        record.probeIndex = probe;
        MathSettings.advScaleIndex = 33;  // 0.2 V/div
        MathAutoRangePasses = 0;          // and there it stays
        ASSERT_TRUE(Expr_EvaluateWaveProgram(main, zoom).evaluated);
        const double perCode = Ref_GetScaleValue(header, ScaleStep) * ProbeFactor[probe] / 25.0;
        for (int j : {0, 17, 399})
            EXPECT_EQ(main[static_cast<std::size_t>(j)],
                      Expected((stored[static_cast<std::size_t>(j)] - 128) * perCode))
                << "probe " << int{probe} << ", point " << j;
    }
    header = saved;
    SaveRecallSettings.refShown[0] = 0;
    record = {};
}

// The scale that the automatic choice leaves is applied once its passes run out, and only then.
TEST_F(Records, TheScaleLeftByTheAutomaticChoiceIsAppliedWhenItsPassesRunOut) {
    Acq_BecomeServer();          // no acquisition thread serves the pass that the step asks for
    Math_ServiceAutoRangeEnd();  // what earlier evaluations left
    MathSettings.type = MathType::Advanced;
    ASSERT_EQ(Expr_ApplyFormula("2.5"), FormulaApplyError::None);
    std::vector<std::uint16_t> main(1000), zoom(1000);
    const auto applied = [] {
        AcqRequest.take(AcqJob::MathSettings);
        Math_ServiceAutoRangeEnd();
        return AcqRequest.take(AcqJob::MathSettings).any();
    };
    Expr_EvaluateWaveProgram(main, zoom);
    EXPECT_FALSE(applied()) << "a pass is left";
    Expr_EvaluateWaveProgram(main, zoom);
    EXPECT_TRUE(applied()) << "the last pass was used";
    EXPECT_EQ(MathSettings.advScaleIndex, 35) << "a step of none keeps the chosen scale";
    EXPECT_FALSE(applied()) << "once";
    Expr_EvaluateWaveProgram(main, zoom);
    EXPECT_FALSE(applied()) << "no passes, nothing to apply";
    MathSettings.type = MathType::Dual;
}

// The scale that a pass of the automatic choice took is written as text in the next UI turn, not by the evaluation:
// the math box and the saves read the text on the UI thread.
TEST_F(Records, TheTextOfAChosenScaleIsWrittenInTheUiTurn) {
    Math_ServiceAutoRangeEnd();  // what earlier evaluations left
    MathSettings.type = MathType::Advanced;
    ASSERT_EQ(Expr_ApplyFormula("2.5"), FormulaApplyError::None);
    MathSettings.advScaleIndex = 0;
    MathScaleText = "stale";
    std::vector<std::uint16_t> main(1000), zoom(1000);
    Expr_EvaluateWaveProgram(main, zoom);
    ASSERT_EQ(MathSettings.advScaleIndex, 35) << "the pass chose the scale of 2.5";
    EXPECT_EQ(MathScaleText, "stale");
    Math_ServiceAutoRangeEnd();
    const std::string shown = MathScaleText;
    Expr_ResolveUnitText();
    EXPECT_EQ(shown, MathScaleText) << "the text of the chosen scale";
    EXPECT_NE(shown, "stale");
    MathSettings.type = MathType::Dual;
}

// The end of one formula's automatic scale, served after another formula was applied, leaves the new one armed: it
// still chooses its own scale.
TEST_F(Records, AnEndServedAfterANewFormulaLeavesItsScaleToTheNewOne) {
    Acq_BecomeServer();
    Math_ServiceAutoRangeEnd();
    MathSettings.type = MathType::Advanced;
    std::vector<std::uint16_t> main(1000), zoom(1000);
    ASSERT_EQ(Expr_ApplyFormula("2.5"), FormulaApplyError::None);
    Expr_EvaluateWaveProgram(main, zoom);
    Expr_EvaluateWaveProgram(main, zoom);  // its passes run out; the UI thread has not yet served that
    ASSERT_EQ(MathSettings.advScaleIndex, 35);
    ASSERT_EQ(Expr_ApplyFormula("0.0001"), FormulaApplyError::None);
    Math_ServiceAutoRangeEnd();
    EXPECT_TRUE(MathAutoRangeArmed) << "the new formula's arming stands";
    Expr_EvaluateWaveProgram(main, zoom);
    EXPECT_LT(MathSettings.advScaleIndex, 35) << "and chose a scale for its own value";
    MathSettings.type = MathType::Dual;
}

TEST_F(Records, TheDataLogTakesTheFirstSampleAndMarksValuesItHasNot) {
    const auto log = [](int row, const char* text) {
        EXPECT_EQ(CompileLogText(row, text), FormulaApplyError::None) << text;
        return Expr_EvaluateLogExpression(row);
    };
    LogValue value = log(0, "CH1*2");
    EXPECT_FALSE(value.invalid);
    EXPECT_FLOAT_EQ(value.value, static_cast<float>((ch1[0] - 128) * VoltsPerCode() * 2));
    EXPECT_EQ(log(1, "5<6").value, 1.0f);
    value = log(1, "5/0");
    EXPECT_TRUE(value.invalid);
    EXPECT_EQ(value.value, LogInvalidValue);
    EXPECT_TRUE(log(0, "Freq(CH1)*2").invalid) << "no measurement yet";
    EXPECT_TRUE(log(0, "CH3+1").invalid) << "CH3 is off";
    ch2[0] = 120;  // on its zero level
    EXPECT_TRUE(log(1, "CH1/CH2").invalid);
    EXPECT_FALSE(log(0, "CH1").invalid) << "row 0 was compiled alone";
    Channels[0].display = 0;
    for (const char* paced : {"2.5", "VAR1*2", "CH2+1"}) {
        value = log(0, paced);
        EXPECT_TRUE(value.invalid) << paced << ": CH1, which paces numbers and variables, is off";
        EXPECT_EQ(value.value, LogInvalidValue) << paced;
    }
    EXPECT_FALSE(log(1, "Abs(CH2)").invalid) << "a channel alone needs only itself";
    // A value the log has not leaves advanced math's errors and trace alone.
    MathErrorBits.clear();
    MathDataValid = true;
    EXPECT_TRUE(log(0, "CH3+CH2").invalid);
    EXPECT_FALSE(MathErrorBits.any());
    EXPECT_TRUE(MathDataValid);
}

// The stored expressions are compiled row by row from their texts; a text that does not read as keywords leaves its
// row's program as it was.
TEST_F(Records, TheStoredExpressionsCompileFromTheirTexts) {
    ASSERT_EQ(CompileLogText(1, "5<6"), FormulaApplyError::None);
    const auto store = [](int row, std::string_view text) {
        DlogExpressions.formulas[row].fill('\0');
        std::ranges::copy(text, DlogExpressions.formulas[row].begin());
    };
    store(0, "CH1*2");
    store(1, "CH1#2");
    Dlog_CompileExpressions();
    EXPECT_FLOAT_EQ(Expr_EvaluateLogExpression(0).value, static_cast<float>((ch1[0] - 128) * VoltsPerCode() * 2));
    EXPECT_EQ(Expr_EvaluateLogExpression(1).value, 1.0f) << "the unreadable text left 5<6 in force";
    store(1, "2>3");
    Dlog_CompileExpressions();
    EXPECT_EQ(Expr_EvaluateLogExpression(1).value, 0.0f);
    for (int row : {0, 1}) DlogExpressions.formulas[row] = DefaultFormula;
}

// A delay and then a phase: each is asked for in turn and read once the end of a measurement cycle lets it go. The
// release serves the requests of its own evaluator only.
TEST_F(Records, TheDataLogWaitsForAMeasurementCycleForEachDelayAndPhase) {
    ASSERT_EQ(CompileLogText(0, "FRR(CH1,CH2)+Phase(CH1,CH2)"), FormulaApplyError::None);
    // A loaded machine may starve this thread for longer than a cycle: the waits here must not run out.
    const std::chrono::milliseconds cycleWait = MeasurementCycleWait;
    MeasurementCycleWait = std::chrono::seconds(30);
    std::atomic<bool> done{false};
    std::thread evaluation([&] {
        Expr_EvaluateLogExpression(0);
        done = true;
    });
    const auto awaitRequest = [](MeasurementWait kind) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (!Expr_LogRequestFlags(0).test(kind) && std::chrono::steady_clock::now() < deadline)
            std::this_thread::yield();
        return Expr_LogRequestFlags(0).test(kind);
    };
    EXPECT_TRUE(awaitRequest(MeasurementWait::Delay));
    EXPECT_FALSE(done);
    Math_ReleaseMeasurementWait();
    EXPECT_TRUE(Expr_LogRequestFlags(0).test(MeasurementWait::Delay)) << "advanced math's release";
    Dlog_ReleaseExpressionWaits();
    EXPECT_TRUE(awaitRequest(MeasurementWait::Phase));
    Dlog_ReleaseExpressionWaits();
    evaluation.join();
    MeasurementCycleWait = cycleWait;
    EXPECT_FALSE(Expr_LogRequestFlags(0).test(MeasurementWait::Delay | MeasurementWait::Phase));

    AdvancedMathProgram.requestFlags.word.raise(MeasurementWait::Delay);
    Dlog_ReleaseExpressionWaits();
    EXPECT_TRUE(AdvancedMathProgram.requestFlags.word.test(MeasurementWait::Delay));
    // A formula compiled meanwhile takes the place of the program, not its request word: the waiter is still let go.
    ASSERT_EQ(Expr_ApplyFormula("CH1*CH2"), FormulaApplyError::None);
    EXPECT_TRUE(AdvancedMathProgram.requestFlags.word.test(MeasurementWait::Delay));
    Math_ReleaseMeasurementWait();
    EXPECT_FALSE(AdvancedMathProgram.requestFlags.word.test(MeasurementWait::Delay));
    EXPECT_TRUE(MathMeasurementSemaphore.waitFor({})) << "posted once for its request";
}

// Advanced math waits for the cycle of a delay before it takes the math data, which the screen's readers take
// meanwhile: nothing is drawn until the measurement cycle has measured it.
TEST_F(Records, AdvancedMathWaitsForTheCycleOfADelayOutsideTheMathData) {
    std::vector<std::uint16_t> buffer(MathRecordCells, Untouched);
    MathRecordBuffer = buffer.data();
    ASSERT_EQ(Expr_ApplyFormula("CH1+FRR(CH1,CH2)"), FormulaApplyError::None);
    const std::chrono::milliseconds cycleWait = MeasurementCycleWait;
    MeasurementCycleWait = std::chrono::seconds(30);
    std::atomic<bool> done{false};
    std::thread evaluation([&] {
        Math_EvaluateAdvanced();
        done = true;
    });
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!AdvancedMathProgram.requestFlags.word.test(MeasurementWait::Delay) &&
           std::chrono::steady_clock::now() < deadline)
        std::this_thread::yield();
    EXPECT_TRUE(AdvancedMathProgram.requestFlags.word.test(MeasurementWait::Delay));
    EXPECT_FALSE(done);
    {
        std::unique_lock data(MathDataMutex, std::try_to_lock);
        EXPECT_TRUE(data.owns_lock()) << "the screen's readers are not held up by the wait";
    }
    EXPECT_EQ(buffer[0], Untouched) << "nothing is drawn before the delay is measured";
    Math_ReleaseMeasurementWait();
    evaluation.join();
    MeasurementCycleWait = cycleWait;
    EXPECT_TRUE(done);
    EXPECT_FALSE(AdvancedMathProgram.requestFlags.word.test(MeasurementWait::Delay));
    MathRecordBuffer = nullptr;
}

// A source that cannot take part ends the evaluation before anything is asked for: no trace request, no wait for the
// delay of the formula, only the error of the source.
TEST_F(Records, AnUnavailableSourceEndsTheEvaluationBeforeItWaitsOrAsks) {
    std::vector<std::uint16_t> buffer(MathRecordCells, Untouched);
    MathRecordBuffer = buffer.data();
    ASSERT_EQ(Expr_ApplyFormula("CH1+FRR(CH1,CH2)"), FormulaApplyError::None);
    Channels[0].display = 0;
    MathRequestWord.clear();
    MathErrorBits.clear();
    MathDataValid = true;
    const std::chrono::milliseconds cycleWait = MeasurementCycleWait;
    MeasurementCycleWait = std::chrono::seconds(30);  // a wait would hold the test up
    const auto began = std::chrono::steady_clock::now();
    Math_EvaluateAdvanced();
    MeasurementCycleWait = cycleWait;
    EXPECT_LT(std::chrono::steady_clock::now() - began, std::chrono::seconds(5));
    EXPECT_FALSE(AdvancedMathProgram.requestFlags.word.any()) << "no delay was asked for";
    EXPECT_FALSE(MathRequestWord.any()) << "no trace was asked for";
    EXPECT_TRUE(MathErrorBits.test(MathError::PrimaryMissing));
    EXPECT_FALSE(MathDataValid);
    EXPECT_EQ(buffer[0], Untouched);
    MathErrorBits.clear();
    MathRecordBuffer = nullptr;
}

// The compiled program is put in place under the math data lock, which the evaluation holds: a compile waits for an
// evaluation in progress and never changes the program under it.
TEST_F(Records, ACompileWaitsForTheMathDataLock) {
    ASSERT_EQ(Expr_ApplyFormula("CH1+CH2"), FormulaApplyError::None);
    std::atomic<bool> compiled{false};
    std::thread compile;
    {
        const std::scoped_lock data(MathDataMutex);
        compile = std::thread([&] {
            EXPECT_EQ(Expr_ApplyFormula("CH1*CH2"), FormulaApplyError::None);
            compiled = true;
        });
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        EXPECT_FALSE(compiled);
        EXPECT_EQ(AdvancedMathProgram.codes[2], Token::Plus) << "the program stays while the lock is held";
    }
    compile.join();
    EXPECT_EQ(AdvancedMathProgram.codes[2], Token::Times);
}

// Compiling a row evaluates it once: a delay it reads is asked for at once, and the compile waits for that cycle.
TEST_F(Records, CompilingADataLogRowEvaluatesItOnce) {
    const std::chrono::milliseconds cycleWait = MeasurementCycleWait;
    MeasurementCycleWait = std::chrono::seconds(30);
    std::atomic<bool> compiled{false};
    std::thread compile([&] {
        EXPECT_EQ(CompileLogText(1, "FRR(CH1,CH2)"), FormulaApplyError::None);
        compiled = true;
    });
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!Expr_LogRequestFlags(1).test(MeasurementWait::Delay) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::yield();
    EXPECT_TRUE(Expr_LogRequestFlags(1).test(MeasurementWait::Delay));
    EXPECT_FALSE(compiled) << "the compile waits for the measurement cycle";
    EXPECT_FALSE(DlogExprMutex.try_lock()) << "with the rows locked, so that the sampler does not evaluate meanwhile";
    Dlog_ReleaseExpressionWaits();
    compile.join();
    MeasurementCycleWait = cycleWait;
    EXPECT_TRUE(compiled);
    ASSERT_TRUE(DlogExprMutex.try_lock()) << "and unlocked once the evaluation ends";
    DlogExprMutex.unlock();
    EXPECT_FALSE(Expr_LogRequestFlags(1).test(MeasurementWait::Delay));
}

}  // namespace
