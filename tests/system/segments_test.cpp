// Segmented memory on the running instrument: capturing a burst of pulses, browsing it and its time stamps.
#include <gtest/gtest.h>

#include "system/instrument.h"

namespace {

class SegmentsTest : public ::testing::Test {
protected:
    void SetUp() override {
        scope.sim("signal CH1 pulse freq=1e3 vpp=0.4 duty=5");  // far slower than a record, so none is missed
        scope.scpi().set("SEGMents:TOTalnum 100;:SEGMents:STATe ON");
    }

    bool captured(int segments) {
        return Eventually([&] {
            return scope.scpi().errorOf("SEGMents:CURRent SETTOMAX") == 0 &&
                   scope.scpi().number("SEGMents:CURRent?") == segments;
        });
    }

    Instrument scope;
};

TEST_F(SegmentsTest, SingleCapturesTheCountAndStopsWithStampsOnePeriodApart) {
    EXPECT_EQ(scope.scpi().errorOf("SEGMents:CURRent?"), -221);  // still running
    scope.press("singleseq");
    ASSERT_TRUE(captured(100));
    EXPECT_EQ(scope.scpi().query("SEGMents:TOTalnum?"), "1.000E+02");
    for (const int segment : {1, 2, 37, 100}) {
        scope.scpi().set("SEGMents:CURRent " + std::to_string(segment));
        EXPECT_EQ(scope.scpi().number("SEGMents:CURRent?"), segment);
        EXPECT_NEAR(scope.scpi().number("SEGMents:TIMe?"), (segment - 1) * 1e-3, 1e-6) << segment;
    }
    // Beyond the captured ones, and below the first.
    scope.scpi().set("SEGMents:CURRent 5000");
    EXPECT_EQ(scope.scpi().number("SEGMents:CURRent?"), 100);
    scope.scpi().set("SEGMents:CURRent 0");
    EXPECT_EQ(scope.scpi().number("SEGMents:CURRent?"), 1);
    EXPECT_TRUE(scope.shows("Stop"));
}

TEST_F(SegmentsTest, RunKeepsCapturingUntilStopped) {
    scope.press("singleseq");
    ASSERT_TRUE(captured(100));
    scope.press("acquire bmenu6 bmenu3");  // the selection menu counts the captured segments
    scope.press("runstop");                // runs on over the ring
    scope.texts();
    ASSERT_TRUE(scope.shows("/ 100"));
    EXPECT_EQ(scope.scpi().errorOf("SEGMents:TOTalnum 10"), -221);
    scope.press("runstop");
    ASSERT_TRUE(captured(100));
    EXPECT_NEAR(scope.scpi().number("SEGMents:TIMe?"), 99e-3, 1e-6);
}

TEST_F(SegmentsTest, TheLargestCountIsCapturedAndBrowsed) {
    scope.scpi().set("SEGMents:STATe OFF;:SEGMents:TOTalnum SETTOMAX");
    const int most = static_cast<int>(scope.scpi().number("SEGMents:TOTalnum?"));
    scope.scpi().set("SEGMents:STATe ON");
    EXPECT_GT(most, 100);
    scope.press("singleseq");
    ASSERT_TRUE(captured(most));
    scope.scpi().set("SEGMents:CURRent SETTOMIN");
    EXPECT_EQ(scope.scpi().number("SEGMents:CURRent?"), 1);
    scope.scpi().set("SEGMents:CURRent " + std::to_string(most));
    EXPECT_NEAR(scope.scpi().number("SEGMents:TIMe?"), (most - 1) * 1e-3, 0.01);  // four digits
}

}  // namespace
