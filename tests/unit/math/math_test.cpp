#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstring>
#include <numbers>
#include <vector>

#include "base/casts.h"
#include "base/time_format.h"
#include "base/unit_text.h"
#include "scope/acq/display_record.h"
#include "scope/acq/engine_state.h"
#include "scope/acq/status.h"
#include "scope/cursor/cursor.h"
#include "scope/horizontal/horizontal_settings.h"
#include "scope/math/fft_settings.h"
#include "scope/math/fft_span.h"
#include "scope/math/fft_tone.h"
#include "scope/math/fixed_point.h"
#include "scope/math/formula/formula_program.h"
#include "scope/math/math_converters.h"
#include "scope/math/math_fixed.h"
#include "scope/math/math_menus.h"
#include "scope/math/math_request.h"
#include "scope/math/math_rescale.h"
#include "scope/math/math_settings.h"
#include "scope/math/math_stage.h"
#include "scope/math/math_units.h"
#include "scope/math/spectrum_settings.h"
#include "scope/storage/waveform_record.h"
#include "scope/vertical/channel_settings.h"

namespace {

constexpr double Pi = std::numbers::pi;

MathOperands Operands(int scaleIndex, float va = 1, float vb = 1) {
    return {.a = {.zero = CentreCode, .voltsPerDiv = va},
            .b = {.zero = CentreCode, .voltsPerDiv = vb},
            .out = {.scaleIndex = scaleIndex, .offset = CentreCode}};
}

TEST(MathScales, RowsOfTheTables) {
    EXPECT_FLOAT_EQ(Math_VoltsScale(0), 0.002f);
    EXPECT_FLOAT_EQ(Math_VoltsScale(8), 1);
    EXPECT_FLOAT_EQ(Math_VoltsScale(17), 1000);
    EXPECT_FLOAT_EQ(Math_ScaleValue(0), 2e-12f);
    EXPECT_FLOAT_EQ(Math_ScaleValue(MathScaleUnitRow), 1);
    EXPECT_FLOAT_EQ(Math_ScaleValue(79), 5e14f);
}

// The groups of four truncate and the rest rounds, as the vector unit of the board does.
TEST(MathConverters, GroupsTruncateTheRestRounds) {
    // One code on each source at 1.3 V a division, summed at 1 V a division: 2.6 codes.
    const std::vector<Code> a(6, CentreCode + 1), b(6, CentreCode + 1);
    std::vector<std::uint16_t> out(6);
    Math_AddFloat(a, b, out, Operands(8, 1.3f, 1.3f));
    EXPECT_EQ(out, (std::vector<std::uint16_t>{130, 130, 130, 130, 131, 131}));
    // Below zero the rest rounds to nearest too: -2.6 codes become -2 in the groups and -3.
    const std::vector<Code> zero(6, CentreCode);
    Math_SubtractFloat(zero, a, out, Operands(8, 1, 2.6f));
    EXPECT_EQ(out, (std::vector<std::uint16_t>{126, 126, 126, 126, 125, 125}));
}

// The converters of a formula on one source, over a record whose time between samples the sample rate gives.
TEST(MathConverters, DerivativeAndIntegralOverTime) {
    constexpr int Thousand = 44;  // 1000 a division
    const auto operands = [](int row, float rate) {
        MathOperands o = Operands(row);
        o.sampleRate = rate;
        return o;
    };
    std::vector<Code> ramp(6);
    for (std::size_t i = 0; i < ramp.size(); ++i) ramp[i] = static_cast<Code>(100 + i);
    std::vector<std::uint16_t> out(6);
    // A code a sample at 1 kS/s is 1000 V/s: one code at 1000 a division; the last point repeats its neighbour.
    Math_Differentiate(ramp, ramp, out, operands(Thousand, 1000));
    EXPECT_EQ(out, (std::vector<std::uint16_t>(6, CentreCode + 1)));
    // A falling slope rounds to nearest as a rising one does: 0.7 codes a sample fall a code, 0.3 none.
    std::vector<Code> fall(ramp.rbegin(), ramp.rend());
    Math_Differentiate(fall, fall, out, operands(Thousand, 700));
    EXPECT_EQ(out, (std::vector<std::uint16_t>(6, CentreCode - 1)));
    Math_Differentiate(fall, fall, out, operands(Thousand, 300));
    EXPECT_EQ(out, (std::vector<std::uint16_t>(6, CentreCode)));
    const std::vector<Code> flat(4, 90);
    out.assign(4, 0);
    Math_Differentiate(flat, flat, out, operands(Thousand, 1000));
    EXPECT_EQ(out, (std::vector<std::uint16_t>(4, CentreCode)));

    // One code above the zero level rises a code a sample at 1 V s a division and 1 S/s, until the screen's top.
    const std::vector<Code> above(200, CentreCode + 1);
    out.assign(200, 0);
    Math_Integrate(above, above, out, operands(MathScaleUnitRow, 1));
    EXPECT_EQ(out[0], CentreCode + 1);
    EXPECT_EQ(out[9], CentreCode + 10);
    EXPECT_EQ(out[126], MaxCode);
    EXPECT_EQ(out[199], MaxCode);
    // Without a sample rate there is no time to integrate over.
    Math_Integrate(above, above, out, operands(MathScaleUnitRow, 0));
    EXPECT_EQ(out[199], CentreCode);
}

TEST(MathConverters, OperatorsAgainstTheirValues) {
    struct Case {
        MathConverter convert;
        int scale;
        int dA, dB;
        int expected;  // code above the offset
    };
    for (const Case& c : {
             Case{Math_AddFloat, 8, 10, 15, 25},        // 0.4 + 0.6 V at 1 V/div: one division
             Case{Math_SubtractFloat, 8, 10, 15, -5},   // a negative value is not moved up a code
             Case{Math_MultiplyFloat, 35, 25, 50, 50},  // 1 V x 2 V at 1 VV/div
             Case{Math_DivideFloat, 35, 50, 25, 50},    // 2 V / 1 V at 1 V/V a division
             Case{Math_DivideFloat, 35, 0, 0, 25},      // 0 / 0 counts as 1
             Case{Math_DivideFloat, 35, 3, 0, 75},      // x / 0 counts as x
             Case{Math_DivideFloat, 35, -6, 3, -50},
         }) {
        const std::vector<Code> a{static_cast<Code>(CentreCode + c.dA)}, b{static_cast<Code>(CentreCode + c.dB)};
        std::vector<std::uint16_t> out(1);
        c.convert(a, b, out, Operands(c.scale));
        EXPECT_EQ(out[0], CentreCode + c.expected) << c.dA << " and " << c.dB;
    }
    // Results beyond the screen are clamped.
    const std::vector<Code> high(5, 255), low(5, 0);
    std::vector<std::uint16_t> out(5);
    Math_AddFloat(high, high, out, Operands(0));
    EXPECT_EQ(out[4], 255);
    Math_AddFloat(low, low, out, Operands(0));
    EXPECT_EQ(out[0], 0);
}

// The edit function in fixed point, against the arithmetic worked out by hand.
TEST(MathFixed, EditFunctionOperators) {
    constexpr FixedScale OneVolt{32767, 15};
    const auto operands = [](FixedScale sa, FixedScale sb, int row) {
        MathOutput out = EditFunctionOutput;
        out.scaleIndex = row;
        return MathFixedOperands{.a = {.scale = sa, .probeIndex = 9}, .b = {.scale = sb, .probeIndex = 9}, .out = out};
    };
    struct Case {
        MathOperatorFn op;
        FixedScale sa, sb;
        int row, dA, dB, expected;
    };
    for (const Case& c : {
             // B's term 6 at two shifts more: the sum rounds it to 2, the difference floors it to 1; x 500 / 8.
             Case{Math_AddFixed, {8, 3}, {1, 5}, 0, 0, 6, 125}, Case{Math_SubtractFixed, {8, 3}, {1, 5}, 0, 0, 6, -62},
             Case{Math_AddFixed, OneVolt, OneVolt, 8, 10, 15, 25},        // 0.4 + 0.6 V at 1 V a division
             Case{Math_MultiplyFixed, OneVolt, OneVolt, 35, 25, 50, 50},  // 1 V x 2 V at 1 VV a division
             Case{Math_DivideFixed, OneVolt, OneVolt, 35, 50, 25, 50},    // 2 V / 1 V at 1 V/V a division
             Case{Math_DivideFixed, OneVolt, OneVolt, 35, 0, 0, 25},      // 0 / 0 counts as 1
             Case{Math_DivideFixed, OneVolt, OneVolt, 35, 3, 0, 75},      // x / 0 counts as x
         }) {
        const std::vector<Code> a{static_cast<Code>(CentreCode + c.dA)}, b{static_cast<Code>(CentreCode + c.dB)};
        std::vector<Code> out(1);
        c.op(a, b, out, operands(c.sa, c.sb, c.row));
        EXPECT_EQ(out[0], CentreCode + c.expected) << c.dA << " and " << c.dB << " at row " << c.row;
    }
    // The record is an intermediate: it keeps values far beyond the screen, up to 16 bits.
    const std::vector<Code> high(3, 255);
    std::vector<Code> out(3);
    Math_AddFixed(high, high, out, operands(OneVolt, OneVolt, 0));
    EXPECT_EQ(out[0], 32767);
    // A scale whose shifts add up to 64 or more leaves a flat line at the offset.
    Math_MultiplyFixed(high, high, out, operands({1, 30}, {1, 30}, 79));
    EXPECT_EQ(out[2], CentreCode);
}

TEST(MathFixed, SquareRootKeepsCodeZeroForSamplesBelowZero) {
    const auto operands = [](int offset, FixedScale input) {
        MathOperands o{.out = {.scaleIndex = MathScaleUnitRow, .offset = offset}};
        o.a.fixed = input;  // 1 V a division with the probe
        return o;
    };
    constexpr FixedScale OneVolt{32767, 15};  // an odd shift: doubled to 65534 at 16 before the root
    const std::vector<Code> a{CentreCode - 1, CentreCode, CentreCode + 1, CentreCode + 25, CentreCode + 100};
    std::vector<std::uint16_t> out(a.size());
    Math_SquareRoot(a, a, out, operands(CentreCode, OneVolt));
    EXPECT_EQ(out[0], 0);
    EXPECT_EQ(out[1], CentreCode);
    EXPECT_GE(out[2], CentreCode + 1);
    EXPECT_NEAR(out[3], CentreCode + 25, 1);  // the root of 1 V is 1: a division
    EXPECT_NEAR(out[4], CentreCode + 50, 1);  // of 4 V, 2
    // The zero level stays a code of the screen, off its top and above the code kept for "below zero".
    Math_SquareRoot(a, a, out, operands(300, OneVolt));
    EXPECT_EQ(out[1], MaxCode);
    Math_SquareRoot(a, a, out, operands(-40, OneVolt));
    EXPECT_EQ(out[1], 1);
    EXPECT_EQ(out[2], 1);
    EXPECT_EQ(out[0], 0);
}

TEST(MathFixed, EditFunctionScaleRows) {
    struct Case {
        bool multiplyDivide;
        int row;
        FixedScale expected;
    };
    for (const Case& c : {Case{false, 0, {65, 15}}, Case{false, 7, {16384, 15}}, Case{false, 8, {1, 0}},
                          Case{false, 17, {1000, 0}}, Case{true, 0, {36029, 54}}, Case{true, 35, {1, 0}},
                          Case{true, 50, {50000, -1}}, Case{true, 79, {58208, -33}}}) {
        const FixedScale scale = Math_EditFunctionScale(c.multiplyDivide, c.row);
        EXPECT_EQ(scale.mantissa, c.expected.mantissa) << c.row;
        EXPECT_EQ(scale.shift, c.expected.shift) << c.row;
    }
}

// A formula on the edit function: its operators write the edit function's scale at 128, the functions over time
// read the edit function at its own scale.
TEST(MathConverters, OperandsOfAFormulaOnTheEditFunction) {
    const MathSettingsRecord saved = MathSettings;
    MathSettings.type = MathType::Advanced;
    MathSettings.advSource = EditFunctionSource;
    MathSettings.advScaleIndex = 40;
    MathSettings.position = 50;
    MathSettings.funcOperator = MathOperation::Multiply;
    MathSettings.funcScaleIndex = 30;
    const MathSourceView view{.operand = {.zero = 100, .voltsPerDiv = 2}};
    MathSettings.advOperator = MathOperation::Plus;
    MathOperands o = Math_FunctionOperands(view, view);
    EXPECT_EQ(o.out.scaleIndex, 30);
    EXPECT_EQ(o.out.offset, CentreCode);
    MathSettings.advOperator = MathOperation::Differentiate;
    o = Math_FunctionOperands(view, view);
    EXPECT_EQ(o.out.scaleIndex, 40);
    EXPECT_EQ(o.out.offset, CentreCode + 50);
    EXPECT_EQ(o.a.zero, CentreCode);
    EXPECT_FLOAT_EQ(o.a.voltsPerDiv, Math_ScaleValue(30));
    EXPECT_EQ(o.a.fixed.mantissa, Math_EditFunctionScale(true, 30).mantissa);
    MathSettings = saved;
}

TEST(MathFixed, ReciprocalAndDecadeTables) {
    struct Row {
        FixedScale (*table)(int);
        int row;
        std::int32_t mantissa;
        int shift;
    };
    for (const Row& r : {Row{Math_ScaleReciprocal, 0, 29802, -24}, Row{Math_ScaleReciprocal, 21, 25000, -1},
                         Row{Math_ScaleReciprocal, 22, 20000, 0}, Row{Math_ScaleReciprocal, 35, 1, 0},
                         Row{Math_ScaleReciprocal, 36, 32767, 16}, Row{Math_ScaleReciprocal, 37, 26214, 17},
                         Row{Math_ScaleReciprocal, 79, 18447, 63}, Row{Math_VoltsReciprocal, 9, 16384, 15},
                         Row{Math_DecadeScale, 0, 16384, 14}, Row{Math_DecadeScale, 9, 15258, -16},
                         Row{Math_DecadeScale, -1, 26214, 3}, Row{Math_DecadeScale, -6, 17179, 19},
                         Row{Math_DecadeScale, -7, 13743, 22}, Row{Math_DecadeScale, -11, 1, 22}}) {
        const FixedScale scale = r.table(r.row);
        EXPECT_EQ(scale.mantissa, r.mantissa) << r.row;
        EXPECT_EQ(scale.shift, r.shift) << r.row;
    }
}

TEST(FixedPoint, LogarithmAndRoot) {
    for (auto [x, expected] : std::vector<std::pair<std::uint64_t, int>>{
             {0, 0}, {1, 0}, {2, 308}, {10, 1024}, {1'000'000, 6144}, {std::uint64_t{1} << 32, 9864}})
        EXPECT_EQ(Math_Log10Q10(x), expected) << x;
    EXPECT_NEAR(Math_Log10Q10(255), 1024 * std::log10(255.0), 2);
    EXPECT_NEAR(Math_Log10Q10(256), 1024 * std::log10(256.0), 2);
    for (auto [x, expected] : std::vector<std::pair<std::uint32_t, std::uint32_t>>{
             {0, 0}, {1, 65536}, {2, 92682}, {3, 113512}, {100, 655360}, {65536, 16777216}, {1u << 30, 2147483648u}})
        EXPECT_EQ(Math_SqrtQ16(x), expected) << x;
    // Within 6.2e-5 of the root everywhere, and never more than one unit above it; at the top of the range the
    // reciprocal root keeps only 14 bits.
    const auto close = [](std::uint32_t x) {
        const double exact = 65536.0 * std::sqrt(static_cast<double>(x));
        const double root = Math_SqrtQ16(x);
        EXPECT_LT(std::abs(root - exact) / exact, 6.2e-5) << x;
        EXPECT_LE(root, exact + 1) << x;
    };
    for (std::uint64_t x = 1; x < UINT32_MAX; x = x * 37 / 23 + 1) close(static_cast<std::uint32_t>(x));
    close(UINT32_MAX);
    EXPECT_EQ(Math_DivToPositionPoints(2), 50);
    EXPECT_EQ(Math_DivToPositionPoints(13), 300);
    EXPECT_EQ(Math_DivToPositionPoints(-12.5), -300);
    EXPECT_EQ(RoundShift(6, 2), 2);
    EXPECT_EQ(RoundShift(-6, 2), -1);
    EXPECT_EQ(RoundShift(3, -2), 12);
}

TEST(FixedPoint, NearestScaleOfTheSpectrumView) {
    SpectrumSettingsRecord settings;
    settings.scaleIndexDbv = 3;
    Math_StoreNearestTableIndex(&settings, 0, 20.0f);
    EXPECT_EQ(settings.scaleIndexDbv, 0);
    Math_StoreNearestTableIndex(&settings, 2, 7.0f);  // between 10 and 5, nearer 5
    EXPECT_EQ(settings.scaleIndexDbm, 2);
    Math_StoreNearestTableIndex(&settings, 1, 0.4f);  // between 0.2 and 0.5, nearer 0.5
    EXPECT_EQ(settings.scaleIndexVrms, 7);
    const SpectrumSettingsRecord before = settings;
    Math_StoreNearestTableIndex(&settings, 3, 1.0f);
    Math_StoreNearestTableIndex(nullptr, 0, 1.0f);
    EXPECT_EQ(std::memcmp(&before, &settings, sizeof settings), 0);
}

TEST(Goertzel, OneFrequencyOfARecord) {
    std::array<float, 2> io{0.5f, 0.25f};
    Fft_Goertzel(std::vector<float>(2, 1), io);
    EXPECT_EQ(io, (std::array<float, 2>{0.5f, 0.25f}));

    io = Fft_ToneCoefficient(0, 1000);
    Fft_Goertzel(std::vector<float>(1000, 1), io);
    EXPECT_NEAR(io[0], 1000, 1e-3);
    EXPECT_NEAR(io[1], 0, 1e-3);

    // A long record keeps the tone to the last digits.
    for (std::uint32_t n : {1000u, 1'000'000u}) {
        std::vector<float> x(n);
        for (std::uint32_t m = 0; m < n; ++m) x[m] = static_cast<float>(std::cos(2 * Pi * 10 * m / 1000));
        io = Fft_ToneCoefficient(1, 100);
        Fft_Goertzel(x, io);
        EXPECT_NEAR(std::hypot(io[0], io[1]) / (n / 2.0), 1, 1e-3) << n;
    }
}

TEST(Twiddles, QuarterTableBySymmetry) {
    std::vector<FftBin> pairs(32768);
    for (std::size_t k = 0; k < pairs.size(); ++k)
        pairs[k] = {static_cast<float>(std::cos(-2 * Pi * k / 131072)),
                    static_cast<float>(std::sin(-2 * Pi * k / 131072))};
    const TwiddleRecord table{.entries = 32768, .pairs = pairs.data()};
    FftBin out;
    Fft_GetTwiddle(table, 32768, out);
    EXPECT_NEAR(out.real(), 0, 1e-6);
    EXPECT_NEAR(out.imag(), -1, 1e-6);
    Fft_GetTwiddle(table, 131072, out);
    EXPECT_NEAR(out.real(), 1, 1e-6);
    for (std::uint32_t index : {40000u, 70000u, 120000u}) {
        Fft_GetTwiddle(table, index, out);
        EXPECT_NEAR(out.real(), std::cos(-2 * Pi * index / 131072), 1e-6) << index;
        EXPECT_NEAR(out.imag(), std::sin(-2 * Pi * index / 131072), 1e-6) << index;
    }
}

// Two channels that carry one tone, B at half the amplitude of A and a quarter period later.
class ToneMeasurement : public testing::Test {
protected:
    static void SetUpTestSuite() { Fft_EngineStartup(); }

    void SetUp() override {
        for (int channel : {0, 1}) {
            buffers_[channel].resize(SampleCapacity);
            DisplayRecord& record = AcqDisplayRecords[channel];
            record.samples = buffers_[channel];
            record.scaleIndex = 10;  // 1 V a division
            record.probeIndex = 9;
            record.position = 0;
            record.updateCount = 1;
            Channels[channel].display = 1;
        }
        Fft_FillSourceTable();
        *FftTone->record = FraSweepRecord{};
    }

    void Acquire(int points, double gain, double degrees) {
        AcqRecordPoints = points;
        for (int k = 0; k < points; ++k) {
            const double phase = 2 * Pi * 50 * k / 1000.0;
            buffers_[0][k] = static_cast<Code>(std::lround(CentreCode + 50 * std::sin(phase)));
            buffers_[1][k] =
                static_cast<Code>(std::lround(CentreCode + 50 * gain * std::sin(phase + degrees * Pi / 180)));
        }
        ++AcqDisplayRecords[0].updateCount;
    }

    FraSweepRecord& Request(int exponent) {
        FraSweepRecord& record = *FftTone->record;
        record = {.state = ToneStartRequested,
                  .channelA = 0,
                  .channelB = 1,
                  .averageExponent = static_cast<std::uint8_t>(exponent),
                  .frequency = 50,
                  .sampleRate = 1000};
        return record;
    }

    std::array<std::vector<Code>, 2> buffers_;
};

TEST_F(ToneMeasurement, GainAndPhaseOfTheShortestRecord) {
    Acquire(1000, 0.5, 90);
    FraSweepRecord& record = Request(0);
    Fft_MeasureTone();  // takes the request
    Acquire(1000, 0.5, 90);
    Fft_MeasureTone();
    ASSERT_TRUE(record.state & ToneResultReady);
    EXPECT_FALSE(record.state & ToneRefused);
    EXPECT_NEAR(record.result[0], 20 * std::log10(0.5), 0.1);
    EXPECT_NEAR(std::fabs(record.result[1]), 90, 1);
}

TEST_F(ToneMeasurement, OnlyAnImpedanceRequestTurnsTheRatioIntoImpedance) {
    // Half the amplitude in phase across the part: the part equals the reference resistor.
    ToneImpedance = {.resistance = 100, .kind = 0};
    for (const std::uint8_t impedanceMode : {0, 1}) {
        Acquire(1000, 0.5, 0);
        FraSweepRecord& record = Request(0);
        record.impedanceMode = impedanceMode;
        Fft_MeasureTone();
        Acquire(1000, 0.5, 0);
        Fft_MeasureTone();
        ASSERT_TRUE(record.state & ToneResultReady);
        EXPECT_NEAR(record.impedance[3], impedanceMode ? 100 : 0, 2) << int{impedanceMode};
    }
    ToneImpedance = {};
}

TEST_F(ToneMeasurement, ASilentFirstChannelStillGivesFiniteResults) {
    const auto silenceA = [this] { std::ranges::fill(buffers_[0], CentreCode); };
    Acquire(1000, 1, 0);
    silenceA();
    FraSweepRecord& record = Request(0);
    Fft_MeasureTone();
    Acquire(1000, 1, 0);
    silenceA();
    Fft_MeasureTone();
    ASSERT_TRUE(record.state & ToneResultReady);
    EXPECT_EQ(record.a[0], 0);
    for (const float value : record.result) EXPECT_TRUE(std::isfinite(value)) << value;
}

TEST_F(ToneMeasurement, AveragesEachAcquisitionOnce) {
    Acquire(10'000, 1, 0);
    FraSweepRecord& record = Request(2);
    Fft_MeasureTone();
    for (int turn = 0; turn < 10; ++turn) Fft_MeasureTone();  // no new acquisition: nothing is counted
    EXPECT_EQ(record.averaged, 0);
    for (int acquisition = 1; acquisition <= 4; ++acquisition) {
        Acquire(10'000, 1, 0);
        Fft_MeasureTone();
        Fft_MeasureTone();
        EXPECT_EQ(record.averaged, acquisition);
    }
    EXPECT_TRUE(record.state & ToneResultReady);
    EXPECT_NEAR(record.result[0], 0, 0.05);
}

TEST_F(ToneMeasurement, RefusesAnOddLengthAndTriesAgainOnTheNextRecord) {
    Acquire(5000, 1, 0);
    FraSweepRecord& record = Request(0);
    Fft_MeasureTone();
    EXPECT_EQ(record.state & (ToneRefused | ToneResultReady), ToneRefused | ToneResultReady);
    // The request stands, so the sweep goes on once a record can be measured.
    EXPECT_TRUE(record.state & ToneStartRequested);
    Acquire(1000, 0.5, 0);
    Fft_MeasureTone();
    EXPECT_EQ(record.state & (ToneRefused | ToneResultReady), 0) << "the refusal is not read as this result";
    Acquire(1000, 0.5, 0);
    Fft_MeasureTone();
    EXPECT_EQ(record.state & (ToneRefused | ToneResultReady), ToneResultReady);
    EXPECT_NEAR(record.result[0], 20 * std::log10(0.5), 0.1);
}

TEST(ToneImpedance, PartsFromTheRatioAgainstTheReferenceResistor) {
    // H = Z / (Z + Rref) of a part at 1 kHz against 100 ohm: a capacitor of 1 uF, an inductor of 10 mH with 2 ohm.
    constexpr float Rref = 100, Frequency = 1000;
    const float omega = 2 * std::numbers::pi_v<float> * Frequency;
    struct Case {
        std::complex<float> z;
        int kind;
        float value;
    };
    for (const Case c :
         {Case{{0, -1 / (omega * 1e-6f)}, 2, 1e-6f}, Case{{2, omega * 10e-3f}, 1, 10e-3f}, Case{{330, 0}, 0, 330}}) {
        const std::complex<float> h = c.z / (c.z + Rref);
        FraSweepRecord record{.frequency = Frequency};
        record.result = {std::abs(h), std::arg(h), std::abs(h) * std::cos(std::arg(h)), 0};
        ToneImpedance = {.resistance = Rref, .kind = c.kind};
        Fft_ImpedanceFromRatio(record);
        EXPECT_NEAR(record.impedance[0], c.value, c.value * 1e-3f) << c.kind;
        EXPECT_NEAR(record.impedance[3], std::abs(c.z), std::abs(c.z) * 1e-3f) << c.kind;
        EXPECT_NEAR(record.impedance[4], std::arg(c.z) * 180 / std::numbers::pi_v<float>, 0.05f) << c.kind;
    }
    ToneImpedance = {};
}

}  // namespace

namespace {

TEST(MathRescale, DecimalPartsEndForEveryValue) {
    for (double x : {0.0, double{INFINITY}, double{-INFINITY}, double{NAN}})
        EXPECT_FALSE(Math_NormaliseDecimal(x)) << x;
    const auto large = Math_NormaliseDecimal(1234);
    ASSERT_TRUE(large);
    EXPECT_NEAR(large->mantissa, 1.234, 1e-12);
    EXPECT_EQ(large->exponent, 3);
    const auto small = Math_NormaliseDecimal(-0.05);
    ASSERT_TRUE(small);
    EXPECT_NEAR(small->mantissa, -5, 1e-12);
    EXPECT_EQ(small->exponent, -2);
}

// Rows of the 80-row scale: 35 is 1 a division, 44 is 1k, 26 is 1m.
// The rows of the product and the quotient from the channels' volts a division, by the ladders of the entries.
TEST(MathRescale, ProductAndQuotientRowsFromTheChannelScales) {
    const MathSettingsRecord savedMath = MathSettings;
    const auto savedChannels = Channels;
    struct Case {
        MathOperation op;
        int scale1, probe1, scale2, probe2;
        int row;
    };
    constexpr int OneVolt = 10, HundredMillivolts = 7, FiveVolts = 12, TwoVolts = 11;
    for (const Case& c : {
             Case{MathOperation::Multiply, OneVolt, ProbeIndex1X, OneVolt, ProbeIndex1X, 36},  // 2 VV
             Case{MathOperation::Multiply, HundredMillivolts, ProbeIndex1X, HundredMillivolts, ProbeIndex1X, 30},
             Case{MathOperation::Multiply, FiveVolts, ProbeIndex10X, TwoVolts, ProbeIndex10X, 45},  // 50 x 20: 2k
             Case{MathOperation::Divide, OneVolt, ProbeIndex1X, OneVolt, ProbeIndex1X, 36},
         }) {
        MathSettings = {};
        MathSettings.dualOperator = c.op;
        Channels[0].scaleIndex = static_cast<std::int8_t>(c.scale1);
        Channels[0].probeIndex = static_cast<std::uint8_t>(c.probe1);
        Channels[1].scaleIndex = static_cast<std::int8_t>(c.scale2);
        Channels[1].probeIndex = static_cast<std::uint8_t>(c.probe2);
        Math_RescaleByMode();
        EXPECT_EQ(MathSettings.dualScaleIndex, c.row) << c.scale1 << " and " << c.scale2;
    }
    MathSettings = savedMath;
    Channels = savedChannels;
}

// A formula on the edit function scales the edit function first, and then itself from the edit function's scale.
TEST(MathRescale, FormulaOnTheEditFunctionFollowsItsScale) {
    const MathSettingsRecord savedMath = MathSettings;
    const auto savedChannels = Channels;
    struct Case {
        int scale1, probe1, scale2, probe2;
        int functionRow, formulaRow;
    };
    constexpr int OneVolt = 10, FiveVolts = 12, TwoVolts = 11;
    for (const Case& c : {
             Case{OneVolt, ProbeIndex1X, OneVolt, ProbeIndex1X, 36, 35},       // 2 VV; its root 1 a division
             Case{FiveVolts, ProbeIndex10X, TwoVolts, ProbeIndex10X, 45, 40},  // 2k VV; its root 50 a division
         }) {
        MathSettings = {};
        MathSettings.type = MathType::Advanced;
        MathSettings.advSource = EditFunctionSource;
        MathSettings.advOperator = static_cast<MathOperation>(FormulaKind::SquareRoot);
        MathSettings.funcOperator = MathOperation::Multiply;
        Channels[0].scaleIndex = static_cast<std::int8_t>(c.scale1);
        Channels[0].probeIndex = static_cast<std::uint8_t>(c.probe1);
        Channels[1].scaleIndex = static_cast<std::int8_t>(c.scale2);
        Channels[1].probeIndex = static_cast<std::uint8_t>(c.probe2);
        Math_RescaleByMode();
        EXPECT_EQ(MathSettings.funcScaleIndex, c.functionRow) << c.scale1 << " and " << c.scale2;
        EXPECT_EQ(MathSettings.advScaleIndex, c.formulaRow) << c.scale1 << " and " << c.scale2;
        EXPECT_EQ(MathSettings.dualScaleIndex, 0);
    }
    // A formula's other functions have no rescale of their own: a logarithm keeps the scale the user set.
    MathSettings.advOperator = static_cast<MathOperation>(FormulaKind::FirstFunction);
    MathSettings.advScaleIndex = 12;
    Channels[0].scaleIndex = OneVolt;
    Math_RescaleByMode();
    EXPECT_EQ(MathSettings.advScaleIndex, 12);
    MathSettings = savedMath;
    Channels = savedChannels;
}

// The FFT of the edit function scales the edit function; in the spectrum view the view's own channel is the FFT's
// source, so nothing is rescaled there.
TEST(MathRescale, FftOfTheEditFunctionOutsideTheSpectrumView) {
    const MathSettingsRecord savedMath = MathSettings;
    const auto savedChannels = Channels;
    const DisplayMode savedMode = DisplayModeState;
    constexpr int OneVolt = 10;
    for (const DisplayMode mode : {DisplayMode::Normal, DisplayMode::Spectrum}) {
        MathSettings = {};
        MathSettings.type = MathType::Fft;
        MathSettings.fftSource = EditFunctionSource;
        MathSettings.funcOperator = MathOperation::Multiply;
        Channels[0].scaleIndex = Channels[1].scaleIndex = OneVolt;
        Channels[0].probeIndex = Channels[1].probeIndex = ProbeIndex1X;
        DisplayModeState = mode;
        Spec_InitCaches();
        EXPECT_EQ(Math_RescaleByMode(7), 7) << "the value passes through";
        EXPECT_EQ(MathSettings.funcScaleIndex, mode == DisplayMode::Spectrum ? 0 : 36) << static_cast<int>(mode);
        EXPECT_EQ(MathSettings.dualScaleIndex, 0);
    }
    DisplayModeState = savedMode;
    MathSettings = savedMath;
    Channels = savedChannels;
}

TEST(MathRescale, AdvancedRowsFollowTheSourceOverTime) {
    struct Case {
        MathOperation kind;
        double valuePerDiv;
        int row;
    };
    for (const Case& c : std::vector<Case>{
             {MathOperation::Differentiate, 1e3, 44},
             {MathOperation::Differentiate, 3e3, 45},
             {MathOperation::Integrate, 0.1, 31},   // 1e-1 counts as 100 of the thousandths: 50m
             {MathOperation::Integrate, 1e20, 71},  // beyond the table's decades: its last one
             {MathOperation::SquareRoot, 4, 36},    // 2
             {MathOperation::SquareRoot, 400, 39},  // 20
             {MathOperation::SquareRoot, 40, 37},   // 5
         }) {
        EXPECT_EQ(Math_AdvancedScaleRow(c.kind, c.valuePerDiv), c.row) << c.valuePerDiv;
    }
    for (double unusable : {0.0, double{INFINITY}, double{NAN}}) {
        EXPECT_FALSE(Math_AdvancedScaleRow(MathOperation::Differentiate, unusable));
        EXPECT_FALSE(Math_AdvancedScaleRow(MathOperation::SquareRoot, unusable));
    }
}

}  // namespace

// The unit of the dual result follows its sources' probes: a sum of volts and amperes has no unit of its own.
TEST(MathScaleText, DualUnitFollowsTheProbesOfBothSources) {
    const MathSettingsRecord savedMath = MathSettings;
    const auto savedChannels = Channels;
    struct Case {
        ProbeType first, second;
        MathOperation op;
        const char* unit;
    };
    constexpr ProbeType V = ProbeType::Voltage, A = ProbeType::Current;
    for (const Case& c : {Case{V, V, MathOperation::Plus, "V"}, Case{A, A, MathOperation::Minus, "A"},
                          Case{V, A, MathOperation::Plus, "?"}, Case{V, V, MathOperation::Multiply, "VV"},
                          Case{A, V, MathOperation::Multiply, "VA"}, Case{A, A, MathOperation::Multiply, "AA"},
                          Case{V, A, MathOperation::Divide, "V/A"}, Case{A, V, MathOperation::Divide, "A/V"}}) {
        MathSettings.type = MathType::Dual;
        MathSettings.dualSource1 = TraceSource::Ch1;
        MathSettings.dualSource2 = TraceSource::Ch2;
        MathSettings.dualOperator = c.op;
        MathSettings.dualScaleIndex = 8;
        Channels[0].probeType = c.first;
        Channels[1].probeType = c.second;
        Math_UpdateScaleText();
        const bool multiplicative = c.op == MathOperation::Multiply || c.op == MathOperation::Divide;
        EXPECT_EQ(MathScaleText, Math_ScaleRowText(multiplicative, 8) + c.unit)
            << "operator " << static_cast<int>(c.op);
        EXPECT_EQ(UnitTexts[static_cast<std::size_t>(MathResultUnit.load())], c.unit) << "the unit of the result";
        EXPECT_EQ(UnitTexts[Math_RecordUnitIndex(MathResultUnit)], c.unit) << "the unit the math record names";
    }
    // A reference of neither unit stands as "?" in a product or a quotient, and makes a sum's unit unknown.
    DisplayRecord& reference = AcqDisplayRecords[Index(TraceSource::Ref1)];
    const DisplayRecord savedReference = reference;
    reference.unitIndex = 2;
    Channels[0].probeType = V;
    MathSettings.dualSource2 = TraceSource::Ref1;
    for (const auto& [op, unit] : {std::pair{MathOperation::Plus, "?"}, std::pair{MathOperation::Multiply, "V?"},
                                   std::pair{MathOperation::Divide, "V/?"}}) {
        MathSettings.dualOperator = op;
        Math_UpdateScaleText();
        EXPECT_TRUE(MathScaleText.ends_with(unit)) << MathScaleText;
        EXPECT_EQ(UnitTexts[static_cast<std::size_t>(MathResultUnit.load())], unit);
        EXPECT_EQ(UnitTexts[Math_RecordUnitIndex(MathResultUnit)], unit) << "the unit the math record names";
    }
    MathSettings.dualSource1 = TraceSource::Ref1;
    MathSettings.dualSource2 = TraceSource::Ch1;
    Math_UpdateScaleText();
    EXPECT_TRUE(MathScaleText.ends_with("?/V")) << MathScaleText;
    reference = savedReference;
    MathSettings = savedMath;
    Channels = savedChannels;
}

// In the spectrum view the scale texts are the view's own: its unit per division and a tenth of its span.
TEST(MathScaleText, TheSpectrumViewShowsItsOwnScaleAndSpan) {
    const MathSettingsRecord savedMath = MathSettings;
    const SpectrumSettingsRecord savedSpectrum = SpectrumSettings;
    const DisplayMode savedMode = DisplayModeState;
    MathSettings.type = MathType::Fft;
    MathSettings.fftUnit = FftUnit::Linear;
    DisplayModeState = DisplayMode::Spectrum;
    SpectrumSettings.span = 1e6f;
    const struct {
        SpectrumUnit unit;
        const char* scale;
        int unitCode;  // of the readouts' unit texts
    } cases[] = {
        {SpectrumUnit::DbM, "5dB", 162}, {SpectrumUnit::DbV, "2dB", 166}, {SpectrumUnit::VoltsRms, "10.0V", 16}};
    SpectrumSettings.scaleIndexDbm = 2;
    SpectrumSettings.scaleIndexDbv = 3;
    SpectrumSettings.scaleIndexVrms = 11;
    for (const auto& c : cases) {
        SpectrumSettings.unit = c.unit;
        Math_UpdateScaleText();
        EXPECT_EQ(MathScaleText, c.scale);
        EXPECT_EQ(MathResultUnit, c.unitCode) << c.scale;
        EXPECT_TRUE(FftHzPerDivText.starts_with("100")) << FftHzPerDivText;
        EXPECT_TRUE(FftHzPerDivText.ends_with("kHz")) << FftHzPerDivText;
    }
    DisplayModeState = savedMode;
    SpectrumSettings = savedSpectrum;
    MathSettings = savedMath;
}

namespace {

// A reference that holds a dual-source sum keeps the sum's own scale list, 2 mV a division first.
TEST(MathSources, AReferenceOfMathCountsItsScaleInTheMathList) {
    constexpr int OneVoltInMathList = 8, TwoHundredMillivoltsInChannelList = 8;
    WaveformHeader& header = RefRecords[0];
    DisplayRecord& record = AcqDisplayRecords[Index(TraceSource::Ref1)];
    const WaveformHeader savedHeader = header;
    const DisplayRecord savedRecord = record;
    record.scaleIndex = OneVoltInMathList;
    record.probeIndex = 9;  // 1x
    header.kind = WaveformKind::Math;
    header.mathOperation = 0;
    EXPECT_FLOAT_EQ(Math_SourceVoltsPerDiv(TraceSource::Ref1), 1.0f);
    // Its spectrum is levelled at that scale, and the edit function's at the function's own.
    const MathSettingsRecord savedMath = MathSettings;
    const TraceSource savedPrimary = MathPrimarySource;
    MathPrimarySource = TraceSource::Ref1;
    MathSettings.fftSource = TraceSource::Ref1;
    EXPECT_FLOAT_EQ(Fft_TransformedVoltsPerDiv(), 1.0f);
    MathSettings.fftSource = EditFunctionSource;
    MathSettings.funcOperator = MathOperation::Multiply;
    MathSettings.funcScaleIndex = 44;
    EXPECT_FLOAT_EQ(Fft_TransformedVoltsPerDiv(), 1000.0f) << "a product at 1 kVV a division";
    MathSettings.funcOperator = MathOperation::Minus;
    MathSettings.funcScaleIndex = 0;
    EXPECT_FLOAT_EQ(Fft_TransformedVoltsPerDiv(), 0.002f);
    MathSettings = savedMath;
    MathPrimarySource = savedPrimary;
    header.kind = WaveformKind::Ch1;  // a channel's capture keeps the channels' list
    record.scaleIndex = TwoHundredMillivoltsInChannelList;
    EXPECT_FLOAT_EQ(Math_SourceVoltsPerDiv(TraceSource::Ref1), 0.2f);
    header = savedHeader;
    record = savedRecord;
}

// A recomputed two-source trace lies on a channel that the last acquisition delivered; with neither channel fresh it
// stands on a channel's record and withdraws the recompute; two references keep the first.
TEST(MathSources, TheTraceFollowsTheChannelWithFreshData) {
    using enum TraceSource;
    struct Case {
        TraceSource primary, secondary;
        std::uint32_t ready;
        bool recompute;
        TraceSource expected;
        bool recomputeAfter;
    };
    constexpr std::uint32_t Refs = 0xf0, Ch1Ready = 0x1, Ch2Ready = 0x2;
    const Case cases[] = {
        {Ch1, Ch2, Refs | Ch1Ready | Ch2Ready, true, Ch1, true},
        {Ch1, Ch2, Refs | Ch2Ready, true, Ch2, true},
        {Ref1, Ch2, Refs | Ch2Ready, true, Ch2, true},
        {Ch1, Ch2, Refs, true, Ch1, false},
        {Ref1, Ch2, Refs, true, Ch2, false},
        {Ref1, Ref2, Refs, true, Ref1, true},
        {Ch1, Ch2, Refs | Ch2Ready, false, Ch1, false},  // not recomputed: the first channel, as always
        {Ref1, Ch2, Refs, false, Ch2, false},
    };
    const MathSettingsRecord saved = MathSettings;
    const std::uint32_t savedReady = AcqRecordReadyWord;
    MathSettings.type = MathType::Dual;
    for (const Case& c : cases) {
        AcqRecordReadyWord = c.ready;
        MathRequestWord.set(MathReqRecompute, c.recompute);
        EXPECT_EQ(Math_ChooseMathSource(c.primary, c.secondary), c.expected) << Index(c.primary) << " " << c.ready;
        EXPECT_EQ(MathRequestWord.test(MathReqRecompute), c.recomputeAfter) << Index(c.primary) << " " << c.ready;
    }
    MathRequestWord.clear(MathReqRecompute);
    AcqRecordReadyWord = savedReady;
    MathSettings = saved;
}

}  // namespace

// The linear FFT's grid is labelled in the unit of its source: a current probe's spectrum in amperes.
TEST(FftTexts, LinearGridLabelsCarryTheSourceUnit) {
    const MathSettingsRecord kept = MathSettings;
    const ProbeType keptProbe = Channels[0].probeType;
    MathSettings.type = MathType::Fft;
    MathSettings.fftSource = TraceSource::Ch1;
    MathSettings.fftUnit = FftUnit::Linear;
    for (const auto& [probe, unit] : {std::pair{ProbeType::Voltage, 'V'}, std::pair{ProbeType::Current, 'A'}}) {
        Channels[0].probeType = probe;
        Fft_UpdateTexts();
        for (const std::string& label : FftGridLabels) {
            ASSERT_FALSE(label.empty());
            EXPECT_EQ(label.back(), unit) << label;
        }
    }
    Channels[0].probeType = keptProbe;
    MathSettings = kept;
}

// The decibel grid reads each level as a five-digit mantissa with its prefix, signed above zero; the zero line, as
// every zero mantissa, takes the prefix below the unit.
TEST(FftTexts, DecibelGridLabelsAreSignedMantissas) {
    const MathSettingsRecord kept = MathSettings;
    MathSettings.type = MathType::Fft;
    MathSettings.fftSource = TraceSource::Ch1;
    MathSettings.fftUnit = FftUnit::Decibel;
    MathSettings.fftDbScaleIndex = 0;  // 20 dB a division
    MathSettings.fftPosition = 0;
    Fft_UpdateTexts();
    EXPECT_EQ(FftGridLabels, (std::array<std::string, 8>{"+80.00dB", "+60.00dB", "+40.00dB", "+20.00dB", "0.000mdB",
                                                         "-20.00dB", "-40.00dB", "-60.00dB"}));
    MathSettings.fftDbScaleIndex = 4;  // 1 dB a division, half a division up
    MathSettings.fftPosition = 13;
    Fft_UpdateTexts();
    EXPECT_EQ(FftGridLabels[3], "+480.0mdB");
    EXPECT_EQ(FftGridLabels[4], "-520.0mdB");
    MathSettings = kept;
}

// The band's edge labels lie half a span either side of its centre: at DC and 1000 points on for the first band of
// the 1000-point transform, and a tenth of that about the zoom window's centre when the zoom window is ten times
// faster, whichever transform it magnifies.
TEST(FftTexts, TheBandsEdgesLieHalfASpanEitherSideOfItsCentre) {
    const MathSettingsRecord kept = MathSettings;
    const DisplayMode keptState = DisplayModeState;
    const auto keptMain = MainTimebase;
    const auto keptZoom = ZoomTimebase;
    MathSettings.type = MathType::Fft;
    MathSettings.fftSource = TraceSource::Ch1;
    MathSettings.fftUnit = FftUnit::Decibel;
    MathSettings.fftLengthMode = FftMode1000;
    MathSettings.fftSpanIndex = 0;
    MathSettings.fftHorizontalPosition = 1;
    DisplayModeState = DisplayMode::Normal;
    Fft_UpdateTexts();
    const float perPoint = Cursor_GetFftHzPerPoint();
    ASSERT_GT(perPoint, 0);
    EXPECT_FLOAT_EQ(FftStartFrequency, 0);
    EXPECT_EQ(FftStartText, "0.000mHz");  // zero takes the prefix below the start, as every mantissa does
    EXPECT_FLOAT_EQ(FftStopFrequency, 1000 * perPoint);
    EXPECT_FLOAT_EQ((FftStartFrequency + FftStopFrequency) / 2, Fft_GetCentreFrequency());
    // The centre readout is the middle of the band, which the centre's value entry shows and takes too.
    const auto [centre, prefix] = Hor_FormatMantissa(Fft_GetCentreFrequency(), 5, 2);
    EXPECT_EQ(FftCentreText, "+" + centre + UnitText(UnitRow::Microhertz, prefix));
    Math_UpdateScaleText();
    const std::string mainPerDivision = FftHzPerDivText;

    DisplayModeState = DisplayMode::Zoom;
    MainTimebase.index = 12;  // 10 us/div
    ZoomTimebase.index = 9;   // 1 us/div
    MainTimebase.position = ZoomTimebase.position = 0;
    Fft_UpdateTexts();
    EXPECT_NEAR(FftStopFrequency - FftStartFrequency, 100 * perPoint, perPoint / 100);
    EXPECT_NEAR(FftStartFrequency, 450 * perPoint, perPoint / 100);
    // The zoom window sits about the main span's centre, which without a span table is point 500 whatever the span
    // factor of the 1000-point transform.
    const FftSpan keptSpan = FftSpanMain;
    Fft_InitSpan(FftSpanMain, 1, 0, FftMode1000);
    MathSettings.fftSpanIndex = 2;
    Fft_UpdateTexts();
    const float zoomedPerPoint = Cursor_GetFftHzPerPoint();
    EXPECT_NEAR(FftStartFrequency, 450 * zoomedPerPoint, zoomedPerPoint / 100);
    FftSpanMain = keptSpan;
    MathSettings.fftSpanIndex = 0;
    // The zoom window, ten times faster, spreads a tenth of the hertz over each of its divisions.
    Math_UpdateScaleText();
    EXPECT_EQ(FftHzPerDivText, mainPerDivision);
    const auto [zoomed, zoomedPrefix] = Hor_FormatMantissa(Cursor_GetFftHzPerPoint() * 10, 5, 2);
    EXPECT_EQ(FftZoomHzPerDivText, zoomed + UnitText(UnitRow::Microhertz, zoomedPrefix));

    MathSettings = kept;
    DisplayModeState = keptState;
    MainTimebase = keptMain;
    ZoomTimebase = keptZoom;
}

// In the spectrum view the FFT's texts are those of the spectrum: its levels in its unit, its band in hertz.
TEST(FftTexts, TheSpectrumViewLabelsItsGridInItsUnit) {
    const SpectrumSettingsRecord kept = SpectrumSettings;
    const DisplayMode keptState = DisplayModeState;
    const ProbeType keptProbe = Channels[0].probeType;
    DisplayModeState = DisplayMode::Spectrum;
    SpectrumSettings.source = 0;
    SpectrumSettings.centre = 25e6f;
    SpectrumSettings.span = 10e6f;
    SpectrumSettings.start = 20e6f;
    SpectrumSettings.stop = 30e6f;
    Channels[0].probeType = ProbeType::Current;
    for (const auto& [unit, text] : {std::pair{SpectrumUnit::DbV, "dBV"}, std::pair{SpectrumUnit::DbM, "dBm"},
                                     std::pair{SpectrumUnit::VoltsRms, "A"}}) {
        SpectrumSettings.unit = unit;
        Fft_UpdateTexts();
        for (const std::string& label : FftGridLabels) EXPECT_TRUE(label.ends_with(text)) << label;
    }
    // The band's edges are the settings' own, written like the centre: signed, with five digits.
    EXPECT_EQ(FftStartText, "+20.000MHz");
    EXPECT_EQ(FftStopText, "+30.000MHz");
    EXPECT_EQ(FftCentreText, "+25.000MHz");
    SpectrumSettings.start = 0;
    Fft_UpdateTexts();
    EXPECT_EQ(FftStartText, "0.0000Hz");
    SpectrumSettings = kept;
    DisplayModeState = keptState;
    Channels[0].probeType = keptProbe;
}
