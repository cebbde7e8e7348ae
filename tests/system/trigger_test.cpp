// Each trigger type, set by its keys, against a signal that just misses its condition and one that meets it.
#include <gtest/gtest.h>

#include <utility>

#include "system/channel_trace.h"

namespace {

// Where the triggered trace must be: its height in the columns `first` to `last`.
struct Stretch {
    int first;
    int last;
    TraceExtent extent;
};

struct TriggerCase {
    const char* name;
    void (*set)(Instrument&);  // starts in the edge menu
    const char* miss;
    const char* hit;
    std::vector<Stretch> picture;  // of the hit, and not of the miss
    int channels = 4;
};

void PrintTo(const TriggerCase& c, std::ostream* out) { *out << c.name; }

// Down the open list: of the other types, the sources, or the presets 4 ns, 10 ns, 100 ns, 1 us, 10 us.
void GoDown(Instrument& scope, int rows) { Click(scope, "variable", -rows); }

void SetHighThreshold(Instrument& scope) {
    scope.press("bmenu5");
    Click(scope, "variable", 35);  // 140 mV; the low one stays at 0 V
}

constexpr TraceExtent High{100, 100};
constexpr TraceExtent Low{-100, -100};

const TriggerCase Cases[] = {
    {"FallingEdge",
     [](Instrument& scope) {
         scope.press("bmenu4");
         Click(scope, "triglevel", 25);
     },
     "CH1 triangle freq=12.5e3 vpp=0.18",
     "CH1 triangle freq=12.5e3 vpp=0.4",
     {{0, 0, {50, 50}}, {74, 76, {0, 0}}}},  // beside the grid, which covers column 75
    {"PulseWidth",
     [](Instrument& scope) {
         scope.press("bmenu1 rmenu3 bmenu4 rmenu1 rmenu2");  // shorter than
         GoDown(scope, 5);
     },
     "CH1 pulse freq=10e3 vpp=0.4 duty=10.5",
     "CH1 pulse freq=10e3 vpp=0.4 duty=9.5",
     {{-200, -74, Low}, {-68, -3, High}, {3, 200, Low}}},
    {"Video",
     [](Instrument& scope) { scope.press("bmenu1 rmenu4 bmenu3 rmenu2 bmenu4 rmenu4"); },  // PAL, all lines
     "CH1 video standard=pal vpp=0.6 sync=positive",
     "CH1 video standard=pal vpp=0.4",
     {{4, 12, Low}}},
    {"Runt",
     [](Instrument& scope) {
         scope.press("bmenu1 rmenu5");
         SetHighThreshold(scope);
     },
     "CH1 runt freq=50e3 vpp=0.5 offset=0.17",
     "CH1 runt freq=50e3 vpp=0.4 offset=0.1",
     {{-220, -155, {150, 150}}, {-70, -5, {50, 50}}, {5, 70, {-50, -50}}}},
    {"RiseTime",
     [](Instrument& scope) {
         scope.press("bmenu1 rmenu5");
         GoDown(scope, 1);
         SetHighThreshold(scope);
         scope.press("bmenu4 rmenu2");  // longer than
         GoDown(scope, 4);
     },
     "CH1 square freq=10e3 vpp=0.5 offset=0.05 rise=2.6e-6",
     "CH1 square freq=10e3 vpp=0.4 rise=2.6e-6",
     {{-200, -30, Low}, {10, 200, High}}},
    {"Timeout",
     [](Instrument& scope) {
         scope.press("bmenu1 rmenu5");
         GoDown(scope, 2);
         scope.press("bmenu6 rmenu1");
         GoDown(scope, 5);
     },
     "CH1 pulse freq=10e3 vpp=0.4 duty=9.5",
     "CH1 pulse freq=10e3 vpp=0.4 duty=12",
     {{-200, -78, Low}, {-72, 12, High}, {18, 200, Low}}},
    {"Delay",
     [](Instrument& scope) {
         scope.sim("signal CH1 pulse freq=1e3 vpp=0.4 duty=1");
         scope.press("ch2 trigger bmenu1 rmenu2 bmenu2 rmenu1");  // CH1 rises, then CH2
         GoDown(scope, 1);
     },
     "CH2 pulse freq=1e3 vpp=0.1 offset=-0.07 phase=-14.4",
     "CH2 pulse freq=1e3 vpp=0.1 phase=-7.2",
     {{-300, -153, Low}, {-147, -78, High}, {-72, 200, Low}}},
    {"External",
     [](Instrument& scope) {
         scope.sim("signal CH1 pulse freq=1e3 vpp=0.4 duty=1");
         scope.press("bmenu2 rmenu1");
         GoDown(scope, 2);
         scope.press("bmenu5 rmenu3");  // TTL
     },
     "EXT square freq=1e3 vpp=1.2 offset=0.6",
     "EXT square freq=1e3 vpp=3 offset=1.5 phase=-7.2",
     {{-147, -78, High}, {-72, 200, Low}},
     2},
};

class TriggerType : public testing::TestWithParam<TriggerCase> {};

TEST_P(TriggerType, IgnoresANearMissAndHoldsItsSignalStill) {
    const TriggerCase& c = GetParam();
    Instrument scope({.channels = c.channels, .script = {std::string("signal ") + c.miss}});
    scope.press("trigger");
    c.set(scope);
    scope.press("clearmenu clearmenu clearmenu");
    const auto expectHit = [&] {
        for (const auto& [first, last, extent] : c.picture) ASSERT_TRUE(TraceSpans(scope, extent, first, last));
    };

    // A single shot that fired on the miss would keep the wrong picture.
    scope.texts();
    scope.press("singleseq");
    ASSERT_TRUE(scope.shows("Trig?"));
    scope.texts();
    scope.sim(std::string("signal ") + c.hit);
    ASSERT_TRUE(scope.shows("Stop"));
    ASSERT_NO_FATAL_FAILURE(expectHit());

    // Running, persistence would widen whatever moved.
    scope.press("runstop");
    ASSERT_TRUE(scope.shows("Trig'd"));
    expectHit();
}

INSTANTIATE_TEST_SUITE_P(, TriggerType, testing::ValuesIn(Cases), testing::PrintToStringParamName());

// The knob walks the HDTV list round, and a second press of its key leaves the list open.
TEST(VideoTrigger, TheHdtvListWrapsAndStaysOpenWhenItsKeyIsPressedAgain) {
    Instrument scope;
    const auto standardIs = [&](std::string_view expected) {
        return Eventually([&] { return scope.scpi().query("TRIGger:VIDeo:TYPe?") == expected; }, 10s);
    };
    scope.press("trigger bmenu1 rmenu4 bmenu3 rmenu5");
    ASSERT_TRUE(standardIs("HDTV720P"));
    GoDown(scope, 1);
    EXPECT_TRUE(standardIs("HDTV1080I"));
    GoDown(scope, 2);
    EXPECT_TRUE(standardIs("HDTV720P"));
    Click(scope, "variable", 1);
    EXPECT_TRUE(standardIs("HDTV1080P"));
    scope.press("rmenu5");
    GoDown(scope, 1);
    EXPECT_TRUE(standardIs("HDTV720P"));
}

// A type set by the remote is where the Others key starts: the edge type takes it back to the top of its list.
TEST(TriggerTypeList, TheOthersKeyFollowsTheTypeThatTheRemoteSets) {
    Instrument scope;
    ScpiClient& client = scope.scpi();
    scope.press("trigger bmenu1 rmenu5");  // the first of the Others list, runt
    scope.turn("variable", -1);            // down to the next, rise and fall
    ASSERT_TRUE(Eventually([&] { return client.query("TRIGger:TYPe?") == "RISEFALL"; }));
    client.set("TRIGger:TYPe EDGe");
    scope.press("trigger bmenu1 rmenu5");
    EXPECT_TRUE(Eventually([&] { return client.query("TRIGger:TYPe?") == "RUNT"; }));
}

// Switching alternate triggering on opens the source list again, now with the channels only for the knob to walk:
// it stops at the last channel.
TEST(TriggerSource, AlternateTriggeringOpensTheSourceListForTheChannels) {
    Instrument scope;
    scope.press("trigger bmenu2");
    ASSERT_TRUE(scope.shows("Alternate"));
    scope.texts();
    scope.press("rmenu3");
    EXPECT_TRUE(scope.shows("CH4"));
    GoDown(scope, 6);
    EXPECT_TRUE(Eventually([&] { return scope.scpi().query("TRIGger:SOURce?") == "CH4"; }, 10s));
}

// With the external input as the source the source menu's knob steps its attenuation, one probe a turn, and stops
// at either end of the probe list.
TEST(TriggerSource, TheKnobStepsTheExternalAttenuationWithinItsList) {
    Instrument scope({.channels = 2});
    ScpiClient& scpi = scope.scpi();
    scpi.set("TRIGger:SOURce EXT;:TRIGger:EXTERnal:PROBe:RATio 1");
    scope.press("trigger bmenu2");
    ASSERT_TRUE(scope.shows("Attenuation"));
    scope.press("rmenu4");
    const auto ratio = [&] { return scpi.query("TRIGger:EXTERnal:PROBe:RATio?"); };
    scope.turn("variable", -3);
    EXPECT_TRUE(Eventually([&] { return ratio() == "5.000E-01"; })) << "one step, however fast the turn: " << ratio();
    Click(scope, "variable", 11);
    EXPECT_TRUE(Eventually([&] { return ratio() == "1.000E+03"; })) << ratio();
    EXPECT_EQ(scpi.query("TRIGger:SOURce?"), "EXT") << "the knob leaves the source alone";
}

// The source key walks its list with the knob while the list is open; closing the list on the external input gives
// the knob to that input's attenuation.
TEST(TriggerSource, ClosingTheListOnTheExternalInputTurnsTheKnobToItsAttenuation) {
    Instrument scope({.channels = 2});
    ScpiClient& scpi = scope.scpi();
    scope.press("trigger bmenu2");
    ASSERT_TRUE(scope.shows("Attenuation"));
    scope.press("rmenu1");
    const auto source = [&] { return scpi.query("TRIGger:SOURce?"); };
    for (int turn = 0; turn < 8 && source() != "EXT"; ++turn) {
        const std::string before = source();
        Click(scope, "variable", -1);
        ASSERT_TRUE(Eventually([&] { return source() != before; })) << "the open list walks with the knob";
    }
    ASSERT_EQ(source(), "EXT");
    const auto ratio = [&] { return scpi.query("TRIGger:EXTERnal:PROBe:RATio?"); };
    const std::string before = ratio();
    scope.press("rmenu1");
    Click(scope, "variable", -1);
    EXPECT_TRUE(Eventually([&] { return ratio() != before; })) << before;
    EXPECT_EQ(source(), "EXT");
}

// A remote change of the video trigger takes the open menu down with its frame: the screen then is the one that
// the Menu Off key leaves, with the whole trigger box where the bottom menu was.
TEST(VideoTrigger, ARemoteChangeLeavesTheScreenAsMenuOffWould) {
    Instrument scope;
    ScpiClient& scpi = scope.scpi();
    scpi.set("CHANnel1:DISPlay OFF");  // no trace, so that the screen stands still
    const auto belowTheStatusLine = [&] { return scope.screenshot().crop(0, 20, 800, 460); };
    const auto settled = [&] {
        Picture last = belowTheStatusLine();
        return [&, last]() mutable { return std::exchange(last, belowTheStatusLine()) == last; };
    };
    scpi.set("TRIGger:TYPe VIDeo;:TRIGger:VIDeo:TYPe PAL");
    scope.press("trigger bmenu3");
    ASSERT_TRUE(scope.shows("SECAM"));
    scope.press("clearmenu clearmenu");
    ASSERT_TRUE(Eventually(settled(), 10s));
    const Picture byKeys = belowTheStatusLine();

    struct Change {
        const char* before;
        const char* menu;  // the keys that open the menu, and a text of it
        const char* shown;
        const char* command;
    };
    for (const Change& change :
         {Change{"TRIGger:VIDeo:TYPe NTSC", "trigger bmenu3", "SECAM", "TRIGger:VIDeo:TYPe PAL"},
          Change{"TRIGger:VIDeo:FIELd FIELD2", "trigger bmenu4", "All Lines", "TRIGger:VIDeo:FIELd FIELD1"}}) {
        SCOPED_TRACE(change.command);
        scpi.set(change.before);
        scope.texts();
        scope.press(change.menu);
        ASSERT_TRUE(scope.shows(change.shown));
        scpi.set(change.command);
        EXPECT_TRUE(Eventually([&] { return belowTheStatusLine() == byKeys; }, 10s));
    }
}

TEST(TriggerLevel, StaysOnItsVoltageThroughScalePositionAndInvert) {
    Instrument scope({.script = {"signal CH1 triangle freq=12.5e3 vpp=0.4"}});
    Click(scope, "triglevel", 25);  // 100 mV
    ASSERT_TRUE(TraceSpans(scope, {50, 50}, 0, 0));
    Click(scope, "vertscale1", -1);
    EXPECT_TRUE(TraceSpans(scope, {25, 25}, 0, 0));
    Click(scope, "vertpos1", -20);
    EXPECT_TRUE(TraceSpans(scope, {-15, -15}, 0, 0));
    scope.press("ch1 bmenu3");
    EXPECT_TRUE(TraceSpans(scope, {-65, -65}, 0, 0));
    EXPECT_TRUE(scope.shows("-100mV"));
}

TEST(TriggerLevel, InvertingTwiceGivesTheLevelBackWhereTheScreenEdgeHeldIt) {
    Instrument scope({.script = {"signal CH1 square freq=1e3 vpp=4"}});
    ScpiClient& scpi = scope.scpi();
    // The ground line just above the bottom of the screen: -1 V lies beyond it, and the edge holds the level.
    scpi.set("CHANnel1:SCALe 1;POSition -3.9;:TRIGger:LEVel 1");
    scpi.set("CHANnel1:INVert ON");
    const double held = std::strtod(scpi.query("TRIGger:LEVel?").c_str(), nullptr);
    EXPECT_LT(held, 0);
    EXPECT_GT(held, -0.2);
    scpi.set("CHANnel1:INVert OFF");
    EXPECT_EQ(scpi.query("TRIGger:LEVel?"), "1.000E+00");
}

// A knob step that the position's limit cuts short leaves the level where it was.
TEST(TriggerLevel, APositionStepCutAtTheLimitLeavesTheLevel) {
    Instrument scope;
    ScpiClient& scpi = scope.scpi();
    // At 2 V/div the position reaches 313 pixels (25.04 V); 311 pixels put the ground line 207 pixels off the top.
    scpi.set("CHANnel1:SCALe 2;POSition 24.88;:TRIGger:LEVel 0");
    ASSERT_EQ(scpi.query("TRIGger:LEVel?"), "-1.688E+01") << "held at the top of the screen";
    scope.turn("vertpos1", 2);  // four pixels asked, two taken
    ASSERT_TRUE(Eventually([&] { return scpi.query("CHANnel1:POSition?") == "2.504E+01"; }));
    EXPECT_EQ(scpi.query("TRIGger:LEVel?"), "-1.688E+01");
}

TEST(TriggerLevel, AcCouplingFindsASmallSignalOnALargeOffset) {
    Instrument scope({.script = {"signal CH1 triangle freq=12.5e3 vpp=0.2 offset=0.3"}});
    scope.press("trigger bmenu3 rmenu2");
    Click(scope, "vertpos1", -40);
    EXPECT_TRUE(TraceSpans(scope, {70, 70}, 0, 0));
}

// The presets move the level that the command names: the low level of runt and rise/fall as well. One beyond the
// screen stops at its edge on its own side.
TEST(TriggerLevel, PresetsMoveTheNamedLevelOfTheTwoLevelTypes) {
    Instrument scope;
    ScpiClient& scpi = scope.scpi();
    const auto levels = [&] { return scpi.query("TRIGger:HLEVel?") + " " + scpi.query("TRIGger:LLEVel?"); };
    for (const char* type : {"RUNT", "RISEFall"}) {
        scpi.set(std::string("TRIGger:TYPe ") + type + ";:CHANnel1:SCALe 1;:TRIGger:HLEVel 0.5;:TRIGger:LLEVel -0.5");
        scpi.set("TRIGger:LLEVel:MODe ECL");
        EXPECT_EQ(levels(), "5.000E-01 -1.300E+00") << type;
        scpi.set("TRIGger:HLEVel:MODe TTL");
        EXPECT_EQ(levels(), "1.400E+00 -1.300E+00") << type;
        scpi.set("CHANnel1:SCALe 0.2;:TRIGger:LLEVel:MODe TTL");
        EXPECT_EQ(scpi.query("TRIGger:LLEVel?"), "8.000E-01") << type << ": the top of the screen";
    }
    scpi.set("TRIGger:TYPe EDGe;:CHANnel1:SCALe 1;:TRIGger:HLEVel:MODe ECL");
    EXPECT_EQ(scpi.query("TRIGger:LEVel?"), "-1.300E+00");
}

// Keys 1 and 2 of the threshold menu give the knob to the high and to the low level of runt.
TEST(TriggerLevel, TheThresholdKnobMovesTheLevelOfItsKey) {
    Instrument scope;
    ScpiClient& scpi = scope.scpi();
    scpi.set("TRIGger:TYPe RUNT;:CHANnel1:SCALe 1;:TRIGger:HLEVel 1;:TRIGger:LLEVel -1");
    scope.press("trigger bmenu5 rmenu2");
    Click(scope, "variable", 10);
    EXPECT_EQ(scpi.query("TRIGger:HLEVel?"), "1.000E+00");
    const std::string low = scpi.query("TRIGger:LLEVel?");
    EXPECT_NE(low, "-1.000E+00");
    scope.press("rmenu1");
    Click(scope, "variable", 10);
    EXPECT_NE(scpi.query("TRIGger:HLEVel?"), "1.000E+00");
    EXPECT_EQ(scpi.query("TRIGger:LLEVel?"), low);
}

TEST(TriggerStages, LeavingTheDelayTypeGivesTheEdgeSetUpBack) {
    Instrument scope({.script = {"signal CH1 square freq=100e3 vpp=0.4 duty=30"}});
    scope.press("trigger bmenu4 bmenu1 rmenu2");  // a falling edge, then a rising one
    EXPECT_TRUE(TraceSpans(scope, High, 3, 18));
    scope.press("rmenu1");
    EXPECT_TRUE(TraceSpans(scope, High, -18, -3));
}

// In the split layout the box bar of the picked window shows the pulse time that its record was just given.
TEST(TriggerTime, TheWindowOfASplitScreenShowsItsOwnPulseTime) {
    Instrument scope;
    ScpiClient& scpi = scope.scpi();
    scpi.set("CHANnel2:DISPlay ON;:TIMebase:MODe SPLit");
    scope.texts();
    scpi.set("TRIGger:TYPe PULSEWidth;:TRIGger:PULSe:TIMe 1.2345E-5");
    EXPECT_TRUE(scope.shows("12.34us"));
    scope.texts();
    scpi.set("TRIGger:PULSe:TIMe 2E-3");
    EXPECT_TRUE(scope.shows("2.000ms"));
}

// The holdoff menu shows the time that a remote command stored, and its minimum key the shortest time.
TEST(TriggerTime, TheHoldoffMenuShowsTheStoredTime) {
    Instrument scope;
    scope.scpi().set("TRIGger:HOLDoff 1.2345E-5");
    scope.texts();
    scope.press("trigger bmenu7");
    EXPECT_TRUE(scope.shows("12.34us"));
    scope.texts();
    scope.press("rmenu2");  // Set to Minimum
    EXPECT_TRUE(scope.shows("4.000ns"));
    EXPECT_EQ(std::stod(scope.scpi().query("TRIGger:HOLDoff?")), 4e-9);
}

}  // namespace

// A single shot triggers in normal sweep; the start after it goes back to the sweep chosen before the shot.
TEST(SingleShot, TheStartAfterItRestoresTheSweepChosenBefore) {
    Instrument scope;
    ScpiClient& scpi = scope.scpi();
    for (const char* chosen : {"NORMAL", "AUTO"}) {
        scpi.set(std::string("TRIGger:MODe ") + chosen);
        scope.press("singleseq");
        ASSERT_TRUE(scope.shows("Stop")) << chosen;
        EXPECT_EQ(scpi.query("TRIGger:MODe?"), "NORMAL") << chosen;
        scope.press("runstop");
        EXPECT_TRUE(Eventually([&] { return scpi.query("TRIGger:MODe?") == chosen; })) << chosen;
    }
}
