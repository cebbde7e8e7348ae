#include "scope/math/spectrum_traces.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "base/casts.h"
#include "scope/math/fft_engine.h"
#include "scope/math/math_stage.h"
#include "scope/math/spectrum_process.h"

namespace {

TEST(SpectrumTraces, HoldsKeepTheirExtremes) {
    std::vector<float> held(3);
    Spec_HoldValues(true, std::vector<float>{1, 5, 3}.data(), held.data(), HoldKind::Maximum, 3);
    EXPECT_EQ(held, (std::vector<float>{1, 5, 3}));
    Spec_HoldValues(false, std::vector<float>{2, 4, 3}.data(), held.data(), HoldKind::Maximum, 3);
    EXPECT_EQ(held, (std::vector<float>{2, 5, 3}));
    Spec_HoldValues(false, std::vector<float>{0, 9, 9}.data(), held.data(), HoldKind::Minimum, 3);
    EXPECT_EQ(held, (std::vector<float>{0, 5, 3}));
}

// The weights of new passes are 1/2, 1/3, ... up to 1/N, and stay there.
TEST(SpectrumTraces, AverageSettlesAtItsLength) {
    float average = 0;
    Spec_AverageValues(true, std::vector<float>{0}.data(), &average, 4, 1);
    const float one = 1;
    for (float expected : {1 / 2.0f, 2 / 3.0f, 0.75f, 0.8125f}) {  // the last one weighs 1/4 again
        Spec_AverageValues(false, &one, &average, 4, 1);
        EXPECT_NEAR(average, expected, 1e-6);
    }
}

TEST(SpectrumTraces, DetectorsReduceGroupsToPoints) {
    auto state = Spec_CreateState(SpecAllTraces | SpecMaxFollowsRate, 1e9f, 1000, 0);
    Spec_SetSpanValue(*state, 25e6f);
    Spec_SetCentre(*state, 25e6f);
    Spec_SetRbwValue(*state, 5e3f);  // five evaluated points a display point
    Spec_SetTraceShownMask(*state, 0, true);
    state->sweepPoints = 2500;  // half a pass
    std::copy_n(std::vector<float>{3, 7, 7, 2, 1, 1, 2, 3, 4, 5}.begin(), 10, state->data[0].begin());

    SpectrumTrace& trace = *Spec_GetTrace(*state, 0);
    Spec_DetectPoints(*state, 0, SpectrumDetector::PositivePeak);
    EXPECT_EQ(trace.value[0], 7);
    EXPECT_FLOAT_EQ(trace.freq[0], state->start + 1 * state->rbw);  // the first of the equal peaks
    EXPECT_EQ(trace.count, 500u);
    EXPECT_EQ(trace.capacity, 1000u);
    EXPECT_FLOAT_EQ(trace.freq[999], state->start + (2500 + 499 * 5) * state->rbw);
    Spec_DetectPoints(*state, 0, SpectrumDetector::Average);
    EXPECT_FLOAT_EQ(trace.value[1], 3);
    EXPECT_FLOAT_EQ(trace.freq[1], state->start + 5 * state->rbw);
    Spec_DetectPoints(*state, 0, SpectrumDetector::NegativePeak);
    EXPECT_EQ(trace.value[0], 1);
    Spec_DetectPoints(*state, 0, SpectrumDetector::Sample);
    EXPECT_EQ(trace.value[1], 1);
}

TEST(SpectrumTraces, PassesCombineIntoTheShownTraces) {
    auto state = Spec_CreateState(SpecAllTraces | SpecMaxFollowsRate, 1e9f, 1000, SpecRestartTraces);
    Spec_SetSpanValue(*state, 25e6f);
    Spec_SetRbwValue(*state, 25e3f);
    for (std::uint32_t trace = 0; trace < 4; ++trace) Spec_SetTraceShownMask(*state, trace, true);
    state->sweepPoints = 1000;
    std::vector<float> pass(1000, 4);
    const auto update = [&](float level) {
        std::fill(pass.begin(), pass.end(), level);
        std::copy(pass.begin(), pass.end(), state->data[0].begin());
        Spec_UpdateTraces(*state, pass.data(), 0, 1000);
        state->flags &= ~SpecRestartTraces;
        for (auto& trace : state->traces) trace->flags &= ~1;
    };
    update(4);
    update(2);
    update(6);
    EXPECT_EQ(Spec_GetTrace(*state, 0)->value[10], 6);  // normal: the last pass
    EXPECT_EQ(Spec_GetTrace(*state, 1)->value[10], 6);
    EXPECT_EQ(Spec_GetTrace(*state, 2)->value[10], 2);
    EXPECT_NEAR(Spec_GetTrace(*state, 3)->value[10], 4, 1e-5);  // (4 + 2 + 6) / 3
}

TEST(SpectrumTraces, ScreenAveraging) {
    std::uint16_t code = 100, accumulator = 0;
    Spec_AverageScreenPoints(true, &code, &accumulator, 4, 1);
    EXPECT_EQ(accumulator, 1500);
    code = 116;
    Spec_AverageScreenPoints(false, &code, &accumulator, 4, 1);
    EXPECT_EQ(code, 101);
    EXPECT_EQ(accumulator, 1515);
}

}  // namespace

namespace {

// The band zoom that the converters take their corrections from: the first state's, with its object, of the
// 1000-point class.
struct ConversionFixture {
    ConversionFixture() { FftBandZoomList[0] = &zoom; }
    ~ConversionFixture() { FftBandZoomList[0] = saved; }
    FftObject object{.sizeClass = 0};
    FftBandZoom zoom{.object = &object};
    FftBandZoom* saved = FftBandZoomList[0];
};

// A state on CH1 with a rectangular window that the converters serve, and the power that shows `bels` above 1 V rms
// at its points other than 0 Hz (or at 0 Hz), and the power of `volts` rms there.
struct ConvertedState {
    ConvertedState() {
        state->instance = 0;
        state->source = 0;
        state->window = FftWindow::Rectangular;
    }
    float voltsPerDiv() const { return Math_SourceVoltsPerDiv(TraceSource::Ch1); }
    SpectrumCorrection correction() const { return Spec_CorrectionOf(Index(FftWindow::Rectangular), 0, 0, 0); }
    float powerOfBels(double bels, bool atDc = false) const {
        const double shift = atDc ? correction().dc : -correction().bin;
        return static_cast<float>(std::pow(10.0, bels + shift) / (voltsPerDiv() * voltsPerDiv()));
    }
    float powerOfVolts(double volts) const {
        const double root = volts / (voltsPerDiv() * correction().binFactor);
        return static_cast<float>(root * root);
    }
    std::unique_ptr<SpectrumState> state = Spec_CreateState(SpecAllTraces | SpecMaxFollowsRate, 1e9f, 1000, 0);
};

// Levels to codes: 12.5 codes a bel at 20 dB a division, the trace's position above the centre.
TEST(SpectrumUnits, DecibelsAndVolts) {
    ConversionFixture zoom;
    ConvertedState converted;
    SpectrumState& state = *converted.state;
    state.start = 1e6f;  // no 0 Hz point
    SpectrumTrace& trace = *Spec_GetTrace(state, 0);
    trace.first = 0;
    trace.count = 3;
    trace.value[0] = 0;                            // nothing: the floor, -150 dB
    trace.value[1] = converted.powerOfBels(0.04);  // 0.4 dBV
    trace.value[2] = converted.powerOfVolts(1.0);  // 1 V rms

    SpecTraceHandlers[Index(SpectrumUnit::DbV)](&state, &trace, 0, 0);
    EXPECT_EQ(trace.screen[0], 0);  // 128 - 187.5, clamped
    EXPECT_EQ(trace.screen[1], 128);
    SpecTraceHandlers[Index(SpectrumUnit::DbM)](&state, &trace, 0, 0);
    EXPECT_EQ(trace.screen[1], 144);  // 13.01 dB above: 16.26 codes more, cut
    EXPECT_EQ(trace.screen[0], 0);
    SpecTraceHandlers[Index(SpectrumUnit::VoltsRms)](&state, &trace, 8, 0);  // 1 V a division
    EXPECT_EQ(trace.screen[2], 128 + 25);
    EXPECT_EQ(trace.screen[0], 128);  // rounded to the nearest code: 0 V
}

// A band from 0 Hz takes its first value with the correction of the 0 Hz point; a band above it takes none so.
TEST(SpectrumUnits, OnlyThe0HzPointTakesTheDcCorrection) {
    ConversionFixture zoom;
    ConvertedState converted;
    SpectrumState& state = *converted.state;
    SpectrumTrace& trace = *Spec_GetTrace(state, 0);
    trace.first = 0;
    trace.count = 2;
    trace.value[0] = converted.powerOfBels(1.06, true);
    trace.value[1] = converted.powerOfBels(1.06);
    for (const float start : {0.0f, 1.0f}) {
        state.start = start;
        Spec_ConvertTraceDbv(&state, &trace, 0, 0);
        EXPECT_EQ(trace.screen[1], 141) << start;  // 10.6 dBV at 20 dB a division
        if (start <= 0)
            EXPECT_EQ(trace.screen[0], 141);
        else
            EXPECT_NE(trace.screen[0], 141);
    }
}

// Only the first state, with its band zoom and the zoom's object, is converted: otherwise nothing is written.
TEST(SpectrumUnits, NothingIsWrittenWithoutTheFirstStatesBandZoom) {
    ConversionFixture zoom;
    ConvertedState converted;
    SpectrumState& state = *converted.state;
    SpectrumTrace& trace = *Spec_GetTrace(state, 0);
    trace.first = 0;
    trace.count = 1;
    trace.value[0] = converted.powerOfBels(0.04);
    constexpr std::uint16_t Untouched = 77;
    const auto unchanged = [&](const char* what) {
        trace.screen[0] = Untouched;
        for (const SpecTraceConverter convert : SpecTraceHandlers) convert(&state, &trace, 0, 0);
        EXPECT_EQ(trace.screen[0], Untouched) << what;
    };
    state.instance = 1;
    unchanged("a second state");
    state.instance = 0;
    zoom.zoom.object = nullptr;
    unchanged("a band zoom without its object");
    FftBandZoomList[0] = nullptr;
    unchanged("no band zoom");
    for (const SpecTraceConverter convert : SpecTraceHandlers) {
        convert(nullptr, &trace, 0, 0);
        convert(&state, nullptr, 0, 0);
    }
}

}  // namespace

namespace {

// A state on span 10 kHz about 10 kHz, one evaluated point a display point, 10 Hz apart; its normal trace shown.
std::unique_ptr<SpectrumState> GridState(float centre = 10e3f, float span = 10e3f) {
    auto state = Spec_CreateState(SpecAllTraces | SpecMaxFollowsRate, 1e6f, 1000, 0);
    Spec_SetSpanValue(*state, span);
    Spec_SetCentre(*state, centre);
    Spec_SetRbwValue(*state, span / 1000);
    Spec_SetTraceShownMask(*state, 0, true);
    return state;
}

// A held trace of codes rising by one a point from 50, all 1000 valid.
void FillRamp(SpectrumTrace& held) {
    held.sweeps = 1;
    held.capacity = held.count = 1000;
    for (int i = 0; i < 1000; ++i) held.screen[static_cast<std::size_t>(i)] = static_cast<std::uint16_t>(50 + i / 10);
}

std::unique_ptr<SpectrumTrace> RampTrace() {
    std::uint32_t used = 0;
    auto held = Spec_CreateTrace(0, 1000, {}, used, SpecTraceAllParts);
    FillRamp(*held);
    return held;
}

// A held trace keeps the position of the stop; the converters draw it at the position of the trace it stands for now.
TEST(SpectrumUnits, AHeldTraceIsDrawnAtThePositionOfTheTraceItStandsFor) {
    ConversionFixture zoom;
    ConvertedState converted;
    SpectrumState& state = *converted.state;
    state.start = 1e6f;
    SpectrumTrace& held = *Spec_GetTrace(state, 0);
    held.first = 0;
    held.count = 2;
    struct Case {
        SpectrumUnit unit;
        int scale;
        float values[2];
        std::uint16_t codes[2];
    };
    // Held at -20 codes, drawn at +10, so that 0 dBV and 0 V lie at 138: at 10 dB a division and at 1 V a division.
    for (const Case& c :
         {Case{SpectrumUnit::DbV, 1, {converted.powerOfBels(-1.396), converted.powerOfBels(0.004)}, {103, 138}},
          Case{SpectrumUnit::VoltsRms, 8, {converted.powerOfVolts(0.2), converted.powerOfVolts(1.0)}, {143, 163}}}) {
        held.position = -20;
        held.value[0] = c.values[0];
        held.value[1] = c.values[1];
        SpecTraceHandlers[Index(c.unit)](&state, &held, c.scale, 30);
        EXPECT_EQ(held.screen[0], c.codes[0]) << Index(c.unit);
        EXPECT_EQ(held.screen[1], c.codes[1]) << Index(c.unit);
        EXPECT_EQ(held.position, -20);  // the held record keeps the position of the stop
    }
}

}  // namespace

TEST(SpectrumTraces, AStoppedTraceIsMappedOntoTheNewGrid) {
    auto stopped = GridState();
    const SpecGrid grid = Spec_GridOf(*stopped);
    const auto mapOnto = [&](SpectrumState& current, const SpectrumTrace* held, std::uint32_t mode) {
        current.pixelRatio = current.decimation * current.rbw / grid.spacing();
        return Spec_ResampleTrace(*stopped, current, held, mode);
    };
    const std::unique_ptr<SpectrumTrace> ramp = RampTrace();
    const SpectrumTrace& held = *ramp;

    struct Case {
        float centre, span;
        std::uint32_t mode;
        std::uint32_t first, count;
        double codeAtFirst, codesPerPoint;
    };
    const Case cases[] = {
        {10e3f, 10e3f, SpecMapInside, 0, 1000, 50, 0.1},                 // the same grid
        {10e3f, 5e3f, SpecMapInside | SpecMapFiner, 0, 1000, 75, 0.05},  // the middle half, twice as fine
        {12.5e3f, 10e3f, SpecMapEndsInside, 0, 750, 75, 0.1},     // the stopped data ends three quarters of the way
        {7.5e3f, 10e3f, SpecMapBeginsInside, 250, 750, 50, 0.1},  // and here begins a quarter of the way in
    };
    for (const Case& c : cases) {
        auto current = GridState(c.centre, c.span);
        EXPECT_EQ(Acq_MapStoppedSpectrum(grid, *current, held), c.mode) << c.centre << " " << c.span;
        ASSERT_EQ(mapOnto(*current, &held, c.mode), 0);
        const SpectrumTrace& q = *current->traces[0];
        EXPECT_EQ(q.first, c.first);
        EXPECT_EQ(q.count, c.count);
        EXPECT_NEAR(q.screen[q.first], c.codeAtFirst, 1);
        EXPECT_NEAR(q.screen[q.first + 200], c.codeAtFirst + 200 * c.codesPerPoint, 1);
        EXPECT_FLOAT_EQ(q.freq[1] - q.freq[0], c.span / 1000);
        EXPECT_TRUE(q.flags & TraceNewCodes);
    }

    auto apart = GridState(30e3f, 10e3f);
    EXPECT_EQ(Acq_MapStoppedSpectrum(grid, *apart, held), 0u) << "no overlap";
    EXPECT_EQ(mapOnto(*apart, &held, 0), -1);
    EXPECT_EQ(mapOnto(*apart, nullptr, SpecMapInside), -1);
    // A finer grid reaching past both ends of the stopped data is not mapped: the current trace keeps its codes.
    const std::uint32_t kept = apart->traces[0]->count = 17;
    EXPECT_EQ(mapOnto(*apart, &held, SpecMapAround | SpecMapFiner), -1);
    EXPECT_EQ(apart->traces[0]->count, kept);
}

// Where the stopped data ends, the interpolator's margin mirrors it: before the first code the two after it, behind
// the last code the last one again and the one before it.
TEST(SpectrumTraces, TheEndsOfAStoppedTraceAreMirroredForTheInterpolator) {
    auto stopped = GridState();
    const SpecGrid grid = Spec_GridOf(*stopped);
    const auto mapOnto = [&](SpectrumState& current, const SpectrumTrace* held, std::uint32_t mode) {
        current.pixelRatio = current.decimation * current.rbw / grid.spacing();
        return Spec_ResampleTrace(*stopped, current, held, mode);
    };
    const std::unique_ptr<SpectrumTrace> ramp = RampTrace();
    SpectrumTrace& held = *ramp;
    held.first = 0;
    held.count = 4;
    std::copy_n(std::initializer_list<std::uint16_t>{10, 20, 40, 80}.begin(), 4, held.screen.begin());
    auto current = GridState(7.5e3f, 5e3f);  // from the same start, twice as fine
    const std::uint32_t mode = Acq_MapStoppedSpectrum(grid, *current, held);
    ASSERT_EQ(mapOnto(*current, &held, mode), 0);
    const SpectrumTrace& q = *current->traces[0];
    ASSERT_EQ(q.first, 0u);
    EXPECT_EQ(q.screen[1], 13);  // halfway between 10 and 20, with 20 mirrored before the 10
    EXPECT_EQ(q.screen[5], 61);  // halfway between 40 and 80, with 80 repeated behind the 80
}

// Onto a grid four times as fine, the four-point Lagrange cubic steps a quarter of a stopped point at a time: a quarter
// of the way up to a lone peak of 200 it gives 54.7 (a Catmull-Rom spline would give 45.3).
TEST(SpectrumTraces, AFinerGridTakesTheCubicResamplerFromItsFirstPoint) {
    auto stopped = GridState();  // 5 kHz to 15 kHz, 10 Hz apart
    const SpecGrid grid = Spec_GridOf(*stopped);
    struct Case {
        const char* name;
        float centre;
        std::uint32_t mode;
        std::uint32_t first, count;
        std::uint32_t peakPoint;  // the stopped point of the peak
    };
    const Case cases[] = {
        {"inside, read in place", 10e3f, SpecMapInside | SpecMapFiner, 0, 1000, 400},
        {"inside from the first point, mirrored start", 6.25e3f, SpecMapInside | SpecMapFiner, 0, 1000, 10},
        {"begins inside, mirrored start", 5.75e3f, SpecMapBeginsInside | SpecMapFiner, 200, 800, 10},
    };
    for (const Case& c : cases) {
        const std::unique_ptr<SpectrumTrace> trace = RampTrace();
        SpectrumTrace& held = *trace;
        std::fill_n(held.screen.begin(), 1000, std::uint16_t{0});
        held.screen[c.peakPoint] = 200;
        auto current = GridState(c.centre, 2.5e3f);
        ASSERT_EQ(Acq_MapStoppedSpectrum(grid, *current, held), c.mode) << c.name;
        current->pixelRatio = 0.25f;
        ASSERT_EQ(Spec_ResampleTrace(*stopped, *current, &held, c.mode), 0) << c.name;
        const SpectrumTrace& q = *current->traces[0];
        EXPECT_EQ(q.first, c.first) << c.name;
        EXPECT_EQ(q.count, c.count) << c.name;
        const float startPoint = (current->start - 5e3f) / 10;
        const auto peak = static_cast<std::size_t>((static_cast<float>(c.peakPoint) - startPoint) * 4);
        EXPECT_EQ(q.screen[peak], 200) << c.name;
        EXPECT_NEAR(q.screen[peak - 3], 54.7, 1) << c.name;
        EXPECT_EQ(q.screen[peak - 4], 0) << c.name;
        EXPECT_FLOAT_EQ(q.freq[1] - q.freq[0], 2.5f) << c.name;
    }
}

TEST(SpectrumTraces, CopiesOutRefuseTracesWithoutData) {
    auto state = GridState();
    SpectrumTrace& trace = *state->traces[0];
    std::vector<float> freq(1000);
    std::vector<std::uint16_t> codes(1000);
    std::uint32_t first = 7;
    EXPECT_EQ(Spec_GetTraceData(&trace, true, 0, freq, codes), -1) << "never had a pass";
    EXPECT_EQ(Spec_CopyTrace(state.get(), 0, freq, codes, &first), 0);
    EXPECT_EQ(first, 7u) << "nothing is written";
    EXPECT_EQ(Spec_CopyTrace(state.get(), 4, freq, codes, &first), -1);
    EXPECT_EQ(Spec_CopyTrace(nullptr, 0, freq, codes, &first), -1);

    FillRamp(trace);
    trace.first = 200;
    trace.count = 800;
    trace.freq[999] = 5;
    EXPECT_EQ(Spec_CopyTrace(state.get(), 0, freq, codes, &first), 800);
    EXPECT_EQ(first, 200u);
    EXPECT_EQ(codes[999], trace.screen[999]);
    EXPECT_EQ(freq[999], 5);

    float one = 0;
    std::uint16_t code = 0;
    EXPECT_EQ(Spec_GetTraceData(&trace, false, 999, {&one, 1}, {&code, 1}), 1);
    EXPECT_EQ(one, 5);
    EXPECT_EQ(Spec_GetTraceData(&trace, false, 1000, {&one, 1}, {&code, 1}), -1);
    EXPECT_EQ(Spec_GetTraceData(&trace, false, -1, {&one, 1}, {&code, 1}), -1);
    EXPECT_EQ(Spec_GetTraceData(&trace, false, 3, {}, {}), 0) << "nothing asked for";
}

TEST(SpectrumState, ProcessFlagsTakeOnlyTheirKinds) {
    auto state = GridState();
    const std::uint32_t before = state->config;
    Spec_SetProcessFlags(*state, 4, 1u << 4);
    EXPECT_EQ(state->config, before);
    Spec_SetProcessFlags(*state, 8, 1u << 8);
    EXPECT_TRUE(state->config & SpecSplitView);
    Spec_SetProcessFlags(*state, 8, 0);
    EXPECT_FALSE(state->config & SpecSplitView);
    Spec_SetProcessFlags(*state, 40, 1);
    EXPECT_EQ(state->config, before);
}

TEST(SpectrumState, TraceSettersIgnoreWhatTheyCannotTake) {
    auto state = GridState();
    SpectrumTrace* trace = state->traces[1];
    SpecTrace_SetDetector(trace, 1, 3);
    EXPECT_EQ(trace->detector[1], SpectrumDetector::Average);
    SpecTrace_SetDetector(trace, 1, 4);
    SpecTrace_SetDetector(trace, 2, 0);
    SpecTrace_SetDetector(nullptr, 0, 0);
    EXPECT_EQ(trace->detector[1], SpectrumDetector::Average);
    EXPECT_EQ(trace->detector[0], SpectrumDetector::PositivePeak) << "the automatic detector of max hold";
    SpecTrace_SetPosition(trace, -40);
    SpecTrace_SetPosition(nullptr, 9);
    EXPECT_EQ(trace->position, -40);
    state->selectedTrace = 3;
    EXPECT_EQ(Spec_GetSelectedTrace(state.get()), 3);
    EXPECT_EQ(Spec_GetSelectedTrace(nullptr), 0);
}
