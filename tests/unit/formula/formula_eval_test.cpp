#include "scope/math/formula/formula_eval.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <numbers>
#include <span>
#include <thread>
#include <utility>
#include <vector>

#include "scope/math/formula/formula.h"
#include "scope/math/math_request.h"
#include "scope/math/math_settings.h"
#include "scope/math/math_stage.h"
#include "scope/measure/measure.h"
#include "scope/vertical/channel_settings.h"

namespace {

// The measurement results a test hands to the evaluator, through a table of its own.
using MeasurementReply = std::function<std::optional<double>(MeasItemId item, int channel)>;
MeasurementReply TestMeasurementReply;
template <std::size_t Entry>
std::optional<double> TestMeasurement(int channel) {
    const MeasItemId item = Expr_MeasurementItem(static_cast<TokenCode>(Token::PeakToPeak + Entry));
    return TestMeasurementReply ? TestMeasurementReply(item, channel) : std::nullopt;
}
template <std::size_t... Entry>
constexpr ExprMeasurementReaders TestReadersOf(std::index_sequence<Entry...> /*entries*/) {
    return {&TestMeasurement<Entry>...};
}
const ExprMeasurementReaders TestMeasurements = TestReadersOf(std::make_index_sequence<ExprMeasurementCount>());
void Measure(FormulaInputs& inputs, MeasurementReply reply) {
    TestMeasurementReply = std::move(reply);
    inputs.measurements = &TestMeasurements;
}

// Two channels of 200 points and a reference of 100, at 0.04 V a code (1 V a division) and 1 MSa/s.
struct Records {
    std::vector<Code> ch1, ch2, ref1;
    FormulaInputs inputs;

    Records() {
        for (int j = 0; j < 200; ++j) {
            ch1.push_back(static_cast<Code>(128 + std::lround(60 * std::sin(j / 10.0))));
            ch2.push_back(static_cast<Code>(100 + j % 50));
        }
        for (int j = 0; j < 100; ++j) ref1.push_back(static_cast<Code>(140 + j % 7));
        inputs.sources[0] = {.codes = ch1, .voltsPerCode = 0.04f, .zeroCode = 128, .sampleRate = 1e6};
        inputs.sources[1] = {.codes = ch2, .voltsPerCode = 0.04f, .zeroCode = 118, .sampleRate = 1e6};
        inputs.sources[4] = {.codes = ref1, .voltsPerCode = 0.02f, .zeroCode = 128, .reference = true};
        inputs.variables = {1.5, -2.0};
        inputs.pointCount = 200;
    }
    double ch1Volts(int j) const { return (ch1[j] - 128) * static_cast<double>(0.04f); }
    double ch2Volts(int j) const { return (ch2[j] - 118) * static_cast<double>(0.04f); }
};

// A formula run over the records once, with its screen codes at a scale far above its values, so that only a point
// without a value has code 0.
struct Evaluation {
    FormulaOutcome outcome;
    ExprEvalState state;
    std::vector<std::uint16_t> codes = std::vector<std::uint16_t>(1000, 999);

    bool scalar() const { return state.scalarResult != 0; }
    // Of a formula of several tokens: the result in volts.
    float value(int j = 0) const { return MathWorkBuffers[WorkBuffer::Intermediate][scalar() ? 0 : j]; }
};

Evaluation Evaluate(std::string_view text, const FormulaInputs& inputs) {
    if (!MathWorkBuffers[0]) Math_AllocWorkBuffers();
    MathAutoRangePasses = 0;
    MathSettings.advScaleIndex = AdvScaleCount - 1;  // the largest scale
    FormulaEdit edit;
    EXPECT_EQ(Expr_Tokenize(edit, text), 0) << text;
    const CompileResult compiled = Expr_CompileTokens(edit);
    EXPECT_TRUE(compiled.program) << text;
    Evaluation run;
    std::vector<std::uint16_t> zoom(1000);
    run.outcome =
        Expr_EvaluateWaveProgram(compiled.program.value_or(ExprProgram{}), inputs, run.state, 1, run.codes, zoom);
    return run;
}

// Every point agrees with the same formula worked out here in double precision and stored as a float; where that
// has no value (not a number), the point is invalid: 0.0, drawn at code 0.
void ExpectPoints(const Evaluation& run, int n, const std::function<double(int)>& expected, std::string_view text) {
    ASSERT_EQ(run.outcome.failure, FormulaFailure::None) << text;
    ASSERT_FALSE(run.scalar()) << text;
    ASSERT_EQ(run.outcome.length, n) << text;
    for (int j = 0; j < n; ++j) {
        const double want = expected(j);
        if (std::isnan(want)) {
            EXPECT_EQ(run.value(j), 0.0f) << text << " at " << j;
            EXPECT_EQ(run.codes[j], 0) << text << " at " << j;
        } else {
            EXPECT_NEAR(run.value(j), want, 1e-5 * (1 + std::abs(want))) << text << " at " << j;
            EXPECT_NE(run.codes[j], 0) << text << " at " << j;
        }
    }
}

TEST(FormulaEvaluator, EveryFunctionAndOperatorAgreesWithADirectComputation) {
    Records r;
    constexpr double Pi = static_cast<float>(std::numbers::pi);
    const auto a = [&](int j) { return r.ch1Volts(j); };
    const auto b = [&](int j) { return r.ch2Volts(j); };
    const auto guarded = [](bool ok, double value) { return ok ? value : std::nan(""); };
    const struct {
        const char* formula;
        std::function<double(int)> value;
    } cases[] = {
        {"CH1+CH2", [&](int j) { return a(j) + b(j); }},
        {"CH1-CH2*2", [&](int j) { return a(j) - b(j) * 2; }},
        {"2+3*(CH1+CH2)", [&](int j) { return 2 + 3 * (a(j) + b(j)); }},
        // Each number below an intermediate result is its own, however many numbers came before it.
        {"3*(2-(CH1+CH2))", [&](int j) { return 3 * (2 - (a(j) + b(j))); }},
        {"4*(3*(2-CH1*CH2))", [&](int j) { return 4 * (3 * (2 - a(j) * b(j))); }},
        {"CH1*-CH2", [&](int j) { return a(j) * -b(j); }},
        // A sign after an operator takes its one operand: the quotient goes on from left to right.
        {"CH1/-4/2", [&](int j) { return a(j) / -4 / 2; }},
        {"CH1<-CH2*2+0.01", [&](int j) { return a(j) < -b(j) * 2 + 0.01; }},
        {"-CH1*CH2-1", [&](int j) { return -a(j) * b(j) - 1; }},
        {"-CH1+VAR1*VAR2", [&](int j) { return -a(j) + 1.5 * -2.0; }},
        {"(CH1+CH2)*(CH1-CH2)/(CH2+0.5)", [&](int j) { return (a(j) + b(j)) * (a(j) - b(j)) / (b(j) + 0.5); }},
        {"log(CH2)", [&](int j) { return guarded(b(j) > 0, std::log10(b(j))); }},
        {"ln(CH2)", [&](int j) { return guarded(b(j) > 0, std::log(b(j))); }},
        {"Exp(CH1)", [&](int j) { return std::exp(a(j)); }},
        {"Sqrt(CH1)", [&](int j) { return guarded(a(j) >= 0, std::sqrt(a(j))); }},
        {"Abs(CH1)", [&](int j) { return std::abs(a(j)); }},
        {"Rad(CH1)", [&](int j) { return a(j) * Pi / 180; }},
        {"Deg(CH1)", [&](int j) { return a(j) * 180 / Pi; }},
        {"sin(CH1)", [&](int j) { return std::sin(a(j)); }},
        {"cos(CH1)", [&](int j) { return std::cos(a(j)); }},
        {"tan(CH1)", [&](int j) { return std::tan(a(j)); }},
        {"asin(CH1/3)", [&](int j) { return std::asin(a(j) / 3) * 180 / Pi; }},
        {"acos(CH1/3)", [&](int j) { return std::acos(a(j) / 3) * 180 / Pi; }},
        {"atan(CH1)", [&](int j) { return std::atan(a(j)) * 180 / Pi; }},
        {"CH1<CH2", [&](int j) { return a(j) < b(j); }},
        {"(CH1>=CH2)||(CH1<-1)", [&](int j) { return a(j) >= b(j) || a(j) < -1; }},
        // One level for comparisons and logic, taken from left to right: a negative CH2 counts as true here.
        {"CH1>0||CH2>0", [&](int j) { return (a(j) > 0 || b(j) != 0) > 0; }},
        {"CH1>0&&CH2!=0", [&](int j) { return a(j) > 0 && b(j) != 0; }},
        {"!(CH1>0)", [&](int j) { return !(a(j) > 0); }},
        {"CH1==CH1", [&](int) { return 1.0; }},
        {"sin(Rad(Deg(CH1)))*2", [&](int j) { return std::sin(a(j) * 180 / Pi * Pi / 180) * 2; }},
        // Four sums pending at once while the fifth is computed.
        {"(CH1+CH2)*((CH1-CH2)*((CH2+1)*((CH1+2)*(CH2-CH1))))",
         [&](int j) { return (a(j) + b(j)) * ((a(j) - b(j)) * ((b(j) + 1) * ((a(j) + 2) * (b(j) - a(j))))); }},
    };
    for (const auto& c : cases) ExpectPoints(Evaluate(c.formula, r.inputs), 200, c.value, c.formula);
}

TEST(FormulaEvaluator, IntegratesAndDifferentiatesOverTime) {
    Records r;
    double sum = 0;
    std::vector<double> running;
    for (int j = 0; j < 200; ++j) running.push_back(sum += r.ch1Volts(j) / 1e6);
    ExpectPoints(
        Evaluate("Intg(CH1)", r.inputs), 200, [&](int j) { return running[j]; }, "Intg(CH1)");
    const auto slope = [&](int j) {
        const int k = std::min(j, 198);  // the last point keeps the slope before it
        return (r.ch1Volts(k + 1) - r.ch1Volts(k)) * 1e6;
    };
    ExpectPoints(Evaluate("Diff(CH1)", r.inputs), 200, slope, "Diff(CH1)");
    ExpectPoints(
        Evaluate("Intg(2)", r.inputs), 200, [](int j) { return 2e-6 * (j + 1); }, "Intg(2)");
    ExpectPoints(
        Evaluate("Diff(2)", r.inputs), 200, [](int) { return 0.0; }, "Diff(2)");
    // A sum over time of a number is a record, which later operations take point by point.
    ExpectPoints(
        Evaluate("Intg(2)*2", r.inputs), 200, [](int j) { return 4e-6 * (j + 1); }, "Intg(2)*2");
}

ScalarOutcome Log(std::string_view text, const FormulaInputs& inputs) {
    FormulaEdit edit;
    EXPECT_EQ(Expr_Tokenize(edit, text), 0) << text;
    ExprEvalState state;
    ExprLogValues values;
    return Expr_EvaluateScalarProgram(Expr_CompileTokens(edit).program.value_or(ExprProgram{}), inputs, state, values);
}

// A data-log row evaluated on another thread, as its compiler does on the UI thread, sums its INTG( over its own
// evaluations; the sum that a waveform's INTG( and DIFF( keep from point to point on this thread is not touched by it.
TEST(FormulaEvaluator, TheDataLogSumsOverTimeApartFromAdvancedMath) {
    Records r;
    ExprAccumulator = 1.5;  // advanced math in the middle of a pass on this thread
    std::vector<float> logged;
    std::thread dataLog([&] {
        for (int k = 0; k < 3; ++k) logged.push_back(Log("Intg(2)", r.inputs).value);
    });
    dataLog.join();
    EXPECT_EQ(ExprAccumulator, 1.5);
    ASSERT_EQ(logged.size(), 3u);
    EXPECT_NEAR(logged[2], 3 * logged[0], 1e-12) << "the logged sum goes on from one evaluation to the next";
    ExprAccumulator = 0;
}

TEST(FormulaEvaluator, MarksPointsWithoutAValueAndKeepsGenuineZeros) {
    Records r;
    const Evaluation byZero = Evaluate("CH1/0", r.inputs);
    ExpectPoints(
        byZero, 200, [](int) { return std::nan(""); }, "CH1/0");
    EXPECT_TRUE(byZero.state.hasInvalidPoints);

    // Between two channels a source exactly on its zero level counts as one code step, on either side.
    const auto stepForZero = [](double v) { return v == 0 ? static_cast<double>(0.04f) : v; };
    ExpectPoints(
        Evaluate("CH1/CH2", r.inputs), 200,
        [&](int j) { return stepForZero(r.ch1Volts(j)) / stepForZero(r.ch2Volts(j)); }, "CH1/CH2");
    // A computed zero is divided as a zero.
    ExpectPoints(
        Evaluate("(CH1-CH1)/CH2", r.inputs), 200, [](int) { return 0.0; }, "(CH1-CH1)/CH2");
    // A channel by a reference divides as it stands: by zero gives no finite value, kept as 0, and 0/0 none at all.
    const std::vector<Code> flat(200, 128);
    r.inputs.sources[5] = {.codes = flat, .voltsPerCode = 0.02f, .zeroCode = 128, .reference = true};
    const Evaluation mixed = Evaluate("CH1/Ref2", r.inputs);
    for (int j = 0; j < 200; ++j) {
        if (r.ch1Volts(j) == 0) {
            EXPECT_TRUE(std::isnan(mixed.value(j))) << j;
            EXPECT_EQ(mixed.codes[j], 0) << j;
        } else {
            EXPECT_EQ(mixed.value(j), 0.0f) << j;
        }
    }

    // The square root of a sine has no value on its negative half; its exact zeros stay zeros through later
    // operations, which tell them from the invalid points by the list of genuine zeros.
    ExpectPoints(
        Evaluate("Sqrt(CH1)*2+0", r.inputs), 200,
        [&](int j) { return r.ch1Volts(j) < 0 ? std::nan("") : std::sqrt(r.ch1Volts(j)) * 2; }, "Sqrt(CH1)*2+0");
    ExpectPoints(
        Evaluate("Sqrt(CH1)*(CH2+1)+(CH1-CH1)", r.inputs), 200,
        [&](int j) { return r.ch1Volts(j) < 0 ? std::nan("") : std::sqrt(r.ch1Volts(j)) * (r.ch2Volts(j) + 1); },
        "a saved result with invalid points");
    const Evaluation zeros = Evaluate("CH1-CH1", r.inputs);
    EXPECT_EQ(MathZeroList.size(), 200u) << "every point a genuine zero";
    EXPECT_EQ(zeros.codes[7], 128) << "a flat line at the zero level";

    const Evaluation big = Evaluate("1E30*1E30", r.inputs);
    EXPECT_TRUE(big.scalar());
    EXPECT_EQ(big.value(), 0.0f) << "beyond single precision";
}

// A reference that passes its zero level reads 0 V there, a value like any other: a function of it keeps the zero
// rather than drawing a gap at every crossing.
TEST(FormulaEvaluator, AFunctionOfAReferenceKeepsItsZeroLevelAsAValue) {
    Records r;
    std::vector<Code> crossing;
    for (int j = 0; j < 200; ++j) crossing.push_back(static_cast<Code>(128 + (j % 5) - 2));
    r.inputs.sources[5] = {.codes = crossing, .voltsPerCode = 0.02f, .zeroCode = 128, .reference = true};
    const Evaluation run = Evaluate("Abs(Ref2)", r.inputs);
    ExpectPoints(
        run, 200, [&](int j) { return std::abs((crossing[j] - 128) * static_cast<double>(0.02f)); }, "Abs(Ref2)");
    EXPECT_FALSE(run.state.hasInvalidPoints);
}

TEST(FormulaEvaluator, TakesMeasurementsAsTheyAreAndMeanOfItsOwnChannel) {
    Records r;
    std::vector<std::pair<MeasItemId, int>> asked;
    const MeasurementReply reply = [&](MeasItemId item, int channel) -> std::optional<double> {
        asked.emplace_back(item, channel);
        if (item == MeasItemId::Frequency) return 600.0;  // a genuine 600 Hz
        if (item == MeasItemId::Max) return 0.0;
        return std::nullopt;
    };
    Measure(r.inputs, reply);
    r.inputs.measureTwo = [](MeasItemId item, int first, int second) -> std::optional<double> {
        if (item == MeasItemId::DelayFrr && first == 0 && second == 1) return 2.5e-6;
        return std::nullopt;
    };
    const Evaluation freq = Evaluate("Freq(CH2)*2", r.inputs);
    EXPECT_TRUE(freq.scalar());
    EXPECT_EQ(freq.value(), 1200.0f);
    EXPECT_FALSE(freq.state.measurementInvalid);
    EXPECT_EQ(asked.back(), std::make_pair(MeasItemId::Frequency, 1));
    // A genuine result of 0 is a value, not a missing one.
    const Evaluation zero = Evaluate("Max(CH1)+1", r.inputs);
    EXPECT_EQ(zero.value(), 1.0f);
    EXPECT_FALSE(zero.state.measurementInvalid);

    MathSettings.advScaleIndex = 33;
    MathAutoRangeArmed = true;
    MathAutoRangePasses = 2;
    FormulaEdit edit;
    Expr_Tokenize(edit, "RMS(CH1)+1");
    ExprEvalState state;
    std::vector<std::uint16_t> codes(200), zoom(200);
    Expr_EvaluateWaveProgram(*Expr_CompileTokens(edit).program, r.inputs, state, 1, codes, zoom);
    EXPECT_TRUE(state.measurementInvalid);
    EXPECT_EQ(codes[0], 0) << "no value without the measurement";
    EXPECT_EQ(MathSettings.advScaleIndex, 33) << "the scale is held";
    // The held conversion uses up its pass; the one left chooses once the measurement has a result.
    EXPECT_EQ(MathAutoRangePasses, 1);
    FormulaInputs measured = r.inputs;
    Measure(measured, [](MeasItemId, int) -> std::optional<double> { return 0.3; });
    Expr_EvaluateWaveProgram(*Expr_CompileTokens(edit).program, measured, state, 1, codes, zoom);
    Measure(r.inputs, reply);
    EXPECT_EQ(MathSettings.advScaleIndex, 34) << "0.5 V a division holds 1.3 V in four";
    EXPECT_EQ(MathAutoRangePasses, 0);
    MathAutoRangeArmed = false;

    const Evaluation delay = Evaluate("FRR(CH1,CH2)", r.inputs);
    EXPECT_FLOAT_EQ(delay.value(), 2.5e-6f);
    const Evaluation offDelay = Evaluate("FRR(CH2,CH1)", r.inputs);
    EXPECT_TRUE(offDelay.state.measurementInvalid);

    // MEAN( reads the mean of its channel's whole record, worked out before the evaluation.
    double sum = 0;
    for (int j = 0; j < 200; ++j) sum += r.ch2Volts(j);
    EXPECT_NEAR(Evaluate("Max(CH1)+Mean(CH2)", r.inputs).value(), sum / 200, 1e-6);
    EXPECT_NEAR(Log("Mean(CH2)*2", r.inputs).value, sum / 100, 1e-6) << "the data log works it out too";
    // A channel outside the measurements before it leaves the pairing of each MEAN( with its own channel.
    MathChannelMean = {};
    const Evaluation after = Evaluate("CH1-CH1+Mean(CH2)", r.inputs);
    EXPECT_NEAR(after.value(7), sum / 200, 1e-6);
    EXPECT_EQ(MathChannelMean[0], 0.0f) << "CH1 is no argument of MEAN(";
}

// The table reads the measurement subsystem's latest results: nothing for a channel that is off or without a result;
// MEAN( is the mean worked out of the channel's record.
TEST(FormulaEvaluator, TheMeasurementTableReadsTheLatestResultsOfChannelsThatAreOn) {
    const auto kept = Channels;
    const ChannelMeans keptMeans = MathChannelMean;
    Meas_ResetAll();
    Channels[0].display = 1;
    Channels[2].display = 0;
    MathChannelMean = {0.25f, 0.0f, 0.5f, std::nanf("")};
    const auto entry = [](TokenCode code) { return ExprMeasurementTable[code - Token::PeakToPeak]; };
    EXPECT_EQ(entry(Token::Mean)(0), 0.25);
    EXPECT_FALSE(entry(Token::Mean)(2)) << "off";
    EXPECT_FALSE(entry(Token::PeakToPeak)(0)) << "no result yet";
    EXPECT_FALSE(entry(Token::DutyCycle)(4)) << "no channel";
    Channels[3].display = 1;
    EXPECT_FALSE(entry(Token::Mean)(3)) << "no mean worked out";
    Channels = kept;
    MathChannelMean = keptMeans;
}

// The mean of a channel counts every code of its record, however many are left over from four a step.
TEST(FormulaEvaluator, TheMeanOfAChannelTakesEveryCodeOfItsRecord) {
    std::vector<Code> codes;
    for (int j = 0; j < 11; ++j) codes.push_back(static_cast<Code>(100 + 13 * j % 50));
    for (const std::size_t n : {1u, 3u, 4u, 5u, 7u, 8u, 11u}) {
        const FormulaSource source{
            .codes = std::span<const Code>(codes).first(n), .voltsPerCode = 0.5f, .zeroCode = 110};
        double sum = 0;
        for (std::size_t j = 0; j < n; ++j) sum += (codes[j] - 110) * 0.5;
        ChannelMeans means{};
        Math_MeasureChannelMean(source, 2, means);
        EXPECT_FLOAT_EQ(means[2], static_cast<float>(sum / static_cast<double>(n))) << n;
        EXPECT_EQ(means[0], 0.0f) << "only the channel's own entry";
    }
    ChannelMeans means{};
    Math_MeasureChannelMean({}, 1, means);
    EXPECT_TRUE(std::isnan(means[1]));
}

// The data log's twin of the evaluator: one value a source, its first sample; 600 where it has no value.
TEST(FormulaEvaluator, TheDataLogTakesOneValueASourceAndMarksValuesItHasNot) {
    Records r;
    const struct {
        const char* text;
        double value;  // NaN: invalid
    } cases[] = {
        {"CH1*2", r.ch1Volts(0) * 2},
        {"CH2", r.ch2Volts(0)},
        {"VAR1*VAR2+1", 1.5 * -2.0 + 1},
        {"5<6", 1.0},
        {"5/0", std::nan("")},
        {"0*CH1", 0.0},
        {"2+3*(CH1+CH2)", 2 + 3 * (r.ch1Volts(0) + r.ch2Volts(0))},
        {"3*(2-(CH1+CH2))", 3 * (2 - (r.ch1Volts(0) + r.ch2Volts(0)))},
        {"(CH1+CH2)*(CH1-CH2)", (r.ch1Volts(0) + r.ch2Volts(0)) * (r.ch1Volts(0) - r.ch2Volts(0))},
        {"Sqrt(CH1-1)", std::nan("")},
        {"-CH2", -r.ch2Volts(0)},
        // A reference is logged at its first sample, every time: its record is longer than the one point.
        {"Ref1*2", (r.ref1[0] - 128) * static_cast<double>(0.02f) * 2},
        {"Ref1*2", (r.ref1[0] - 128) * static_cast<double>(0.02f) * 2},
    };
    for (const auto& c : cases) {
        const ScalarOutcome outcome = Log(c.text, r.inputs);
        if (std::isnan(c.value)) {
            EXPECT_TRUE(outcome.invalid) << c.text;
            EXPECT_EQ(outcome.value, LogInvalidValue) << c.text;
        } else {
            EXPECT_FALSE(outcome.invalid) << c.text;
            EXPECT_NEAR(outcome.value, c.value, 1e-5) << c.text;
        }
    }
    EXPECT_EQ(ExprLogZeroFlag, 0) << "0*CH1 is a genuine zero";
    // A divisor on its zero level has no value here, where advanced math divides by a code step.
    r.ch2[0] = 118;
    EXPECT_TRUE(Log("CH1/CH2", r.inputs).invalid);
    // A channel times a number counts as a number: after a missing measurement its zero has no value either.
    r.ch1[0] = 128;  // on its zero level
    EXPECT_EQ(Log("Freq(CH1)*(CH1*2)", r.inputs).value, LogInvalidValue);
    Measure(r.inputs, [](MeasItemId item, int) -> std::optional<double> {
        if (item == MeasItemId::Frequency) return 1000.0;
        return std::nullopt;
    });
    EXPECT_EQ(Log("Freq(CH1)*2", r.inputs).value, 2000.0f);
    EXPECT_TRUE(Log("RMS(CH1)", r.inputs).invalid);
}

TEST(FormulaEvaluator, RefusesRecordsOfDifferentLengthsAndUnavailableSources) {
    Records r;
    MathErrorBits.clear();
    MathDataValid = true;
    EXPECT_EQ(Evaluate("Ref1+CH1", r.inputs).outcome.failure, FormulaFailure::LengthMismatch);
    EXPECT_TRUE(MathErrorBits.test(MathError::LengthsDiffer));
    EXPECT_FALSE(MathDataValid) << "the math record is not valid until a formula runs through";
    MathErrorBits.clear();
    const Evaluation reference = Evaluate("Ref1*2", r.inputs);
    ExpectPoints(
        reference, 100, [&](int j) { return (r.ref1[j] - 128) * static_cast<double>(0.02f) * 2; }, "Ref1*2");
    EXPECT_EQ(reference.outcome.source, 4);
    EXPECT_EQ(MathResultLength, 100);
    EXPECT_TRUE(MathLengthFlags & LengthFromReference);
    EXPECT_EQ(Evaluate("Ref1*CH2", r.inputs).outcome.failure, FormulaFailure::LengthMismatch);
    EXPECT_EQ(Evaluate("Sqrt(Ref1)", r.inputs).outcome.failure, FormulaFailure::LengthMismatch);
    EXPECT_EQ(Evaluate("Ref1", r.inputs).outcome.failure, FormulaFailure::LengthMismatch);
    EXPECT_EQ(Evaluate("CH3+CH1", r.inputs).outcome.failure, FormulaFailure::FirstSourceUnavailable);
    EXPECT_EQ(Evaluate("CH1+CH3", r.inputs).outcome.failure, FormulaFailure::SecondSourceUnavailable);
    EXPECT_EQ(Evaluate("CH2*Ref1+CH1", r.inputs).outcome.failure, FormulaFailure::LengthMismatch);
    EXPECT_EQ(Evaluate("CH2+CH1", r.inputs).outcome.source, 1);
    // Two references of one length give a record of that length, shorter than the current records.
    r.inputs.sources[5] = r.inputs.sources[4];
    const Evaluation pair = Evaluate("Ref1-Ref2", r.inputs);
    ExpectPoints(
        pair, 100, [](int) { return 0.0; }, "Ref1-Ref2");
    r.inputs.sources[5] = {.reference = true, .spectrum = true};  // a saved FFT is no record of time
    EXPECT_EQ(Evaluate("Ref2-CH1", r.inputs).outcome.failure, FormulaFailure::FirstSourceNotTimeRecord);
    EXPECT_EQ(Evaluate("CH1-Ref2", r.inputs).outcome.failure, FormulaFailure::SecondSourceNotTimeRecord);
    ExprEvalState state;
    std::vector<std::uint16_t> codes(10, 999);
    EXPECT_TRUE(Expr_EvaluateWaveProgram(ExprProgram{}, r.inputs, state, 1, codes, codes).empty);
    EXPECT_EQ(codes[0], 999) << "an empty program writes nothing";
}

// A number or a variable beyond single precision is loaded as 0, as a result beyond it is stored.
TEST(FormulaEvaluator, TakesOperandsBeyondSinglePrecisionAsZero) {
    Records r;
    r.inputs.variables = {-3.5e38, 3.3e38};
    const struct {
        std::string_view text;
        double value;
    } numbers[] = {{"5E38", 0.0}, {"3.3E38", 3.3e38}, {"VAR1", 0.0}, {"VAR2", 3.3e38}, {"VAR1+2", 2.0}};
    for (const auto& c : numbers) {
        const Evaluation run = Evaluate(c.text, r.inputs);
        const bool single = c.text.find('+') == std::string_view::npos;
        const float value = single ? MathWorkBuffers[WorkBuffer::OperandA][0] : run.value();
        EXPECT_EQ(value, static_cast<float>(c.value)) << c.text;
    }
    ExpectPoints(
        Evaluate("CH1+5E38", r.inputs), 200, [&](int j) { return r.ch1Volts(j); }, "CH1+5E38");
}

TEST(FormulaEvaluator, SingleValuesFollowTheTables) {
    const struct {
        TokenCode code;
        double a, b, result;
    } operators[] = {
        {Token::And, 2.0, -3.0, 1.0}, {Token::Equal, 0.1 + 0.2, 0.3, 0.0}, {Token::Or, 0.0, 0.0, 0.0},
        {Token::NotEqual, 1, 2, 1.0}, {Token::LessOrEqual, 2, 2, 1.0},     {Token::Not, 7.0, 0.0, 1.0},
        {Token::Not, 0.0, 5.0, 0.0},  {Token::Divide, 1, 4, 0.25},
    };
    for (const auto& c : operators)
        EXPECT_EQ(ExprOperatorTable[c.code - Token::Plus](c.a, c.b), c.result) << int(c.code);
    const auto function = [](TokenCode code, double x) { return ExprFunctionTable[code - Token::Fft](x, 0.0); };
    EXPECT_DOUBLE_EQ(function(Token::Deg, 3.141592653589793), 179.99999499104382);
    EXPECT_DOUBLE_EQ(function(Token::Asin, 1), 89.99999749552191);
    EXPECT_TRUE(Expr_FunctionOutsideDomain(Token::Tan, 90));
    EXPECT_TRUE(Expr_FunctionOutsideDomain(Token::Tan, 270));
    EXPECT_FALSE(Expr_FunctionOutsideDomain(Token::Tan, 89.999));
    EXPECT_DOUBLE_EQ(function(Token::Log, 1000), 3.0);
    EXPECT_TRUE(Expr_FunctionOutsideDomain(Token::Ln, 0));
    EXPECT_FALSE(Expr_FunctionOutsideDomain(Token::Sqrt, -0.0));
    EXPECT_EQ(function(Token::Fft, 7.0), 0.0);
    // INTG( sums into the shared accumulator; DIFF( takes its argument from the next value put there.
    ExprAccumulator = 0;
    EXPECT_EQ(function(Token::Intg, 2.0), 2.0);
    EXPECT_EQ(function(Token::Intg, 3.0), 5.0);
    ExprAccumulator = 5;
    EXPECT_EQ(function(Token::Diff, 3.0), 2.0);
}

// A new formula applied while an evaluation runs, after it took its records: the range it found may be of the old
// formula or untracked, so its conversion leaves the choice to the next evaluation and asks for that one, since a
// stopped instrument evaluates only on request.
TEST(FormulaScreen, AnEvaluationBegunBeforeTheArmingAsksForTheOneThatChooses) {
    if (!MathWorkBuffers[0]) Math_AllocWorkBuffers();
    const Records r;  // the records taken before the arming
    FormulaEdit edit;
    ASSERT_EQ(Expr_Tokenize(edit, "CH1+CH1"), 0);
    const ExprProgram program = *Expr_CompileTokens(edit).program;
    MathSettings.advScaleIndex = 33;
    MathRequestWord.clear(MathReqAdvanced);
    Expr_ArmAutoRange();
    ExprEvalState state;
    std::vector<std::uint16_t> codes(200), zoom(200);
    Expr_EvaluateWaveProgram(program, r.inputs, state, 1, codes, zoom);
    EXPECT_EQ(MathSettings.advScaleIndex, 33) << "no choice from the evaluation begun before";
    EXPECT_EQ(MathAutoRangePasses, 2);
    EXPECT_TRUE(MathRequestWord.test(MathReqAdvanced)) << "the next evaluation is asked for";

    FormulaInputs next = r.inputs;
    next.autoRangeGeneration = MathAutoRangeGeneration;
    Expr_EvaluateWaveProgram(program, next, state, 1, codes, zoom);
    EXPECT_EQ(MathSettings.advScaleIndex, 36) << "2 V a division holds 4.8 V in four";
    EXPECT_EQ(MathAutoRangePasses, 1);
    MathAutoRangePasses = 0;
    MathRequestWord.clear(MathReqAdvanced);
}

// A formula of one operand takes the first scale whose four divisions hold every point, wherever the largest lies.
TEST(FormulaScreen, OneOperandTakesTheFirstScaleThatHoldsEveryPoint) {
    if (!MathWorkBuffers[0]) Math_AllocWorkBuffers();
    Records r;
    std::vector<Code> ch1(200, 133);  // 0.2 V
    ch1[90] = 28;                     // -4 V, which 1 V a division does not hold in four
    r.inputs.sources[0].codes = ch1;
    FormulaEdit edit;
    ASSERT_EQ(Expr_Tokenize(edit, "CH1"), 0);
    const ExprProgram program = *Expr_CompileTokens(edit).program;
    MathSettings.advScaleIndex = 33;
    Expr_ArmAutoRange();
    r.inputs.autoRangeGeneration = MathAutoRangeGeneration;
    ExprEvalState state;
    std::vector<std::uint16_t> codes(200), zoom(200);
    Expr_EvaluateWaveProgram(program, r.inputs, state, 1, codes, zoom);
    EXPECT_EQ(MathSettings.advScaleIndex, 36) << "2 V a division";
    EXPECT_EQ(codes[0] - codes[90], 52) << "0.2 V and -4 V at 0.08 V a code";
    MathAutoRangePasses = 0;
    MathRequestWord.clear(MathReqAdvanced);
}

TEST(FormulaScreen, ChoosesTheScaleAndRoundsToCodes) {
    EXPECT_FLOAT_EQ(MathAdvScaleTable[37], 5.0f);
    EXPECT_FLOAT_EQ(MathAdvScaleTable[0], 2e-12f);
    EXPECT_FLOAT_EQ(MathAdvScaleTable[79], 5e14f);
    EXPECT_EQ(Expr_ChooseAdvScale(-1.9f, 1.9f), 34);
    EXPECT_EQ(Expr_ChooseAdvScale(0, 2.5f), 35);
    EXPECT_EQ(Expr_ChooseAdvScale(0, 1e30f), std::nullopt);
    EXPECT_EQ(Expr_ToScreenCode(2.99996, 1, 0), 3);
    EXPECT_EQ(Expr_ToScreenCode(2.9999, 1, 0), 2);
    EXPECT_EQ(Expr_ToScreenCode(-2.99996, 1, 128), 125);
    EXPECT_EQ(Expr_ToScreenCode(1000, 0.001 / 25, 128), 255);
    EXPECT_EQ(Expr_ToScreenCode(-1000, 0.001 / 25, 128), 0);
    EXPECT_EQ(Expr_ToScreenCode(std::nan(""), 1, 128), 0);
}

}  // namespace
