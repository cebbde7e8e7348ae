// How the acquisition thread serves the requests of math.
#include <gtest/gtest.h>

#include "scope/acq/pass_steps.h"
#include "scope/acq/stages.h"
#include "scope/math/math_request.h"

namespace {

class MathRequests : public testing::Test {
protected:
    ~MathRequests() override {
        AcqMathStage = Acq_NoStage;
        MathRequestWord.clear();
        MathSettings = saved_;
    }
    MathSettingsRecord saved_ = MathSettings;
};

// What each kind of post raises, with the math waveform on and off. A kind without a request raises nothing, and
// every post gives its kind back.
TEST_F(MathRequests, EachKindOfPostRaisesItsBits) {
    struct Case {
        int kind;
        bool shown;
        Flags<MathRequest> raised;
    };
    const Case cases[] = {
        {0, true, MathReqDisplayCopy | MathReqRecompute},
        {0, false, {}},
        {3, true, MathReqDisplayCopy | MathReqFftRecompute},
        {3, false, {}},
        {4, false, MathReqDisplayCopy | MathReqFftRestart},
        {5, false, MathReqDeviceRefresh},
        {6, false, MathReqDisplayCopy},
        {8, false, MathReqFftReplan},
        {9, false, MathReqStoppedRecompute},
        {1, true, {}},
        {2, true, {}},
        {7, true, {}},
        {10, true, {}},
    };
    MathSettings.dualSource1 = TraceSource::Ch1;  // a channel, so that the FFT recomputation is posted
    for (const Case& c : cases) {
        MathSettings.shown = c.shown;
        MathRequestWord.store({});
        const auto kind = static_cast<MathUpdate>(c.kind);
        EXPECT_EQ(Math_PostUpdate(kind), kind) << c.kind;
        EXPECT_EQ(MathRequestWord.load().bits(), c.raised.bits()) << c.kind << " shown " << c.shown;
    }
    // A restart post also forgets that the screen was told of the last refresh.
    FftRefreshNoticed = true;
    Math_PostUpdate(MathUpdate::FftRestart);
    EXPECT_FALSE(FftRefreshNoticed);
}

TEST_F(MathRequests, ARecomputePostedWhileTheStageRunsWaitsForTheNextTurn) {
    MathRequestWord.store(MathReqFftRestart | MathReqDeviceRefresh);
    AcqMathStage = [] {
        MathRequestWord.raise(MathReqTraceReady);
        MathRequestWord.raise(MathReqRecompute);  // the user changes the formula meanwhile
    };
    Acq_RunMathStages();
    EXPECT_EQ(MathRequestWord.load(), MathReqRecompute | MathReqDeviceRefresh);

    AcqMathStage = Acq_NoStage;
    Acq_RunMathStages();
    EXPECT_EQ(MathRequestWord.load(), MathReqDeviceRefresh) << "served, and the kept request stays";
}

TEST_F(MathRequests, AChangeOfMathTypeStartsOrStopsTheEveryTurnEvaluation) {
    MathSettings.shown = false;
    MathSettings.type = MathType::Advanced;
    Acq_ApplyMathSettings();
    EXPECT_TRUE(MathRequestWord.test(MathReqAdvanced));
    MathSettings.type = MathType::Dual;
    Acq_ApplyMathSettings();
    EXPECT_FALSE(MathRequestWord.test(MathReqAdvanced));
}

}  // namespace
