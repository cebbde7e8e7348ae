// The evaluator of compiled formulas.
//
// A program is postfix. Its stack holds token codes: the operands, and the marker of the current intermediate
// result. Every operation reads operands A and B, writes its result, and that result becomes the intermediate
// result. An intermediate result that is not an operand of the next operation is saved, one level for each result
// pending at once, and brought back when an operation takes it. The walk of the program is one for both evaluators;
// advanced math keeps its values in work buffers of whole records, the data log in single cells.
#include "scope/math/formula/formula_eval.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <numbers>

#include "base/casts.h"
#include "base/numeric.h"
#include "platform/log.h"
#include "scope/acq/status.h"
#include "scope/core/physical_memory.h"
#include "scope/math/math_request.h"
#include "scope/math/math_settings.h"
#include "scope/math/math_stage.h"

namespace {

// Single-precision pi, as the angle conversions have always used.
constexpr double Pi = static_cast<float>(std::numbers::pi);
// Results at or beyond single precision are stored as 0; not-a-number passes.
constexpr double LargestResult = 3.4e38;
double Limited(double r) { return r >= LargestResult || r <= -LargestResult ? 0.0 : r; }
bool Truth(double x) { return x != 0.0; }

// The screen code of 0 V of the math waveform.
int MathZeroCode() {
    return GroundCode(MathSettings.type == MathType::Fft ? MathSettings.fftPosition : MathSettings.position);
}

bool InRange(int source) { return source >= 0 && source < MaxChannels + MaxReferences; }

enum class Side : std::uint8_t { A, B };

// A stack cell: a token code, and for a number the index of its value among the program's constants.
struct Cell {
    TokenCode code = Token::None;
    int constant = -1;
};

// The scale and zero level that turn an operand's cells into volts; 1 and 0 for cells that are volts already.
struct Scaling {
    double scale = 1, zero = 0;
    double volts(double cell) const { return (cell - zero) * scale; }
};

// Whether four divisions of `scale` above and below the zero level hold every value from `min` to `max`.
bool ScaleHolds(float scale, float min, float max) {
    const double reach = 4.0 * scale;
    return -reach < min && max < reach;
}

// The scale of an operand's `count` points, `volts(j)` each: the points in order, each taking the search on upward
// from the scale that held the point before it, so that the search ends at the first scale that holds them all.
// Nothing when a point fits no scale.
template <class Volts>
std::optional<int> ChooseOperandScale(int count, Volts volts) {
    const std::span<const float> scales = Math_GetAutoRangeTable();
    std::size_t index = 0;
    for (int j = 0; j < count; ++j) {
        const auto v = static_cast<float>(volts(j));
        while (index < scales.size() && !ScaleHolds(scales[index], v, v)) ++index;
        if (index == scales.size()) return std::nullopt;
    }
    return static_cast<int>(index);
}

// What both evaluators share: the operands' bookkeeping in the state, the scales of the sources and the measured
// values.
struct SharedOperations {
    ExprProgram& program;  // the evaluator's own copy, whose scratch fields the walk writes
    const FormulaInputs& inputs;
    ExprEvalState& state;
    const ChannelMeans& means;  // that MEAN( reads

    // Whether the operation in progress takes the intermediate result as an operand.
    bool intermediateFlag() const { return program.intermediateFlag != 0; }
    // The operation that the walk is about to apply.
    TokenCode functionCode() const { return Token::Fft + program.evaluatorScratch.functionIndex; }
    TokenCode operatorCode() const { return Token::Plus + program.evaluatorScratch.operatorIndex; }
    // Their entries of the function and operator tables, by the index that the walk wrote.
    ExprEntry functionEntry() const { return ExprFunctionTable[program.evaluatorScratch.functionIndex]; }
    ExprEntry operatorEntry() const { return ExprOperatorTable[program.evaluatorScratch.operatorIndex]; }

    // Names an operand in the state; a scalar has no source.
    void describe(Side side, int source, std::uint8_t kind) {
        const auto code = static_cast<std::int16_t>(state.currentToken);
        if (side == Side::A) {
            state.sourceA = static_cast<std::int8_t>(source), state.kindA = kind, state.codeA = code;
        } else {
            state.sourceB = static_cast<std::int8_t>(source), state.kindB = kind, state.codeB = code;
        }
    }
    // A number or a variable, as the scalar value of the state.
    void takeScalarValue(Cell cell) {
        state.scalarValue = IsVariable(cell.code) ? inputs.variables[cell.code - Token::Var1]
                            : cell.constant >= 0  ? program.constants[static_cast<std::size_t>(cell.constant)]
                                                  : 0.0;
    }
    // The record a source is read from in this pass: a channel's zoom-window record in the zoom window's pass.
    const FormulaSource& entryOf(int source) const {
        const int slot =
            state.passIndex == 1 && IsChannel(static_cast<TokenCode>(source)) ? source + ZoomSourceOffset : source;
        return inputs.sources[static_cast<std::size_t>(slot)];
    }
    // The volts per code of the source of operand A or B; a scalar operand A reads CH1's.
    double Math_GetOperandScaleA() const { return entryOf(std::max<int>(state.sourceA, 0)).voltsPerCode; }
    double Math_GetOperandScaleB() const { return entryOf(std::max<int>(state.sourceB, 0)).voltsPerCode; }
    double operandScale(Side side) const { return side == Side::A ? Math_GetOperandScaleA() : Math_GetOperandScaleB(); }
    // The scale and zero level of an operand's source; none for a scalar.
    Scaling scalingOf(Side side) const {
        const int source = side == Side::A ? state.sourceA : state.sourceB;
        if (source < 0) return {};
        return {operandScale(side), static_cast<double>(entryOf(source).zeroCode)};
    }
    // Of an operation's two operands: with the intermediate result as one, only the source named by the side is
    // scaled.
    std::pair<Scaling, Scaling> operandScalings() {
        if (!intermediateFlag()) return {scalingOf(Side::A), scalingOf(Side::B)};
        if (state.sourceA == NoSource) state.sourceA = 0;
        switch (state.intermediateSide) {
        case 0: return {scalingOf(Side::A), {}};
        case 1: return {{}, scalingOf(Side::B)};
        default: return {};
        }
    }
    double sampleRateOf(int source) const {
        const double rate = inputs.sources[static_cast<std::size_t>(std::max(source, 0))].sampleRate;
        return rate > 0 ? rate : 1.0;
    }
    // INTG( sums over time, DIFF( takes the slope: the factor of a function's result.
    double timeFactor(TokenCode function) {
        if (function != Token::Intg && function != Token::Diff) return 1.0;
        state.timeScaled = 1;
        const double rate = sampleRateOf(state.sourceA);
        return function == Token::Intg ? 1.0 / rate : rate;
    }

    // The value of a measurement of a channel operand, into the scalar value of the state. A measurement without a
    // result is 0.0 and marks the measurement invalid.
    void takeMeasurement(TokenCode code, Cell first, Cell second) {
        std::optional<double> value;
        if (IsTwoSourceMeasurement(code)) {
            const MeasItemId item = Expr_MeasurementItem(code);
            if (inputs.awaitCycle) inputs.awaitCycle(item);
            if (IsChannel(first.code) && IsChannel(second.code) && inputs.measureTwo)
                value = inputs.measureTwo(item, first.code, second.code);
        } else if (IsChannel(first.code)) {
            if (code == Token::Mean) {
                const float mean = means[first.code];
                if (!std::isnan(mean)) value = mean;
            } else if (const int entry = program.evaluatorScratch.measurementIndex;
                       inputs.measurements && entry < ExprMeasurementCount) {
                value = (*inputs.measurements)[static_cast<std::size_t>(entry)](first.code);
            }
        }
        if (!value) state.measurementInvalid = 1;
        state.scalarValue = value.value_or(0.0);
    }
};

// The stack cells an operation takes.
int OperandsOf(TokenCode code) {
    if (IsTwoSourceMeasurement(code)) return 2;
    return IsFunction(code) || IsArithmetic(code) || (code >= Token::Not && code <= Token::And) ||
                   IsSingleMeasurement(code)
               ? 1
               : 0;
}

// The walk of a program over its token codes, for either evaluator's operations.
template <class Ops>
class ProgramWalk {
public:
    // The walk writes its scratch into the program that `ops` runs, and starts each pass with an empty stack.
    ProgramWalk(ExprProgram& program, ExprEvalState& state, Ops& ops) : program(program), state(state), ops(ops) {
        program.intermediateFlag = 0;
        program.evaluatorScratch.stack.fill(EmptyCell);
    }

    // One pass over the program; false when an operation abandoned the evaluation.
    bool run() {
        for (const TokenCode code : program.program()) {
            if (!step(code)) return false;
        }
        return true;
    }

private:
    static constexpr std::int16_t EmptyCell = -1;
    ExprProgram& program;
    ExprEvalState& state;
    Ops& ops;
    // The constant of each stack cell that holds the constant code: its index among the program's constants.
    std::array<int, EvaluatorStackCells> constantOf{};
    int depth = 0;
    int pendingOperands = 0;  // pushed since the last operation
    int constantCount = 0;
    bool intermediateReady = false;  // the marker on the stack stands for the last operation's result
    std::uint8_t intermediateKind = OperandKind::Scalar;
    std::int8_t intermediateSource = NoSource;
    int level = 0;  // saved results
    struct SavedResult {
        bool requested = false;
        std::uint8_t kind = OperandKind::Scalar;
        std::int8_t source = NoSource;
    };
    std::array<SavedResult, MaxSavedResults + 1> saved{};

    Cell top(int below = 0) const {
        const auto at = static_cast<std::size_t>(depth - 1 - below);
        return {static_cast<TokenCode>(program.evaluatorScratch.stack[at]), constantOf[at]};
    }
    void push(Cell cell) {
        const auto at = static_cast<std::size_t>(depth++);
        program.evaluatorScratch.stack[at] = static_cast<std::int16_t>(cell.code);
        constantOf[at] = cell.constant;
    }
    void pop(int cells) { depth -= cells; }

    bool step(TokenCode code) {
        if (depth < OperandsOf(code)) return false;
        if (IsSource(code) || IsVariable(code) || code == Token::Constant) return operand(code);
        if (IsFunction(code)) return function(code);
        if ((code >= Token::Plus && code <= Token::Divide) || (code >= Token::Not && code <= Token::And))
            return operation(code);
        if (IsSingleMeasurement(code)) return measurement(code, 1);
        if (IsTwoSourceMeasurement(code)) return measurement(code, 2);
        return true;  // brackets and digits take no part
    }

    bool operand(TokenCode code) {
        const Cell cell{code, code == Token::Constant ? constantCount++ : -1};
        if (program.length == 1) {
            state.currentToken = code;
            if (!ops.single(cell)) return false;
        } else {
            ++pendingOperands;
        }
        push(cell);
        return true;
    }

    // The intermediate result is no operand of an operation when as many fresh operands wait as it takes: it is
    // saved before the operation.
    void requestSaveFor(int operands) {
        if (pendingOperands < operands || !intermediateReady) return;
        intermediateReady = false;
        saved[static_cast<std::size_t>(level)].requested = true;
    }
    bool saveStep() {
        if (!saved[static_cast<std::size_t>(level)].requested) return true;
        if (level == MaxSavedResults) return false;  // more results pending at once than there are saved buffers
        ops.save(level++);
        return true;
    }
    bool savedResultPending() const { return level > 0 && saved[static_cast<std::size_t>(level - 1)].requested; }
    void restoreSaved() {
        SavedResult& last = saved[static_cast<std::size_t>(--level)];
        ops.useSaved(level);
        state.intermediateSide = NoSide;
        state.kindA = last.kind;
        state.sourceA = last.source;
        state.sourceB = intermediateSource;
        last.requested = false;
    }
    void load(Side side, Cell cell) {
        state.currentToken = cell.code;
        ops.load(side, cell);
    }
    void finish(std::uint8_t kind, std::int8_t savedSource) {
        ops.finish();
        intermediateReady = true;
        push({IntermediateCode});
        pendingOperands = 0;
        intermediateKind = kind;
        saved[static_cast<std::size_t>(level)].kind = kind;
        saved[static_cast<std::size_t>(level)].source = savedSource;
        intermediateSource = state.sourceB;
    }

    bool function(TokenCode code) {
        requestSaveFor(1);
        if (intermediateReady) {
            state.nestedArgument = 1;
            ops.useIntermediate(Side::A, intermediateKind);
        } else {
            state.nestedArgument = 0;
            if (!saveStep()) return false;
            load(Side::A, top());
        }
        pop(1);
        program.evaluatorScratch.functionIndex = static_cast<std::uint8_t>(code - Token::Fft);
        if (!ops.applyFunction()) return false;
        finish(state.kindA, state.sourceA);
        return true;
    }

    bool operation(TokenCode code) {
        requestSaveFor(2);
        const bool unary = depth == 1;
        if (intermediateReady) {
            program.intermediateFlag = 1;
            if (top().code == IntermediateCode) {
                state.codeA = state.codeB = IntermediateCode;
                const Cell below = unary ? Cell{} : top(1);
                if (unary) {
                    state.intermediateSide = NoSide;
                    ops.loadZero();
                } else if (below.code == IntermediateCode && savedResultPending()) {
                    restoreSaved();
                } else {
                    state.intermediateSide = IsSource(below.code) ? 0 : NoSide;
                    load(Side::A, below);
                }
                ops.useIntermediate(Side::B, intermediateKind);
            } else {
                ops.useIntermediate(Side::A, intermediateKind);
                state.intermediateSide = IsSource(top().code) ? 1 : NoSide;
                load(Side::B, top());
            }
        } else {
            if (!saveStep()) return false;
            program.intermediateFlag = 0;
            load(Side::B, top());
            if (unary)
                ops.loadZero();
            else
                load(Side::A, top(1));
        }
        pop(unary ? 1 : 2);
        program.evaluatorScratch.operatorIndex = static_cast<std::uint8_t>(code - Token::Plus);
        if (!ops.applyOperator()) return false;
        finish(Ops::OperatorResultKind(state.kindA, state.kindB), state.sourceB);
        return true;
    }

    bool measurement(TokenCode code, int operands) {
        requestSaveFor(operands);
        program.intermediateFlag = 0;
        if (!saveStep()) return false;
        program.evaluatorScratch.measurementIndex =
            static_cast<std::uint8_t>(code - (operands == 2 ? Token::Frr : Token::PeakToPeak));
        const Cell first = top(operands - 1);
        state.currentToken = first.code;
        ops.loadMeasurement(code, first, top());
        pop(operands);
        ops.applyMeasurement(code);
        finish(OperandKind::Scalar, state.sourceB);
        return true;
    }
};

// The genuine zeros of a result, in increasing point order.
struct ZeroList {
    std::int32_t* points = nullptr;
    std::size_t count = 0;

    void append(int j) { points[count++] = j; }
};

// Walks a zero list along the points of an operation.
struct ZeroCursor {
    const ZeroList* list = nullptr;
    std::size_t at = 0;

    bool genuine(int j) {
        if (!list) return false;
        while (at < list->count && list->points[at] < j) ++at;
        return at < list->count && list->points[at] == j;
    }
};

std::array<std::unique_ptr<std::int32_t[]>, 2 + MaxSavedResults> ZeroListCells;

// One operand of an array operation, beside its cells in MathOperandData: how many, and the genuine zeros where it
// is a result.
struct ArrayOperand {
    int length = 0;
    const ZeroList* zeros = nullptr;
};

// Advanced math: every operand is a float array in the work buffers.
class ArrayOperations {
public:
    SharedOperations shared;

    ArrayOperations(ExprProgram& program, const FormulaInputs& inputs, ExprEvalState& state, unsigned generation)
        : shared{program, inputs, state, MathChannelMean}, generation(generation) {
        intermediateZeros.points = ZeroListCells[0].get();
        resultZeros.points = ZeroListCells[1].get();
        for (int level = 0; level < MaxSavedResults; ++level)
            savedZeros[static_cast<std::size_t>(level)].points =
                ZeroListCells[static_cast<std::size_t>(level) + 2].get();
    }

    // A waveform as soon as one operand is one, a reference's record when one is that, else a number.
    static std::uint8_t OperatorResultKind(std::uint8_t a, std::uint8_t b) {
        const auto either = [&](std::uint8_t kind) { return a == kind || b == kind; };
        return either(OperandKind::Channel)     ? OperandKind::Channel
               : either(OperandKind::Reference) ? OperandKind::Reference
                                                : OperandKind::Scalar;
    }

    int mathSource = 0;               // whose time base the result has
    std::span<std::uint16_t> output;  // the screen codes of the pass
    bool scaleShown = false;          // the scale text was rebuilt
    bool passesRanOut = false;        // the automatic scale used up its last pass

    // An operand of the walk, by its kind and side; the state's current token names it.
    void load(Side side, Cell cell) {
        const bool a = side == Side::A;
        if (IsChannel(cell.code)) return a ? Math_LoadChannelA() : Math_LoadChannelB();
        if (IsSource(cell.code)) {
            const int n = referenceLength(cell.code);
            return a ? Math_LoadReferenceA(n) : Math_LoadReferenceB(n);
        }
        shared.takeScalarValue(cell);
        a ? Math_LoadConstantA() : Math_LoadConstantB();
    }
    // The loaders of operands A and B from the state's current token: a channel as many points as the pass takes
    // (its zoom-window record in the zoom window's pass), a reference n points of its record, a constant or a
    // variable the state's scalar value.
    void Math_LoadChannelA() {
        shared.describe(Side::A, shared.state.currentToken, OperandKind::Channel);
        Math_LoadWaveOperand(channelCodes(), Side::A);
    }
    void Math_LoadChannelB() {
        shared.describe(Side::B, shared.state.currentToken, OperandKind::Channel);
        Math_LoadWaveOperand(channelCodes(), Side::B);
    }
    void Math_LoadReferenceA(int n) {
        shared.describe(Side::A, shared.state.currentToken, OperandKind::Reference);
        Math_LoadWaveOperand(referenceCodes(n), Side::A);
    }
    void Math_LoadReferenceB(int n) {
        shared.describe(Side::B, shared.state.currentToken, OperandKind::Reference);
        Math_LoadWaveOperand(referenceCodes(n), Side::B);
    }
    void Math_LoadConstantA() {
        shared.describe(Side::A, NoSource, OperandKind::Scalar);
        Math_LoadScalarOperand(shared.state.scalarValue, Side::A);
    }
    void Math_LoadConstantB() {
        shared.describe(Side::B, NoSource, OperandKind::Scalar);
        Math_LoadScalarOperand(shared.state.scalarValue, Side::B);
    }
    void loadZero() {
        shared.state.currentToken = Token::Constant;
        shared.describe(Side::A, NoSource, OperandKind::Scalar);
        Math_LoadScalarOperand(0.0, Side::A);
    }
    void useIntermediate(Side side, std::uint8_t kind) {
        setOperand(side, buffer(WorkBuffer::Intermediate), {intermediateLength, &intermediateZeros});
        if (side == Side::A) {
            shared.state.kindA = kind, shared.state.codeA = IntermediateCode;
        } else {
            shared.state.kindB = kind, shared.state.codeB = IntermediateCode;
        }
    }
    void useSaved(int level) {
        const auto at = static_cast<std::size_t>(level);
        setOperand(Side::A, buffer(WorkBuffer::FirstSaved + level), {savedLength[at], &savedZeros[at]});
    }
    void save(int level) { Math_SaveIntermediate(level); }
    // The intermediate result, with its genuine zeros, into the saved buffer of a level: one value for a scalar.
    void Math_SaveIntermediate(int level) {
        const auto at = static_cast<std::size_t>(level);
        std::copy_n(buffer(WorkBuffer::Intermediate), intermediateLength, buffer(WorkBuffer::FirstSaved + level));
        savedLength[at] = intermediateLength;
        std::copy_n(intermediateZeros.points, intermediateZeros.count, savedZeros[at].points);
        savedZeros[at].count = intermediateZeros.count;
    }
    // The result of the operation becomes the intermediate result.
    void finish() {
        std::copy_n(buffer(WorkBuffer::Result), resultLength, buffer(WorkBuffer::Intermediate));
        intermediateLength = resultLength;
        std::swap(intermediateZeros.points, resultZeros.points);
        intermediateZeros.count = resultZeros.count;
        MathZeroList = {intermediateZeros.points, intermediateZeros.count};
    }

    // An operation that found records of different lengths has abandoned the evaluation.
    bool applyOperator() {
        Math_ApplyOperator(MathOperandData.a, MathOperandData.b, shared.state);
        return !shared.state.lengthMismatch;
    }
    bool applyFunction() {
        Math_ApplyFunction(MathOperandData.a, shared.state);
        return !shared.state.lengthMismatch;
    }
    // Without a result the scale is held where it is.
    void loadMeasurement(TokenCode code, Cell first, Cell second) {
        shared.takeMeasurement(code, first, second);
        MathScaleHold = shared.state.measurementInvalid ? MathSettings.advScaleIndex : NoScaleHold;
        Math_LoadConstantA();
        if (IsChannel(first.code)) shared.state.sourceA = static_cast<std::int8_t>(first.code);
    }
    void applyMeasurement(TokenCode code) {
        if (IsTwoSourceMeasurement(code))
            Math_DelayMeasurementOperand(MathOperandData.a, shared.state);
        else
            Math_MeasurementOperand(MathOperandData.a, shared.state);
    }
    // A formula of one operand: loaded as operand A and converted straight into screen codes.
    bool single(Cell cell) {
        load(Side::A, cell);
        return Math_ScaleOperandToCodes();
    }
    // After the last token of a pass: the result of a formula of several tokens into screen codes.
    int convert(std::span<std::uint16_t> codes) {
        return shared.program.length > 1 ? Math_ScaleResultToCodes(codes) : singleLength;
    }

private:
    unsigned generation;
    ArrayOperand a, b;
    int intermediateLength = 0, resultLength = 0, singleLength = 0;
    std::array<int, MaxSavedResults> savedLength{};
    ZeroList intermediateZeros, resultZeros;
    std::array<ZeroList, MaxSavedResults> savedZeros;

    static float* buffer(int index) { return MathWorkBuffers[static_cast<std::size_t>(index)].get(); }
    const ArrayOperand& operand(Side side) const { return side == Side::A ? a : b; }
    // The operations read the cells of operands A and B through MathOperandData.
    static const float* cellsOf(Side side) { return side == Side::A ? MathOperandData.a : MathOperandData.b; }
    void setOperand(Side side, const float* cells, ArrayOperand extent) {
        (side == Side::A ? MathOperandData.a : MathOperandData.b) = cells;
        (side == Side::A ? a : b) = extent;
    }

    // A channel reads as many points as the pass takes, a reference its whole record.
    int referenceLength(TokenCode code) const { return static_cast<int>(shared.entryOf(code).codes.size()); }
    std::span<const Code> channelCodes() const {
        const FormulaSource& entry = shared.entryOf(shared.state.currentToken);
        const int n = std::min<int>(static_cast<int>(shared.state.pointCount), static_cast<int>(entry.codes.size()));
        return entry.codes.first(static_cast<std::size_t>(n));
    }
    std::span<const Code> referenceCodes(int n) const {
        return shared.entryOf(shared.state.currentToken).codes.first(static_cast<std::size_t>(n));
    }

    void Math_LoadWaveOperand(std::span<const Code> codes, Side side) {
        float* cells = buffer(side == Side::A ? WorkBuffer::OperandA : WorkBuffer::OperandB);
        // No loaded code is an exact zero or negative, so that a logarithm can take every one of them.
        Sys_Int16ToFloatClamped(std::span(cells, codes.size()), codes);
        setOperand(side, cells, {static_cast<int>(codes.size()), nullptr});
    }
    void Math_LoadScalarOperand(double value, Side side) {
        float* cells = buffer(side == Side::A ? WorkBuffer::OperandA : WorkBuffer::OperandB);
        cells[0] = static_cast<float>(Limited(value));
        setOperand(side, cells, {1, nullptr});
    }

    // Records of different lengths abandon the evaluation; the math record keeps its previous codes.
    const float* Mismatch() {
        Math_FlagLengthMismatch();
        return buffer(WorkBuffer::Result);
    }
    bool Math_FlagLengthMismatch() {
        shared.state.lengthMismatch = 1;
        MathErrorBits.raise(MathError::LengthsDiffer);
        MathDataValid = false;
        return false;
    }
    void takeReferenceLength(int n) {
        MathLengthFlags |= LengthFromReference;
        MathResultLength = n;
    }
    // A restart of the transform while the record is replayed, or with a reference as the time base, recomputes
    // the formula at once.
    void raiseRestartRequests() const {
        if (MathRequestWord.test(MathReqFftRestart) && MathSettings.shown &&
            (AcqReplayFlag || mathSource >= MaxChannels))
            MathRequestWord.raise(MathReqDisplayCopy | MathReqRecompute);
    }

    // The points of the operation in progress.
    void beginResult(int n) {
        resultLength = n;
        resultZeros.count = 0;
        MathResultMax = MathResultMin = 0.0f;
    }
    void store(int j, double r) {
        const float value = static_cast<float>(Limited(r));
        buffer(WorkBuffer::Result)[j] = value;
        if (value == 0.0f) resultZeros.append(j);
        if (MathAutoRangePasses >= 1) {
            MathResultMax = std::max(MathResultMax, value);
            MathResultMin = std::min(MathResultMin, value);
        }
    }
    void storeInvalid(int j) {
        buffer(WorkBuffer::Result)[j] = 0.0f;
        shared.state.hasInvalidPoints = 1;
    }
    // A result cell of 0.0 in an operand that is a result with invalid points is itself invalid unless it is one of
    // that result's genuine zeros.
    bool invalidAt(Side side, const float* values, ZeroCursor& cursor, int j) const {
        if (!operand(side).zeros || !shared.state.hasInvalidPoints) return false;
        const int at = operand(side).length == 1 ? 0 : j;
        return values[at] == 0.0f && !cursor.genuine(at);
    }
    static double cellOf(const float* values, bool scalar, int j) { return values[scalar ? 0 : j]; }
    bool missingMeasurement(bool scalar, double value) const {
        return scalar && shared.state.measurementInvalid && value == 0.0;
    }

    // The automatic scale choice of one conversion: the `fitting` scale, while passes remain and they are armed; a
    // held scale stays. Gives the volts per code to convert at.
    double chooseVoltsPerCode(std::optional<int> fitting);
    bool Math_ScaleOperandToCodes();
    int Math_ScaleResultToCodes(std::span<std::uint16_t> codes);

    // Each takes the cells of its operands (those MathOperandData points at) and the evaluation's state, leaves its
    // result in work buffer 2 and returns it; after a length mismatch the buffer is as it was.
    // The operator and the function are those whose index the walk wrote into the program's scratch.
    const float* Math_ApplyOperator(const float* valuesA, const float* valuesB, ExprEvalState& state);
    const float* Math_ApplyFunction(const float* valuesA, ExprEvalState& state);
    const float* Math_MeasurementOperand(const float* valuesA, ExprEvalState& state);
    const float* Math_DelayMeasurementOperand(const float* valuesA, ExprEvalState& state);
    // The measured value of operand A, times `factor`, as a result of one value; a missing measurement makes it an
    // invalid point.
    const float* storeMeasurement(const float* valuesA, ExprEvalState& state, double factor);
};

const float* ArrayOperations::Math_ApplyOperator(const float* valuesA, const float* valuesB, ExprEvalState& state) {
    const TokenCode op = shared.operatorCode();
    const ExprEntry entry = shared.operatorEntry();
    const auto [scalingA, scalingB] = shared.operandScalings();
    const bool channelA = state.kindA == OperandKind::Channel, channelB = state.kindB == OperandKind::Channel;
    const bool referenceA = state.kindA == OperandKind::Reference, referenceB = state.kindB == OperandKind::Reference;
    const bool scalarA = state.kindA == OperandKind::Scalar, scalarB = state.kindB == OperandKind::Scalar;
    int n = 1;
    if (!channelA && !channelB) {
        MathLengthFlags &= ~LengthFromReference;
        state.scalarResult = !referenceA && !referenceB;
        if (referenceA && referenceB && a.length != b.length) return Mismatch();
        if (referenceA || referenceB) {
            // A reference without a channel: the result is as long as its record.
            mathSource = referenceA ? state.sourceA : state.sourceB;
            n = referenceA ? a.length : b.length;
            takeReferenceLength(n);
        } else {
            mathSource = 0;
        }
    } else {
        state.scalarResult = 0;
        MathLengthFlags &= ~LengthFromReference;
        n = static_cast<int>(state.pointCount);
        mathSource = channelA ? state.sourceA : state.sourceB;
        if ((referenceA && a.length != n) || (referenceB && b.length != n)) return Mismatch();
    }
    raiseRestartRequests();

    // Between two channels, or two references, a source exactly on its zero level divides as one code step. A
    // computed zero is a zero.
    const bool divide = op == Token::Divide;
    const bool stepForZero = divide && ((channelA && channelB) || (referenceA && referenceB));
    const auto stepOf = [&](Side side) {
        const std::int16_t code = side == Side::A ? state.codeA : state.codeB;
        return IsSource(static_cast<TokenCode>(code)) ? shared.operandScale(side) : 0.0;
    };
    const double stepA = stepOf(Side::A), stepB = stepOf(Side::B);
    beginResult(n);
    ZeroCursor zerosA{a.zeros}, zerosB{b.zeros};
    for (int j = 0; j < n; ++j) {
        if (shared.intermediateFlag() &&
            (invalidAt(Side::A, valuesA, zerosA, j) || invalidAt(Side::B, valuesB, zerosB, j))) {
            storeInvalid(j);
            continue;
        }
        const double x = scalarA ? cellOf(valuesA, true, j) : scalingA.volts(cellOf(valuesA, false, j));
        const double y = scalarB ? cellOf(valuesB, true, j) : scalingB.volts(cellOf(valuesB, false, j));
        if (missingMeasurement(scalarA, x) || missingMeasurement(scalarB, y) || (divide && scalarB && y == 0.0)) {
            storeInvalid(j);
            continue;
        }
        if (stepForZero)
            store(j, (x == 0.0 ? stepA : x) / (y == 0.0 ? stepB : y));
        else
            store(j, entry(x, y));
    }
    return buffer(WorkBuffer::Result);
}

const float* ArrayOperations::Math_ApplyFunction(const float* valuesA, ExprEvalState& state) {
    const TokenCode function = shared.functionCode();
    const ExprEntry entry = shared.functionEntry();
    ExprAccumulator = 0.0;
    const bool noSource = state.sourceA == NoSource;
    if (noSource) state.sourceA = 0;
    const Scaling scaling = state.nestedArgument || noSource ? Scaling{} : shared.scalingOf(Side::A);
    const bool overTime = function == Token::Intg || function == Token::Diff;
    const double factor = shared.timeFactor(function);
    const bool scalar = state.kindA == OperandKind::Scalar;
    int n = 1;
    MathLengthFlags &= ~LengthFromReference;
    mathSource = InRange(state.sourceA) ? state.sourceA : 0;
    state.scalarResult = scalar && !overTime;
    if (state.kindA == OperandKind::Reference) {
        if (a.length != static_cast<int>(state.pointCount)) return Mismatch();
        n = a.length;
        takeReferenceLength(n);
    } else if (!state.scalarResult) {
        n = static_cast<int>(state.pointCount);
    }
    raiseRestartRequests();

    const auto value = [&](int j) {
        return scalar ? cellOf(valuesA, true, j) : scaling.volts(cellOf(valuesA, false, j));
    };
    beginResult(n);
    ZeroCursor zeros{a.zeros};
    for (int j = 0; j < n; ++j) {
        if (state.nestedArgument && invalidAt(Side::A, valuesA, zeros, j)) {
            storeInvalid(j);
            continue;
        }
        // The slope of the last point is the one before it.
        const bool last = function == Token::Diff && j == n - 1 && n > 1;
        const double x = value(last ? j - 1 : j);
        // A reference cell of exactly 0.0 has no sample (a loaded code of 0 is never an exact zero).
        const bool noSample = state.kindA == OperandKind::Reference && valuesA[last ? j - 1 : j] == 0.0f;
        if (noSample || missingMeasurement(scalar, x) || Expr_FunctionOutsideDomain(function, x)) {
            storeInvalid(j);
            continue;
        }
        if (function == Token::Diff) ExprAccumulator = value(last ? j : std::min(j + 1, n - 1));
        store(j, entry(x, 0.0) * factor);
    }
    // A function over time of a number is a record on the time base of CH1.
    if (scalar && overTime) state.kindA = OperandKind::Channel;
    return buffer(WorkBuffer::Result);
}

const float* ArrayOperations::storeMeasurement(const float* valuesA, ExprEvalState& state, double factor) {
    MathLengthFlags &= ~LengthFromReference;
    state.scalarResult = 1;
    beginResult(1);
    const double value = cellOf(valuesA, true, 0);
    if (missingMeasurement(true, value))
        storeInvalid(0);
    else
        store(0, value * factor);
    return buffer(WorkBuffer::Result);
}

const float* ArrayOperations::Math_MeasurementOperand(const float* valuesA, ExprEvalState& state) {
    return storeMeasurement(valuesA, state, 1);
}

// The measurement table gives a delay in seconds and a phase in degrees, the units of the result, so neither needs a
// factor of its own.
const float* ArrayOperations::Math_DelayMeasurementOperand(const float* valuesA, ExprEvalState& state) {
    constexpr double InResultUnits = 1;
    return storeMeasurement(valuesA, state, InResultUnits);
}

double ArrayOperations::chooseVoltsPerCode(std::optional<int> fitting) {
    const auto perCode = [] { return ClampedAt(MathAdvScaleTable, MathSettings.advScaleIndex) / CodesPerDivision; };
    // A conversion that leaves the choice to the next evaluation makes sure that one comes: a stopped instrument
    // evaluates only on request, and the request that began this one is served already.
    const auto leaveChoice = [&] {
        MathRequestWord.raise(MathReqAdvanced);
        return perCode();
    };
    if (MathAutoRangePasses <= 0) return perCode();
    // A conversion of an evaluation begun before the latest arming leaves the choice to the next one.
    if (generation != MathAutoRangeGeneration) return leaveChoice();
    // A scale held for a measurement without a result is the one in force, and the conversion uses up its pass.
    // The zoom window shows a part of the main window's record at the main window's scale: its conversion uses
    // up a pass but keeps the scale that the main window's chose.
    if (MathScaleHold != NoScaleHold) {
        MathSettings.advScaleIndex = MathScaleHold;
    } else if (MathAutoRangeArmed && shared.state.passIndex == 0) {
        if (fitting && *fitting != MathSettings.advScaleIndex) {
            MathSettings.advScaleIndex = static_cast<std::uint8_t>(*fitting);
            scaleShown = true;
        }
    }
    if (--MathAutoRangePasses <= 0) {
        MathAutoRangePasses = 0;
        MathAutoRangeArmed = false;
        scaleShown = passesRanOut = true;
    }
    return perCode();
}

int ArrayOperations::Math_ScaleResultToCodes(std::span<std::uint16_t> codes) {
    const double perCode = chooseVoltsPerCode(Expr_ChooseAdvScale(MathResultMin, MathResultMax));
    const int zero = MathZeroCode();
    // A record result is as long as the reference that decided its length, else as the evaluation's records.
    const bool referenceLength = !shared.state.scalarResult && (MathLengthFlags & LengthFromReference) != 0;
    const int count = std::min<int>(referenceLength ? MathResultLength : static_cast<int>(shared.state.pointCount),
                                    static_cast<int>(codes.size()));
    const float* values = buffer(WorkBuffer::Intermediate);
    ZeroCursor zeros{&intermediateZeros};
    for (int j = 0; j < count; ++j) {
        const int at = shared.state.scalarResult ? 0 : j;
        const float v = values[at];
        const bool invalid = v == 0.0f && shared.state.hasInvalidPoints && !zeros.genuine(at);
        codes[static_cast<std::size_t>(j)] = invalid ? 0 : Expr_ToScreenCode(v, perCode, zero);
    }
    return count;
}

// The operand A of a formula of one operand into screen codes.
bool ArrayOperations::Math_ScaleOperandToCodes() {
    const bool scalar = shared.state.sourceA == NoSource;
    if (scalar) shared.state.sourceA = 0;
    const Scaling scaling = scalar ? Scaling{} : shared.scalingOf(Side::A);
    mathSource = InRange(shared.state.sourceA) ? shared.state.sourceA : 0;
    const int n = static_cast<int>(shared.state.pointCount);
    if (shared.state.kindA == OperandKind::Reference && a.length != n) return Math_FlagLengthMismatch();
    const auto value = [&](int j) {
        return scalar ? cellOf(cellsOf(Side::A), true, j) : scaling.volts(cellOf(cellsOf(Side::A), false, j));
    };
    // The volts of a channel carry its probe already, so the scale is the table's.
    const double perCode = chooseVoltsPerCode(ChooseOperandScale(scalar ? 1 : n, value));
    const int zero = MathZeroCode();
    const std::span<std::uint16_t> codes = output;
    singleLength = std::min<int>(n, static_cast<int>(codes.size()));
    // A reference cell of exactly 0.0 is a point without a sample.
    const bool reference = shared.state.kindA == OperandKind::Reference;
    for (int j = 0; j < singleLength; ++j) {
        const bool missing = reference && cellOf(cellsOf(Side::A), false, j) == 0.0;
        if (missing) shared.state.hasInvalidPoints = 1;
        codes[static_cast<std::size_t>(j)] = missing ? 0 : Expr_ToScreenCode(value(j), perCode, zero);
    }
    return true;
}

// The data log: every operand is one value, a source its first sample; a value without a result is 600.
class CellOperations {
public:
    SharedOperations shared;

    CellOperations(ExprProgram& program, const FormulaInputs& inputs, ExprEvalState& state, const ChannelMeans& means,
                   ExprLogValues& values)
        : shared{program, inputs, state, means}, values(values) {}

    ExprLogValues& values;

    // A channel with a channel or a reference stays a channel, two references a reference; otherwise the result
    // takes the kind of the second operand, so that a channel times a number counts as a number.
    static std::uint8_t OperatorResultKind(std::uint8_t a, std::uint8_t b) {
        const auto record = [](std::uint8_t kind) {
            return kind == OperandKind::Channel || kind == OperandKind::Reference;
        };
        if ((a == OperandKind::Channel && record(b)) || (b == OperandKind::Channel && record(a)))
            return OperandKind::Channel;
        if (a == OperandKind::Reference && b == OperandKind::Reference) return OperandKind::Reference;
        return b;
    }

    // An operand of the walk, by its kind and side; the state's current token names it.
    void load(Side side, Cell cell) {
        const bool a = side == Side::A;
        if (IsChannel(cell.code)) return a ? Expr_LogLoadChannelA() : Expr_LogLoadChannelB();
        if (IsSource(cell.code)) return a ? Expr_LogLoadReferenceA() : Expr_LogLoadReferenceB();
        shared.takeScalarValue(cell);
        a ? Expr_LogLoadConstantA() : Expr_LogLoadConstantB();
    }
    // The loaders of operands A and B from the state's current token: a source its first sample, a constant or a
    // variable the state's scalar value.
    void Expr_LogLoadChannelA() {
        shared.describe(Side::A, shared.state.currentToken, OperandKind::Channel);
        values.operandA = Expr_LogSampleToFloat(sourceCodes());
    }
    void Expr_LogLoadChannelB() {
        shared.describe(Side::B, shared.state.currentToken, OperandKind::Channel);
        values.operandB = Expr_LogSampleToFloat(sourceCodes());
    }
    void Expr_LogLoadReferenceA() {
        shared.describe(Side::A, shared.state.currentToken, OperandKind::Reference);
        values.operandA = Expr_LogSampleToFloat(sourceCodes());
    }
    void Expr_LogLoadReferenceB() {
        shared.describe(Side::B, shared.state.currentToken, OperandKind::Reference);
        values.operandB = Expr_LogSampleToFloat(sourceCodes());
    }
    void Expr_LogLoadConstantA() {
        shared.describe(Side::A, NoSource, OperandKind::Scalar);
        values.operandA = Expr_LogScalarToFloat(shared.state.scalarValue);
    }
    void Expr_LogLoadConstantB() {
        shared.describe(Side::B, NoSource, OperandKind::Scalar);
        values.operandB = Expr_LogScalarToFloat(shared.state.scalarValue);
    }
    void loadZero() {
        shared.state.currentToken = Token::Constant;
        shared.describe(Side::A, NoSource, OperandKind::Scalar);
        values.operandA = 0.0f;
    }
    void useIntermediate(Side side, std::uint8_t kind) {
        operand(side) = values.result;
        if (side == Side::A) {
            shared.state.kindA = kind, shared.state.codeA = IntermediateCode;
        } else {
            shared.state.kindB = kind, shared.state.codeB = IntermediateCode;
        }
    }
    void useSaved(int level) { values.operandA = values.saved[static_cast<std::size_t>(level)]; }
    void save(int level) { values.saved[static_cast<std::size_t>(level)] = values.result; }
    void finish() {}
    void loadMeasurement(TokenCode code, Cell first, Cell second) {
        shared.takeMeasurement(code, first, second);
        Expr_LogLoadConstantA();
        if (IsChannel(first.code)) shared.state.sourceA = static_cast<std::int8_t>(first.code);
    }
    void applyMeasurement(TokenCode code) {
        const float x = values.operandA;
        values.result =
            IsTwoSourceMeasurement(code) ? Expr_LogDelayMeasurementOperand(x) : Expr_LogMeasurementOperand(x);
    }
    bool single(Cell cell) {
        load(Side::A, cell);
        values.result = IsSource(cell.code) ? Expr_LogScaleOperand(values.operandA) : values.operandA;
        return true;
    }
    bool applyOperator() {
        values.result = Expr_LogApplyOperator();
        return true;
    }
    bool applyFunction() {
        values.result = Expr_LogApplyFunction();
        return true;
    }

private:
    float& operand(Side side) { return side == Side::A ? values.operandA : values.operandB; }

    // A source stands for the first sample of its record (never the zoom window's), a number for itself.
    static float Expr_LogSampleToFloat(std::span<const Code> codes) {
        return codes.empty() ? 0.0f : static_cast<float>(Limited(codes.front()));
    }
    static float Expr_LogScalarToFloat(double value) { return static_cast<float>(Limited(value)); }
    std::span<const Code> sourceCodes() const {
        return shared.inputs.sources[static_cast<std::size_t>(shared.state.currentToken)].codes;
    }

    float Expr_LogMeasurementOperand(float x) { return missing(x) ? invalid() : x; }
    // A delay arrives in seconds and a phase in degrees: neither needs a factor.
    float Expr_LogDelayMeasurementOperand(float x) { return missing(x) ? invalid() : x; }

    float invalid() {
        shared.state.hasInvalidPoints = 1;
        return LogInvalidValue;
    }
    bool missing(double x) const { return shared.state.measurementInvalid && x == 0.0; }
    // The result of an operation, with the zero flag that tells a genuine zero.
    float limited(double r) {
        const auto value = static_cast<float>(Limited(r));
        if (value == 0.0f) ExprLogZeroFlag = 0;
        return value;
    }
    // A zero result of an earlier operation is invalid unless it was a genuine one; a later operation takes it once.
    bool zeroTaken(float value) {
        if (value != 0.0f || !shared.state.hasInvalidPoints) return true;
        if (ExprLogZeroFlag != 0) return false;
        ExprLogZeroFlag = -1;
        return true;
    }
    // The volts of an operand; none for a reference without a sample or a missing measurement. A result worked out of
    // two references is in volts already, and a zero of it is a value: the zero test above has taken it or refused it.
    std::optional<double> volts(std::uint8_t kind, std::int16_t code, float x, const Scaling& scaling) const {
        if (kind == OperandKind::Scalar) return missing(x) ? std::nullopt : std::optional<double>(x);
        if (kind == OperandKind::Reference && code != IntermediateCode && x == 0.0f) return std::nullopt;
        return scaling.volts(x);
    }

    float Expr_LogScaleOperand(float x) {
        if (shared.state.kindA == OperandKind::Reference && x == 0.0f) return invalid();
        return static_cast<float>(shared.scalingOf(Side::A).volts(x));
    }

    float Expr_LogApplyOperator() {
        const TokenCode op = shared.operatorCode();
        const auto [scalingA, scalingB] = shared.operandScalings();
        const float a = values.operandA, b = values.operandB;
        if (shared.intermediateFlag() && ((shared.state.codeA == IntermediateCode && !zeroTaken(a)) ||
                                          (shared.state.codeB == IntermediateCode && !zeroTaken(b))))
            return LogInvalidValue;
        const std::optional<double> x = volts(shared.state.kindA, shared.state.codeA, a, scalingA);
        const std::optional<double> y = volts(shared.state.kindB, shared.state.codeB, b, scalingB);
        if (!x || !y) return invalid();
        if (op != Token::Divide) return limited(shared.operatorEntry()(*x, *y));
        // The divisor in codes from its zero level: the data log never divides by a code step instead of 0.
        const double d = shared.state.kindB == OperandKind::Scalar ? *y : b - scalingB.zero;
        if (d == 0.0) return invalid();
        return limited(shared.operatorEntry()(*x, scalingB.scale * d));
    }

    float Expr_LogApplyFunction() {
        const TokenCode function = shared.functionCode();
        const float a = values.operandA;
        const double t = shared.timeFactor(function);
        const bool noSource = shared.state.sourceA == NoSource;
        if (noSource) shared.state.sourceA = 0;
        const Scaling scaling = shared.state.nestedArgument || noSource ? Scaling{t, 0} : [&] {
            const Scaling source = shared.scalingOf(Side::A);
            return Scaling{source.scale * t, source.zero};
        }();
        if (shared.state.nestedArgument && !zeroTaken(a)) return LogInvalidValue;
        const std::optional<double> x = volts(shared.state.nestedArgument ? OperandKind::Channel : shared.state.kindA,
                                              shared.state.codeA, a, scaling);
        if (!x || Expr_FunctionOutsideDomain(function, *x)) return invalid();
        return limited(shared.functionEntry()(*x, 0.0));
    }
};

}  // namespace

void MathWorkBufferFree::operator()(float* buffer) const { std::free(buffer); }

void Math_AllocWorkBuffers() {
    // The pages are taken as the records grow. Without its buffers a formula would write through a null pointer at
    // its first evaluation, so the instrument does not start.
    for (MathWorkBuffer& buffer : MathWorkBuffers) {
        buffer.reset(static_cast<float*>(Sys_AlignedAlloc(MathWorkCells * sizeof(float))));
        if (!buffer) platform::Fatal("[Math_AllocWorkBuffers]Mem. Init Failed!");
    }
    for (std::unique_ptr<std::int32_t[]>& list : ZeroListCells)
        list = std::make_unique_for_overwrite<std::int32_t[]>(MathWorkCells);
    Math_SnapshotSourcePointers();
    MathAutoRangeArmed = true;
}

void Math_FreeWorkBuffers() {
    for (MathWorkBuffer& buffer : MathWorkBuffers) buffer.reset();
    for (std::unique_ptr<std::int32_t[]>& list : ZeroListCells) list.reset();
    MathZeroList = {};
    MathSourcePointers = {};
}

// The mean volts of a channel's record; not a number for a record without points. A record reaches a million points:
// its codes are summed four a step, in whole numbers, so the sum is exact.
void Math_MeasureChannelMean(const FormulaSource& source, int channel, ChannelMeans& out) {
    float& mean = out[static_cast<std::size_t>(channel)];
    const std::span<const Code> codes = source.codes;
    if (codes.empty()) {
        mean = std::nanf("");
        return;
    }
    constexpr std::size_t Step = 4;
    std::array<std::int64_t, Step> sums{};
    std::size_t i = 0;
    for (; i + Step <= codes.size(); i += Step)
        for (std::size_t k = 0; k < Step; ++k) sums[k] += codes[i + k];
    for (; i < codes.size(); ++i) sums[0] += codes[i];
    const std::int64_t sum = sums[0] + sums[1] + sums[2] + sums[3] -
                             static_cast<std::int64_t>(source.zeroCode) * static_cast<std::int64_t>(codes.size());
    mean = static_cast<float>(source.voltsPerCode * static_cast<double>(sum) / static_cast<double>(codes.size()));
}

// The formula's measurements in turn, each with the channel of its own first argument: a channel that stands outside
// the measurements before it does not move the pairing on, since the compiler keeps where each argument lies.
void Math_PrecomputeMeans(const ExprProgram& program, const FormulaInputs& inputs, ChannelMeans& means) {
    for (int k = 0; k < program.measurementCount; ++k) {
        const auto entry = static_cast<std::size_t>(k);
        const std::int16_t code = program.measurements[entry];
        if (code == 0) continue;
        const std::size_t at = program.measurementSources[entry];
        const std::size_t channels = IsTwoSourceMeasurement(static_cast<TokenCode>(code)) ? 2 : 1;
        if (at + channels > static_cast<std::size_t>(program.channelSourceCount)) break;
        const TokenCode channel = program.channelSources[at];
        if (!IsChannel(channel) || !IsChannel(program.channelSources[at + channels - 1])) break;
        if (code == Token::Mean) Math_MeasureChannelMean(inputs.sources[channel], channel, means);
    }
}

// The math source that an evaluation starts from: the one the last left, or CH1's for a program with a code of the
// logic operator "&&", of a number's parts or above the constant code.
int Expr_InitialMathSource(const ExprProgram& program) {
    const bool resets = std::ranges::any_of(program.program(), [](TokenCode code) {
        return (code >= Token::And && code <= Token::Comma) || code > Token::Constant;
    });
    return resets ? 0 : Index(MathSource.load());
}

FormulaOutcome Expr_EvaluateWaveProgram(ExprProgram program, const FormulaInputs& inputs, ExprEvalState& state,
                                        int passes, std::span<std::uint16_t> main, std::span<std::uint16_t> zoom) {
    FormulaOutcome outcome;
    if (!Expr_SourcesAvailable(program, inputs, outcome.failure)) return outcome;
    if (program.length == 0) return outcome;
    outcome.empty = false;
    MathScaleHold = NoScaleHold;
    state.timeScaled = state.lengthMismatch = state.passIndex = state.measurementInvalid = 0;
    MathLengthFlags = 0;
    Math_PrecomputeMeans(program, inputs, MathChannelMean);
    ArrayOperations ops(program, inputs, state, inputs.autoRangeGeneration);
    ops.mathSource = Expr_InitialMathSource(program);
    for (int pass = 0; pass < passes; ++pass) {
        state.passIndex = static_cast<std::uint8_t>(pass);
        state.pointCount = static_cast<std::uint32_t>(pass == 0 ? inputs.pointCount : inputs.zoomPointCount);
        ops.output = pass == 0 ? main : zoom;
        ProgramWalk walk(program, state, ops);
        if (!walk.run()) {
            outcome.failure = state.lengthMismatch ? FormulaFailure::LengthMismatch : FormulaFailure::Unrunnable;
            return outcome;
        }
        const int written = ops.convert(ops.output);
        if (pass == 0) outcome.length = written;
    }
    outcome.source = ops.mathSource;
    outcome.scaleShown = ops.scaleShown;
    outcome.passesRanOut = ops.passesRanOut;
    return outcome;
}

ScalarOutcome Expr_EvaluateScalarProgram(ExprProgram program, const FormulaInputs& inputs, ExprEvalState& state,
                                         ExprLogValues& values) {
    state = {};
    state.pointCount = 1;
    values = {};
    // The data log works out its own means, on its own thread.
    ChannelMeans means{};
    Math_PrecomputeMeans(program, inputs, means);
    CellOperations ops(program, inputs, state, means, values);
    ProgramWalk walk(program, state, ops);
    if (!walk.run()) return {LogInvalidValue, true};
    return {ops.values.result, state.hasInvalidPoints != 0};
}

bool Expr_SourcesAvailable(const ExprProgram& program, const FormulaInputs& inputs, FormulaFailure& failure) {
    int order = 0;
    for (const TokenCode code : program.program()) {
        if (!IsSource(code)) continue;
        const FormulaSource& source = inputs.sources[code];
        const bool second = order++ % 2 != 0;
        if (source.spectrum) {
            failure = second ? FormulaFailure::SecondSourceNotTimeRecord : FormulaFailure::FirstSourceNotTimeRecord;
            return false;
        }
        if (source.codes.empty()) {
            failure = second ? FormulaFailure::SecondSourceUnavailable : FormulaFailure::FirstSourceUnavailable;
            return false;
        }
    }
    return true;
}

namespace {

double DegreesOf(double radians) { return radians * 180.0 / Pi; }

}  // namespace

// By token code - 8. One-argument entries read a and ignore b; the guards of Expr_FunctionOutsideDomain come first.
const std::array<ExprEntry, ExprFunctionCount> ExprFunctionTable{
    [](double, double) { return 0.0; },  // FFT( has no transform here
    [](double a, double) { return ExprAccumulator += a; },
    [](double a, double) { return ExprAccumulator - a; },  // the caller has put the next value in the accumulator
    [](double a, double) { return std::log10(a); },
    [](double a, double) { return std::log(a); },
    [](double a, double) { return std::exp(a); },
    [](double a, double) { return std::sqrt(a); },
    [](double a, double) { return std::abs(a); },
    [](double a, double) { return a * Pi / 180.0; },
    [](double a, double) { return DegreesOf(a); },
    [](double a, double) { return std::sin(a); },
    [](double a, double) { return std::cos(a); },
    [](double a, double) { return std::tan(a); },
    [](double a, double) { return DegreesOf(std::asin(a)); },
    [](double a, double) { return DegreesOf(std::acos(a)); },
    [](double a, double) { return DegreesOf(std::atan(a)); },
};

// By token code - 26. The brackets are never applied; "!(" takes its one operand as b. Comparisons give 1.0 or 0.0.
double Expr_OpAdd(double a, double b) { return a + b; }

const std::array<ExprEntry, ExprOperatorCount> ExprOperatorTable{
    Expr_OpAdd,
    [](double a, double b) { return a - b; },
    [](double a, double b) { return a * b; },
    [](double a, double b) { return a / b; },  // the callers deal with a divisor of 0
    nullptr,
    nullptr,
    [](double, double b) { return b == 0.0 ? 1.0 : 0.0; },
    [](double a, double b) { return a < b ? 1.0 : 0.0; },
    [](double a, double b) { return a > b ? 1.0 : 0.0; },
    [](double a, double b) { return a <= b ? 1.0 : 0.0; },
    [](double a, double b) { return a >= b ? 1.0 : 0.0; },
    [](double a, double b) { return a == b ? 1.0 : 0.0; },
    [](double a, double b) { return a != b ? 1.0 : 0.0; },
    [](double a, double b) { return Truth(a) || Truth(b) ? 1.0 : 0.0; },
    [](double a, double b) { return Truth(a) && Truth(b) ? 1.0 : 0.0; },
};

bool Expr_FunctionOutsideDomain(TokenCode function, double x) {
    switch (function) {
    case Token::Log:
    case Token::Ln: return x <= 0;
    case Token::Sqrt: return x < 0;
    case Token::Tan: return x / 90.0 == 1.0 || x / 90.0 == 3.0;
    case Token::Asin:
    case Token::Acos: return x > 1 || x < -1;
    default: return false;
    }
}

const std::array<float, AdvScaleCount> MathAdvScaleTable = [] {
    constexpr std::array<double, 3> Mantissas{2, 5, 10};
    std::array<float, AdvScaleCount> table{};
    for (int index = 0; index < AdvScaleCount; ++index)
        table[static_cast<std::size_t>(index)] =
            static_cast<float>(Mantissas[index % 3] * std::pow(10.0, index / 3 - 12));
    return table;
}();

std::span<const float> Math_GetAutoRangeTable() { return MathAdvScaleTable; }

std::optional<int> Expr_ChooseAdvScale(float min, float max) {
    const std::span<const float> scales = Math_GetAutoRangeTable();
    const auto holds = std::ranges::find_if(scales, [=](float scale) { return ScaleHolds(scale, min, max); });
    if (holds == scales.end()) return std::nullopt;
    return static_cast<int>(holds - scales.begin());
}

Code Expr_ToScreenCode(double value, double voltsPerCode, int zeroCode) {
    if (std::isnan(value) || voltsPerCode <= 0) return 0;
    double q = value / voltsPerCode;
    q += q < 0 ? -0.00005 : 0.00005;
    q = std::clamp(std::trunc(q) + zeroCode, 0.0, static_cast<double>(MaxCode));
    return static_cast<Code>(q);
}
