// The vertical controls, from the keys through the front end to the pixels.
#include <gtest/gtest.h>

#include "system/channel_trace.h"

namespace {

TEST(Vertical, EveryScaleShowsItsSignalAtTheRightHeight) {
    Instrument scope;
    Click(scope, "vertscale1", -6);
    int divisions = 4;
    for (const double voltsPerDiv : {10., 5., 2., 1., .5, .2, .1, .05, .02, .01, .005, .002}) {
        divisions = divisions == 4 ? 6 : 4;  // so that the last picture cannot pass for this one
        scope.sim("signal CH1 square freq=25e3 vpp=" + std::to_string(divisions * voltsPerDiv));
        ASSERT_TRUE(TraceSpans(scope, {25 * divisions, -25 * divisions})) << voltsPerDiv;
        Click(scope, "vertscale1", 1);
    }
}

TEST(Vertical, HalfAMillivoltPerDivisionIsFourTimesAsTallAsTwo) {
    Instrument scope({.script = {"signal CH1 square freq=25e3 vpp=0.0024"}});
    Click(scope, "vertscale1", 5);
    ASSERT_TRUE(TraceSpans(scope, {30, -30}));
    Click(scope, "vertscale1", 2);
    EXPECT_TRUE(scope.shows("500uV"));
    EXPECT_TRUE(TraceSpans(scope, {128, -128}));  // the dither is magnified too
}

TEST(Vertical, FineScalePositionAndExpansion) {
    Instrument scope({.script = {"signal CH1 square freq=25e3 vpp=0.3"}});
    ASSERT_TRUE(TraceSpans(scope, {75, -75}));
    Click(scope, "vertpos1", 20);
    EXPECT_TRUE(TraceSpans(scope, {115, -35}));
    EXPECT_TRUE(scope.shows("80.000mV"));

    Click(scope, "vertscale1", -1);  // about the ground line
    EXPECT_TRUE(TraceSpans(scope, {77, 3}));
    scope.press("ch1 bmenu5");
    Click(scope, "vertscale1", 1);  // about the centre
    EXPECT_TRUE(TraceSpans(scope, {155, 5}));
    scope.press("vertpos1push bmenu2");
    Click(scope, "vertscale1", 50);
    EXPECT_TRUE(scope.shows("75.0mV"));
    EXPECT_TRUE(TraceSpans(scope, {100, -100}));
}

// A scale set while the channel is off reaches the front end at once, so the trace has it when the channel comes on;
// and a trace that expands about the centre keeps the voltage there even where the new scale's range in pixels is
// shorter than the old position was.
TEST(Vertical, ARemoteScaleTakesEffectWhileOffAndTheCentreKeepsItsVoltage) {
    Instrument scope({.script = {"signal CH1 square freq=25e3 vpp=2"}});
    ScpiClient& scpi = scope.scpi();
    scpi.set("CHANnel1:DISPlay OFF;SCALe 0.5;DISPlay ON");
    EXPECT_TRUE(TraceSpans(scope, {100, -100})) << "two divisions either side";

    scpi.set("CHANnel1:SCALe 0.1;POSition 4.8;EXPand CENTer");
    ASSERT_NEAR(scpi.number("CHANnel1:POSition?"), 4.8, 1e-3);
    scpi.set("CHANnel1:SCALe 0.2");
    EXPECT_NEAR(scpi.number("CHANnel1:POSition?"), 4.8, 1e-3) << "1200 pixels at 100 mV/div become 600 at 200 mV/div";
}

TEST(Vertical, InvertAndCoupling) {
    Instrument scope({.channels = 2, .script = {"signal CH1 square freq=25e3 vpp=0.2 offset=0.15"}});
    Click(scope, "vertpos1", 10);
    ASSERT_TRUE(TraceSpans(scope, {145, 45}));
    scope.press("ch1 bmenu3");
    EXPECT_TRUE(TraceSpans(scope, {-5, -105}));
    scope.press("bmenu3 bmenu1");
    EXPECT_TRUE(TraceSpans(scope, {70, -30})) << "AC";
    scope.press("bmenu1");
    EXPECT_TRUE(TraceSpans(scope, {20, 20})) << "ground";
    scope.press("bmenu1");
    EXPECT_TRUE(TraceSpans(scope, {145, 45})) << "DC";
}

TEST(Vertical, TheProbeChangesTheReadoutsAndNotTheTrace) {
    Instrument scope({.script = {"signal CH1 square freq=25e3 vpp=0.3"}});
    Click(scope, "triglevel", 5);
    ASSERT_TRUE(scope.shows("20mV"));
    scope.press("ch1 bmenu7 rmenu3");
    EXPECT_TRUE(scope.shows("200mV"));
    scope.press("rmenu1");
    EXPECT_TRUE(scope.shows("1.00A"));
    EXPECT_TRUE(TraceSpans(scope, {75, -75}));
}

TEST(Vertical, DeskewMovesOneChannelAgainstTheOther) {
    Instrument scope(
        {.script = {"signal CH1 square freq=1e6 vpp=0.6", "signal CH2 square freq=1e6 vpp=0.3 rise=1e-9"}});
    scope.press("ch2 bmenu7 rmenu4");
    Click(scope, "horzscale", 12);  // 1 ns/div
    const auto edgeIsAt = [&](int column) {
        return Eventually([&] {
            const auto extent = ExtentOf(scope.screenshot(), column - 2, column + 2, IsCh2Colour);
            return extent && std::abs(extent->top + extent->bottom) <= 12;
        });
    };
    ASSERT_TRUE(edgeIsAt(0));
    Click(scope, "variable", 120);
    ASSERT_TRUE(scope.shows("1.20ns"));
    EXPECT_TRUE(edgeIsAt(-90));
    scope.press("rmenu5");
    EXPECT_TRUE(edgeIsAt(0));
}

// The knob edits a cut-off of the channel filters one digit at a time: it stops at the highest frequency the sample
// rate allows, saying so, and a step that would go through zero is no step. The pop-up goes with the cut-off's page.
TEST(Vertical, TheFilterCutOffKnobStopsAtItsLimits) {
    Instrument scope;
    constexpr int DigitalFilterEntry = 5;  // after GO_NOGO, DVM, DataLog, DataLog2 and FRA
    scope.press("app bmenu1");
    for (int step = 0; step < DigitalFilterEntry; ++step) scope.turn("variable", -1);
    scope.texts();
    scope.press("select select");
    ASSERT_TRUE(scope.shows("Go Back"));
    scope.press("bmenu1 rmenu3");  // the upper cut-off of CH1, at its highest, the megahertz digit chosen
    ASSERT_TRUE(scope.shows(" 049,500,000 Hz"));
    // The marked digit, the seventh from the right, stands on orange in the fourth cell of the text, which starts 10
    // pixels into its strip.
    const auto markedCells = [&](int left) {
        const Picture picture = scope.screenshot();
        int marked = 0;
        for (int y = 82; y < 96; ++y) {
            for (int x = left; x < left + 8; ++x) {
                const Rgb pixel = picture.at(x, y);
                marked += pixel.red > 180 && pixel.green > 80 && pixel.green < 130 && pixel.blue < 40;
            }
        }
        return marked;
    };
    constexpr int DigitsLeft = 277 + 12 + 10;
    EXPECT_TRUE(Eventually([&] { return markedCells(DigitsLeft + 3 * 8) > 20; }));
    EXPECT_LT(markedCells(DigitsLeft + 4 * 8), 5);
    scope.turn("variable", -1);
    EXPECT_TRUE(scope.shows(" 048,500,000 Hz"));
    scope.turn("variable", 1);
    scope.turn("variable", 1);
    EXPECT_TRUE(scope.shows("value clipped to upper limit"));
    EXPECT_TRUE(scope.shows(" 049,500,000 Hz"));
    scope.press("clearmenu");      // closes the message only
    scope.press("rmenu1 rmenu1");  // the hundreds of megahertz
    scope.texts();
    scope.turn("variable", -1);
    scope.turn("variable", -1);
    scope.press("rmenu2");  // draws the pop-up again
    EXPECT_TRUE(scope.shows(" 049,500,000 Hz"));
    EXPECT_FALSE(scope.shows("limit", 1s));
    // Go Back takes the pop-up down with its page; the key opens both again, the digit it was left on marked.
    scope.press("rmenu5");
    EXPECT_TRUE(Eventually([&] { return markedCells(DigitsLeft + 2 * 8) < 5; }));
    scope.texts();
    scope.press("rmenu3");
    EXPECT_TRUE(scope.shows(" 049,500,000 Hz"));
    EXPECT_TRUE(Eventually([&] { return markedCells(DigitsLeft + 2 * 8) > 20; }));
    // So does another menu, chosen while the pop-up stands: it does not stay over the trace.
    scope.press("trigger");
    EXPECT_TRUE(Eventually([&] { return markedCells(DigitsLeft + 2 * 8) < 5; }));
}

// The views that read the channels window by window, or magnified, take their samples unfiltered: entering them
// switches the channel filters off. The XY view plots the filtered channels.
TEST(Vertical, TheChannelFiltersStayOnInTheXyViewAndGoOffInTheSplitView) {
    Instrument scope;
    ScpiClient& scpi = scope.scpi();
    scpi.set("CHANnel2:DISPlay ON;:ACQuire:FILTer ON;:TIMebase:MODe XY");
    ASSERT_EQ(scpi.query("TIMebase:MODe?"), "XY");
    EXPECT_EQ(scpi.query("ACQuire:FILTer?"), "ON");

    scpi.set("TIMebase:MODe MAIN;:ACQuire:FILTer ON;:TIMebase:MODe SPLit");
    ASSERT_EQ(scpi.query("TIMebase:MODe?"), "SPLIT");
    EXPECT_TRUE(Eventually([&] { return scpi.query("ACQuire:FILTer?") == "OFF"; }));
}

}  // namespace
