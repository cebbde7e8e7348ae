// The evaluator of compiled formulas: a stack of values, each a number or a whole record in volts.
#include "scope/math/formula/formula_eval.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

namespace {

constexpr double NoValue = std::numeric_limits<double>::quiet_NaN();
// Single-precision pi, as the angle conversions have always used.
constexpr double Pi = static_cast<float>(std::numbers::pi);
// Results beyond single precision are stored as 0.
constexpr double LargestResult = 3.4e38;

struct Value {
    bool wave = false;
    double scalar = 0;
    int length = 0;
    int source = -1;  // of a waveform: the source whose time base it has
    bool fromChannel = false;
    bool direct = false;  // the volts of a source as it was loaded
    float voltsPerCode = 0;
};

double Limited(double r) { return std::isnan(r) || std::abs(r) < LargestResult ? r : 0.0; }

bool Truth(double x) { return x != 0.0; }

// The volts of a source's codes, one a point of `volts`.
void Math_LoadWaveOperand(const FormulaSource& source, std::span<float> volts) {
    for (std::size_t j = 0; j < volts.size(); ++j) {
        const Code code = source.codes[j];
        volts[j] = source.zeroMeansMissing && code == 0
                       ? std::numeric_limits<float>::quiet_NaN()
                       : static_cast<float>((code - source.zeroCode) * static_cast<double>(source.voltsPerCode));
    }
}

struct Evaluator {
    const ExprProgram& program;
    const FormulaInputs& inputs;
    FormulaWorkspace& workspace;
    std::array<Value, MaxFormulaDepth> stack{};
    int depth = 0;
    int constant = 0;
    FormulaOutcome outcome;

    std::span<float> buffer(int slot, int length) {
        std::vector<float>& cells = workspace.buffers[slot];
        if (cells.size() < static_cast<std::size_t>(length)) cells.resize(length);
        return {cells.data(), static_cast<std::size_t>(length)};
    }
    std::span<float> cells(int slot) { return buffer(slot, stack[slot].length); }

    void Math_LoadScalarOperand(double value) { stack[depth++] = {.scalar = Limited(value)}; }

    void pushSource(int index) {
        const FormulaSource& source = inputs.sources[index];
        const int length = static_cast<int>(source.codes.size());
        Math_LoadWaveOperand(source, buffer(depth, length));
        stack[depth++] = {.wave = true,
                          .length = length,
                          .source = index,
                          .fromChannel = !source.reference,
                          .direct = true,
                          .voltsPerCode = source.voltsPerCode};
    }

    // Keeps the range of the valid values for the choice of the scale.
    void store(std::span<float> out, int j, double r) {
        const float stored = static_cast<float>(Limited(r));
        out[j] = stored;
    }

    bool Math_ApplyOperator(TokenCode op) {
        Value& a = stack[depth - 2];
        const Value& b = stack[depth - 1];
        if (a.wave && b.wave && a.length != b.length) {
            outcome.failure = FormulaFailure::LengthMismatch;
            return false;
        }
        // Two channels, or two references, as loaded: a source exactly on its zero level counts as one code step
        // above it, on either side of the division. A mixed pair divides as it stands.
        const bool sameKind = a.wave && b.wave && a.direct && b.direct && a.fromChannel == b.fromChannel;
        const bool stepForZero = op == Token::Divide && sameKind && !inputs.zeroDivisorHasNoValue;
        const auto divisor = [&](double d) {
            if (d != 0.0 || op != Token::Divide) return d;
            if (!b.wave || inputs.zeroDivisorHasNoValue) return NoValue;
            return stepForZero ? static_cast<double>(b.voltsPerCode) : d;
        };
        const auto dividend = [&](double x) {
            return x == 0.0 && stepForZero ? static_cast<double>(a.voltsPerCode) : x;
        };
        const auto apply = [&](double x, double y) {
            return op == Token::Divide ? dividend(x) / divisor(y) : Expr_ApplyOperator(op, x, y);
        };
        if (!a.wave && !b.wave) {
            a.scalar = Limited(apply(a.scalar, b.scalar));
            --depth;
            return true;
        }
        const int length = a.wave ? a.length : b.length;
        const std::span<float> out = buffer(depth - 2, length);
        const std::span<const float> bValues = b.wave ? cells(depth - 1) : std::span<const float>{};
        const double aScalar = a.scalar, bScalar = b.scalar;
        for (int j = 0; j < length; ++j) {
            const double x = a.wave ? out[j] : aScalar;
            const double y = b.wave ? bValues[j] : bScalar;
            store(out, j, apply(x, y));
        }
        const bool aChannel = a.wave && a.fromChannel, bChannel = b.wave && b.fromChannel;
        a = {.wave = true,
             .length = length,
             .source = aChannel   ? a.source
                       : bChannel ? b.source
                       : a.wave   ? a.source
                                  : b.source,
             .fromChannel = aChannel || bChannel};
        --depth;
        return true;
    }

    double rateOf(const Value& value) const {
        const int source = value.wave && value.source >= 0 ? value.source : 0;
        const double rate = inputs.sources[source].sampleRate;
        return rate > 0 ? rate : 1.0;
    }

    bool Math_ApplyFunction(TokenCode code) {
        Value& x = stack[depth - 1];
        const bool overTime = code == Token::Intg || code == Token::Diff;
        // A function of a reference as it was loaded takes a record as long as the current ones.
        if (x.wave && x.direct && !x.fromChannel && x.length != inputs.pointCount) {
            outcome.failure = FormulaFailure::LengthMismatch;
            return false;
        }
        if (!x.wave && !overTime) {
            x.scalar = Limited(Expr_ApplyFunction(code, x.scalar));
            return true;
        }
        const double rate = rateOf(x);
        if (!x.wave) {
            const int length = std::max(inputs.pointCount, 1);
            std::ranges::fill(buffer(depth - 1, length), static_cast<float>(x.scalar));
            x = {.wave = true, .length = length, .source = 0, .fromChannel = true};
        }
        const std::span<float> values = cells(depth - 1);
        ExprAccumulator = 0.0;
        if (code == Token::Intg) {
            // The running sum of the values over time; a point without a value adds nothing.
            for (float& v : values)
                if (!std::isnan(v)) v = static_cast<float>(Limited(Expr_ApplyFunction(code, v) / rate));
        } else if (code == Token::Diff) {
            // The slope to the next point; the last point keeps the slope before it.
            const std::size_t n = values.size();
            for (std::size_t j = 0; j + 1 < n; ++j) {
                ExprAccumulator = values[j + 1];
                values[j] = static_cast<float>(Limited(Expr_ApplyFunction(code, values[j]) * rate));
            }
            if (n > 0) values[n - 1] = n > 1 ? values[n - 2] : 0.0f;
        } else {
            for (float& v : values) v = static_cast<float>(Limited(Expr_ApplyFunction(code, v)));
        }
        x.direct = false;
        return true;
    }

    static double MeanOf(std::span<const float> values) {
        double sum = 0;
        int count = 0;
        for (float v : values) {
            if (std::isnan(v)) continue;
            sum += v;
            ++count;
        }
        return count > 0 ? sum / count : NoValue;
    }

    void Math_MeasurementOperand(TokenCode code) {
        const MeasItemId item = Expr_MeasurementItem(code);
        std::optional<double> result;
        if (IsTwoSourceMeasurement(code)) {
            const int first = stack[depth - 2].source, second = stack[depth - 1].source;
            if (inputs.measureTwo) result = inputs.measureTwo(item, first, second);
            --depth;
        } else if (code == Token::Mean) {
            const Value& x = stack[depth - 1];
            if (inputs.channelMean && x.wave && x.direct && x.fromChannel) {
                result = inputs.channelMean(x.source);
            } else if (const double mean = MeanOf(cells(depth - 1)); !std::isnan(mean)) {
                result = mean;
            }
        } else if (inputs.measure) {
            result = inputs.measure(item, stack[depth - 1].source);
        }
        if (!result) outcome.measurementMissing = true;
        stack[depth - 1] = {.scalar = result ? Limited(*result) : NoValue};
    }

    bool sourcesAvailable() {
        int order = 0;
        for (TokenCode code : program.program()) {
            if (!IsSource(code)) continue;
            const FormulaSource& source = inputs.sources[code];
            if (source.codes.empty()) {
                const bool second = order % 2 != 0;
                if (source.spectrum)
                    outcome.failure =
                        second ? FormulaFailure::SecondSourceNotTimeRecord : FormulaFailure::FirstSourceNotTimeRecord;
                else
                    outcome.failure =
                        second ? FormulaFailure::SecondSourceUnavailable : FormulaFailure::FirstSourceUnavailable;
                return false;
            }
            ++order;
        }
        return true;
    }

    bool step(TokenCode code) {
        if (IsSource(code)) {
            pushSource(code);
        } else if (IsVariable(code)) {
            Math_LoadScalarOperand(inputs.variables[code - Token::Var1]);
        } else if (code == Token::Constant) {
            Math_LoadScalarOperand(program.constants[constant++]);
        } else if (IsFunction(code) || code == Token::Not) {
            return Math_ApplyFunction(code);
        } else if (IsMeasurement(code)) {
            Math_MeasurementOperand(code);
        } else {
            return Math_ApplyOperator(code);
        }
        return true;
    }

    void finish() {
        const Value& result = stack[0];
        outcome.scalar = !result.wave;
        outcome.source = result.wave && result.source >= 0 ? result.source : 0;
        const auto follow = [&](float v) {
            if (std::isnan(v)) {
                outcome.anyInvalid = true;
                return;
            }
            outcome.min = std::min(outcome.min, v);
            outcome.max = std::max(outcome.max, v);
        };
        if (outcome.scalar) {
            outcome.value = result.scalar;
            follow(static_cast<float>(result.scalar));
        } else {
            outcome.values = cells(0);
            for (float v : outcome.values) follow(v);
        }
    }

    // A formula of a reference alone is drawn on the time base of the current records, so it takes a record as long
    // as they are.
    bool singleReferenceFits() {
        const Value& only = stack[0];
        if (program.length != 1 || !only.wave || only.fromChannel || only.length == inputs.pointCount) return true;
        outcome.failure = FormulaFailure::LengthMismatch;
        return false;
    }

    FormulaOutcome run() {
        if (program.length == 0) return outcome;
        outcome.empty = false;
        if (!sourcesAvailable()) return outcome;
        for (TokenCode code : program.program()) {
            if (!step(code)) return outcome;
        }
        if (!singleReferenceFits()) return outcome;
        finish();
        return outcome;
    }
};

}  // namespace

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
const std::array<ExprEntry, ExprOperatorCount> ExprOperatorTable{
    [](double a, double b) { return a + b; },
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

double Expr_ApplyFunction(TokenCode function, double x) {
    if (function == Token::Not) return Expr_ApplyOperator(Token::Not, 0.0, x);
    if (!IsFunction(function) || std::isnan(x) || Expr_FunctionOutsideDomain(function, x)) return NoValue;
    return ExprFunctionTable[function - Token::Fft](x, 0.0);
}

double Expr_ApplyOperator(TokenCode op, double a, double b) {
    if (std::isnan(a) || std::isnan(b) || op < Token::Plus || op > Token::And) return NoValue;
    if (op == Token::Divide && b == 0.0) return NoValue;
    const ExprEntry entry = ExprOperatorTable[op - Token::Plus];
    return entry ? entry(a, b) : NoValue;
}

FormulaOutcome Expr_Evaluate(const ExprProgram& program, const FormulaInputs& inputs, FormulaWorkspace& workspace) {
    return Evaluator{program, inputs, workspace}.run();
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
    for (int index = 0; index < AdvScaleCount; ++index) {
        const double reach = 4.0 * MathAdvScaleTable[static_cast<std::size_t>(index)];
        if (-reach < min && max < reach) return index;
    }
    return std::nullopt;
}

Code Expr_ToScreenCode(double value, double voltsPerCode, int zeroCode) {
    if (std::isnan(value) || voltsPerCode <= 0) return 0;
    double q = value / voltsPerCode;
    q += q < 0 ? -0.00005 : 0.00005;
    q = std::clamp(std::trunc(q) + zeroCode, 0.0, static_cast<double>(MaxCode));
    return static_cast<Code>(q);
}

void Expr_ToScreenCodes(std::span<const float> values, double voltsPerCode, int zeroCode,
                        std::span<std::uint16_t> codes) {
    const std::size_t n = std::min(values.size(), codes.size());
    for (std::size_t j = 0; j < n; ++j) {
        codes[j] = static_cast<std::uint16_t>(Expr_ToScreenCode(values[j], voltsPerCode, zeroCode));
    }
}
