// The acquisition modes and the run controls, on the running instrument: what each does to the trace on the screen.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <utility>

#include "system/channel_trace.h"

namespace {

struct Model {
    int channels;
};

class Acquisition : public testing::TestWithParam<Model> {
protected:
    Instrument start(std::vector<std::string> script) {
        return Instrument({.channels = GetParam().channels, .script = std::move(script)});
    }
};

// The columns, counted from the centre, in which the trace spans more than `rows`: the edges of a square wave. A step
// whose two samples lie either side of the border between two columns is drawn part in each, so a column counts
// together with the one on its right; each edge counts once, at the last column of its run.
std::vector<int> TallColumns(const Picture& screen, int rows, bool (*isTrace)(Rgb) = IsCh1Colour) {
    std::vector<int> columns;
    bool inEdge = false;
    for (int column = -370; column <= 370; ++column) {
        const auto extent = ExtentOf(screen, column, column + 1, isTrace);
        const bool tall = extent && extent->top - extent->bottom > rows;
        if (tall && inEdge) columns.back() = column;
        if (tall && !inEdge) columns.push_back(column);
        inEdge = tall;
    }
    return columns;
}

// How often the middle of the trace crosses the centre line, from left to right.
int CentreCrossings(const Picture& screen) {
    int crossings = 0, side = 0;
    for (int column = -370; column <= 370; ++column) {
        const auto extent = ExtentOf(screen, column, column);
        if (!extent) continue;
        const int middle = extent->top + extent->bottom;
        if (std::abs(middle) < 20) continue;  // near the line: wait for a clear side
        const int now = middle > 0 ? 1 : -1;
        if (side != 0 && now != side) ++crossings;
        side = now;
    }
    return crossings;
}

// Opens the Mode side menu of the Acquire menu.
void OpenAcquireMode(Instrument& scope) { scope.press("acquire bmenu1"); }

TEST_P(Acquisition, PeakDetectCatchesAGlitchThatSampleModeMisses) {
    // 10 ns pulses once a millisecond, at 1 ms/div: a sample every microsecond almost never hits one.
    Instrument scope = start({"signal CH1 pulse freq=1000 vpp=0.4 duty=0.001"});
    Click(scope, "horzscale", -6);
    ASSERT_TRUE(scope.shows("1ms"));
    EXPECT_TRUE(TraceSpans(scope, {-100, -100}));

    OpenAcquireMode(scope);
    scope.press("rmenu2");
    EXPECT_TRUE(scope.shows("Peak Detect"));
    EXPECT_TRUE(Eventually([&] { return TallColumns(scope.screenshot(), 150).size() >= 8; }));

    scope.press("rmenu1");
    EXPECT_TRUE(TraceSpans(scope, {-100, -100}));
}

TEST_P(Acquisition, AveragingLowersTheNoise) {
    // 20 mV rms is ten rows at 100 mV/div.
    Instrument scope = start({"signal CH1 dc offset=0 noise=0.02"});
    const auto thickness = [&] {
        const auto extent = ExtentOf(scope.screenshot(), -300, 200);
        return extent ? extent->top - extent->bottom : -1;
    };
    ASSERT_TRUE(Eventually([&] { return thickness() > 40; }));

    OpenAcquireMode(scope);
    scope.press("rmenu3");
    for (int row = 0; row < 5; ++row) scope.turn("variable", 1);  // 4 to 128
    EXPECT_TRUE(scope.shows("128"));
    EXPECT_TRUE(Eventually([&] { return thickness() >= 0 && thickness() < 12; }));
}

TEST_P(Acquisition, RunStopFreezesTheTraceWhichCanStillBeRescaledAndPanned) {
    Instrument scope = start({"signal CH1 square freq=25e3 vpp=0.3"});
    ASSERT_TRUE(TraceSpans(scope, {75, -75}));
    // A picture taken while the plot is being drawn again can miss the edges: the next one has them.
    std::vector<int> edges;
    ASSERT_TRUE(Eventually([&] { return !(edges = TallColumns(scope.screenshot(), 100)).empty(); }));

    scope.press("runstop");
    ASSERT_TRUE(scope.shows("Stop"));
    scope.sim("signal CH1 square freq=25e3 vpp=0.1");
    Click(scope, "vertscale1", 1);  // 50 mV/div: the stopped record is drawn twice as tall, and its dither too
    EXPECT_TRUE(TraceSpans(scope, {153, -153}));
    Click(scope, "horzpos", 10);
    EXPECT_TRUE(Eventually([&] { return TallColumns(scope.screenshot(), 200) != edges; }));

    scope.press("runstop");
    EXPECT_TRUE(TraceSpans(scope, {50, -50}));
}

// The channels of a stopped record are panned together: each is read again where the window now lies. Moved 40 us
// (four divisions) to the right of the trigger, the one edge on the screen is 300 columns left of the centre in both.
TEST_P(Acquisition, TheChannelsOfAStoppedRecordArePannedTogether) {
    Instrument scope = start({"signal CH1 square freq=1e3 vpp=0.3", "signal CH2 square freq=1e3 vpp=0.3"});
    // A long record, which the window shows thinned, is read again from memory wherever the window goes.
    scope.scpi().set(
        "TIMebase:SCALe 1e-5;:ACQuire:POINts 1000000;:CHANnel2:DISPlay ON;:CHANnel1:POSition 0.2;"
        ":CHANnel2:POSition -0.2");
    const auto edgesAt = [&scope](int column) {
        return Eventually([&] {
            const Picture screen = scope.screenshot();
            for (const auto isTrace : {IsCh1Colour, IsCh2Colour}) {
                const std::vector<int> edges = TallColumns(screen, 100, isTrace);
                if (edges.size() != 1 || std::abs(edges.front() - column) > 2) return false;
            }
            return true;
        });
    };
    ASSERT_TRUE(edgesAt(0));
    scope.press("runstop");
    ASSERT_TRUE(scope.shows("Stop"));
    scope.scpi().set("TIMebase:POSition 4e-5");
    EXPECT_TRUE(edgesAt(-300));
}

TEST_P(Acquisition, ALongRecordRevealsDetailThatAShortOneHides) {
    // A 1 MHz sine at 1 ms/div: 10k points take one sample a microsecond, always at the same phase; 10M points take
    // one a nanosecond.
    Instrument scope = start({"signal CH1 sine freq=1e6 vpp=0.4"});
    Click(scope, "horzscale", -6);
    ASSERT_TRUE(scope.shows("1ms"));
    const auto expandStopped = [&] {
        scope.press("runstop");
        ASSERT_TRUE(scope.shows("Stop"));
        Click(scope, "horzscale", 9);
        ASSERT_TRUE(scope.shows("1us"));
    };
    // Stop only once a record of the slow timebase is shown, so that the stopped one is not a leftover of 10 us/div.
    ASSERT_TRUE(Eventually([&] { return CentreCrossings(scope.screenshot()) < 10; }));
    expandStopped();
    EXPECT_TRUE(Eventually([&] { return CentreCrossings(scope.screenshot()) < 10; }));

    scope.press("runstop");
    Click(scope, "horzscale", -9);
    scope.press("acquire bmenu5 rmenu5");
    ASSERT_TRUE(scope.shows("10M"));
    scope.press("clearmenu");
    expandStopped();
    EXPECT_TRUE(Eventually([&] { return CentreCrossings(scope.screenshot()) >= 18; }));
}

TEST_P(Acquisition, SingleWaitsForOneTriggerAndForceEndsTheWait) {
    Instrument scope = start({"signal CH1 dc offset=0.2"});
    scope.press("singleseq");
    ASSERT_TRUE(scope.shows("Trig?"));
    scope.sim("signal CH1 square freq=25e3 vpp=0.3");
    ASSERT_TRUE(scope.shows("Stop"));
    ASSERT_TRUE(TraceSpans(scope, {75, -75}));
    scope.sim("signal CH1 square freq=25e3 vpp=0.1");
    EXPECT_TRUE(TraceSpans(scope, {75, -75})) << "one record only";

    scope.sim("signal CH1 dc offset=0.1");
    scope.press("singleseq");
    ASSERT_TRUE(scope.shows("Trig?"));
    scope.press("forcetrig");
    EXPECT_TRUE(scope.shows("Stop"));
    EXPECT_TRUE(TraceSpans(scope, {50, 50}));
}

TEST_P(Acquisition, SlowTimebasesRoll) {
    Instrument scope = start({"signal CH1 square freq=1 vpp=0.4"});
    Click(scope, "horzscale", -12);
    ASSERT_TRUE(scope.shows("100ms"));
    EXPECT_TRUE(scope.shows("Roll"));
    std::vector<int> before;
    ASSERT_TRUE(Eventually([&] {
        before = TallColumns(scope.screenshot(), 150);
        return !before.empty() && before.front() > -300;
    }));
    // The trace moves to the left as time goes by.
    EXPECT_TRUE(Eventually([&] {
        const auto now = TallColumns(scope.screenshot(), 150);
        return !now.empty() && now.front() < before.front() - 20;
    }));
}

// A roll record has no trigger, so a faster timebase that ends the roll clears a stopped one, and it does not come
// back at the roll timebase.
TEST_P(Acquisition, AStoppedRollRecordGoesWhenAFasterTimebaseEndsTheRoll) {
    Instrument scope = start({"signal CH1 square freq=2 vpp=0.4"});
    Click(scope, "horzscale", -12);
    ASSERT_TRUE(scope.shows("100ms"));
    ASSERT_TRUE(Eventually([&] { return TallColumns(scope.screenshot(), 150).size() >= 4; }, 30s));
    scope.press("runstop");
    ASSERT_TRUE(scope.shows("Stop"));

    Click(scope, "horzscale", 3);
    ASSERT_TRUE(scope.shows("10ms"));
    EXPECT_TRUE(Eventually([&] { return !ExtentOf(scope.screenshot(), -360, 360).has_value(); }));
    Click(scope, "horzscale", -3);
    ASSERT_TRUE(scope.shows("100ms"));
    EXPECT_TRUE(Eventually([&] { return !ExtentOf(scope.screenshot(), -360, 360).has_value(); }));
}

// A roll stopped before it filled the screen holds only its newest samples: opening the zoom clears it rather than
// show the rest of its buffer.
TEST_P(Acquisition, ARollStoppedBeforeTheScreenFilledGoesWhenTheZoomOpens) {
    Instrument scope = start({"signal CH1 dc offset=0.1"});
    Click(scope, "horzscale", -15);
    ASSERT_TRUE(scope.shows("1s"));
    const auto rightOnly = [&] {
        const Picture screen = scope.screenshot();
        return ExtentOf(screen, 300, 360).has_value() && !ExtentOf(screen, -360, -200).has_value();
    };
    ASSERT_TRUE(Eventually(rightOnly));
    scope.press("runstop");
    ASSERT_TRUE(scope.shows("Stop"));
    // What the last fetches brought may still be on its way to the screen.
    ASSERT_TRUE(Eventually(rightOnly)) << "the roll filled the screen";

    scope.press("zoom");
    ASSERT_TRUE(scope.shows("Reset Zoom"));
    EXPECT_TRUE(Eventually([&] { return !ExtentOf(scope.screenshot(), -360, 360).has_value(); }));
}

TEST_P(Acquisition, TheFastestTimebaseShowsASmoothSteadySine) {
    // One period of 100 MHz spans the ten divisions at 1 ns/div, drawn from ten samples. The front end's bandwidth
    // takes some of its height.
    Instrument scope = start({"signal CH1 sine freq=1e8 vpp=0.4"});
    Click(scope, "horzscale", 12);
    ASSERT_TRUE(scope.shows("1ns"));
    // A smooth trace is a thin line: no column of it spans more than a few rows, and it is centred.
    std::string seen;
    const auto isSmoothSine = [&seen](const Picture& screen) {
        const auto whole = ExtentOf(screen, -370, 370);
        seen = whole ? (std::ostringstream() << *whole).str() : "nothing";
        if (!whole || whole->top < 60 || std::abs(whole->top + whole->bottom) > 4) return false;
        for (int column = -350; column <= 360; column += 45) {  // clear of the grid, which is drawn in front
            const auto extent = ExtentOf(screen, column, column);
            seen = "column " + std::to_string(column) + (extent ? (std::ostringstream() << *extent).str() : " empty");
            if (!extent || extent->top - extent->bottom > 16) return false;
        }
        return true;
    };
    Picture firstLook;
    ASSERT_TRUE(Eventually([&] { return isSmoothSine(firstLook = scope.screenshot()); })) << seen;
    // Steady: the same rows a moment later.
    const auto again = scope.screenshot();
    ASSERT_TRUE(isSmoothSine(again));
    for (int column = -350; column <= 360; column += 45) {
        EXPECT_TRUE(ExtentOf(again, column, column)->isNear(*ExtentOf(firstLook, column, column))) << column;
    }
}

// A record stopped at one timebase and drawn at a faster one holds fewer samples than the window has points: they are
// interpolated from its samples, which follow the vertical scale as every stopped record does.
TEST_P(Acquisition, AStoppedRecordSpreadOverMorePointsThanSamplesFollowsTheVerticalScale) {
    Instrument scope = start({"signal CH1 square freq=1e6 vpp=0.3"});
    // The middle row of the trace on either side of the rising edge at the centre, clear of its ringing.
    const auto levelsAre = [&scope](int high, int low) {
        return Eventually([&] {
            const Picture screen = scope.screenshot();
            const auto right = ExtentOf(screen, 80, 300), left = ExtentOf(screen, -300, -80);
            return right && left && std::abs(right->top + right->bottom - 2 * high) <= 8 &&
                   std::abs(left->top + left->bottom - 2 * low) <= 8;
        });
    };
    scope.scpi().set("TIMebase:SCALe 2e-8");
    ASSERT_TRUE(levelsAre(75, -75));
    scope.press("runstop");
    ASSERT_TRUE(scope.shows("Stop"));
    scope.scpi().set("TIMebase:SCALe 1e-8");
    ASSERT_TRUE(levelsAre(75, -75));
    Click(scope, "vertscale1", 1);  // 50 mV/div
    EXPECT_TRUE(levelsAre(150, -150));
}

INSTANTIATE_TEST_SUITE_P(Models, Acquisition, testing::Values(Model{4}, Model{2}),
                         [](const auto& info) { return std::to_string(info.param.channels) + "Channels"; });

}  // namespace
