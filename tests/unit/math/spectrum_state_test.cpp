#include "scope/math/spectrum_state.h"

#include <gtest/gtest.h>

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
    EXPECT_EQ(some->shownList, (std::vector<std::uint8_t>{0, 2}));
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
    EXPECT_FLOAT_EQ(Spec_GetRbwReadout(&enbw), 5000);
    EXPECT_FLOAT_EQ(enbw, 7500);
    EXPECT_EQ(Spec_RbwText(), "5.000kHz");
    SpectrumSettings = saved;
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
