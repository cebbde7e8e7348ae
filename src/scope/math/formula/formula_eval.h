// Runs a compiled formula over whole records (advanced math) or over single values (the data log).
//
// Values are volts, or the unit of a measurement. The program is postfix; its stack holds token codes, and the values
// live in work buffers. A point that has no value (outside a function's domain, divided by nothing, or taken from a
// measurement without a result) holds 0.0, and the result keeps a list of the points whose 0.0 is genuine.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "scope/acq/code.h"
#include "scope/math/formula/formula_program.h"

// One source of a formula, as the records show it now.
struct FormulaSource {
    std::span<const Code> codes;  // empty: the source is off or holds no data
    float voltsPerCode = 0;
    int zeroCode = CentreCode;
    bool reference = false;
    double sampleRate = 1;  // of the codes, samples a second
    bool spectrum = false;  // a reference that holds a spectrum, which no formula can take
};

// The next conversions to screen codes that choose the scale; armed, they may choose another scale. A scale that the
// user picks disarms them. Set on the UI thread, taken on the acquisition thread.
inline std::atomic<int> MathAutoRangePasses = 0;
inline std::atomic<bool> MathAutoRangeArmed = false;
// Counts the armings and rescales, so that an evaluation begun before one leaves its passes to the next.
inline std::atomic<unsigned> MathAutoRangeGeneration = 0;

// A channel's latest result of one measurement, in its unit; none for a channel that is off and for a measurement
// without a result.
using ExprMeasurementEntry = std::optional<double> (*)(int channel);
inline constexpr int ExprMeasurementCount = 21;  // token codes PK-PK( .. DUTYCYCLE(
using ExprMeasurementReaders = std::array<ExprMeasurementEntry, ExprMeasurementCount>;
// The measurement subsystem's results, by token code - PK-PK(.
extern const ExprMeasurementReaders ExprMeasurementTable;
// A delay in seconds or a phase in degrees between two channels.
using FormulaMeasureTwo = std::function<std::optional<double>(MeasItemId item, int first, int second)>;
// Waits, as a delay or phase token of the program is reached, for the measurement cycle that measures it.
using FormulaAwaitCycle = std::function<void(MeasItemId item)>;

// The sources of a formula: CH1..CH4, REF1..REF4, then the zoom-window records of CH1..CH4, which the second pass of
// the zoom display reads for the channels.
inline constexpr int FormulaSourceCount = 12;
inline constexpr int ZoomSourceOffset = 8;

struct FormulaInputs {
    std::array<FormulaSource, FormulaSourceCount> sources{};
    std::array<double, 2> variables{};  // VAR1, VAR2
    int pointCount = 0;                 // of the current display records
    int zoomPointCount = 0;             // of the zoom-window records
    const ExprMeasurementReaders* measurements = &ExprMeasurementTable;
    FormulaMeasureTwo measureTwo;
    FormulaAwaitCycle awaitCycle;                            // none: the value is read as it stands
    unsigned autoRangeGeneration = MathAutoRangeGeneration;  // the arming the inputs were taken under
};

enum class FormulaFailure : std::uint8_t {
    None,
    FirstSourceUnavailable,  // of the sources in the order of the program, the first, third, ...
    SecondSourceUnavailable,
    FirstSourceNotTimeRecord,  // a reference that holds a spectrum
    SecondSourceNotTimeRecord,
    LengthMismatch,  // two records of different lengths
    Unrunnable,      // more results pending at once than the evaluator keeps, or an operation without operands
};

// What an operand is.
namespace OperandKind {
inline constexpr std::uint8_t Channel = 0, Scalar = 1, Reference = 2;
}
inline constexpr std::int8_t NoSource = -1;        // the source of a scalar operand
inline constexpr std::uint8_t NoSide = 255;        // intermediateSide: the other operand is a scalar or a saved result
inline constexpr TokenCode IntermediateCode = 85;  // the stack cell of the current intermediate result

// The state of one evaluation, shared by its operations.
struct ExprEvalState {
    std::uint8_t passIndex = 0;  // 0 the main window, 1 the zoom window
    std::int8_t sourceA = NoSource, sourceB = NoSource;
    std::uint8_t kindA = OperandKind::Scalar, kindB = OperandKind::Scalar;
    std::uint8_t timeScaled = 0;             // INTG( or DIFF( scaled the result by the sample rate
    std::uint8_t hasInvalidPoints = 0;       // invalid points hold 0.0
    std::uint8_t scalarResult = 0;           // the current result is a single value
    std::uint8_t nestedArgument = 0;         // a function's argument is the current intermediate result
    std::uint8_t lengthMismatch = 0;         // a record-length check failed: the evaluation is abandoned
    std::uint8_t intermediateSide = NoSide;  // 0 operand A is the source, 1 operand B is
    std::uint8_t measurementInvalid = 0;     // a measurement operand had no result (0.0)
    std::int16_t currentToken = 0;           // the operand being loaded
    double scalarValue = 0;
    std::uint32_t pointCount = 0;       // of the evaluation: the current display record length
    std::int16_t codeA = 0, codeB = 0;  // IntermediateCode for the intermediate result
};

// The work buffers of advanced math: operands A and B, the result of the operation in progress, the saved
// intermediate results and the current intermediate result. Allocated at start-up for the longest record. A program
// holds at most MaxFormulaDepth values at once; when a result is saved, at least its operation's operand is one of
// the others.
inline constexpr int MaxSavedResults = MaxFormulaDepth - 1;
inline constexpr int MathWorkCells = 1'000'000;
namespace WorkBuffer {
inline constexpr int OperandA = 0, OperandB = 1, Result = 2, FirstSaved = 3;
inline constexpr int Intermediate = FirstSaved + MaxSavedResults;
}  // namespace WorkBuffer
inline constexpr int MathWorkBufferCount = WorkBuffer::Intermediate + 1;
// Blocks of Sys_AlignedAlloc, which std::free gives back.
struct MathWorkBufferFree {
    void operator()(float* buffer) const;
};
using MathWorkBuffer = std::unique_ptr<float[], MathWorkBufferFree>;
inline std::array<MathWorkBuffer, MathWorkBufferCount> MathWorkBuffers;
// The arrays that the next operation reads as operands A and B.
struct OperandData {
    const float* a = nullptr;
    const float* b = nullptr;
};
inline OperandData MathOperandData;
// The range of the last operation's result while the scale is chosen; it always holds 0.
inline float MathResultMax = 0, MathResultMin = 0;
// A scale index kept because a measurement operand had no result, or NoScaleHold. The scale indexes stay below it.
inline constexpr std::uint8_t NoScaleHold = 255;
inline std::uint8_t MathScaleHold = NoScaleHold;
// Set when a reference operand decided the length of the result, which MathResultLength then holds.
inline constexpr std::uint16_t LengthFromReference = 0x100;
inline std::uint16_t MathLengthFlags = 0;
inline int MathResultLength = 0;
// The mean volts of CH1..CH4's display records, worked out before each evaluation for MEAN(.
using ChannelMeans = std::array<float, 4>;
inline ChannelMeans MathChannelMean{};
// The points of the current intermediate result that are genuine zeros, in increasing order; every other point that
// holds 0.0 while the result has invalid points is invalid. Empty until an operation has run.
inline std::span<const std::int32_t> MathZeroList;
// The sample arrays of the sources, in the order of FormulaInputs::sources: the display records of CH1..CH4 and
// REF1..REF4, then the zoom-window records of CH1..CH4. The records keep their buffers for the whole run; the table
// is filled at start-up, and again as each evaluation takes its inputs.
inline std::array<std::span<const Code>, FormulaSourceCount> MathSourcePointers{};
// Fills MathSourcePointers from the display records.
void Math_SnapshotSourcePointers();

// Takes the work buffers and the zero lists for the longest record, so that nothing is allocated while evaluating, and
// fills MathSourcePointers.
void Math_AllocWorkBuffers();
// Gives them back; a formula is not evaluated again until they are taken anew.
void Math_FreeWorkBuffers();

struct FormulaOutcome {
    FormulaFailure failure = FormulaFailure::None;
    bool empty = true;          // the program has no codes: nothing was written
    int length = 0;             // of the main window's result
    int source = 0;             // the source whose time base the result has
    bool scaleShown = false;    // the automatic scale chose a scale or ran out: its text is to be rebuilt
    bool passesRanOut = false;  // the automatic scale used up its last pass: the scale it left is to be applied
};

// Whether every source of a program can take part, in their order in the program; else which failed.
bool Expr_SourcesAvailable(const ExprProgram& program, const FormulaInputs& inputs, FormulaFailure& failure);

// The math source that an evaluation of the program starts from: the one the last evaluation left, or CH1's for a
// program of a logic operator, a number's parts or a code above the constant's.
int Expr_InitialMathSource(const ExprProgram& program);

// Runs a program over whole records, `passes` times (the second pass in the zoom window), into screen codes of the
// math waveform. A formula of several tokens leaves its result in volts in the intermediate buffer. The evaluator
// runs its own copy of the program, into whose scratch fields it writes.
FormulaOutcome Expr_EvaluateWaveProgram(ExprProgram program, const FormulaInputs& inputs, ExprEvalState& state,
                                        int passes, std::span<std::uint16_t> main, std::span<std::uint16_t> zoom);
// The mean volts of a channel's record, its samples and their scale in `source`, into its entry of `out`; not a number
// for a record without points.
void Math_MeasureChannelMean(const FormulaSource& source, int channel, ChannelMeans& out);
// Works out the mean of every channel that MEAN( reads in the program, over its whole record.
void Math_PrecomputeMeans(const ExprProgram& program, const FormulaInputs& inputs, ChannelMeans& means);

// The data log's value of a program: every source stands for its first sample; `invalid` where it has no value
// (the value is then 600).
struct ScalarOutcome {
    float value = 0;
    bool invalid = false;
};
inline constexpr float LogInvalidValue = 600.0f;
// The values of a data-log row's evaluation: the two operands of the operation in progress, the result between
// operations and at the end, and the results put aside at each depth of brackets.
struct ExprLogValues {
    float operandA = 0, operandB = 0;
    float result = 0;
    std::array<float, MaxSavedResults> saved{};
};
// 0 after an operation of the data log gave exactly 0.0, until a later operation took that zero as genuine; -1
// otherwise.
inline std::int32_t ExprLogZeroFlag = -1;
// One evaluation of a data-log row, in the row's state and values.
ScalarOutcome Expr_EvaluateScalarProgram(ExprProgram program, const FormulaInputs& inputs, ExprEvalState& state,
                                         ExprLogValues& values);

// The arithmetic of formulas: every function and operator takes two values and gives one (a function reads only the
// first).
using ExprEntry = double (*)(double a, double b);
inline constexpr int ExprFunctionCount = 16;  // token codes FFT( .. ATAN(
inline constexpr int ExprOperatorCount = 15;  // token codes "+" .. "&&"
extern const std::array<ExprEntry, ExprFunctionCount> ExprFunctionTable;
extern const std::array<ExprEntry, ExprOperatorCount> ExprOperatorTable;
// The table's first entry.
double Expr_OpAdd(double a, double b);
// What INTG( adds to and DIFF( subtracts from; an evaluation sets it to 0 before each function of a waveform. Each
// thread has its own: a data-log row is evaluated once on the UI thread as it is compiled, while advanced math may be
// in mid-pass on the acquisition thread. The logged samples are taken on the acquisition thread, between its passes,
// and so share that thread's accumulator with advanced math.
inline thread_local double ExprAccumulator = 0;

// Whether a function of x has no value: LOG( and LN( of x <= 0, SQRT( below 0, TAN( of 90 and 270, ASIN( and ACOS(
// beyond 1.
bool Expr_FunctionOutsideDomain(TokenCode function, double x);

// The 1-2-5 series of volts per division of advanced math, 2e-12 to 5e14.
inline constexpr int AdvScaleCount = 80;
static_assert(AdvScaleCount <= NoScaleHold);
extern const std::array<float, AdvScaleCount> MathAdvScaleTable;
// The table of the automatic scale choice and its 80 rows.
std::span<const float> Math_GetAutoRangeTable();
// The first scale whose four divisions above and below the zero level hold both values.
std::optional<int> Expr_ChooseAdvScale(float min, float max);

// The screen code of a value at `voltsPerCode`, clamped to the screen.
Code Expr_ToScreenCode(double value, double voltsPerCode, int zeroCode);
