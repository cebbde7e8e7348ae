#include "scope/math/spectrum_traces.h"

#include <gtest/gtest.h>

#include <vector>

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

    SpecTraceRecord& trace = *Spec_GetTrace(*state, 0);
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
