#include "scope/math/formula/formula_eval.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <numbers>
#include <vector>

namespace {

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

FormulaOutcome Evaluate(std::string_view text, const FormulaInputs& inputs, FormulaWorkspace& workspace) {
    FormulaEdit edit;
    EXPECT_TRUE(Expr_Tokenize(edit, text)) << text;
    const CompileResult compiled = Expr_ToPostfix(edit);
    EXPECT_TRUE(compiled.program) << text;
    return Expr_Evaluate(compiled.program.value_or(ExprProgram{}), inputs, workspace);
}

// Every point agrees with the same formula worked out here in double precision and stored as a float.
void ExpectPoints(const FormulaOutcome& outcome, int n, const std::function<double(int)>& expected,
                  std::string_view text) {
    ASSERT_EQ(outcome.failure, FormulaFailure::None) << text;
    ASSERT_FALSE(outcome.scalar) << text;
    ASSERT_EQ(outcome.values.size(), static_cast<std::size_t>(n)) << text;
    for (int j = 0; j < n; ++j) {
        const double want = expected(j);
        if (std::isnan(want)) {
            EXPECT_TRUE(std::isnan(outcome.values[j])) << text << " at " << j;
        } else {
            EXPECT_NEAR(outcome.values[j], want, 1e-5 * (1 + std::abs(want))) << text << " at " << j;
        }
    }
}

TEST(FormulaEvaluator, EveryFunctionAndOperatorAgreesWithADirectComputation) {
    Records r;
    FormulaWorkspace workspace;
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
        {"CH1*-CH2", [&](int j) { return a(j) * -b(j); }},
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
    };
    for (const auto& c : cases) ExpectPoints(Evaluate(c.formula, r.inputs, workspace), 200, c.value, c.formula);
}

TEST(FormulaEvaluator, IntegratesAndDifferentiatesOverTime) {
    Records r;
    FormulaWorkspace workspace;
    double sum = 0;
    std::vector<double> running;
    for (int j = 0; j < 200; ++j) running.push_back(sum += r.ch1Volts(j) / 1e6);
    ExpectPoints(
        Evaluate("Intg(CH1)", r.inputs, workspace), 200, [&](int j) { return running[j]; }, "Intg(CH1)");
    const auto slope = [&](int j) {
        const int k = std::min(j, 198);  // the last point keeps the slope before it
        return (r.ch1Volts(k + 1) - r.ch1Volts(k)) * 1e6;
    };
    ExpectPoints(Evaluate("Diff(CH1)", r.inputs, workspace), 200, slope, "Diff(CH1)");
    ExpectPoints(
        Evaluate("Intg(2)", r.inputs, workspace), 200, [](int j) { return 2e-6 * (j + 1); }, "Intg(2)");
    ExpectPoints(
        Evaluate("Diff(2)", r.inputs, workspace), 200, [](int) { return 0.0; }, "Diff(2)");
}

TEST(FormulaEvaluator, MarksPointsWithoutAValue) {
    Records r;
    FormulaWorkspace workspace;
    const FormulaOutcome byZero = Evaluate("CH1/0", r.inputs, workspace);
    ExpectPoints(
        byZero, 200, [](int) { return std::nan(""); }, "CH1/0");
    EXPECT_TRUE(byZero.anyInvalid);

    // Between two channels a source exactly on its zero level counts as one code step, on either side.
    const auto stepForZero = [](double v) { return v == 0 ? static_cast<double>(0.04f) : v; };
    ExpectPoints(
        Evaluate("CH1/CH2", r.inputs, workspace), 200,
        [&](int j) { return stepForZero(r.ch1Volts(j)) / stepForZero(r.ch2Volts(j)); }, "CH1/CH2");
    // A channel by a reference divides as it stands: by zero gives no finite value, kept as 0, and 0/0 none at all.
    const std::vector<Code> flat(200, 128);
    r.inputs.sources[5] = {.codes = flat, .voltsPerCode = 0.02f, .zeroCode = 128, .reference = true};
    ExpectPoints(
        Evaluate("CH1/Ref2", r.inputs, workspace), 200, [&](int j) { return r.ch1Volts(j) == 0 ? std::nan("") : 0.0; },
        "CH1/Ref2");
    // The data log takes it as no value.
    r.inputs.zeroDivisorHasNoValue = true;
    ExpectPoints(
        Evaluate("CH1/CH2", r.inputs, workspace), 200,
        [&](int j) {
            const double d = r.ch2Volts(j);
            return d == 0 ? std::nan("") : r.ch1Volts(j) / d;
        },
        "CH1/CH2 logged");

    const FormulaOutcome big = Evaluate("1E30*1E30", r.inputs, workspace);
    EXPECT_TRUE(big.scalar);
    EXPECT_EQ(big.value, 0.0) << "beyond single precision";
}

TEST(FormulaEvaluator, TakesMeasurementsAsTheyAreAndMeanOfItsOwnChannel) {
    Records r;
    FormulaWorkspace workspace;
    std::vector<std::pair<MeasItemId, int>> asked;
    r.inputs.measure = [&](MeasItemId item, int channel) -> std::optional<double> {
        asked.emplace_back(item, channel);
        if (item == MeasItemId::Frequency) return 600.0;  // a genuine 600 Hz
        if (item == MeasItemId::Max) return 0.0;
        return std::nullopt;
    };
    r.inputs.measureTwo = [](MeasItemId item, int first, int second) -> std::optional<double> {
        if (item == MeasItemId::DelayFrr && first == 0 && second == 1) return 2.5e-6;
        return std::nullopt;
    };
    const FormulaOutcome freq = Evaluate("Freq(CH2)*2", r.inputs, workspace);
    EXPECT_TRUE(freq.scalar);
    EXPECT_EQ(freq.value, 1200.0);
    EXPECT_FALSE(freq.measurementMissing);
    EXPECT_EQ(asked.back(), std::make_pair(MeasItemId::Frequency, 1));
    EXPECT_EQ(Evaluate("Max(CH1)+1", r.inputs, workspace).value, 1.0);

    const FormulaOutcome missing = Evaluate("RMS(CH1)+1", r.inputs, workspace);
    EXPECT_TRUE(missing.measurementMissing);
    EXPECT_TRUE(std::isnan(missing.value));

    EXPECT_DOUBLE_EQ(Evaluate("FRR(CH1,CH2)", r.inputs, workspace).value, 2.5e-6);

    double sum = 0;
    for (int j = 0; j < 200; ++j) sum += static_cast<float>(r.ch2Volts(j));
    const FormulaOutcome mean = Evaluate("Max(CH1)+Mean(CH2)", r.inputs, workspace);
    EXPECT_NEAR(mean.value, sum / 200, 1e-9);

    // Where each source stands for one sample (the data log), MEAN( of a channel reads its whole record's mean.
    r.inputs.channelMean = [](int channel) -> std::optional<double> { return channel == 1 ? 0.25 : 0.5; };
    EXPECT_EQ(Evaluate("Mean(CH2)*2", r.inputs, workspace).value, 0.5);
    r.inputs.channelMean = [](int) -> std::optional<double> { return std::nullopt; };
    EXPECT_TRUE(Evaluate("Mean(CH2)+1", r.inputs, workspace).measurementMissing);
}

TEST(FormulaEvaluator, RefusesRecordsOfDifferentLengthsAndUnavailableSources) {
    Records r;
    FormulaWorkspace workspace;
    EXPECT_EQ(Evaluate("Ref1+CH1", r.inputs, workspace).failure, FormulaFailure::LengthMismatch);
    const FormulaOutcome reference = Evaluate("Ref1*2", r.inputs, workspace);
    ExpectPoints(
        reference, 100, [&](int j) { return (r.ref1[j] - 128) * static_cast<double>(0.02f) * 2; }, "Ref1*2");
    EXPECT_EQ(reference.source, 4);
    EXPECT_EQ(Evaluate("Ref1*CH2", r.inputs, workspace).failure, FormulaFailure::LengthMismatch);
    EXPECT_EQ(Evaluate("Sqrt(Ref1)", r.inputs, workspace).failure, FormulaFailure::LengthMismatch);
    EXPECT_EQ(Evaluate("Ref1", r.inputs, workspace).failure, FormulaFailure::LengthMismatch);
    EXPECT_EQ(Evaluate("CH3+CH1", r.inputs, workspace).failure, FormulaFailure::FirstSourceUnavailable);
    EXPECT_EQ(Evaluate("CH1+CH3", r.inputs, workspace).failure, FormulaFailure::SecondSourceUnavailable);
    EXPECT_EQ(Evaluate("CH2*Ref1+CH1", r.inputs, workspace).failure, FormulaFailure::LengthMismatch);
    EXPECT_EQ(Evaluate("CH2+CH1", r.inputs, workspace).source, 1);
    r.inputs.sources[5] = {.reference = true, .spectrum = true};  // a saved FFT is no record of time
    EXPECT_EQ(Evaluate("Ref2-CH1", r.inputs, workspace).failure, FormulaFailure::FirstSourceNotTimeRecord);
    EXPECT_EQ(Evaluate("CH1-Ref2", r.inputs, workspace).failure, FormulaFailure::SecondSourceNotTimeRecord);
    EXPECT_TRUE(Expr_Evaluate(ExprProgram{}, r.inputs, workspace).empty);
}

// A number or a variable beyond single precision is loaded as 0, as a result beyond it is stored.
TEST(FormulaEvaluator, TakesOperandsBeyondSinglePrecisionAsZero) {
    Records r;
    FormulaWorkspace workspace;
    r.inputs.variables = {-3.5e38, 3.3e38};
    const struct {
        std::string_view text;
        double value;
    } numbers[] = {{"5E38", 0.0}, {"3.3E38", 3.3e38}, {"VAR1", 0.0}, {"VAR2", 3.3e38}, {"VAR1+2", 2.0}};
    for (const auto& c : numbers) {
        const FormulaOutcome outcome = Evaluate(c.text, r.inputs, workspace);
        ASSERT_TRUE(outcome.scalar) << c.text;
        EXPECT_EQ(outcome.value, c.value) << c.text;
    }
    ExpectPoints(
        Evaluate("CH1+5E38", r.inputs, workspace), 200, [&](int j) { return r.ch1Volts(j); }, "CH1+5E38");
}

TEST(FormulaEvaluator, SingleValuesFollowTheTables) {
    const double nan = std::nan("");
    const struct {
        TokenCode code;
        double a, b, result;
    } operators[] = {
        {Token::And, 2.0, -3.0, 1.0}, {Token::Equal, 0.1 + 0.2, 0.3, 0.0}, {Token::Or, 0.0, 0.0, 0.0},
        {Token::NotEqual, 1, 2, 1.0}, {Token::LessOrEqual, 2, 2, 1.0},     {Token::Divide, 1, 0, nan},
    };
    for (const auto& c : operators) {
        const double r = Expr_ApplyOperator(c.code, c.a, c.b);
        if (std::isnan(c.result)) {
            EXPECT_TRUE(std::isnan(r));
        } else {
            EXPECT_EQ(r, c.result) << int(c.code);
        }
    }
    EXPECT_DOUBLE_EQ(Expr_ApplyFunction(Token::Deg, 3.141592653589793), 179.99999499104382);
    EXPECT_DOUBLE_EQ(Expr_ApplyFunction(Token::Asin, 1), 89.99999749552191);
    EXPECT_TRUE(std::isnan(Expr_ApplyFunction(Token::Tan, 90)));
    EXPECT_TRUE(std::isnan(Expr_ApplyFunction(Token::Tan, 270)));
    EXPECT_DOUBLE_EQ(Expr_ApplyFunction(Token::Tan, 89.999), std::tan(89.999));
    EXPECT_DOUBLE_EQ(Expr_ApplyFunction(Token::Log, 1000), 3.0);
    EXPECT_TRUE(std::isnan(Expr_ApplyFunction(Token::Ln, 0)));
    EXPECT_EQ(Expr_ApplyFunction(Token::Sqrt, -0.0), 0.0);
    EXPECT_EQ(Expr_ApplyFunction(Token::Not, 0.0), 1.0);
    EXPECT_EQ(Expr_ApplyFunction(Token::Not, 5.0), 0.0);
    EXPECT_EQ(Expr_ApplyFunction(Token::Fft, 7.0), 0.0);
    // INTG( sums into the shared accumulator; DIFF( takes its argument from the next value put there.
    ExprAccumulator = 0;
    EXPECT_EQ(Expr_ApplyFunction(Token::Intg, 2.0), 2.0);
    EXPECT_EQ(Expr_ApplyFunction(Token::Intg, 3.0), 5.0);
    ExprAccumulator = 5;
    EXPECT_EQ(Expr_ApplyFunction(Token::Diff, 3.0), 2.0);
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
