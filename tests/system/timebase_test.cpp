// The horizontal position, and where a change of scale leaves it.
#include <gtest/gtest.h>

#include "base/text.h"
#include "system/channel_trace.h"

namespace {

// The signal steps up at the trigger, within `blur` columns either side.
testing::AssertionResult TriggerIsAt(Instrument& scope, int column, int blur = 3) {
    const auto before = TraceSpans(scope, {-100, -100}, column - 30, column - blur);
    return before ? TraceSpans(scope, {100, 100}, column + blur, column + 30) : before;
}

TEST(Horizontal, ThePositionKeepsItsTimeOrItsPlaceAsTheScaleChanges) {
    Instrument scope({.script = {"signal CH1 square freq=1e3 vpp=0.4"}});
    Click(scope, "horzpos", 80);
    ASSERT_TRUE(TriggerIsAt(scope, 60));
    EXPECT_TRUE(scope.shows("-8.00000us"));
    Click(scope, "horzscale", 1);
    EXPECT_TRUE(TriggerIsAt(scope, 120));

    scope.press("acquire bmenu7");  // expand about the trigger, down to where the trace is interpolated
    Click(scope, "horzscale", 6);
    EXPECT_TRUE(scope.shows("-80.0000ns"));
    EXPECT_TRUE(TriggerIsAt(scope, 120, 15));
    scope.press("horzpospush");
    EXPECT_TRUE(TriggerIsAt(scope, 0, 15));
}

// In the zoom view the position knob moves the zoom window by points of the main window, or with Fine steps by points
// of the zoom window.
TEST(Horizontal, TheZoomPositionStepsCoarseOrFine) {
    Instrument scope;
    ScpiClient& scpi = scope.scpi();
    scope.press("zoom");
    ASSERT_EQ(scpi.query("TIMebase:WINDow:SCALe?"), "5.000E-06");
    scope.turn("horzpos", 1);
    EXPECT_TRUE(Eventually([&] { return scpi.query("TIMebase:WINDow:POSition?") == "1.000E-07"; })) << "10 us / 100";
    scope.press("bmenu3");  // Zoom Position: Fine
    scope.turn("horzpos", 1);
    EXPECT_TRUE(Eventually([&] { return scpi.query("TIMebase:WINDow:POSition?") == "1.500E-07"; })) << "5 us / 100";
}

// In the zoom view each reset has its own position: the knob's push the zoom window's, the Acquire menu's the main
// window's (the zoom window keeping its place in time), and the zoom menu's both.
TEST(Horizontal, EachResetInTheZoomViewPutsItsOwnPositionBackTo0s) {
    Instrument scope;
    ScpiClient& scpi = scope.scpi();
    const auto positionsBecome = [&](std::string_view main, std::string_view zoom) {
        return Eventually([&] {
            return scpi.query("TIMebase:POSition?") == main && scpi.query("TIMebase:WINDow:POSition?") == zoom;
        });
    };
    const auto moveBoth = [&] {
        scpi.set("TIMebase:MODe MAIN;:TIMebase:POSition 2E-5;:TIMebase:MODe WINDow;:TIMebase:WINDow:POSition 3E-5");
        ASSERT_TRUE(positionsBecome("2.000E-05", "3.000E-05"));
    };

    moveBoth();
    scope.press("horzpospush");
    EXPECT_TRUE(positionsBecome("2.000E-05", "0.000E+00"));

    moveBoth();
    scope.press("acquire bmenu2");
    EXPECT_TRUE(positionsBecome("0.000E+00", "1.000E-05"));

    moveBoth();
    scope.press("acquire zoom bmenu4");  // the zoom key opens the zoom menu over another one
    EXPECT_TRUE(positionsBecome("0.000E+00", "0.000E+00"));
}

// A timebase command that a view leaves undone says so. While zoomed, after the VARIABLE knob has given the main
// window the focus, the time/div knob steps both windows; the zoom window's command still sets that window alone, and
// the main window's on its own is refused. The XY view refuses a scale below its fastest, and a split window with
// nothing to show any scale.
TEST(Horizontal, TimebaseCommandsEitherTakeEffectOrAreRefusedInEachView) {
    Instrument scope;
    ScpiClient& scpi = scope.scpi();
    scpi.set("TIMebase:SCALe 1E-4;:TIMebase:MODe WINDow");
    scope.turn("variable", 1);
    EXPECT_EQ(scpi.errorOf("TIMebase:SCALe 1E-3"), -221);
    EXPECT_EQ(scpi.errorOf("TIMebase:WINDow:SCALe 2E-6"), 0);
    EXPECT_EQ(scpi.query("TIMebase:WINDow:SCALe?"), "2.000E-06");
    EXPECT_EQ(scpi.query("TIMebase:SCALe?"), "1.000E-04");

    scpi.set("TIMebase:MODe XY;:SYSTem:MODe ALT1;:HEADer OFF");
    EXPECT_EQ(scpi.errorOf("HORizontal:SCAle 1E-9"), -221);
    EXPECT_EQ(scpi.query("HORizontal:SCAle?"), "1.000000e-04");
    EXPECT_EQ(scpi.errorOf("HORizontal:SCAle 1E-3"), 0);

    // Four split windows, the picked one's channel off: the message asks for the channel, and the set is refused.
    scpi.set("SYSTem:MODe OSTRIVEL;:TIMebase:MODe MAIN;:CHANnel2:DISPlay ON;:CHANnel3:DISPlay ON");
    scpi.set("TIMebase:MODe SPLit;:CHANnel1:DISPlay OFF;:SYSTem:MODe ALT1");
    EXPECT_EQ(scpi.errorOf("HORizontal:SCAle 1E-4"), -221);
}

// A record of 1000 points has nothing to magnify: while running the zoom key lengthens it to 10000 points, while
// stopped the record cannot be taken again and the key is refused.
TEST(Horizontal, TheZoomKeyLengthensAShortRecordOnlyWhileRunning) {
    Instrument scope;
    ScpiClient& scpi = scope.scpi();
    scpi.set("ACQuire:POINts 1000;:STOP");
    ASSERT_EQ(scpi.query("ACQuire:POINts?"), "1000");
    scope.texts();
    scope.press("zoom");
    EXPECT_TRUE(scope.shows("Not supported under this mode!"));
    EXPECT_EQ(scpi.query("TIMebase:MODe?"), "MAIN");
    EXPECT_EQ(scpi.query("ACQuire:POINts?"), "1000");
    scpi.set("RUN");
    scope.press("zoom");
    EXPECT_TRUE(Eventually([&] { return scpi.query("TIMebase:MODe?") == "WINDOW"; }));
    EXPECT_EQ(scpi.query("ACQuire:POINts?"), "10000");
}

// A long record that is held is laid out anew for the zoom view, so entering it starts the acquisition; a short one
// stays held.
TEST(Horizontal, TheZoomKeyStartsAHeldLongRecordOnly) {
    Instrument scope;
    ScpiClient& scpi = scope.scpi();
    const auto running = [&] { return std::ranges::count(SplitWords(scope.sim("leds")), "6") == 1; };
    for (const auto& [points, starts] : {std::pair{"100000", false}, {"1000000", true}}) {
        SCOPED_TRACE(points);
        scpi.set(Format("RUN;:ACQuire:POINts %s;:STOP", points));
        ASSERT_EQ(scpi.query("ACQuire:POINts?"), points);
        ASSERT_TRUE(Eventually([&] { return !running(); }));
        scope.press("zoom");
        ASSERT_TRUE(Eventually([&] { return scpi.query("TIMebase:MODe?") == "WINDOW"; }));
        EXPECT_EQ(Eventually([&] { return running(); }, starts ? 30s : 2s), starts);
        scope.press("zoom");
        ASSERT_TRUE(Eventually([&] { return scpi.query("TIMebase:MODe?") == "MAIN"; }));
    }
}

// A record length chosen in the zoom view lasts as long as the view: leaving it brings back the length it was
// entered with.
TEST(Horizontal, LeavingTheZoomViewBringsBackItsRecordLength) {
    Instrument scope;
    ScpiClient& scpi = scope.scpi();
    scpi.set("ACQuire:POINts 100000");
    scope.press("zoom");
    ASSERT_TRUE(Eventually([&] { return scpi.query("TIMebase:MODe?") == "WINDOW"; }));
    scpi.set("ACQuire:POINts 1000000");
    ASSERT_EQ(scpi.query("ACQuire:POINts?"), "1000000");
    scope.press("zoom");  // the command closed the menus: the key brings the zoom menu back first
    ASSERT_TRUE(scope.shows("Zoom Position"));
    scope.press("zoom");
    ASSERT_TRUE(Eventually([&] { return scpi.query("TIMebase:MODe?") == "MAIN"; }));
    EXPECT_EQ(scpi.query("ACQuire:POINts?"), "100000");
}

}  // namespace
