#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstdint>
#include <numbers>
#include <tuple>
#include <vector>

#include "scope/cursor/cursor.h"
#include "scope/math/fft_engine.h"
#include "scope/math/fft_levels.h"
#include "scope/math/fft_settings.h"
#include "scope/math/fft_span.h"
#include "scope/math/fft_zoom.h"
#include "scope/math/math_converters.h"
#include "scope/math/math_settings.h"
#include "scope/math/math_stage.h"
#include "scope/math/spectrum_state.h"

namespace {

constexpr double Pi = std::numbers::pi;

class Fft : public testing::Test {
protected:
    static void SetUpTestSuite() { Fft_EngineStartup(); }
};

// A sine of `rms` volts at `volts` a division, with `cycles` periods in `n` samples, as codes around `zero`.
std::vector<Code> Sine(std::uint32_t n, double cycles, double rms, double volts, int zero = CentreCode) {
    std::vector<Code> samples(n);
    const double amplitude = rms * std::sqrt(2.0) / volts * CodesPerDivision;
    for (std::uint32_t k = 0; k < n; ++k)
        samples[k] = static_cast<Code>(std::lround(zero + amplitude * std::sin(2 * Pi * cycles * k / n)));
    return samples;
}

TEST_F(Fft, LengthsAndPlans) {
    EXPECT_EQ(Fft_GetPoints(FftMode1M), 1'000'000u);
    EXPECT_EQ(Fft_GetPoints(10), 0u);

    FftObject object = *FftMainObject;
    ASSERT_EQ(Fft_SetLength(object, FftMode100k, FftMode100k), 0);
    EXPECT_EQ(object.points, 100'000u);
    EXPECT_NE(object.transformFn, nullptr);
    EXPECT_EQ(object.windowTableFn, Fft_WindowTableFloat);
    ASSERT_EQ(Fft_SetLength(object, FftMode1000, FftMode1000), 0);
    EXPECT_EQ(object.transformFn, nullptr);
    EXPECT_EQ(Fft_SetLength(object, 9, 9), -1);
    EXPECT_EQ(object.lengthMode, FftMode1000);

    // The zoom unit's own object keeps its int32 windowing; a copy of it is an ordinary object.
    FftObject& zoom = *FftMathZoom->object;
    Fft_SetLength(zoom, FftMode1000, FftMode1000);
    EXPECT_EQ(zoom.windowTableFn, Fft_WindowTableInt);
    FftObject copy = zoom;
    Fft_SetLength(copy, FftMode1000, FftMode1000);
    EXPECT_EQ(copy.windowTableFn, Fft_WindowTableFloat);

    std::uint32_t request = FftScratchBytes;
    EXPECT_NE(Fft_LendScratch(request), nullptr);
    EXPECT_EQ(request, 0u);
    request = FftScratchBytes + 1;
    EXPECT_EQ(Fft_LendScratch(request), nullptr);
}

// Each long real plan gives, in every bin, the discrete Fourier transform of the windowed samples.
TEST_F(Fft, RealPlansAgreeWithADirectTransform) {
    for (std::uint16_t mode : {FftMode10k, FftMode100k, FftMode1M}) {
        const std::uint32_t n = FftLengthPoints[mode];
        std::vector<Code> samples(n);
        std::uint32_t seed = 1;
        for (Code& sample : samples) sample = static_cast<Code>((seed = seed * 1103515245u + 12345u) >> 24);
        FftObject& object = *FftMainObject;
        Fft_SetLength(object, mode, mode);
        Fft_Run(object, WindowRectangular, samples.data(), 0);
        for (std::uint32_t bin : {0u, 1u, 7u, n / 3, n / 2}) {
            std::complex<double> sum;
            for (std::uint32_t k = 0; k < n; ++k)
                sum += double{WindowFull} * (samples[k] - CentreCode) * std::polar(1.0, -2 * Pi * double(bin) * k / n);
            const std::complex<double> got{object.output[bin].real(), object.output[bin].imag()};
            EXPECT_LT(std::abs(got - sum), 1e-4 * WindowFull * 128 * std::sqrt(double(n)))
                << n << " points, bin " << bin;
        }
    }
}

// The fixed-point plans of the zoom transform give the discrete Fourier transform divided by 2000, within the
// rounding of their five stages: a few steps of their format, and a gain a little short of 1, since each stage divides
// by the largest sample over its radix.
TEST_F(Fft, TheZoomPlansAgreeWithADirectTransformDividedByTheirLength) {
    constexpr int N = ZoomPlanPoints;
    std::uint32_t seed = 7;
    const auto next = [&seed](int range) {
        seed = seed * 1103515245u + 12345u;
        return static_cast<int>(std::int64_t{seed} % (2 * std::int64_t{range} + 1) - range);
    };
    const auto direct = [](const auto& in, int bin, double sign) {
        std::complex<double> sum;
        for (int k = 0; k < N; ++k)
            sum += std::complex<double>(in[k].re, in[k].im) * std::polar(1.0, sign * 2 * Pi * bin * k / N);
        return sum / double{N};
    };
    std::vector<Q15Pair> in16(N), out16(N);
    for (Q15Pair& x : in16) x = {static_cast<std::int16_t>(next(30000)), static_cast<std::int16_t>(next(30000))};
    FftPlan16Fwd2000(std::span<const Q15Pair, N>(in16), std::span<Q15Pair, N>(out16));
    std::vector<Q31Pair> in32(N), out32(N);
    for (Q31Pair& x : in32) x = {next(1 << 30), next(1 << 30)};
    FftPlan32Inv2000(std::span<const Q31Pair, N>(in32), std::span<Q31Pair, N>(out32));
    for (int bin : {0, 1, 7, 400, 999, 1000, 1999}) {
        const std::complex<double> want16 = direct(in16, bin, -1);
        EXPECT_LT(std::abs(std::complex<double>(out16[bin].re, out16[bin].im) - want16), 16.0) << bin;
        const std::complex<double> want32 = direct(in32, bin, 1);
        EXPECT_LT(std::abs(std::complex<double>(out32[bin].re, out32[bin].im) - want32), 16.0) << bin;
    }
    // A tone on one bin comes out at its amplitude, with nothing beside it.
    for (int k = 0; k < N; ++k) {
        const double phase = 2 * Pi * 7 * k / N;
        in16[k] = {static_cast<std::int16_t>(std::lround(32000 * std::cos(phase))),
                   static_cast<std::int16_t>(std::lround(32000 * std::sin(phase)))};
    }
    FftPlan16Fwd2000(std::span<const Q15Pair, N>(in16), std::span<Q15Pair, N>(out16));
    EXPECT_NEAR(out16[7].re, 32000, 32);
    EXPECT_LE(std::abs(out16[7].im) + std::abs(out16[8].re) + std::abs(out16[8].im), 8);
}

TEST_F(Fft, StoredAndGeneratedWindows) {
    const std::int16_t* hanning = FftWindowMatrix[WindowHanning][FftMode1000];
    EXPECT_EQ((std::vector<int>{hanning[0], hanning[1], hanning[2], hanning[3], hanning[250], hanning[500]}),
              (std::vector<int>{0, 0, 1, 3, 16384, 32767}));
    const std::int16_t* hamming = FftWindowMatrix[WindowHamming][FftMode1000];
    EXPECT_EQ(hamming[0], 2621);
    EXPECT_EQ(hamming[1], 2622);
    EXPECT_EQ(Fft_WindowCoefficient(hamming, 1000, 999), hamming[1]);
    EXPECT_EQ(FftWindowMatrix[WindowHanning][2], nullptr);
    EXPECT_EQ(FftWindowMatrix[WindowFifth][FftMode1000], nullptr);

    FftWindowTable* table = Fft_CreateWindowTable(99'000, true);
    EXPECT_EQ(Fft_FillWindowTable(table, WindowHamming, 1000), 0);
    EXPECT_EQ(table->values[0], 2621);
    EXPECT_EQ(table->values[1], 2621);  // truncated, where the stored table rounds
    EXPECT_EQ(Fft_FillWindowTable(table, WindowHamming, 1000), 0);
    EXPECT_EQ(Fft_FillWindowTable(table, WindowRectangular, 1000), 1);
    EXPECT_EQ(Fft_FillWindowTable(table, WindowHanning, 100'000), 1);
    EXPECT_EQ(Fft_FillWindowTable(table, WindowHanning, 0), 1);
    delete[] table->values;  // the engine's own tables live for the whole run
    delete[] table;
}

// The float windowing steps four points at a time; every point, also of a last short step and of the half read
// backwards, is the coefficient times the centred sample.
TEST_F(Fft, FloatWindowingCoversEveryPoint) {
    const std::int16_t* hanning = FftWindowMatrix[WindowHanning][FftMode1000];
    for (std::uint32_t n : {1000u, 998u, 7u}) {
        std::vector<Code> samples(n);
        for (std::uint32_t k = 0; k < n; ++k) samples[k] = static_cast<Code>(k * 37 % 256);
        constexpr int Offset = -20;
        std::vector<float> windowed(n, -1), constant(n, -1);
        Fft_WindowTableFloat(samples.data(), hanning, windowed.data(), n, Offset);
        Fft_WindowConstFloat(samples.data(), &hanning[500], constant.data(), n, Offset);
        for (std::uint32_t k = 0; k < n; ++k) {
            const int centred = samples[k] - (Offset + CentreCode);
            ASSERT_EQ(windowed[k], static_cast<float>(Fft_WindowCoefficient(hanning, n, k) * centred)) << n << " " << k;
            ASSERT_EQ(constant[k], static_cast<float>(WindowFull * centred)) << n << " " << k;
        }
    }
}

TEST_F(Fft, NothingRunsWithoutATableOrATransform) {
    FftObject object = *FftMainObject;
    Fft_SetLength(object, FftMode10k, FftMode10k);
    const std::vector<Code> samples = Sine(10'000, 100, 1, 1);
    object.output[3] = {7, 7};
    Fft_Run(object, WindowFifth, samples.data(), 0);
    EXPECT_EQ(object.output[3], FftBin(7, 7));
    Fft_SetLength(object, 4, 4);
    Fft_Run(object, WindowHanning, samples.data(), 0);
    EXPECT_EQ(object.output[3], FftBin(7, 7));
}

// A 1 V rms sine on a bin centre reads 0 dB, at 20 dB a division, whatever the window and the length.
TEST_F(Fft, SineOnABinCentreReadsZeroDecibels) {
    for (std::uint16_t mode : {FftMode10k, FftMode100k, FftMode1M}) {
        const std::uint32_t n = FftLengthPoints[mode];
        const std::uint32_t bin = n / 40;
        const std::vector<Code> samples = Sine(n, bin, 1, 1);
        for (std::uint16_t window : {WindowHanning, WindowRectangular, WindowHamming, WindowBlackman}) {
            FftObject& object = *FftMainObject;
            Fft_SetLength(object, mode, mode);
            Fft_Run(object, window, samples.data(), 0);
            std::vector<std::uint16_t> codes(n / 2 + 1);
            const FftLevelScale level{.voltsPerDiv = 1, .window = window};
            Fft_LevelDbMain({object.output, n / 2 + 1}, codes, n / 2 + 1, level, Fft_CorrectionIndex(object, window));
            EXPECT_NEAR(codes[bin], CentreCode, 2) << n << " points, window " << window;
            EXPECT_LT(codes[bin / 2], CentreCode - 50) << n << " points, window " << window;

            float volts = 0;
            Fft_AmplitudeAtBin(object, 1, window, bin, volts);
            EXPECT_NEAR(volts, 1, 0.02) << n << " points, window " << window;
        }
    }
}

TEST_F(Fft, LinearLevelsAndTheEdges) {
    FftObject& object = *FftMainObject;
    Fft_SetLength(object, FftMode10k, FftMode10k);
    const std::vector<Code> samples = Sine(10'000, 250, 1, 1);
    Fft_Run(object, WindowHanning, samples.data(), 0);
    std::vector<std::uint16_t> codes(5001);
    // 1 V rms at 1 V a division is one division above the 0 V line.
    const FftLevelScale linear{.voltsPerDiv = 1, .scale = 8};
    Fft_LevelLinearMain({object.output, 5001}, codes, 5001, linear, Fft_CorrectionIndex(object, WindowHanning));
    EXPECT_NEAR(codes[250], CentreCode + CodesPerDivision, 1);

    // A DC or Nyquist bin of nothing has level 0 and lies on the 0 dB line; a middle bin of no power at the bottom.
    std::vector<FftBin> silent(5001);
    Fft_LevelDbMain(silent, codes, 5001, {.voltsPerDiv = 1}, 5);
    EXPECT_EQ(codes[0], CentreCode);
    EXPECT_EQ(codes[1], 0);
    EXPECT_EQ(codes[5000], CentreCode);
    float db = 0;
    FftObject quiet = object;
    quiet.output = silent.data();
    Fft_AmplitudeDbAtBin(quiet, 1, WindowHanning, 10, db);
    EXPECT_EQ(db, -150);
    EXPECT_EQ(Fft_AmplitudeDbAtBin(quiet, 1, WindowHanning, 5001, db), 1);

    // Fewer codes than bins: count + 1 are written, and the Nyquist bin is not.
    std::vector<std::uint16_t> few(12, 999);
    Fft_LevelDbMain({object.output, 5001}, few, 10, {.voltsPerDiv = 1}, 5);
    EXPECT_NE(few[10], 999);
    EXPECT_EQ(few[11], 999);
}

// A bin of no power has level 0 on the other decibel paths: the correction of its kind of bin still applies, so it lies
// where the 0 dB line and the correction put it, lifted with a raised line.
TEST(FftLevels, BinsOfNoPowerHaveLevelZeroOnTheOtherDecibelPaths) {
    const std::vector<FftBin> silent(501);
    const std::vector<Q31Pair> silentZoom(500);
    const struct {
        int position;
        std::uint16_t mainEdge, mainMiddle, zoomDc, zoomMiddle, mathZoomDc, mathZoomMiddle;
    } cases[] = {
        // 12.5 x -10.925 + 128 is below the bottom; the zoom path's t = 2 (1024 + 3072 - 4457) and -6559 + 6144
        // round to -9 and -5 codes; 128 - 12.5 x 8.4058 is 22.9.
        {0, 128, 0, 119, 123, 128, 22},
        {300, 255, 255, 255, 255, 255, 255},
        {-60, 68, 0, 59, 63, 68, 0},
    };
    for (const auto& c : cases) {
        std::vector<std::uint16_t> codes(500, 999);
        Fft_LevelDbMathMain(silent, codes, 500, {.voltsPerDiv = 1, .position = c.position}, 0);
        EXPECT_EQ(codes[0], c.mainEdge) << c.position;
        EXPECT_EQ(codes[1], c.mainMiddle) << c.position;
        EXPECT_EQ(codes[499], c.mainEdge) << c.position;
        const ZoomLevelScale zoom{.verticalIndex = 13, .probeIndex = 18, .voltsPerDiv = 1, .position = c.position};
        codes.assign(500, 999);
        Fft_LevelDbZoom(silentZoom, codes, 0, zoom, 0);
        EXPECT_EQ(codes[0], c.zoomDc) << c.position;
        EXPECT_EQ(codes[1], c.zoomMiddle) << c.position;
        codes.assign(500, 999);
        Fft_LevelDbMathZoom(silentZoom, codes, 0, zoom, 0);
        EXPECT_EQ(codes[0], c.mathZoomDc) << c.position;
        EXPECT_EQ(codes[1], c.mathZoomMiddle) << c.position;
    }
}

TEST_F(Fft, FastLogarithm) {
    for (float y : {1e-12f, 0.37f, 1.0f, 2.0f, 1234.5f, 8.39e18f}) EXPECT_NEAR(Fft_FastLog10(y), std::log10(y), 2e-6);
}

struct SpanCase {
    std::uint16_t mode;
    std::uint32_t index;
    std::uint8_t expectedIndex;
    float binsPerPoint;
    int lowest, highest;
};

TEST(FftSpan, TablesLimitIndexAndPosition) {
    for (const SpanCase& c :
         {SpanCase{FftMode10k, 9, 4, 0.2f, -12499, 12500}, SpanCase{FftMode1M, 0, 0, 500, -499, 500}}) {
        FftSpan span;
        Fft_InitSpan(span, c.index, -99'999'999, c.mode);
        EXPECT_EQ(span.spanIndex, c.expectedIndex);
        EXPECT_FLOAT_EQ(span.binsPerPoint, c.binsPerPoint);
        EXPECT_EQ(span.position, c.lowest);
        Fft_SetObjectPosition(span, 99'999'999, false);
        EXPECT_EQ(span.position, c.highest);
    }
    FftSpan span;
    Fft_InitSpan(span, 0, 100, FftMode10k);
    Fft_SetSpanIndex(span, 2, FftMode10k);  // zoom 1 to 5: the same frequency stays in the centre
    EXPECT_EQ(span.position, 500);

    Fft_InitSpan(span, 3, 77, FftMode1000);  // no table: stored as given
    Fft_SetObjectPosition(span, 5, false);
    EXPECT_EQ(span.position, 77);
    EXPECT_EQ(span.spanIndex, 3);

    Fft_InitSpan(FftSpanMain, 0, 0, FftMode100k);
    EXPECT_EQ(Fft_GetMaxSpanIndex(), 5);

    const FftSpan created = Fft_CreateSpan(FftMode10k);  // index 1, the centre of the spectrum
    EXPECT_EQ(created.spanIndex, 1);
    EXPECT_FLOAT_EQ(created.zoom, 2);
    EXPECT_FLOAT_EQ(created.binsPerPoint, 2.5f);
    EXPECT_EQ(created.position, 0);
}

// The band zoom writes each point's bin at the point's own place; a band from 0 Hz counts the DC bin's real part
// only, a sweep already under way goes on after its points, and nothing is written past the trace. Only the first
// state, with its band zoom made, is served.
TEST(FftPower, SpectrumTraceFromTheSweepsFirstPoint) {
    const std::vector<FftBin> bins{{7, 7}, {3, 4}, {1, 2}, {0, 5}, {2, 0}};
    FftObject object;
    FftBandZoom zoom{.object = &object};
    FftBandZoom* const savedZoom = FftBandZoomList[0];
    FftBandZoomList[0] = &zoom;
    struct Case {
        float start;
        std::int32_t startIndex, sweepPoints, count;
        std::vector<float> expected;
    };
    for (const Case& c : {Case{100, 1, 0, 3, {-1, 25, 5, 25, -1}}, Case{0, 0, 0, 3, {49, 25, 5, -1, -1}},
                          Case{-50, 2, 0, 3, {-1, -1, 1, 25, 4}}, Case{100, 3, 0, 3, {-1, -1, -1, 25, 4}},
                          Case{100, 1, 2, 3, {-1, -1, -1, 25, 4}}}) {
        SpectrumState state;
        state.start = c.start;
        state.startIndex = c.startIndex;
        state.sweepPoints = c.sweepPoints;
        std::vector<float> out(5, -1);
        Fft_PowerOfSpectrumTrace(&state, bins, out, c.count);
        EXPECT_EQ(out, c.expected) << c.start << " from " << c.startIndex;
    }
    std::vector<float> untouched(3, -1);
    Fft_PowerOfSpectrumTrace(nullptr, bins, untouched, 3);
    EXPECT_EQ(untouched, std::vector<float>(3, -1));
    SpectrumState second;
    second.instance = 1;
    Fft_PowerOfSpectrumTrace(&second, bins, untouched, 3);
    EXPECT_EQ(untouched, std::vector<float>(3, -1)) << "a second state";
    SpectrumState first;
    zoom.object = nullptr;
    Fft_PowerOfSpectrumTrace(&first, bins, untouched, 3);
    EXPECT_EQ(untouched, std::vector<float>(3, -1)) << "a band zoom without its object";
    FftBandZoomList[0] = nullptr;
    Fft_PowerOfSpectrumTrace(&first, bins, untouched, 3);
    EXPECT_EQ(untouched, std::vector<float>(3, -1)) << "no band zoom";
    FftBandZoomList[0] = savedZoom;
}

TEST(FftZoomState, StartAndCountFollowPosition) {
    FftZoomState state;
    struct Case {
        std::uint8_t index;
        int position, start, count, stored;
    };
    for (const Case& c : {Case{0, 0, 0, 1000, 0}, Case{1, 0, 500, 1000, 0}, Case{1, 1000, 1500, 500, 1000},
                          Case{4, -99'999, 0, 501, -9999}}) {
        Fft_SetZoomIndex(&state, c.index, c.position);
        EXPECT_EQ(state.start, c.start);
        EXPECT_EQ(state.count, c.count);
        EXPECT_EQ(state.position, c.stored);
    }
    Fft_SetZoomIndex(&state, 0, 100);
    const float step = state.step;
    Fft_ChangeZoomIndex(&state, 1);
    EXPECT_EQ(state.position, 200);
    EXPECT_FLOAT_EQ(state.step, step / 2);
    Fft_SetZoomIndex(&state, 255, 0);
    Fft_SetZoomIndex(&state, 5, 0);
    EXPECT_EQ(state.zoomIndex, 1);
}

// The zoom transform of the 1000-point record puts a 1 V rms sine near 0 dB at its grid point, in every window.
// Only the standard length mode raises the zoom-transform flag; a long record's span index beyond the zoom
// transform's five leaves the zoom state's index, which the settings then take back.
TEST_F(Fft, LengthModeSetsTheZoomFlagAndTakesBackTheSpan) {
    const MathSettingsRecord kept = MathSettings;
    Fft_SetZoomIndex(FftMathZoom->zoom, 2, 0);
    MathSettings.fftSpanIndex = 7;
    MathSettings.fftHorizontalPosition = 0;
    Fft_SetLengthMode(FftMode1000);
    EXPECT_TRUE(FftZoomActive);
    EXPECT_EQ(MathSettings.fftSpanIndex, 2);
    Fft_SetLengthMode(FftMode10k);
    EXPECT_FALSE(FftZoomActive);
    EXPECT_EQ(MathSettings.fftLengthMode, FftMode10k);
    Fft_SetLengthMode(10);
    EXPECT_EQ(MathSettings.fftLengthMode, FftMode10k);
    Fft_SetLengthMode(FftMode1000);
    MathSettings = kept;
}

// A centre frequency typed in for the standard transform places the zoom at that point less half the span, and only
// then drops the fraction: a centre left of the span's middle lands on the point towards it.
TEST_F(Fft, ACentreFrequencyPlacesTheZoomTransformAtItsWholePoint) {
    const MathSettingsRecord kept = MathSettings;
    MathSettings.fftSpanIndex = 4;  // 20X: a multiplier of 40, half a span of 10,000 points
    MathSettings.fftHorizontalPosition = 0;
    Fft_SetLengthMode(FftMode1000);
    ASSERT_TRUE(FftZoomActive);
    const float perPoint = Cursor_GetFftHzPerPoint();
    ASSERT_GT(perPoint, 0);
    for (const auto& [point, position] : {std::pair{100.75f, -9898}, std::pair{10'200.75f, 201}}) {
        Fft_SetCentreFrequency(point * perPoint);
        EXPECT_EQ(MathSettings.fftHorizontalPosition, position) << "point " << point;
    }
    MathSettings = kept;
    Fft_SetLengthMode(MathSettings.fftLengthMode);
}

TEST_F(Fft, ZoomTransformFindsTheTone) {
    FftZoomUnit& unit = *FftMathZoom;
    const std::vector<Code> samples = Sine(1000, 100, 1, 1);
    for (std::uint16_t window : {WindowHanning, WindowRectangular, WindowHamming, WindowBlackman}) {
        Fft_SetZoomIndex(unit.zoom, 0, 0);  // Z = 2: 1000 grid points from DC to half the sample rate
        Fft_RunZoom(unit, window, samples.data(), 0);
        std::vector<std::uint16_t> codes(unit.zoom->count);
        const ZoomLevelScale level{.verticalIndex = 10, .probeIndex = 9};
        Fft_LevelDbZoom({ZoomOutput(unit), unit.zoom->count}, codes, unit.zoom->start, level,
                        Fft_CorrectionIndex(*unit.object, window));
        EXPECT_NEAR(codes[200], CentreCode, 3) << "window " << window;
        EXPECT_LT(codes[120], CentreCode - 25) << "window " << window;
    }
}

// The zoom transform of the edit function levels its record at the function's own scale, as the main path does: the
// same codes at ten times the volts a division read 20 dB higher.
TEST_F(Fft, TheZoomTransformOfTheEditFunctionIsLevelledAtItsScale) {
    const MathSettingsRecord savedMath = MathSettings;
    const bool savedZoom = FftZoomActive;
    FftZoomActive = true;
    MathSettings.fftSource = EditFunctionSource;
    MathSettings.fftUnit = FftUnit::Decibel;
    MathSettings.fftWindow = FftWindow::Hanning;
    MathSettings.fftDbScaleIndex = 1;  // 10 dB a division: 2.5 codes a dB
    MathSettings.fftPosition = 0;
    MathSettings.funcOperator = MathOperation::Plus;
    Fft_SetZoomIndex(FftMathZoom->zoom, 0, 0);
    MathSettings.fftSpanIndex = 0;
    MathSettings.fftHorizontalPosition = 0;
    const std::vector<Code> samples = Sine(1000, 100, 1, 1);
    const MathOperands operands{.a = {.zero = CentreCode}};
    std::vector<std::uint16_t> codes(FftMathZoom->zoom->count);
    for (const auto& [row, level] : {std::pair{8, CentreCode}, std::pair{11, CentreCode + 50}}) {
        MathSettings.funcScaleIndex = static_cast<std::uint8_t>(row);  // 1 V and 10 V a division
        Math_FftToScreen(samples, samples, codes, operands);
        EXPECT_NEAR(codes[200], level, 3) << "row " << row;
    }
    FftZoomActive = savedZoom;
    MathSettings = savedMath;
}

}  // namespace

// The edit function's volts a division as the FFT levels take them: the float lists are its scale rows, 2 mV .. 1 kV
// for plus and minus and 2 pV .. 100 MV for multiply and divide, and each fixed-point pair of the zoom path is its
// row to a part in a hundred, up to the last row that the scale of a product takes.
TEST(FftEditFunctionVolts, PairsFollowTheScaleLists) {
    const auto series = [](double first, int row) {
        constexpr std::array<double, 3> Steps{1, 2.5, 5};  // from a 2: 2, 5, 10, 20, ...
        return first * Steps[static_cast<std::size_t>(row % 3)] * std::pow(10.0, row / 3);
    };
    for (const auto& [multiplyDivide, rows, first] : {std::tuple{false, 18, 0.002}, std::tuple{true, 60, 2e-12}}) {
        const std::span<const float> list =
            multiplyDivide ? std::span<const float>(FftFuncVoltsMulDiv) : std::span<const float>(FftFuncVoltsAddSub);
        ASSERT_EQ(list.size(), static_cast<std::size_t>(rows));
        for (int row = 0; row < rows; ++row) {
            EXPECT_FLOAT_EQ(list[static_cast<std::size_t>(row)], static_cast<float>(series(first, row))) << row;
            EXPECT_FLOAT_EQ(list[static_cast<std::size_t>(row)],
                            multiplyDivide ? Math_ScaleValue(row) : Math_VoltsScale(row))
                << "the function's own scale, row " << row;
            const auto pair = Fft_EditFunctionVolts(multiplyDivide, row);
            ASSERT_TRUE(pair) << row;
            EXPECT_LT(pair->mantissa, 1 << 16) << row;
            const double volts = pair->mantissa / std::ldexp(1.0, pair->shift);
            EXPECT_NEAR(volts / series(first, row), 1.0, 0.01) << multiplyDivide << " row " << row;
        }
        EXPECT_FALSE(Fft_EditFunctionVolts(multiplyDivide, rows));
        EXPECT_FALSE(Fft_EditFunctionVolts(multiplyDivide, -1));
    }
}

// An object of a length the engine does not know cannot be made: the program stops with a failure status, which a
// supervisor can tell from a normal end.
TEST(FftObjectDeathTest, ALengthModeAboveTheTableStopsTheProgramWithAFailure) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(Fft_CreateObject(0, FftInput::Real, FftLengthModeCount), testing::ExitedWithCode(EXIT_FAILURE),
                "Fft_CreateObject");
}
