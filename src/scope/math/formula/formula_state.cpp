// The applied formula of advanced math: compiling it, running it on the records and the unit of its result.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "base/casts.h"
#include "scope/acq/display_record.h"
#include "scope/acq/engine_state.h"
#include "scope/display/redraw.h"
#include "scope/horizontal/horizontal_settings.h"
#include "scope/math/fft_engine.h"
#include "scope/math/fft_settings.h"
#include "scope/math/formula/formula.h"
#include "scope/math/math_menus.h"
#include "scope/math/math_request.h"
#include "scope/math/math_settings.h"
#include "scope/math/math_stage.h"
#include "scope/measure/measure.h"
#include "scope/storage/waveform_record.h"
#include "scope/vertical/channel_settings.h"

namespace {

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

std::string_view TextOf(const StoredFormula& slot) { return {slot.data(), ::strnlen(slot.data(), slot.size())}; }

// The formula that the program in force was compiled from.
std::string AppliedText = std::string(TextOf(DefaultFormula));

// A channel's unit follows its probe; a reference keeps the unit of the waveform it holds.
UnitCode SourceUnit(int source) {
    if (source < MaxChannels)
        return Channels[source].probeType == ProbeType::Current ? UnitCode::Amperes : UnitCode::Volts;
    switch (RefRecords[static_cast<std::size_t>(source - MaxChannels)].probeType) {
    case WaveformProbeType::Voltage: return UnitCode::Volts;
    case WaveformProbeType::Current: return UnitCode::Amperes;
    default: return UnitCode::Unknown;
    }
}

// A source as the math stage sees it: on, with a record, and with the scale and zero level of that record.
FormulaSource SourceOf(TraceSource source, bool zoomWindow) {
    if (!Math_SourceAvailable(source)) return {};
    if (Math_IsSpectrumReference(source)) return {.spectrum = true};
    const MathSourceView view = Math_SourceView(source, zoomWindow);
    const float rate = AcqDisplayRecords[static_cast<std::size_t>(source)].sampleRate;
    return {.codes = view.samples,
            .voltsPerCode = view.operand.voltsPerDiv / CodesPerDivision,
            .zeroCode = view.operand.zero,
            .reference = IsReference(source),
            .sampleRate = rate > 0 ? rate : 1.0};
}

FormulaInputs InputsOf(bool zoomPass, const std::array<ExprVariable, 2>& variables) {
    FormulaInputs inputs;
    for (int ch = 0; ch < MaxChannels; ++ch) inputs.sources[ch] = SourceOf(ChannelSource(ch), zoomPass);
    // The references are the same records in both windows.
    for (int ref = 0; ref < MaxReferences; ++ref) {
        inputs.sources[MaxChannels + ref] = SourceOf(ReferenceSource(ref), false);
    }
    inputs.variables = {variables[0].value, variables[1].value};
    inputs.measure = [](MeasItemId item, int channel) -> std::optional<double> {
        if (channel < 0 || channel >= MaxChannels || !Channels[channel].display) return std::nullopt;
        return Meas_ScaledValue(static_cast<MeasSource>(channel), item);
    };
    inputs.measureTwo = [](MeasItemId item, int first, int second) -> std::optional<double> {
        const auto on = [](int ch) { return ch >= 0 && ch < MaxChannels && Channels[ch].display; };
        if (!on(first) || !on(second)) return std::nullopt;
        return Meas_TwoSourceResult(item, first, second);
    };
    inputs.pointCount = static_cast<int>(inputs.sources[0].codes.size());
    for (const FormulaSource& source : inputs.sources) {
        if (!source.codes.empty() && !source.reference) {
            inputs.pointCount = static_cast<int>(source.codes.size());
            break;
        }
    }
    return inputs;
}

// A delay or a phase between channels is read once the measurement thread has ended a pass begun after the request,
// or after the longest such pass takes, so that it belongs to the records being evaluated.
constexpr double MeasurementCycleWait = 0.2;  // seconds

bool ReadsTwoSourceMeasurement(const ExprProgram& program) {
    return std::ranges::any_of(program.program(), IsTwoSourceMeasurement);
}

// The buffers of the main window's and of the zoom window's evaluation.
std::array<FormulaWorkspace, 2> WaveWorkspaces;

// While passes remain, a new formula chooses the first scale that holds its result (of both windows in the zoom
// display, which share the scale); a rescale only rebuilds the scale text when they run out.
void FollowAutoRange(float min, float max, bool measurementMissing) {
    if (MathAutoRangePasses <= 0) return;
    if (MathAutoRangeArmed && !measurementMissing) {
        const std::optional<int> index = Expr_ChooseAdvScale(min, max);
        // The math box shows a new scale at once: a stopped instrument may evaluate no further pass.
        if (index && *index != MathSettings.advScaleIndex) {
            MathSettings.advScaleIndex = static_cast<std::uint8_t>(*index);
            Math_UpdateScaleText();
            PanelPaintFlags.raise(Panel::Math);
        }
    }
    if (--MathAutoRangePasses == 0) {
        MathAutoRangeArmed = false;
        Math_UpdateScaleText();
        PanelPaintFlags.raise(Panel::Math);
    }
}

// The result as screen codes at the scale in force, a number as a flat line; returns the points written. A formula of
// one operand is evaluated as any other, so its result comes here too.
int Math_ScaleResultToCodes(const FormulaOutcome& outcome, int pointCount, std::span<std::uint16_t> codes) {
    const double voltsPerCode = ClampedAt(MathAdvScaleTable, MathSettings.advScaleIndex) / CodesPerDivision;
    const int zero = GroundCode(MathSettings.position);
    if (outcome.scalar) {
        const int length = std::min<int>(std::max(pointCount, 1), static_cast<int>(codes.size()));
        std::fill_n(codes.begin(), length,
                    static_cast<std::uint16_t>(Expr_ToScreenCode(outcome.value, voltsPerCode, zero)));
        return length;
    }
    Expr_ToScreenCodes(outcome.values, voltsPerCode, zero, codes);
    return static_cast<int>(std::min(outcome.values.size(), codes.size()));
}

}  // namespace

FormulaApplyError Expr_ApplyFormula(std::string_view text) {
    FormulaEdit edit;
    if (!Expr_Tokenize(edit, text)) return FormulaApplyError::Unreadable;
    const CompileResult compiled = Expr_ToPostfix(edit);
    if (!compiled.program || compiled.program->length == 0) {
        return compiled.error == CompileError::TooLarge ? FormulaApplyError::TooLarge : FormulaApplyError::Malformed;
    }
    {
        const std::scoped_lock lock(FormulaProgramMutex);
        AdvancedMathProgram = *compiled.program;
    }
    AppliedText = Expr_FormulaText(edit);
    Store(AdvancedMathSettings.formula, AppliedText);
    MathSettings.advOperator = static_cast<MathOperation>(compiled.program->kind);
    // The first source of the formula is the one whose scale and sample rate its scale follows.
    for (TokenCode code : compiled.program->program()) {
        if (!IsSource(code)) continue;
        MathSettings.advSource = static_cast<TraceSource>(code);
        break;
    }
    Expr_ArmAutoRange();
    PanelPaintFlags.raise(Panel::Math);  // the math box names the formula, whichever way it came
    return FormulaApplyError::None;
}

void Expr_CompileStoredFormula() {
    if (Expr_ApplyFormula(TextOf(AdvancedMathSettings.formula)) != FormulaApplyError::None) {
        Store(AdvancedMathSettings.formula, AppliedText);
    }
}

void Expr_ParkFormula() {
    ParkedFormula = AdvancedMathSettings.formula;
    ParkedFormula.back() = '\0';
    Expr_ApplyFormula(TextOf(DefaultFormula));
}

void Expr_StoreFormula(std::string_view text) { Store(ParkedFormula, text); }

void Expr_ReloadStoredFormula() {
    if (ParkedFormula[0] == '\0') ParkedFormula = DefaultFormula;
    if (Expr_ApplyFormula(TextOf(ParkedFormula)) != FormulaApplyError::None) Expr_ApplyFormula(TextOf(DefaultFormula));
}

void Expr_WaitForMeasurementCycle() { Meas_WaitForFreshPass(MeasurementCycleWait); }

void Math_EvaluateAdvanced() {
    bool waits = false;
    {
        const std::scoped_lock lock(FormulaProgramMutex);
        waits = ReadsTwoSourceMeasurement(AdvancedMathProgram);
    }
    // Outside the data lock, which the screen's readers take meanwhile.
    if (waits) Expr_WaitForMeasurementCycle();
    const std::scoped_lock lock(MathDataMutex);
    const AdvancedMathResult result =
        Expr_EvaluateWaveProgram({MathRecordBuffer, MathZoomHalf}, {MathRecordBuffer + MathZoomHalf, MathZoomHalf});
    switch (result.failure) {
    case FormulaFailure::FirstSourceUnavailable: MathErrorBits.raise(MathError::PrimaryMissing); break;
    case FormulaFailure::SecondSourceUnavailable: MathErrorBits.raise(MathError::SecondaryMissing); break;
    case FormulaFailure::FirstSourceNotTimeRecord: MathErrorBits.raise(MathError::PrimaryNotTimeRecord); break;
    case FormulaFailure::SecondSourceNotTimeRecord: MathErrorBits.raise(MathError::SecondaryNotTimeRecord); break;
    case FormulaFailure::LengthMismatch: MathErrorBits.raise(MathError::LengthsDiffer); break;
    case FormulaFailure::None: break;
    }
    if (result.failure != FormulaFailure::None) {
        MathDataValid = false;
        return;
    }
    MathErrorBits.clear();
    if (result.evaluated) {
        MathSource = result.source;
        MathRecordLength = result.length;
        MathPointCount = result.length;
    }
    MathDataValid = true;
}

void Expr_StepAdvScaleIndex(int step) {
    MathAutoRangeArmed = false;
    MathSettings.advScaleIndex =
        static_cast<std::uint8_t>(std::clamp(MathSettings.advScaleIndex - step, 0, AdvScaleCount - 1));
    Math_UpdateScaleText();
    Math_ApplySettings();
}

void Math_AllocWorkBuffers() {
    for (FormulaWorkspace& workspace : WaveWorkspaces) {
        for (std::vector<float>& buffer : workspace.buffers) buffer.reserve(MathRecordCells);
    }
}

void Expr_RequestRescale() {
    MathAutoRangePasses = 2;
    MathAutoRangeArmed = false;
    Math_RescaleByMode();
}

void Expr_ArmAutoRange() {
    MathAutoRangePasses = 2;
    MathAutoRangeArmed = true;
}

FormulaUnit Expr_ResultUnit() {
    const std::scoped_lock lock(FormulaProgramMutex);
    return Expr_ResolveUnit(AdvancedMathProgram, SourceUnit);
}

int Expr_ResultUnitCode() { return static_cast<int>(Expr_ResultUnit().unit); }

int Expr_ResolveUnitText() {
    const FormulaUnit unit = Expr_ResultUnit();
    MathScaleText = Expr_AdvScaleValueText(MathSettings.advScaleIndex) + Expr_UnitText(unit.unit) + unit.timeSuffix;
    return static_cast<int>(unit.unit);
}

std::optional<std::string> Expr_BoxText() {
    if (MathSettings.type != MathType::Advanced) return std::nullopt;
    return Spelled(TextOf(AdvancedMathSettings.formula));
}

AdvancedMathResult Expr_EvaluateWaveProgram(std::span<std::uint16_t> main, std::span<std::uint16_t> zoom) {
    std::array<FormulaWorkspace, 2>& workspaces = WaveWorkspaces;
    ExprProgram program;
    {
        const std::scoped_lock lock(FormulaProgramMutex);
        program = AdvancedMathProgram;
    }
    AdvancedMathResult result;
    const int passes = IsZoomed() ? 2 : 1;  // as the acquisition lays the records out
    std::array<FormulaOutcome, 2> outcomes;
    std::array<int, 2> pointCounts{};
    float min = 0, max = 0;
    bool measurementMissing = false;
    for (int pass = 0; pass < passes; ++pass) {
        const FormulaInputs inputs = InputsOf(pass == 1, AdvancedMathSettings.variables);
        outcomes[pass] = Expr_Evaluate(program, inputs, workspaces[pass]);
        pointCounts[pass] = inputs.pointCount;
        if (outcomes[pass].failure != FormulaFailure::None) {
            result.failure = outcomes[pass].failure;
            return result;
        }
        if (outcomes[pass].empty) return result;
        min = std::min(min, outcomes[pass].min);
        max = std::max(max, outcomes[pass].max);
        measurementMissing = measurementMissing || outcomes[pass].measurementMissing;
    }
    FollowAutoRange(min, max, measurementMissing);
    result.length = Math_ScaleResultToCodes(outcomes[0], pointCounts[0], main);
    if (passes == 2) Math_ScaleResultToCodes(outcomes[1], pointCounts[1], zoom);
    result.source = static_cast<TraceSource>(outcomes[0].source);
    result.evaluated = true;
    return result;
}

namespace {

std::array<ExprProgram, 2> LogPrograms;
std::mutex DlogExprMutex;

// The mean volts of a channel's record, as MEAN( of the channel measures it.
std::optional<double> Math_MeasureChannelMean(const FormulaSource& source) {
    if (source.codes.empty()) return std::nullopt;
    double sum = 0;
    for (const Code code : source.codes) sum += code - source.zeroCode;
    return sum / static_cast<double>(source.codes.size()) * source.voltsPerCode;
}

// A reference, a variable or a number is logged at the pace of CH1, so it has a value only while CH1 has a record.
bool NeedsFirstChannel(const ExprProgram& program) {
    return std::ranges::any_of(program.program(), [](TokenCode code) {
        return (IsSource(code) && code >= MaxChannels) || IsVariable(code) || code == Token::Constant;
    });
}

// A data-log program on the records now: each source stands for its first sample, and MEAN( of a channel reads the
// mean of its whole record.
LogValue Expr_EvaluateScalarProgram(const ExprProgram& program) {
    static FormulaWorkspace workspace;
    FormulaInputs inputs = InputsOf(false, DlogExpressions.variables);
    if (NeedsFirstChannel(program) && inputs.sources[0].codes.empty()) return {LogInvalidValue, true};
    const std::array<FormulaSource, 8> records = inputs.sources;
    inputs.channelMean = [&records](int channel) {
        return Math_MeasureChannelMean(records[static_cast<std::size_t>(channel)]);
    };
    for (FormulaSource& source : inputs.sources)
        source.codes = source.codes.first(std::min<std::size_t>(source.codes.size(), 1));
    inputs.pointCount = 1;
    inputs.zeroDivisorHasNoValue = true;
    const FormulaOutcome outcome = Expr_Evaluate(program, inputs, workspace);
    if (outcome.empty || outcome.failure != FormulaFailure::None) return {LogInvalidValue, true};
    const double value = outcome.scalar ? outcome.value : outcome.values.empty() ? std::nan("") : outcome.values[0];
    if (std::isnan(value)) return {LogInvalidValue, true};
    return {static_cast<float>(value), false};
}

}  // namespace

FormulaApplyError Expr_CompileLogExpression(int row) {
    FormulaEdit edit;
    if (!Expr_Tokenize(edit, TextOf(DlogExpressions.formulas[row]))) return FormulaApplyError::Unreadable;
    const CompileResult compiled = Expr_ToPostfix(edit);
    if (!compiled.program) {
        return compiled.error == CompileError::TooLarge ? FormulaApplyError::TooLarge : FormulaApplyError::Malformed;
    }
    const std::scoped_lock lock(DlogExprMutex);
    LogPrograms[row] = *compiled.program;
    return FormulaApplyError::None;
}

LogValue Expr_EvaluateLogExpression(int row) {
    ExprProgram program;
    {
        const std::scoped_lock lock(DlogExprMutex);
        program = LogPrograms[row];
    }
    if (ReadsTwoSourceMeasurement(program)) Expr_WaitForMeasurementCycle();
    return Expr_EvaluateScalarProgram(program);
}
