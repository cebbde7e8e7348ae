// Time from the bench to the screen: where the trigger lands, and how the channels lie to each other.
#include <gtest/gtest.h>

#include "system/channel_trace.h"

namespace {

bool IsCh4Colour(Rgb p) { return p.green > 60 && p.red < 30 && p.blue < 30; }

TEST(Timing, ChannelsKeepTheirPhaseBetweenSamplesAtAnyPosition) {
    // At 1 ns/div there is a sample every 75 columns. The amplifier passes 93 % of 40 MHz.
    Instrument scope({.script = {"signal CH1 sine freq=40e6 vpp=0.8", "signal CH4 sine freq=40e6 vpp=0.8 phase=180"}});
    scope.press("ch4 clearmenu clearmenu");
    scope.scpi().set(":TIMebase:SCALe 1e-9");
    const auto expectTriggerAt = [&](int column) {
        // 2 ns on, the sines have gone through 28.8 degrees.
        EXPECT_TRUE(TraceSpans(scope, {89, 89}, column + 150, column + 150));
        EXPECT_TRUE(TraceSpans(scope, {-89, -89}, column + 150, column + 150, IsCh4Colour));
    };
    expectTriggerAt(0);
    Click(scope, "horzpos", -160);
    expectTriggerAt(-120);
}

TEST(Timing, TheTriggerCouplingTakesTheLevelFromTheMeanOfTheSignal) {
    Instrument scope({.script = {"signal CH1 triangle freq=12.5e3 vpp=0.2 offset=0.2"}});
    Click(scope, "vertpos1", -25);
    scope.press("trigger bmenu3 rmenu2 clearmenu clearmenu");
    EXPECT_TRUE(TraceSpans(scope, {50, 50}, 0, 0));
    scope.press("ch1 bmenu3");  // invert
    EXPECT_TRUE(TraceSpans(scope, {-150, -150}, 0, 0));
}

TEST(Timing, TheLineTriggerHoldsHumStill) {
    Instrument scope({.script = {"signal CH1 square freq=50 vpp=0.2 offset=0.2 phase=-0.36"}});  // 20 us late
    scope.press("trigger bmenu2 rmenu1");
    Click(scope, "variable", -4);
    scope.press("clearmenu clearmenu clearmenu");
    EXPECT_TRUE(TraceSpans(scope, {50, 50}, -300, 146));
    EXPECT_TRUE(TraceSpans(scope, {150, 150}, 154, 300));
}

TEST(Timing, AlternateTriggeringHoldsTwoUnrelatedSignalsStill) {
    Instrument scope(
        {.script = {"signal CH1 pulse freq=3.1e3 vpp=0.4 duty=30", "signal CH2 pulse freq=4.7e3 vpp=0.2 duty=30"}});
    scope.press("ch2 trigger bmenu2 rmenu3 clearmenu clearmenu");
    EXPECT_TRUE(TraceSpans(scope, {-100, -100}, -300, -4));
    EXPECT_TRUE(TraceSpans(scope, {100, 100}, 4, 300));
    EXPECT_TRUE(TraceSpans(scope, {-50, -50}, -300, -4, IsCh2Colour));
    EXPECT_TRUE(TraceSpans(scope, {50, 50}, 4, 300, IsCh2Colour));
}

TEST(Timing, TheVideoTriggerCountsLines) {
    // Line 1 of NTSC begins with an equalizing pulse of 2.3 us, and line 4 with a broad one of 27 us.
    Instrument scope({.script = {"signal CH1 video vpp=0.4"}});
    scope.press("trigger bmenu1 rmenu4 bmenu4 rmenu1");
    EXPECT_TRUE(TraceSpans(scope, {-40, -40}, 22, 195));
    Click(scope, "variable", 3);
    EXPECT_TRUE(TraceSpans(scope, {-100, -100}, 4, 195));
}

}  // namespace
