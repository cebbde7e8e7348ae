// The applied formula of advanced math: compiling it, running it on the records and the unit of its result.
#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>

#include "base/casts.h"
#include "scope/acq/display_record.h"
#include "scope/acq/engine_state.h"
#include "scope/acq/status.h"
#include "scope/cursor/cursor.h"
#include "scope/display/redraw.h"
#include "scope/horizontal/horizontal_settings.h"
#include "scope/hw/volts_per_div.h"
#include "scope/math/fft_engine.h"
#include "scope/math/fft_settings.h"
#include "scope/math/formula/formula.h"
#include "scope/math/math_menus.h"
#include "scope/math/math_request.h"
#include "scope/math/math_settings.h"
#include "scope/math/math_stage.h"
#include "scope/measure/measure.h"
#include "scope/storage/reference/ref_scale.h"
#include "scope/storage/waveform_record.h"
#include "scope/vertical/channel_settings.h"

namespace {

// The arming whose automatic scale has used up its passes: set by the acquisition thread, taken by the UI thread.
constexpr unsigned NoEndedArming = ~0u;
// A scale that the automatic choice took, whose text the UI thread rebuilds: the texts are the UI thread's, which the
// math box and the saves read while the acquisition thread evaluates.
std::atomic<bool> AutoRangeScaleChosen{false};
std::atomic<unsigned> AutoRangeEnded{NoEndedArming};

// What the formula's program holds in the setting's spelling.
std::string Spelled(std::string_view text) {
    FormulaEdit edit;
    Expr_Tokenize(edit, text);
    return Expr_FormulaText(edit);
}

void Store(StoredFormula& slot, std::string_view text) {
    slot.fill('\0');
    std::memcpy(slot.data(), text.data(), std::min(text.size(), slot.size() - 1));
}

// The formula that the program in force was compiled from.
std::string AppliedText = std::string(Expr_StoredText(DefaultFormula));

// A channel's unit follows its probe; a reference keeps the unit of the waveform it holds.
UnitCode SourceUnit(int source) {
    if (source < MaxChannels) {
        switch (Channels[source].probeType) {
        case ProbeType::Voltage: return UnitCode::Volts;
        case ProbeType::Current: return UnitCode::Amperes;
        default: return UnitCode::Unknown;  // a probe kind that a stored setup may hold but no menu sets
        }
    }
    switch (RefRecords[static_cast<std::size_t>(source - MaxChannels)].probeType) {
    case WaveformProbeType::Voltage: return UnitCode::Volts;
    case WaveformProbeType::Current: return UnitCode::Amperes;
    default: return UnitCode::Unknown;
    }
}

// The scale of a channel carries its probe already; a stored math waveform's list does not, so a formula takes its
// record's probe factor on top.
float ProbeFactorOnScale(TraceSource source) {
    if (!IsReference(source)) return 1.0f;
    const WaveformHeader& header = RefRecords[static_cast<std::size_t>(Index(source) - Index(TraceSource::Ref1))];
    if (!IsMathKind(header.kind)) return 1.0f;
    return Hw_ApplyProbeFactor(1.0f, AcqDisplayRecords[static_cast<std::size_t>(source)].probeIndex);
}

// The slot of MathSourcePointers that a window's pass reads of a source: a channel's zoom-window record in the zoom
// window; a reference is the same record in both windows.
int PointerSlot(TraceSource source, bool zoomWindow) {
    return zoomWindow && IsChannel(source) ? ZoomSourceOffset + Index(source) : Index(source);
}

// A source as the math stage sees it: on, with a record, and with the scale and zero level of that record. Its
// codes are those of its slot of MathSourcePointers, as far as the record reaches.
FormulaSource SourceOf(TraceSource source, bool zoomWindow) {
    if (!Math_SourceAvailable(source)) return {};
    if (Math_IsSpectrumReference(source)) return {.spectrum = true};
    const MathSourceView view = Math_SourceView(source, zoomWindow);
    const std::span<const Code> samples = MathSourcePointers[static_cast<std::size_t>(PointerSlot(source, zoomWindow))];
    const float rate = Cursor_GetSampleRate(source);  // of the points as they are read out
    return {.codes = samples.first(std::min(samples.size(), view.samples.size())),
            .voltsPerCode = view.operand.voltsPerDiv * ProbeFactorOnScale(source) / CodesPerDivision,
            .zeroCode = view.operand.zero,
            .reference = IsReference(source),
            .sampleRate = rate > 0 ? rate : 1.0};
}

// The point count of the records that a pass reads: of the first channel that holds one, else CH1's.
int PointCountOf(std::span<const FormulaSource> channels) {
    for (const FormulaSource& source : channels)
        if (!source.codes.empty()) return static_cast<int>(source.codes.size());
    return 0;
}

// The sources as their records are now, in the order of MathSourcePointers.
void TakeSources(FormulaInputs& inputs) {
    Math_SnapshotSourcePointers();
    for (int ch = 0; ch < MaxChannels; ++ch) {
        inputs.sources[ch] = SourceOf(ChannelSource(ch), false);
        inputs.sources[ZoomSourceOffset + ch] = SourceOf(ChannelSource(ch), true);
    }
    for (int ref = 0; ref < MaxReferences; ++ref) {
        inputs.sources[MaxChannels + ref] = SourceOf(ReferenceSource(ref), false);
    }
}

FormulaInputs InputsOf(const std::array<ExprVariable, 2>& variables) {
    FormulaInputs inputs;
    TakeSources(inputs);
    inputs.variables = {variables[0].value, variables[1].value};
    inputs.measureTwo = [](MeasItemId item, int first, int second) -> std::optional<double> {
        const auto on = [](int ch) { return ch >= 0 && ch < MaxChannels && Channels[ch].display; };
        if (!on(first) || !on(second)) return std::nullopt;
        return Meas_TwoSourceResult(item, first, second);
    };
    const std::span<const FormulaSource> sources = inputs.sources;
    inputs.pointCount = PointCountOf(sources.first(MaxChannels));
    inputs.zoomPointCount = PointCountOf(sources.subspan(ZoomSourceOffset, MaxChannels));
    return inputs;
}

// The wait of a delay or phase token for the end of a measurement cycle, asked for on the evaluator's request word.
FormulaAwaitCycle CycleWaitOn(FlagWord<MeasurementWait>& requests, platform::Semaphore& released) {
    return [&requests, &released](MeasItemId item) {
        const MeasurementWait kind = item == MeasItemId::Phase ? MeasurementWait::Phase : MeasurementWait::Delay;
        requests.raise(kind);
        if (released.waitFor(MeasurementCycleWait)) return;
        // Not served in time: withdrawn, unless the cycle took it just now, whose post is then the one to take.
        if (!requests.take(kind)) released.wait();
    };
}

// Advanced math waits for its delays and phases before it takes the math data: the screen's readers take that lock
// meanwhile, and a wait of up to a measurement cycle for each token would hold them up. One wait for each delay or
// phase of the program, in its order.
void WaitForTwoSourceMeasurements(const ExprProgram& program, const FormulaAwaitCycle& await) {
    for (const TokenCode code : program.program()) {
        if (IsTwoSourceMeasurement(code)) await(Expr_MeasurementItem(code));
    }
}

// Takes the requests of a word that wait now, all at once, and posts the semaphore once for each. A request that its
// evaluator raises after being woken by this release waits for the next cycle.
void Release(FlagWord<MeasurementWait>& requests, platform::Semaphore& released) {
    const Flags<MeasurementWait> waiting = requests.take(MeasurementWait::Delay | MeasurementWait::Phase);
    for (const MeasurementWait kind : {MeasurementWait::Delay, MeasurementWait::Phase}) {
        if (waiting.test(kind)) released.post();
    }
}

}  // namespace

void Math_SnapshotSourcePointers() {
    for (int ch = 0; ch < MaxChannels; ++ch) {
        MathSourcePointers[static_cast<std::size_t>(ch)] = AcqDisplayRecords[static_cast<std::size_t>(ch)].samples;
        MathSourcePointers[static_cast<std::size_t>(ZoomSourceOffset + ch)] =
            AcqZoomDisplayRecords[static_cast<std::size_t>(ch)].samples;
    }
    for (int ref = 0; ref < MaxReferences; ++ref) {
        const auto slot = static_cast<std::size_t>(MaxChannels + ref);
        MathSourcePointers[slot] = AcqDisplayRecords[slot].samples;
    }
}

CompileResult Expr_ToPostfix(const FormulaEdit& edit, ExprProgram& program) {
    CompileResult compiled = Expr_CompileTokens(edit);
    if (compiled.program && compiled.program->length == 0) compiled = {std::nullopt, CompileError::Syntax};
    if (!compiled.program) return compiled;
    {
        const std::scoped_lock lock(MathDataMutex);
        AdvancedMathSettings.lockLeftMark = 0;
        program = *compiled.program;
        Expr_ArmAutoRange();
    }
    MathSettings.advOperator = static_cast<MathOperation>(compiled.program->kind);
    return compiled;
}

FormulaApplyError Expr_ApplyFormula(std::string_view text) {
    FormulaEdit edit;
    if (Expr_Tokenize(edit, text) != 0) return FormulaApplyError::Unreadable;
    const CompileResult compiled = Expr_ToPostfix(edit, AdvancedMathProgram);
    if (!compiled.program) {
        return compiled.error == CompileError::TooLarge ? FormulaApplyError::TooLarge : FormulaApplyError::Malformed;
    }
    AppliedText = Expr_FormulaText(edit);
    Store(AdvancedMathSettings.formula, AppliedText);
    // The first source of the formula is the one whose scale and sample rate its scale follows.
    for (TokenCode code : compiled.program->program()) {
        if (!IsSource(code)) continue;
        MathSettings.advSource = static_cast<TraceSource>(code);
        break;
    }
    // The scale text follows the unit of the new formula; that of another math type is not this one's to write.
    if (MathSettings.type == MathType::Advanced) Expr_ResolveUnitText();
    PanelPaintFlags.raise(Panel::Math);  // the math box names the formula, whichever way it came
    return FormulaApplyError::None;
}

void Expr_CompileStoredFormula() {
    if (Expr_ApplyFormula(Expr_StoredText(AdvancedMathSettings.formula)) != FormulaApplyError::None) {
        Store(AdvancedMathSettings.formula, AppliedText);
    }
}

void Expr_ParkFormula() {
    ParkedFormula = AdvancedMathSettings.formula;
    ParkedFormula.back() = '\0';
    Expr_ApplyFormula(Expr_StoredText(DefaultFormula));
}

void Expr_StoreFormula(std::string_view text) { Store(ParkedFormula, text); }

void Expr_ReloadStoredFormula() {
    if (ParkedFormula[0] == '\0') ParkedFormula = DefaultFormula;
    if (Expr_ApplyFormula(Expr_StoredText(ParkedFormula)) != FormulaApplyError::None)
        Expr_ApplyFormula(Expr_StoredText(DefaultFormula));
}

void Math_ReleaseMeasurementWait() { Release(AdvancedMathProgram.requestFlags.word, MathMeasurementSemaphore); }

void Dlog_ReleaseExpressionWaits() {
    for (const int row : {0, 1}) Release(Expr_LogRequestFlags(row), DlogMeasurementSemaphore);
}

namespace {

// Bit n of the ready word for the record behind token n: a source, or a variable at its own code.
bool IsTokenReady(TokenCode code) { return (AcqRecordReadyWord.load() >> code & 1u) != 0; }

// A recompute stands only while everything the program reads is new: a time record or a variable that the last
// acquisition did not deliver, or a constant, withdraws it.
void WithdrawStaleRecompute(const ExprProgram& program) {
    for (const TokenCode code : program.program()) {
        if (!MathRequestWord.test(MathReqRecompute)) return;
        const bool stale =
            (IsSource(code) && !Math_IsSpectrumReference(static_cast<TraceSource>(code))) || IsVariable(code);
        if ((stale && !IsTokenReady(code)) || code == Token::Constant) MathRequestWord.clear(MathReqRecompute);
    }
}

// A source shown through its display points needs the result made into a trace: computed afresh over a reference or a
// channel that the last acquisition delivered, and interpolated again over the channel's standing record otherwise.
void RequestTrace(TraceSource source) {
    if (!Math_SourceUsesDisplayRecord(source)) return;
    const bool fresh = IsReference(source) || Acq_IsRecordReady(Index(source));
    MathRequestWord.raise(fresh ? MathReqRecompute : MathReqTraceInterpolate);
}

// The error bit of a source that the formula cannot take.
void RaiseSourceError(FormulaFailure failure) {
    switch (failure) {
    case FormulaFailure::FirstSourceUnavailable: MathErrorBits.raise(MathError::PrimaryMissing); break;
    case FormulaFailure::SecondSourceUnavailable: MathErrorBits.raise(MathError::SecondaryMissing); break;
    case FormulaFailure::FirstSourceNotTimeRecord: MathErrorBits.raise(MathError::PrimaryNotTimeRecord); break;
    case FormulaFailure::SecondSourceNotTimeRecord: MathErrorBits.raise(MathError::SecondaryNotTimeRecord); break;
    case FormulaFailure::LengthMismatch:  // flagged by the operation that found it
    case FormulaFailure::Unrunnable:
    case FormulaFailure::None: break;
    }
}

}  // namespace

void Math_EvaluateAdvanced() {
    ExprProgram program;
    FormulaInputs inputs;
    {
        const std::scoped_lock lock(MathDataMutex);
        program = AdvancedMathProgram;
        inputs = InputsOf(AdvancedMathSettings.variables);
    }
    // A source that cannot take part ends the evaluation before it asks for anything or waits for a measurement.
    if (FormulaFailure unusable = FormulaFailure::None; !Expr_SourcesAvailable(program, inputs, unusable)) {
        RaiseSourceError(unusable);
        MathDataValid = false;
        return;
    }
    WithdrawStaleRecompute(program);
    // The program's own reset of the source comes first, so that the trace is asked for on the source it computes on.
    MathSource = static_cast<TraceSource>(Expr_InitialMathSource(program));
    RequestTrace(MathSource);
    WaitForTwoSourceMeasurements(program, CycleWaitOn(AdvancedMathProgram.requestFlags.word, MathMeasurementSemaphore));
    const std::scoped_lock lock(MathDataMutex);
    const AdvancedMathResult result =
        Expr_EvaluateWaveProgram({MathRecordBuffer, MathZoomHalf}, {MathRecordBuffer + MathZoomHalf, MathZoomHalf});
    RaiseSourceError(result.failure);
    if (result.failure != FormulaFailure::None) {
        MathDataValid = false;
        return;
    }
    if (result.evaluated) {
        MathSource = result.source;
        MathRecordLength = result.length;
        MathPointCount = result.length;
    }
    Math_FillTracesAdvanced();
    MathDataValid = true;
}

void Math_ServiceAutoRangeEnd() {
    if (AutoRangeScaleChosen.exchange(false)) {
        Math_UpdateScaleText();
        PanelPaintFlags.raise(Panel::Math);
    }
    const unsigned ended = AutoRangeEnded.exchange(NoEndedArming);
    // An end served after a newer arming or rescale is left to that one: applying the scale now would disarm a new
    // formula before its first conversion and keep the old formula's scale.
    if (ended == NoEndedArming || ended != MathAutoRangeGeneration) return;
    if (MathSettings.type == MathType::Advanced) Math_StepScale(0);
}

void Expr_StepAdvScaleIndex(int step) {
    MathSettings.advScaleIndex =
        static_cast<std::uint8_t>(std::clamp(MathSettings.advScaleIndex - step, 0, AdvScaleCount - 1));
    Math_UpdateScaleText();
    Math_ApplySettings();
}

// Two conversions after a new formula or a rescale.
constexpr int AutoRangeConversions = 2;

// The arming stays as it is: right after a new formula the passes still choose, later they only rebuild the text.
void Expr_RestartAutoRange() {
    ++MathAutoRangeGeneration;
    MathAutoRangePasses = AutoRangeConversions;
}

void Expr_RequestRescale() {
    Expr_RestartAutoRange();
    Math_RescaleByMode();
}

void Expr_ArmAutoRange() {
    ++MathAutoRangeGeneration;
    MathAutoRangePasses = AutoRangeConversions;
    MathAutoRangeArmed = true;
}

FormulaUnit Expr_ResultUnit() {
    const std::scoped_lock lock(MathDataMutex);
    return Expr_ResolveUnit(AdvancedMathProgram, SourceUnit);
}

int Expr_ResultUnitCode() { return static_cast<int>(Expr_ResultUnit().unit); }

int Expr_ResolveUnitText() {
    const FormulaUnit unit = Expr_ResultUnit();
    if (unit.unit == UnitCode::None) return static_cast<int>(unit.unit);  // no formula: the text stays as it is
    MathScaleText = Expr_AdvScaleValueText(MathSettings.advScaleIndex) + Expr_UnitText(unit.unit) + unit.timeSuffix;
    return static_cast<int>(unit.unit);
}

std::optional<std::string> Expr_BoxText() {
    if (MathSettings.type != MathType::Advanced) return std::nullopt;
    return Spelled(Expr_StoredText(AdvancedMathSettings.formula));
}

AdvancedMathResult Expr_EvaluateWaveProgram(std::span<std::uint16_t> main, std::span<std::uint16_t> zoom) {
    // The caller holds MathDataMutex, under which the program is replaced.
    const ExprProgram& program = AdvancedMathProgram;
    const FormulaInputs inputs = InputsOf(AdvancedMathSettings.variables);
    const int passes = IsZoomed() ? 2 : 1;  // as the acquisition lays the records out
    const FormulaOutcome outcome = Expr_EvaluateWaveProgram(program, inputs, AdvancedMathState, passes, main, zoom);
    // The math box shows a new scale in the next UI turn: a stopped instrument may evaluate no further pass.
    if (outcome.scaleShown) AutoRangeScaleChosen = true;
    if (outcome.passesRanOut) AutoRangeEnded = inputs.autoRangeGeneration;
    return {.failure = outcome.failure,
            .evaluated = !outcome.empty && outcome.failure == FormulaFailure::None,
            .length = outcome.length,
            .source = static_cast<TraceSource>(outcome.source)};
}

namespace {

// Each data-log row keeps its program, the sources and scales its evaluation reads, its evaluation state and its
// values.
std::array<ExprProgram, 2> LogPrograms;
std::array<FormulaInputs, 2> LogInputs;
std::array<ExprEvalState, 2> LogStates;
std::array<ExprLogValues, 2> LogValues;

// A reference, a variable or a number is logged at the pace of CH1, so it has a value only while CH1 has a record.
bool NeedsFirstChannel(TokenCode code) {
    return (IsSource(code) && !IsChannel(code)) || IsVariable(code) || code == Token::Constant;
}

// Every channel of the expression, and CH1 for its other operands, holds a record. A value that the log has not is
// the log's alone: advanced math's errors and its valid mark stay as its own evaluation left them, since a math
// waveform that is valid would otherwise refuse its readouts and its saving while the log runs.
bool LogSourcesReady(const ExprProgram& program, const FormulaInputs& inputs) {
    return std::ranges::all_of(program.program(), [&](TokenCode code) {
        if (IsChannel(code)) return !inputs.sources[code].codes.empty();
        return !NeedsFirstChannel(code) || !inputs.sources[0].codes.empty();
    });
}

}  // namespace

FlagWord<MeasurementWait>& Expr_LogRequestFlags(int row) {
    return LogPrograms[static_cast<std::size_t>(row)].requestFlags.word;
}

FormulaApplyError Expr_CompileLogExpression(const FormulaEdit& tokens, int row) {
    const CompileResult compiled = Expr_CompileTokens(tokens);
    if (!compiled.program) {
        return compiled.error == CompileError::TooLarge ? FormulaApplyError::TooLarge : FormulaApplyError::Malformed;
    }
    const std::scoped_lock lock(DlogExprMutex);
    DlogExpressions.lockLeftMark = 0;
    LogPrograms[row] = *compiled.program;
    // One evaluation settles the row's state and asks for the delays and phases it reads, so that the first logged
    // point finds them measured; its value is not logged. The sampler evaluates the row only once it is done.
    Expr_EvaluateLogExpression(row);
    return FormulaApplyError::None;
}

ScalarOutcome Expr_EvaluateScalarProgram(int row) {
    const auto slot = static_cast<std::size_t>(row);
    return Expr_EvaluateScalarProgram(LogPrograms[slot], LogInputs[slot], LogStates[slot], LogValues[slot]);
}

LogValue Expr_EvaluateLogExpression(int row) {
    const auto slot = static_cast<std::size_t>(row);
    const ExprProgram& program = LogPrograms[slot];
    if (program.length == 0) return {LogInvalidValue, true};
    FormulaInputs& inputs = LogInputs[slot];
    inputs = InputsOf(DlogExpressions.variables);
    inputs.awaitCycle = CycleWaitOn(Expr_LogRequestFlags(row), DlogMeasurementSemaphore);
    if (!LogSourcesReady(program, inputs)) return {LogInvalidValue, true};
    const ScalarOutcome outcome = Expr_EvaluateScalarProgram(row);
    DlogExpressions.lockLeftMark = 0;
    return outcome;
}
