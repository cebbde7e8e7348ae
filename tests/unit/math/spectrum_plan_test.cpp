#include "scope/math/spectrum_plan.h"

#include <gtest/gtest.h>

#include "scope/horizontal/horizontal_settings.h"

namespace {

constexpr int Column1GSa = 21;

TEST(SpectrumPlan, TheRateIsTheSlowestRowAtFiveTimesTheStop) {
    struct Case {
        float stop, rate;
        int row;
    };
    // With an RBW that a 1000-point record reaches, the record stays short at the row of the rate.
    for (const Case c : {Case{25e6f, 200e6f, 8}, Case{20e6f, 100e6f, 9}, Case{1e9f, 1e9f, 0}}) {
        const auto plan = Spec_PlanFor(Column1GSa, c.stop, c.rate / 1000);
        ASSERT_TRUE(plan);
        EXPECT_EQ(plan->rate, c.rate) << c.stop;
        EXPECT_EQ(plan->row, c.row + 3) << "even one thousand samples take the next decade while there is one";
    }
}

TEST(SpectrumPlan, TheRecordGrowsForTheRbwAndKeepsTheRate) {
    auto plan = Spec_PlanFor(Column1GSa, 20e6f, 25e3f);  // 100 MSa/s: 4000 samples
    ASSERT_TRUE(plan);
    EXPECT_EQ(plan->length, RecordLength::Points10k);
    EXPECT_EQ(plan->row, 12);
    EXPECT_EQ(plan->fftLengthK, 4u);
    EXPECT_FALSE(plan->rbwOutOfReach);

    plan = Spec_PlanFor(Column1GSa, 20e6f, 100);  // a million samples: a tenth of them at most
    ASSERT_TRUE(plan);
    EXPECT_EQ(plan->length, RecordLength::Points100k);
    EXPECT_EQ(plan->row, 15);
    EXPECT_EQ(plan->fftLengthK, 100u);
    EXPECT_TRUE(plan->rbwOutOfReach);
}

TEST(SpectrumPlan, TheSlowestRowsLeaveTheRecordShort) {
    const auto plan = Spec_PlanFor(Column1GSa, 0.01f, 0.001f);
    ASSERT_TRUE(plan);
    EXPECT_GT(plan->row, TimebaseCount - 4);
    EXPECT_EQ(plan->length, RecordLength::Points1k);
    EXPECT_EQ(plan->fftLengthK, 1u);
}

}  // namespace
