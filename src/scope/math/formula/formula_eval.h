// Runs a compiled formula over whole records (advanced math) or over single values (the data log).
//
// Values are volts, or the unit of a measurement. A point that has no value (outside a function's domain, divided by
// nothing, or taken from a measurement without a result) is not a number, and stays one through every operation.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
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
    bool zeroMeansMissing = false;  // a code of 0 is a point without a sample
    double sampleRate = 1;          // of the codes, samples a second
    bool spectrum = false;          // a reference that holds a spectrum, which no formula can take
};

using FormulaMeasure = std::function<std::optional<double>(MeasItemId item, int channel)>;
using FormulaMeasureTwo = std::function<std::optional<double>(MeasItemId item, int first, int second)>;

struct FormulaInputs {
    std::array<FormulaSource, 8> sources{};  // CH1..CH4, REF1..REF4
    std::array<double, 2> variables{};       // VAR1, VAR2
    int pointCount = 0;                      // of the current records: the length of a function of a number
    FormulaMeasure measure;                  // the latest result of an item on a channel
    FormulaMeasureTwo measureTwo;            // a delay in seconds or a phase in degrees
    // The mean of a channel's whole record, in volts. Where it is given, MEAN( of a channel reads it; otherwise MEAN(
    // averages the values of its own argument. The data log, whose sources stand for one sample, needs it.
    std::function<std::optional<double>(int channel)> channelMean;
    // The advanced-math way divides by one code step where a source sits exactly on its zero level; the data log
    // takes such a point as having no value.
    bool zeroDivisorHasNoValue = false;
};

enum class FormulaFailure : std::uint8_t {
    None,
    FirstSourceUnavailable,  // of the sources in the order of the program, the first, third, ...
    SecondSourceUnavailable,
    FirstSourceNotTimeRecord,  // a reference that holds a spectrum
    SecondSourceNotTimeRecord,
    LengthMismatch,  // two records of different lengths
};

struct FormulaOutcome {
    FormulaFailure failure = FormulaFailure::None;
    bool empty = true;  // the program has no codes
    bool scalar = false;
    double value = 0;               // of a scalar result
    std::span<const float> values;  // of a waveform result
    int source = 0;                 // the source whose time base the result has
    bool measurementMissing = false;
    bool anyInvalid = false;
    float min = 0, max = 0;  // of the valid values, and 0
};

// The buffers of one evaluator, one for each value that a program holds at once. They grow to the longest record.
struct FormulaWorkspace {
    std::array<std::vector<float>, MaxFormulaDepth> buffers;
};

FormulaOutcome Expr_Evaluate(const ExprProgram& program, const FormulaInputs& inputs, FormulaWorkspace& workspace);

// The arithmetic of formulas: every function and operator takes two values and gives one (a function reads only the
// first).
using ExprEntry = double (*)(double a, double b);
inline constexpr int ExprFunctionCount = 16;  // token codes FFT( .. ATAN(
inline constexpr int ExprOperatorCount = 15;  // token codes "+" .. "&&"
extern const std::array<ExprEntry, ExprFunctionCount> ExprFunctionTable;
extern const std::array<ExprEntry, ExprOperatorCount> ExprOperatorTable;
// What INTG( adds to and DIFF( subtracts from; an evaluation sets it to 0 before each function of a waveform.
inline double ExprAccumulator = 0;

// Whether a function of x has no value: LOG( and LN( of x <= 0, SQRT( below 0, TAN( of 90 and 270, ASIN( and ACOS(
// beyond 1.
bool Expr_FunctionOutsideDomain(TokenCode function, double x);
// The table entries on single values, guarded; not a number where there is no value (outside the domain, a divisor
// of 0, or a point without a value in).
double Expr_ApplyFunction(TokenCode function, double x);
double Expr_ApplyOperator(TokenCode op, double a, double b);

// The 1-2-5 series of volts per division of advanced math, 2e-12 to 5e14.
inline constexpr int AdvScaleCount = 80;
extern const std::array<float, AdvScaleCount> MathAdvScaleTable;
// The table of the automatic scale choice and its 80 rows.
std::span<const float> Math_GetAutoRangeTable();
// The first scale whose four divisions above and below the zero level hold both values.
std::optional<int> Expr_ChooseAdvScale(float min, float max);

// Screen codes of values at `voltsPerCode`, 0 for a point without a value.
void Expr_ToScreenCodes(std::span<const float> values, double voltsPerCode, int zeroCode,
                        std::span<std::uint16_t> codes);
Code Expr_ToScreenCode(double value, double voltsPerCode, int zeroCode);
