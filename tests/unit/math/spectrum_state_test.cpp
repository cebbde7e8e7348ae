#include "scope/math/spectrum_state.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "scope/math/fft_engine.h"
#include "scope/math/spectrum_menus.h"
#include "scope/math/spectrum_process.h"
#include "scope/math/spectrum_settings.h"

namespace {

// The live state's form: all four traces, the maximum frequency at half the sample rate.
std::unique_ptr<SpectrumState> Live(float rate = 1e9f) {
    auto state = Spec_CreateState(SpecAllTraces | SpecMaxFollowsRate, rate, 1000, SpecPlanAgain);
    Spec_SetSpanValue(*state, 25e6f);
    Spec_SetCentre(*state, 25e6f);
    return state;
}

// The live state is made without a rate: it starts from the acquisition's fastest, 1 GSa/s.
TEST(SpectrumGrid, AStateWithoutARateStartsAtTheFastestSampleRate) {
    auto state = Spec_CreateState(SpecAllTraces | SpecMaxFollowsRate, 0, 1000, SpecPlanAgain);
    EXPECT_FLOAT_EQ(state->sampleRate, 1e9f);
    EXPECT_FLOAT_EQ(state->maxFrequency, 500e6f);
    EXPECT_FLOAT_EQ(state->maxRbw, 500e3f);
}

TEST(SpectrumGrid, TheRbwSetsTheDecimation) {
    auto state = Live();
    struct Case {
        float asked;
        int result;
        float decimation, rbw;
    };
    for (const Case& c : {Case{25e3f, 0, 1, 25e3f}, Case{5e3f, 0, 5, 5e3f}, Case{4e3f, 2, 5, 5e3f},
                          Case{25e6f / 5700, 0, 5, 5e3f}, Case{1e6f, 1, 1, 25e3f}}) {
        EXPECT_EQ(Spec_SetRbwValue(*state, c.asked), c.result) << c.asked;
        EXPECT_EQ(state->decimation, c.decimation) << c.asked;
        EXPECT_FLOAT_EQ(state->rbw, c.rbw) << c.asked;
        EXPECT_EQ(state->fftPoints, static_cast<std::uint32_t>(c.decimation * 1000));
    }
    Spec_SetRbwRatio(*state, 2);
    EXPECT_EQ(state->decimation, 5);
}

TEST(SpectrumGrid, StartAndStopKeepTheSpanAndTheCentre) {
    auto state = Live();
    EXPECT_FLOAT_EQ(state->start, 12.5e6f);
    EXPECT_FLOAT_EQ(state->stop, 37.5e6f);
    Spec_SetStop(*state, 25e6f);
    Spec_SetStart(*state, -500e6f);  // clamped to -250 MHz; the centre cannot go below 0 Hz
    EXPECT_FLOAT_EQ(state->span, 275e6f);
    EXPECT_FLOAT_EQ(state->centre, 0);
    EXPECT_FLOAT_EQ(state->start, -137.5e6f);
    EXPECT_FLOAT_EQ(state->stop, 137.5e6f);

    Spec_SetCentre(*state, 10e6f);
    Spec_SetStart(*state, state->stop - 200);  // the span is at least 1 kHz
    EXPECT_FLOAT_EQ(state->span, 1000);
    EXPECT_NEAR(state->stop - state->start, 1000, 32);  // single precision at 150 MHz
}

TEST(SpectrumGrid, RbwStepsStopAtTheEnds) {
    auto state = Live();
    float rbw = 0;
    Spec_SetRbwValue(*state, 25e3f);
    EXPECT_EQ(Spec_StepRbw(*state, rbw, 1), 1);
    EXPECT_FLOAT_EQ(rbw, 25e3f);
    Spec_SetRbwValue(*state, 5e3f);
    EXPECT_EQ(Spec_StepRbw(*state, rbw, -1), 2);
    Spec_SetRbwValue(*state, 25e6f / 4000);
    EXPECT_EQ(Spec_StepRbw(*state, rbw, -1), 0);
    EXPECT_FLOAT_EQ(rbw, 5e3f);
}

TEST(SpectrumGrid, TracesSelectionAndAverages) {
    auto some = Spec_CreateState(0b0101u << 3, 0, 1000, 0);
    EXPECT_NE(Spec_GetTrace(*some, 0), nullptr);
    EXPECT_EQ(Spec_GetTrace(*some, 1), nullptr);
    EXPECT_NE(Spec_GetTrace(*some, 2), nullptr);
    EXPECT_EQ(Spec_GetTrace(*some, 3), nullptr);
    EXPECT_EQ(Spec_GetTrace(*some, 4), nullptr);
    EXPECT_FLOAT_EQ(some->sampleRate, 1e9f);
    Spec_SetTraceShownMask(*some, 2, true);
    Spec_SetTraceShownMask(*some, 1, true);  // not enabled
    Spec_SetTraceShownMask(*some, 0, true);
    const std::span<const std::uint8_t> shown = Spec_ShownTraces(*some);
    EXPECT_EQ(std::vector<std::uint8_t>(shown.begin(), shown.end()), (std::vector<std::uint8_t>{0, 2}));
    Spec_SetAverageExponent(*some, 0);
    EXPECT_EQ(some->avgExponent, 1);
    Spec_SetAverageExponent(*some, 9);
    EXPECT_EQ(some->avgExponent, 8);

    auto live = Live();
    EXPECT_EQ(Spec_GetTrace(*live, 3)->screen.size(), 2000u);
    EXPECT_EQ(Spec_GetTrace(*live, 2)->detector[0], SpectrumDetector::NegativePeak);
}

// The RBW that the user reads: in the automatic mode the span over the ratio, whatever the grid took; with the
// window's noise bandwidth when asked.
TEST(SpectrumSettingsReadout, AutomaticRbwIsTheNominalOneOfTheRatio) {
    const SpectrumSettingsRecord saved = SpectrumSettings;
    SpectrumSettings.rbwManual = 0;
    SpectrumSettings.span = 25e6f;
    SpectrumSettings.ratioIndex = 2;
    SpectrumSettings.rbw = 123;
    SpectrumSettings.window = FftWindow::Hanning;
    float enbw = 0;
    EXPECT_FLOAT_EQ(Spec_GetRbwReadout(SpectrumSettings, &enbw), 5000);
    EXPECT_FLOAT_EQ(enbw, 7500);
    EXPECT_EQ(Spec_RbwText(), "5.000kHz");
    SpectrumSettings = saved;
}

// A record takes its arrays from the memory it is given, screen codes first, and only those its parts name; the
// average trace keeps twice as many codes.
TEST(SpectrumTraceRecord, ArraysAreCarvedInOrderByTheirParts) {
    alignas(float) std::array<std::byte, 24 * 10> memory{};
    struct Case {
        std::uint8_t index;
        std::uint32_t parts;
        std::uint32_t bytes;
        std::size_t screenCodes, freqAt, valueAt;  // offsets in bytes; 0 for an array that is not there
    };
    for (const Case& c :
         {Case{0, SpecTraceAllParts, 100, 10, 20, 60}, Case{3, SpecTraceAllParts, 120, 20, 40, 80},
          Case{1, SpecTraceFreq | SpecTraceValue, 80, 0, 0, 40}, Case{2, SpecTraceValue, 40, 0, 0, 0}}) {
        std::uint32_t used = 0;
        const auto trace = Spec_CreateTrace(c.index, 10, memory, used, c.parts);
        ASSERT_NE(trace, nullptr);
        EXPECT_EQ(used, c.bytes) << int{c.index};
        EXPECT_EQ(trace->screen.size(), c.screenCodes) << int{c.index};
        const auto offset = [&](const void* at) { return static_cast<const std::byte*>(at) - memory.data(); };
        if (c.screenCodes) {
            EXPECT_EQ(offset(trace->screen.data()), 0);
        }
        EXPECT_EQ(trace->freq.empty(), !(c.parts & SpecTraceFreq));
        if (!trace->freq.empty()) {
            EXPECT_EQ(offset(trace->freq.data()), static_cast<std::ptrdiff_t>(c.freqAt));
        }
        EXPECT_EQ(offset(trace->value.data()), static_cast<std::ptrdiff_t>(c.valueAt)) << int{c.index};
        EXPECT_EQ(trace->value.size(), 10u);
    }
}

// An odd count of screen codes is padded by one, so that the floats carved behind them start on a float's boundary.
TEST(SpectrumTraceRecord, FloatsBehindAnOddCountOfCodesStayAligned) {
    alignas(float) std::array<std::byte, 24 * 11> memory{};
    for (const std::uint32_t capacity : {11u, 12u}) {
        std::uint32_t used = 0;
        const auto trace = Spec_CreateTrace(0, capacity, memory, used, SpecTraceAllParts);
        ASSERT_NE(trace, nullptr);
        const std::uint32_t codeBytes = 2 * (capacity + capacity % 2);
        EXPECT_EQ(trace->screen.size(), capacity);
        EXPECT_EQ(static_cast<const void*>(trace->freq.data()), static_cast<const void*>(memory.data() + codeBytes));
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(trace->freq.data()) % alignof(float), 0u) << capacity;
        EXPECT_EQ(used, codeBytes + 8 * capacity) << capacity;
    }
}

// Given memory, a state lays each trace's record and its held copy one behind the other and its work arrays in the
// data memory; the images of the live state share its records, and they lie apart from the math results.
TEST(SpectrumTraceRecord, TheLiveStatesImagesShareItsRecords) {
    alignas(float) std::array<std::byte, SpecTraceBytes(10)> traces{};
    std::array<float, SpecDataFloats(10)> data{};
    auto state = Spec_CreateState(SpecAllTraces, 0, 10, 0, traces, data);
    ASSERT_NE(state, nullptr);
    EXPECT_EQ(static_cast<void*>(state->traces[0]->screen.data()), traces.data());
    EXPECT_EQ(static_cast<void*>(state->held[0]->screen.data()), traces.data() + 100);
    EXPECT_EQ(static_cast<void*>(state->held[3]->value.data()), traces.data() + traces.size() - 40);
    EXPECT_EQ(state->data[3].data(), data.data() + 3 * 50);
    EXPECT_EQ(state->data[3].size(), 100u);
    EXPECT_EQ(state->traces[3]->detector[0], SpectrumDetector::PositivePeak);
    EXPECT_EQ(state->held[2]->detector[0], SpectrumDetector::NegativePeak);
    EXPECT_EQ(state->decimation, 0) << "no grid before the first plan";

    // The math stage writes its results over the math result buffer while a stop keeps the held traces.
    std::vector<std::uint16_t> results(MathRecordCells);
    std::uint16_t* const saved = std::exchange(MathRecordBuffer, results.data());
    SpecLiveState.reset();
    Spec_InitLiveState();
    ASSERT_NE(SpecLiveState, nullptr);
    EXPECT_TRUE(SpecLiveState->flags & SpecLive);
    for (std::size_t t = 0; t < SpectrumTraceCount; ++t) {
        EXPECT_EQ(SpecEditState->traces[t], SpecLiveState->traces[t]);
        EXPECT_EQ(SpecEditState->held[t], SpecLiveState->held[t]);
        EXPECT_EQ(SpecEditState->data[t].data(), SpecLiveState->data[t].data());
    }
    SpectrumTrace& held = *SpecLiveState->held[0];
    std::fill(held.value.begin(), held.value.end(), -40.0f);
    std::fill(results.begin(), results.end(), std::uint16_t{0x1234});
    EXPECT_EQ(held.value[0], -40.0f);
    EXPECT_EQ(held.value[999], -40.0f);
    MathRecordBuffer = saved;
    SpecLiveState.reset();
    SpecEditState.reset();
    SpecStoppedState.reset();
}

// The settings show what the grid took: a span beyond the rate's reach comes back as the widest span there is.
TEST(SpectrumSettingsReadout, TheGridsLimitsReachTheSettings) {
    auto state = Live(1e6f);
    SpectrumSettingsRecord settings;
    settings.sampleRate = 1e6f;
    Spec_ApplySampling(*state, settings);
    EXPECT_FLOAT_EQ(settings.span, 500e3f);
    EXPECT_FLOAT_EQ(settings.centre, 500e3f);
    EXPECT_FLOAT_EQ(settings.start, 250e3f);
    EXPECT_FLOAT_EQ(settings.stop, 750e3f);
    EXPECT_FLOAT_EQ(settings.rbw, 500);
    EXPECT_TRUE(state->flags & SpecPlanAgain);
}

}  // namespace
