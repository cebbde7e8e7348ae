#include "scope/math/spectrum_process.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <optional>
#include <span>
#include <vector>

#include "scope/acq/display_record.h"
#include "scope/math/fft_engine.h"
#include "scope/math/math_request.h"
#include "scope/math/math_settings.h"
#include "scope/math/math_stage.h"
#include "scope/math/spectrum_settings.h"
#include "scope/math/spectrum_state.h"
#include "scope/vertical/channel_settings.h"
#include "scope/vertical/scale_tables.h"

namespace {

class SpectrumPass : public testing::Test {
protected:
    static void SetUpTestSuite() { Fft_EngineStartup(); }
    // As the settings take-over sets it: a transform of the whole 10000-sample record.
    void SetUp() override { Spec_SetTransformLength(10'000, 10'000); }

    // The settings begun afresh from the defaults, as at start-up, and given back when it goes.
    struct FreshSettings {
        SpectrumSettingsRecord saved = SpectrumSettings;
        FreshSettings() {
            SpectrumSettings = {};
            Spec_TakeStartupSettings();
        }
        FreshSettings(const FreshSettings&) = delete;
        FreshSettings& operator=(const FreshSettings&) = delete;
        ~FreshSettings() { SpectrumSettings = saved; }
    };

    // A tone of `hertz` on a record of ten thousand samples.
    static std::vector<Code> Tone(float hertz, float rate) {
        std::vector<Code> samples(10'000);
        for (std::size_t i = 0; i < samples.size(); ++i)
            samples[i] = static_cast<Code>(
                CentreCode + std::lround(60 * std::sin(2 * std::numbers::pi * hertz * static_cast<double>(i) / rate)));
        return samples;
    }

    // One pass with `state` as the live state, over a record of its source channel taken at `rate` at 1 V a
    // division through a 1x probe, 0 V at the centre; whether it drew. The live state is left as it was.
    static bool Pass(std::unique_ptr<SpectrumState>& state, std::span<const Code> samples, float rate) {
        const auto indexOf = [](const auto& table, float value) {
            return static_cast<int>(std::ranges::find(table, value) - table.begin());
        };
        DisplayRecord& display = AcqDisplayRecords[state->source];
        display = {};
        display.scaleIndex = indexOf(NominalVoltsPerDiv, 1.0f);
        display.probeIndex = indexOf(ProbeFactor, 1.0f);
        display.sampleRate = rate;
        state->flags &= static_cast<std::uint8_t>(~SpecPassComplete);
        state->instance = 0;  // it stands in for the live state, the first state made
        std::swap(state, SpecLiveState);
        Spec_ProcessAcquisition(samples);
        std::swap(state, SpecLiveState);
        return Spec_PassDrew(*state);
    }

    // A state of the normal trace alone, shown over 0 to 10 kHz at a 10 Hz RBW, for records taken at `rate`.
    static std::unique_ptr<SpectrumState> TenKilohertzSpan(float rate) {
        auto state = Spec_CreateState(SpecAllTraces | SpecMaxFollowsRate, rate, 1000, SpecPlanAgain);
        Spec_SetSpanValue(*state, 10e3f);
        Spec_SetRbwValue(*state, 10);
        Spec_SetCentre(*state, 5000);
        Spec_SetTraceShownMask(*state, 0, true);
        return state;
    }

    // The point of the pass with the most power.
    static std::size_t Loudest(const SpectrumState& state) {
        const std::span<const float> levels = state.data[0];
        const auto first = levels.begin() + state.startIndex;
        return static_cast<std::size_t>(std::max_element(first, first + state.producedPoints) - levels.begin());
    }
};

// The points below 0 Hz and above the highest frequency are cut from the pass; the others are evaluated where they lie
// on the grid, so that a tone lands on its own point.
TEST_F(SpectrumPass, CutPointsAndATonesPlace) {
    struct Case {
        float rate, centre, span, tone;
        std::int32_t startIndex, produced;
        std::size_t tonePoint;
    };
    for (const Case c : {
             Case{100e3f, 4900, 10e3f, 2000, 10, 990, 210},  // from -100 Hz a point of 10 Hz: ten cut below
             Case{100e3f, 5000, 10e3f, 2000, 0, 1000, 200},  // from 0 Hz
             Case{2000, 1000, 1000, 700, 0, 500, 200},       // up to 1500 Hz of a 1000 Hz band: half cut above
         }) {
        auto state = Spec_CreateState(SpecAllTraces | SpecMaxFollowsRate, c.rate, 1000, SpecPlanAgain);
        Spec_SetSpanValue(*state, c.span);
        Spec_SetRbwValue(*state, c.span / 1000);
        Spec_SetCentre(*state, c.centre);
        Spec_SetTraceShownMask(*state, 0, true);
        const std::vector<Code> samples = Tone(c.tone, c.rate);
        ASSERT_TRUE(Pass(state, samples, c.rate)) << c.centre;
        EXPECT_EQ(state->startIndex, c.startIndex) << c.centre;
        EXPECT_EQ(state->producedPoints, c.produced) << c.centre;
        EXPECT_EQ(state->sweepCount, 1u);
        EXPECT_EQ(Loudest(*state), c.tonePoint) << c.centre;
        EXPECT_EQ(state->flags & (SpecPlanAgain | SpecPassComplete | SpecRestartSweep | SpecRestartTraces),
                  SpecPassComplete | SpecRestartSweep | SpecRestartTraces)
            << "planned: the traces restart until the caller has seen the first pass";
    }
}

// The plan is kept from one pass to the next, and made again for a change of the settings or of the record.
TEST_F(SpectrumPass, TheCursorIsPlannedOnlyForAChange) {
    constexpr float Rate = 100e3f;
    auto state = TenKilohertzSpan(Rate);
    std::vector<Code> samples = Tone(2000, Rate);
    ASSERT_TRUE(Pass(state, samples, Rate));
    state->flags &= static_cast<std::uint8_t>(~SpecRestartTraces);

    ASSERT_TRUE(Pass(state, samples, Rate));
    EXPECT_FALSE(state->flags & SpecRestartTraces) << "the same plan";
    EXPECT_EQ(Loudest(*state), 200u);

    samples.resize(5000);  // a shorter record is not read past its end
    ASSERT_TRUE(Pass(state, samples, Rate));
    EXPECT_TRUE(state->flags & SpecRestartTraces) << "planned again for the new length";
    EXPECT_EQ(Loudest(*state), 200u);
}

// A plan that the band zoom refuses computes no point: the pass still goes through the trace engine, with none, and
// the shown traces hold nothing rather than the levels of the last plan.
TEST_F(SpectrumPass, ARefusedPlanLeavesTheTracesEmpty) {
    constexpr float Rate = 100e3f;
    auto state = TenKilohertzSpan(Rate);
    const std::vector<Code> samples = Tone(2000, Rate);
    ASSERT_TRUE(Pass(state, samples, Rate));
    const SpectrumTrace& normal = *state->traces[0];
    ASSERT_GT(normal.count, 0u);

    state->fftPoints = BandZoomMaxConvolution;  // with the record's samples more than one convolution can hold
    state->flags |= SpecPlanAgain;
    EXPECT_FALSE(Pass(state, samples, Rate));
    EXPECT_EQ(state->producedPoints, 0);
    EXPECT_EQ(state->sweepCount, 1u);
    EXPECT_EQ(normal.count, 0u);
}

// The take-over hands the live state what the settings code asked of its pass: a restart of the traces alone leaves
// the plan standing; a plan asked for, or a grid that moved, plans the pass again and begins the traces again.
TEST_F(SpectrumPass, TheTakeOverPlansAgainOnlyWhenAskedOrMoved) {
    const FreshSettings fresh;
    SpectrumState& live = *SpecLiveState;
    SpectrumState& edit = *SpecEditState;
    struct Case {
        std::uint8_t asked;
        float centreStep;
        std::uint8_t planAgain, restartTraces;
    };
    for (const Case& c :
         {Case{SpecRestartTraces, 0, 0, SpecRestartTraces}, Case{SpecPlanAgain, 0, SpecPlanAgain, SpecRestartTraces},
          Case{0, 1e6f, SpecPlanAgain, SpecRestartTraces}}) {
        live.flags &= static_cast<std::uint8_t>(~(SpecPlanAgain | SpecRestartTraces));
        edit.flags = static_cast<std::uint8_t>((edit.flags & ~(SpecPlanAgain | SpecRestartTraces)) | c.asked);
        if (c.centreStep != 0) Spec_SetCentre(edit, edit.centre - c.centreStep);
        Spec_TakeSettings(10'000, true);
        EXPECT_EQ(live.flags & SpecPlanAgain, c.planAgain) << int{c.asked} << " " << c.centreStep;
        EXPECT_EQ(live.flags & SpecRestartTraces, c.restartTraces) << int{c.asked} << " " << c.centreStep;
    }
}

// The settings begin the traces again only when a restart is asked, and only while the acquisition runs: a stopped
// view keeps its holds and its average.
TEST_F(SpectrumPass, TheSettingsRestartTheTracesOnlyWhenAskedWhileRunning) {
    const FreshSettings fresh;
    SpectrumState& live = *SpecLiveState;
    SpectrumState& edit = *SpecEditState;
    struct Case {
        std::uint8_t asked;
        bool running, restarted;
    };
    for (const Case& c : {Case{0, true, false}, Case{SpecRestartTraces, true, true},
                          Case{SpecRestartTraces, false, false}, Case{SpecPlanAgain, true, true}}) {
        live.flags &= static_cast<std::uint8_t>(~(SpecPlanAgain | SpecRestartTraces));
        edit.flags = static_cast<std::uint8_t>((edit.flags & ~(SpecPlanAgain | SpecRestartTraces)) | c.asked);
        for (std::uint32_t trace = 0; trace < SpectrumTraceCount; ++trace)
            if (SpectrumTrace* record = Spec_GetTrace(live, trace))
                record->flags = static_cast<std::uint8_t>(record->flags & ~TraceRestart);
        Spec_TakeSettings(10'000, c.running);
        for (std::uint32_t trace = 0; trace < SpectrumTraceCount; ++trace) {
            if (const SpectrumTrace* record = Spec_GetTrace(live, trace)) {
                EXPECT_EQ((record->flags & TraceRestart) != 0, c.restarted)
                    << int{c.asked} << (c.running ? " running" : " stopped") << ", trace " << trace;
            }
        }
    }
}

// The band zoom's object takes the length mode of the acquisition's record and the samples the plan meant for the
// transform; the level corrections are tabled only for a pass of its mode's own length.
TEST_F(SpectrumPass, TheTransformFollowsTheRecordLength) {
    struct Case {
        int recordPoints;
        std::uint32_t transformPoints;
        std::size_t passSamples;
        std::uint16_t lengthMode, sizeClass;
    };
    for (const Case c : {
             Case{1000, 1000, 10'000, FftMode1000, 0},               // a pass as long as the 1000-point mode
             Case{5000, 5000, 10'000, FftMode1000, SizeClassOther},  // no mode of its own
             Case{10'000, 10'000, 10'000, FftMode10k, 1}, Case{100'000, 100'000, 100'000, FftMode100k, 2},
             Case{100'000, 10'000, 100'000, FftMode100k, SizeClassOther},  // the first tenth of the record
             Case{10'000, 10'000, 4000, FftMode10k, SizeClassOther},       // a shorter record, taken whole
         }) {
        Spec_SetTransformLength(c.recordPoints, c.transformPoints);
        const FftObject& object = *FftBandZoomCurrent->object;
        EXPECT_EQ(object.lengthMode, c.lengthMode) << c.recordPoints;
        EXPECT_EQ(object.dataLengthMode, c.lengthMode) << c.recordPoints;
        EXPECT_EQ(object.points, c.transformPoints) << c.recordPoints;

        auto state = Spec_CreateState(SpecAllTraces | SpecMaxFollowsRate, 100e3f, 1000, SpecPlanAgain);
        Spec_SetSpanValue(*state, 10e3f);
        Spec_SetRbwValue(*state, 10);
        Spec_SetCentre(*state, 5000);
        Spec_SetTraceShownMask(*state, 0, true);
        std::vector<Code> samples(c.passSamples, CentreCode);
        ASSERT_TRUE(Pass(state, samples, 100e3f)) << c.recordPoints;
        EXPECT_EQ(object.sizeClass, c.sizeClass) << c.recordPoints << " " << c.passSamples;
        EXPECT_EQ(object.points, c.transformPoints) << "a pass leaves the transform length as it was set";
    }
}

// A record longer than the transform is taken from its start: a louder tone after the transform's length is not seen.
TEST_F(SpectrumPass, ALongRecordIsTakenFromItsStart) {
    constexpr float Rate = 100e3f;
    std::vector<Code> samples = Tone(2000, Rate);
    samples.resize(20'000);
    for (std::size_t i = 10'000; i < samples.size(); ++i)
        samples[i] = static_cast<Code>(
            CentreCode + std::lround(100 * std::sin(2 * std::numbers::pi * 3000 * static_cast<double>(i) / Rate)));
    auto state = TenKilohertzSpan(Rate);
    ASSERT_TRUE(Pass(state, samples, Rate));
    EXPECT_EQ(Loudest(*state), 200u);
}

// A pass of a length with no stored window and too long for a made one leaves the state as it was, its rate too.
TEST_F(SpectrumPass, APassThatCannotBeWindowedLeavesTheStateAlone) {
    Spec_SetTransformLength(100'000, 99'500);
    auto state = Spec_CreateState(SpecAllTraces | SpecMaxFollowsRate, 100e3f, 1000, SpecPlanAgain);
    Spec_SetTraceShownMask(*state, 0, true);
    const float rate = state->sampleRateNow;
    const std::uint8_t flags = state->flags;
    const std::vector<Code> samples(100'000, CentreCode);
    EXPECT_FALSE(Pass(state, samples, 2 * rate));
    EXPECT_EQ(state->sampleRateNow, rate);
    EXPECT_EQ(state->flags, flags);
    EXPECT_EQ(state->sweepCount, 0u);
}

// A tone's level does not depend on how many samples of the record a pass takes: a pass shorter than its object's
// mode has its corrections worked out for its own length, not those tabled for another.
TEST_F(SpectrumPass, ATonesLevelDoesNotDependOnThePassLength) {
    constexpr float Rate = 100e3f;
    const auto peakCode = [&](std::uint32_t transformPoints) {
        Spec_SetTransformLength(10'000, transformPoints);
        auto state = TenKilohertzSpan(Rate);
        const std::vector<Code> samples = Tone(2000, Rate);
        EXPECT_TRUE(Pass(state, samples, Rate)) << transformPoints;
        const SpectrumTrace& trace = *state->traces[0];
        const auto codes = std::span(trace.screen).subspan(trace.first, trace.count);
        return static_cast<int>(*std::ranges::max_element(codes));
    };
    const int whole = peakCode(10'000);
    for (std::uint32_t points : {2000u, 4000u, 5000u}) EXPECT_NEAR(peakCode(points), whole, 2) << points;
}

// The spectrum view's stage transforms an analog channel that is on and holds a record, and takes it as the math
// source; any other source byte is no time record, and a channel without a record is missing. Either failure blanks
// the traces. A record taken at another rate than the grid's waits, with the traces kept, for one that follows the
// plan.
TEST_F(SpectrumPass, TheStageTakesOnlyAnAnalogChannelWithARecord) {
    struct Case {
        std::uint8_t source;
        bool on, acquired;
        std::optional<MathError> error;
        bool otherRate = false;
    };
    SpectrumState& live = *SpecLiveState;
    const SpectrumState kept = live;
    const bool shown = MathSettings.shown;
    MathSettings.shown = true;
    Spec_SetTraceShownMask(live, 0, true);
    for (const Case c : {
             Case{8, true, true, MathError::PrimaryNotTimeRecord},
             Case{4, true, true, MathError::PrimaryNotTimeRecord},
             Case{1, false, true, MathError::PrimaryMissing},
             Case{1, true, false, MathError::PrimaryMissing},
             Case{1, true, true, std::nullopt},
             Case{1, true, true, MathError::PrimaryMissing, true},
         }) {
        live.source = c.source;
        Channels[1].display = c.on;
        AcqDisplayRecords[1] = {};
        AcqDisplayRecords[1].updateCount = c.acquired ? 1 : 0;
        AcqDisplayRecords[1].sampleRate = c.otherRate ? 2 * live.sampleRateNow : live.sampleRateNow;
        Fft_FillSourceTable();
        live.traces[0]->sweeps = 3;
        MathErrorBits.clear();
        MathSource = TraceSource::Ref1;
        MathDataValid = true;
        Math_FftStage();
        const int source = c.source;
        if (c.error) {
            EXPECT_TRUE(MathErrorBits.test(*c.error)) << source;
            EXPECT_FALSE(MathDataValid) << source;
            EXPECT_EQ(live.traces[0]->sweeps, c.otherRate ? 3 : 0) << source;
        } else {
            EXPECT_FALSE(MathErrorBits.any()) << source;
            EXPECT_EQ(MathSource, TraceSource::Ch2);
        }
    }
    Channels[1].display = false;
    AcqDisplayRecords[1] = {};
    Fft_FillSourceTable();
    MathErrorBits.clear();
    MathSettings.shown = shown;
    live = kept;
}

// A pass that draws no point after a restart leaves no result: the math is not valid, and the restart of the traces
// waits for the pass that draws, so that the holds do not go on from the traces of before it. Without a restart the
// traces of the pass before stay the result.
TEST_F(SpectrumPass, APassThatDrawsNothingKeepsTheRestartForTheNextOne) {
    SpectrumState& live = *SpecLiveState;
    const SpectrumState kept = live;
    const bool shown = MathSettings.shown;
    MathSettings.shown = true;
    Spec_SetTraceShownMask(live, 0, true);
    live.source = 1;
    Channels[1].display = true;
    AcqDisplayRecords[1] = {};
    AcqDisplayRecords[1].updateCount = 1;  // a record, but no samples to transform
    AcqDisplayRecords[1].sampleRate = live.sampleRateNow;
    Fft_FillSourceTable();
    for (const bool restart : {true, false}) {
        live.flags =
            static_cast<std::uint8_t>(restart ? live.flags | SpecRestartTraces : live.flags & ~SpecRestartTraces);
        MathDataValid = restart;  // the opposite of what the pass leaves
        Math_FftStage();
        EXPECT_FALSE(MathErrorBits.any()) << restart;
        EXPECT_EQ(MathDataValid, !restart) << "a result only without a restart pending";
        EXPECT_EQ(bool(live.flags & SpecRestartTraces), restart) << "the restart waits for a pass that draws";
    }
    Channels[1].display = false;
    AcqDisplayRecords[1] = {};
    Fft_FillSourceTable();
    MathSettings.shown = shown;
    live = kept;
}

}  // namespace
