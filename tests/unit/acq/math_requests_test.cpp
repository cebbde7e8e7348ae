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

TEST_F(MathRequests, ARecomputePostedWhileTheStageRunsWaitsForTheNextTurn) {
    MathRequestWord.store(MathRequest::FftRestart | MathRequest::DeviceRefresh);
    AcqMathStage = [] {
        MathRequestWord.raise(MathRequest::TraceReady);
        MathRequestWord.raise(MathRequest::Recompute);  // the user changes the formula meanwhile
    };
    Acq_RunMathStages();
    EXPECT_EQ(MathRequestWord.load(), MathRequest::Recompute | MathRequest::DeviceRefresh);

    AcqMathStage = Acq_NoStage;
    Acq_RunMathStages();
    EXPECT_EQ(MathRequestWord.load(), MathRequest::DeviceRefresh) << "served, and the kept request stays";
}

TEST_F(MathRequests, AChangeOfMathTypeStartsOrStopsTheEveryTurnEvaluation) {
    MathSettings.shown = false;
    MathSettings.type = MathType::Advanced;
    Acq_ApplyMathSettings();
    EXPECT_TRUE(MathRequestWord.test(MathRequest::Advanced));
    MathSettings.type = MathType::Dual;
    Acq_ApplyMathSettings();
    EXPECT_FALSE(MathRequestWord.test(MathRequest::Advanced));
}

}  // namespace
