// The split layouts on the screen: each window draws its own channel, at its own scale, and nothing of the others.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <thread>
#include <tuple>

#include "system/channel_trace.h"
#include "system/instrument.h"

namespace {

struct Area {
    int x, y, width, height;
};

// Inside the frames, clear of the level markers on the right edge. The lower windows reach below the screen, and
// their box bars take the screen's last 20 rows.
constexpr Area UpperHalf{26, 16, 730, 239}, LowerHalf{26, 280, 730, 180};
constexpr std::array<Area, 4> Quarters{
    {{20, 16, 360, 239}, {417, 16, 360, 239}, {20, 280, 360, 180}, {417, 280, 360, 180}}};
constexpr Area LowerChannelBox{23, 460, 107, 20};
// A split window has 30 rows a division, and its centre 120 rows below its top.
constexpr int SplitRowsPerDivision = 30, UpperCentre = 135, LowerCentre = 399;

bool IsCh3Colour(Rgb p) { return p.red > 60 && p.blue > 60 && p.green < 30; }
bool IsCursorColour(Rgb p) { return p.red > 200 && p.green > 40 && p.green < 100 && p.blue < 40; }

long Count(const Picture& picture, Area area, bool (*is)(Rgb)) {
    return std::ranges::count_if(picture.crop(area.x, area.y, area.width, area.height).pixels, is);
}

// The rows of the highest and the lowest pixel of a colour in an area.
std::optional<std::pair<int, int>> RowsOf(const Picture& picture, Area area, bool (*is)(Rgb)) {
    std::optional<std::pair<int, int>> rows;
    for (int y = area.y; y < area.y + area.height; ++y)
        for (int x = area.x; x < area.x + area.width; ++x)
            if (is(picture.at(x, y))) rows = {rows ? rows->first : y, y};
    return rows;
}

// The columns of an area that a time cursor runs down: half its height in the cursors' colour at least, as the
// readout bar covers the top of the line.
int TimeCursorLines(const Picture& picture, Area area) {
    int lines = 0;
    for (int x = area.x; x < area.x + area.width; ++x) {
        int lit = 0;
        for (int y = area.y; y < area.y + area.height; ++y) lit += IsCursorColour(picture.at(x, y));
        lines += lit > area.height / 2;
    }
    return lines;
}

// Whether a row of an area is the CH1 trigger level line, across the window.
bool ShowsLevelLine(const Picture& picture, Area area) {
    for (int y = area.y; y < area.y + area.height; ++y) {
        int lit = 0;
        for (int x = area.x; x < area.x + area.width; ++x) lit += IsCh1Colour(picture.at(x, y));
        if (lit > area.width * 3 / 4) return true;
    }
    return false;
}

// Whether a trace passes within 6 rows of `row` in one column of an area.
bool PassesNear(const Picture& picture, Area area, bool (*is)(Rgb), int x, int row) {
    for (int y = std::max(area.y, row - 6); y <= std::min(area.y + area.height - 1, row + 6); ++y) {
        if (is(picture.at(x, y))) return true;
    }
    return false;
}

class SplitWindows : public testing::Test {
protected:
    SplitWindows()
        : scope({.script = {"signal CH1 sine freq=1000 vpp=2", "signal CH2 sine freq=10000 vpp=0.6",
                            "signal CH3 square freq=5000 vpp=0.4"}}) {
        scope.scpi().set(":CHANnel2:DISPlay ON;:CHANnel1:SCALe 0.5;:CHANnel2:SCALe 0.2;:TIMebase:SCALe 0.0002");
    }

    bool becomes(const std::function<bool(const Picture&)>& condition) {
        return Eventually([&] { return condition(scope.screenshot()); });
    }

    // Once each window shows its own trace, none of a run of pictures shows a trace in a window not its own.
    void expectEachWindowHoldsItsOwnTraceOnly(std::span<const Area> windows, std::span<bool (*const)(Rgb)> traces) {
        const auto ownTraces = [&](const Picture& picture) {
            for (std::size_t window = 0; window < windows.size(); ++window)
                if (Count(picture, windows[window], traces[window]) < 300) return false;
            return true;
        };
        ASSERT_TRUE(becomes(ownTraces));
        for (int picture = 0; picture < 5; ++picture) {
            const Picture screen = scope.screenshot();
            for (std::size_t window = 0; window < windows.size(); ++window) {
                for (std::size_t other = 0; other < traces.size(); ++other) {
                    if (other == window) continue;
                    EXPECT_EQ(Count(screen, windows[window], traces[other]), 0)
                        << "the trace of window " << other << " in window " << window;
                }
            }
        }
    }

    // Whether the CH1 trace in the upper window and the CH2 trace in the lower one come to reach so many divisions
    // above and below their centres.
    bool spans(double upper, double lower) {
        const auto reaches = [](const Picture& picture, Area area, bool (*is)(Rgb), int centre, double divisions) {
            const auto rows = RowsOf(picture, area, is);
            const int reach = static_cast<int>(divisions * SplitRowsPerDivision);
            return rows && std::abs(rows->first - (centre - reach)) <= 3 &&
                   std::abs(rows->second - (centre + reach)) <= 3;
        };
        return becomes([&](const Picture& picture) {
            return reaches(picture, UpperHalf, IsCh1Colour, UpperCentre, upper) &&
                   reaches(picture, LowerHalf, IsCh2Colour, LowerCentre, lower);
        });
    }

    void setSignals(const char* ch1Vpp, const char* ch2Vpp) {
        scope.sim(std::string("signal CH1 sine freq=1000 vpp=") + ch1Vpp);
        scope.sim(std::string("signal CH2 sine freq=10000 vpp=") + ch2Vpp);
    }

    Instrument scope;
};

TEST_F(SplitWindows, TwoWindowsEachDrawTheirChannelAtTheirOwnScale) {
    scope.scpi().set(":TIMebase:MODE SPLit");
    // The CH1 window takes the single window's 200 us/div; the CH2 window keeps 10 us/div, a period of its sine.
    scope.press("ch1");
    Click(scope, "horzscale", -4);
    scope.press("clearmenu");
    std::array traces{IsCh1Colour, IsCh2Colour};
    expectEachWindowHoldsItsOwnTraceOnly(std::array{UpperHalf, LowerHalf}, traces);
    EXPECT_TRUE(becomes([](const Picture& picture) { return Count(picture, LowerChannelBox, IsCh2Colour) > 20; }))
        << "the lower window's box bar is in sight";

    // CH1 swings two divisions either way of the upper centre, CH2 one and a half of the lower one.
    const auto spans = [](const Picture& picture, Area area, bool (*is)(Rgb), int centre, double divisions) {
        const auto rows = RowsOf(picture, area, is);
        const int reach = static_cast<int>(divisions * SplitRowsPerDivision);
        return rows && std::abs(rows->first - (centre - reach)) <= 3 && std::abs(rows->second - (centre + reach)) <= 3;
    };
    EXPECT_TRUE(becomes([&](const Picture& picture) {
        return spans(picture, UpperHalf, IsCh1Colour, UpperCentre, 2) &&
               spans(picture, LowerHalf, IsCh2Colour, LowerCentre, 1.5);
    }));

    // The single window draws both again over its whole height, at 50 rows a division.
    scope.scpi().set(":TIMebase:MODE MAIN");
    EXPECT_TRUE(TraceSpans(scope, {100, -100}));
    EXPECT_TRUE(TraceSpans(scope, {75, -75}, -300, 220, IsCh2Colour));
}

TEST_F(SplitWindows, EachWindowIsSampledAtItsOwnTimebaseAndTriggeredByItsOwnTrigger) {
    scope.scpi().set(":TIMebase:SCALe 0.00001;:TIMebase:MODE SPLit");
    // 200 us/div above and 20 us/div below: two periods of either sine, each rising through its window's centre.
    scope.press("ch1");
    Click(scope, "horzscale", -4);
    scope.press("ch2");
    Click(scope, "horzscale", -1);
    scope.press("clearmenu");

    struct Window {
        Area area;
        bool (*is)(Rgb);
        int centreRow;
        int peakRows;  // 1 V at 0.5 V/div, and 0.3 V at 0.2 V/div
    };
    const std::array windows{Window{UpperHalf, IsCh1Colour, UpperCentre, 2 * SplitRowsPerDivision},
                             Window{LowerHalf, IsCh2Colour, LowerCentre, 3 * SplitRowsPerDivision / 2}};
    // Two periods take the 750 columns. The probes keep clear of the centre column, where the trigger's position line
    // may be drawn over the traces.
    constexpr int CentreColumn = 399, Clear = 3, QuarterPeriod = 94;
    // 1 where the window's sine rises through the centre, -1 where it falls, 0 for a window not looked at.
    const auto showsTwoPeriods = [&](std::array<int, 2> slopes) {
        return [&windows, slopes](const Picture& picture) {
            for (std::size_t w = 0; w < windows.size(); ++w) {
                if (slopes[w] == 0) continue;
                const Window& window = windows[w];
                const int peak = slopes[w] * window.peakRows;
                const auto at = [&](int quarters, int rows) {
                    const int x = CentreColumn + Clear + quarters * QuarterPeriod;
                    return PassesNear(picture, window.area, window.is, x, window.centreRow - rows);
                };
                if (!at(0, 0) || !at(1, peak) || !at(-1, -peak) || !at(3, -peak)) return false;
            }
            return true;
        };
    };
    // Stable: five pictures in a row show the same phase, once the settings have been taken over.
    const auto holds = [&](std::array<int, 2> slopes) {
        return Eventually([&] {
            for (int picture = 0; picture < 5; ++picture)
                if (!showsTwoPeriods(slopes)(scope.screenshot())) return false;
            return true;
        });
    };
    EXPECT_TRUE(holds({1, 1}));

    // The CH2 window, picked last, triggers on the falling edge; the CH1 window keeps its rising one.
    scope.scpi().set(":TRIGger:EDGe:SLOPe FALL");
    EXPECT_TRUE(holds({1, -1}));

    // A type chosen for the CH2 window goes to that window's trigger: a pulse of a second never comes there, and the
    // CH1 window goes on triggering on its rising edge.
    scope.scpi().set(":TRIGger:TYPe PULSEWidth;:TRIGger:PULSe:TIMe 1");
    EXPECT_TRUE(holds({1, 0}));
    scope.scpi().set(":TRIGger:TYPe EDGe");
    EXPECT_TRUE(holds({1, -1}));

    // The single window comes back at its own timebase, both traces triggered from CH1.
    scope.scpi().set(":TIMebase:MODE MAIN");
    EXPECT_EQ(scope.scpi().query(":TIMebase:SCALe?"), "1.000E-05");
    EXPECT_TRUE(TraceSpans(scope, {75, -75}, -300, 220, IsCh2Colour));
    EXPECT_TRUE(TraceSpans(scope, {10, -10}, -100, 100));  // 1 kHz hardly rises in 27 us
}

TEST_F(SplitWindows, AWindowInterpolatesByItsOwnTimebase) {
    scope.sim("signal CH2 sine freq=10000000 vpp=0.6");
    scope.scpi().set(":TIMebase:MODE SPLit");
    // 10 ns/div, at which a sample is drawn over several points; the CH1 window stays at 10 us/div.
    scope.press("ch2");
    Click(scope, "horzscale", 9);
    scope.press("clearmenu");
    constexpr int PeakRows = 3 * SplitRowsPerDivision / 2;
    EXPECT_TRUE(becomes([](const Picture& picture) {
        const auto rows = RowsOf(picture, LowerHalf, IsCh2Colour);
        return rows && std::abs(rows->first - (LowerCentre - PeakRows)) <= 3 &&
               std::abs(rows->second - (LowerCentre + PeakRows)) <= 3;
    }));
}

TEST_F(SplitWindows, FourWindowsEachDrawTheirChannelInTheirQuarter) {
    scope.scpi().set(":CHANnel3:DISPlay ON;:CHANnel3:SCALe 0.1;:TIMebase:MODE SPLit");
    std::array traces{IsCh1Colour, IsCh2Colour, IsCh3Colour};
    expectEachWindowHoldsItsOwnTraceOnly(std::span(Quarters).first(3), traces);
    EXPECT_EQ(Count(scope.screenshot(), Quarters[3], [](Rgb p) { return p.red + p.green + p.blue > 3 * 140; }), 0)
        << "the fourth window shows nothing but its grid";
}

// A channel switched on once the screen is split takes the window that it would have had at the split: below the CH1
// window of two, with its box bar, and its own quarter of four. The windows that were there go on drawing theirs.
TEST_F(SplitWindows, AChannelSwitchedOnInTwoWindowsTakesTheEmptyOne) {
    scope.scpi().set(":CHANnel2:DISPlay OFF;:TIMebase:MODE SPLit");
    ASSERT_TRUE(becomes([](const Picture& picture) { return Count(picture, UpperHalf, IsCh1Colour) > 300; }));
    scope.press("ch2");
    scope.press("clearmenu");  // the channel's menu would cover the box bar
    std::array traces{IsCh1Colour, IsCh2Colour};
    expectEachWindowHoldsItsOwnTraceOnly(std::array{UpperHalf, LowerHalf}, traces);
    EXPECT_TRUE(becomes([](const Picture& picture) { return Count(picture, LowerChannelBox, IsCh2Colour) > 20; }))
        << "the lower window's box bar names CH2";
}

TEST_F(SplitWindows, AChannelSwitchedOnInFourWindowsTakesItsQuarter) {
    scope.scpi().set(":CHANnel3:SCALe 0.1;:CHANnel4:DISPlay ON;:TIMebase:MODE SPLit");
    ASSERT_TRUE(becomes([](const Picture& picture) { return Count(picture, Quarters[1], IsCh2Colour) > 300; }));
    scope.scpi().set(":CHANnel3:DISPlay ON");
    scope.press("clearmenu");
    std::array traces{IsCh1Colour, IsCh2Colour, IsCh3Colour};
    expectEachWindowHoldsItsOwnTraceOnly(std::span(Quarters).first(3), traces);
    // The window triggers on its own channel, as its box bar tells by the source's badge in the trigger part.
    constexpr Area TriggerBadge{280, 461, 20, 18};
    EXPECT_TRUE(becomes([&](const Picture& picture) { return Count(picture, TriggerBadge, IsCh3Colour) > 20; }));
}

// Two windows hold two channels. A channel switched on takes a window whose channel went off; with both windows
// showing theirs, the screen splits in four, and every window goes on drawing its own channel.
TEST_F(SplitWindows, AThirdChannelTakesAWindowLeftEmptyOrSplitsTheScreenInFour) {
    scope.scpi().set(":CHANnel3:SCALe 0.1;:TIMebase:MODE SPLit");
    ASSERT_TRUE(becomes([](const Picture& picture) { return Count(picture, LowerHalf, IsCh2Colour) > 300; }));
    scope.scpi().set(":CHANnel2:DISPlay OFF;:CHANnel3:DISPlay ON");
    std::array twoTraces{IsCh1Colour, IsCh3Colour};
    expectEachWindowHoldsItsOwnTraceOnly(std::array{UpperHalf, LowerHalf}, twoTraces);

    scope.scpi().set(":CHANnel2:DISPlay ON");
    scope.press("clearmenu");
    std::array threeTraces{IsCh1Colour, IsCh2Colour, IsCh3Colour};
    expectEachWindowHoldsItsOwnTraceOnly(std::span(Quarters).first(3), threeTraces);
}

// A window picked by command is picked as by its key: the trigger and acquisition commands then answer for it. With
// no window picked, the query still answers.
TEST_F(SplitWindows, AWindowPickedByCommandBringsItsOwnSettings) {
    ScpiClient& scpi = scope.scpi();
    scpi.set(":CHANnel3:DISPlay ON;:TIMebase:MODE SPLit");
    scope.press("ch2");
    scpi.set(":TRIGger:MODe NORMal");  // the lower window's sweep only
    scope.press("ch1");
    ASSERT_EQ(scpi.query(":TRIGger:SOURce?"), "CH1");
    struct Case {
        const char *window, *source, *sweep;
    };
    for (const Case c : {Case{"WIN2", "CH2", "NORMAL"}, Case{"WIN1", "CH1", "AUTO"}}) {
        scpi.set(std::string(":WINDow:SOURce ") + c.window);
        EXPECT_EQ(scpi.query(":WINDow:SOURce?"), c.window);
        EXPECT_EQ(scpi.query(":TRIGger:SOURce?"), c.source) << c.window;
        EXPECT_EQ(scpi.query(":TRIGger:MODe?"), c.sweep) << c.window;
    }
    scpi.set(":CHANnel1:DISPlay OFF;:CHANnel2:DISPlay OFF;:CHANnel3:DISPlay OFF");  // nothing is left to pick
    scpi.write("*CLS");
    EXPECT_EQ(scpi.query(":WINDow:SOURce?"), "NONE");
    EXPECT_EQ(std::stoi(scpi.query(":SYSTem:ERRor?")), 0);
}

// The split windows are left by the Full Screen key of their menu, which the remote split leaves open: the panel has
// no other way to it.
TEST_F(SplitWindows, TheRemoteSplitLeavesTheFullScreenKeyToPress) {
    scope.texts();
    scope.scpi().set(":TIMebase:MODE SPLit");
    ASSERT_TRUE(scope.shows("Full Screen"));
    scope.press("bmenu1");
    EXPECT_EQ(scope.scpi().query(":TIMebase:MODE?"), "MAIN");
    // Any other view closes the menus after it, as the other sets do.
    scope.scpi().set(":TIMebase:MODE WINDow");
    scope.texts();
    scope.scpi().set(":TIMebase:MODE SPLit");
    EXPECT_TRUE(scope.shows("Full Screen"));
}

// The cursors stand in the window of the channel that was picked last, with their readout; gating between the
// cursors switches on those of the other window too, which keeps its lines while the picked window's are redrawn.
TEST_F(SplitWindows, CursorsStandInTheirOwnWindow) {
    scope.scpi().set(":TIMebase:MODE SPLit");
    scope.press("ch2 cursor");
    EXPECT_TRUE(becomes([](const Picture& picture) {
        return TimeCursorLines(picture, LowerHalf) >= 2 && TimeCursorLines(picture, UpperHalf) == 0;
    })) << "the CH2 window's cursors";
    scope.press("cursor cursor");  // off again

    scope.press("ch1 measurement bmenu3 rmenu3 clearmenu clearmenu");
    const auto bothWindows = [](const Picture& picture) {
        return TimeCursorLines(picture, UpperHalf) >= 2 && TimeCursorLines(picture, LowerHalf) >= 2;
    };
    // Five pictures in a row, since one may be taken while the lines are being redrawn.
    const auto holdsInBothWindows = [&] {
        return Eventually([&] {
            for (int picture = 0; picture < 5; ++picture)
                if (!bothWindows(scope.screenshot())) return false;
            return true;
        });
    };
    EXPECT_TRUE(becomes(bothWindows));
    // The level line that power-on shows brings every window's cursors back each time it is drawn; once it is gone,
    // the lines are redrawn as the readouts follow the traces, twice over before the pictures.
    ASSERT_TRUE(becomes([](const Picture& picture) { return !ShowsLevelLine(picture, UpperHalf); }));
    for (int time = 0; time < 2; ++time) {
        scope.texts();
        ASSERT_TRUE(scope.shows("dV/dt"));
    }
    EXPECT_TRUE(holdsInBothWindows());
    scope.press("cursor");  // the CH1 window's second mode, whose knob moves its lines
    scope.turn("variable", 20);
    scope.press("clearmenu");  // the menu would cover the foot of the lines
    EXPECT_TRUE(holdsInBothWindows());
}

// With the bottom menu shown, the lower window's measurement bar stands just above the menu, where its results can be
// read, and not below the last row of the screen.
TEST_F(SplitWindows, TheLowerWindowsMeasurementBarStaysAboveTheMenu) {
    scope.scpi().set(":TIMebase:MODE SPLit");
    scope.press("ch2 measurement bmenu1 rmenu1 select rmenu1 bmenu1");  // Pk-Pk of CH2
    constexpr Area BarTop{40, 395, 700, 8};                             // its white upper edge
    EXPECT_TRUE(becomes([&](const Picture& picture) {
        return Count(picture, BarTop, [](Rgb p) { return p.red > 200 && p.green > 200 && p.blue > 200; }) > 600;
    }));
}

// A channel that takes the upper window left by another shows its measurements in that window's bar, though a
// channel before it stands in the lower one.
TEST_F(SplitWindows, AChannelInAWindowLeftEmptyShowsItsMeasurementBar) {
    scope.scpi().set(":TIMebase:MODE SPLit");
    ASSERT_TRUE(becomes([](const Picture& picture) { return Count(picture, LowerHalf, IsCh2Colour) > 300; }));
    scope.scpi().set(":CHANnel1:DISPlay OFF;:CHANnel3:DISPlay ON");
    ASSERT_TRUE(becomes([](const Picture& picture) { return Count(picture, UpperHalf, IsCh3Colour) > 300; }));
    scope.scpi().set(":WINDow:SOURce WIN1");
    scope.press("measurement bmenu1 rmenu1 select rmenu1 bmenu1");  // Pk-Pk of CH3
    constexpr Area BarTop{40, 230, 700, 8};                         // the upper bar's white edge
    EXPECT_TRUE(becomes([&](const Picture& picture) {
        return Count(picture, BarTop, [](Rgb p) { return p.red > 200 && p.green > 200 && p.blue > 200; }) > 600;
    }));
}

// A waveform recalled into a reference while two windows are shown takes a third window: the four-window layout,
// with CH2 in the upper right.
TEST_F(SplitWindows, ARecalledReferenceTakesAWindowOfItsOwn) {
    scope.scpi().set("SAVe:WAVEform CH1,W1");
    scope.scpi().set(":TIMebase:MODE SPLit");
    std::array traces{IsCh1Colour, IsCh2Colour};
    expectEachWindowHoldsItsOwnTraceOnly(std::array{UpperHalf, LowerHalf}, traces);
    scope.scpi().set("RECAll:WAVEform W1,REF3");
    EXPECT_TRUE(becomes([](const Picture& picture) { return Count(picture, Quarters[1], IsCh2Colour) > 300; }));
}

// The video trigger's part of a box bar: the field text stands centred on 56 of the part after the narrower badges, on
// 57 after the 1080 badges and on 62 after SECAM's, clear of the badge.
TEST_F(SplitWindows, TheVideoFieldTextStandsJustPastTheStandardsBadge) {
    constexpr int Part = 23 + 264;  // the trigger part of the upper window's box bar
    constexpr int BadgeLeft = Part + 20;
    struct Case {
        const char* standard;
        int centre;
    };
    for (const Case& c : {Case{"PAL", 56}, Case{"SECAM", 62}, Case{"HDTV1080P", 57}}) {
        scope.scpi().set(std::string(":TIMebase:MODE SPLit;:TRIGger:TYPe VIDeo;:TRIGger:VIDeo:TYPe ") + c.standard +
                         ";:TRIGger:VIDeo:FIELd FIELD1");
        const auto lit = [](const Picture& picture, int x) {
            for (int y = 259; y < 275; ++y)
                if (const Rgb p = picture.at(x, y); p.red > 200 && p.green > 200 && p.blue > 200) return true;
            return false;
        };
        // "F1" centred on its place starts half a cell before it, and its letter a column further in.
        const int textLeft = Part + c.centre - 4;
        std::optional<std::pair<int, int>> gap;  // the first unlit column after the badge, and the text's first column
        EXPECT_TRUE(becomes([&](const Picture& picture) {
            if (!lit(picture, BadgeLeft)) return false;
            int x = BadgeLeft;
            while (x < Part + 104 && lit(picture, x)) ++x;
            const int end = x;
            while (x < Part + 104 && !lit(picture, x)) ++x;
            gap = {end, x};
            return x >= textLeft && x <= textLeft + 1;
        })) << c.standard;
        ASSERT_TRUE(gap) << c.standard;
        EXPECT_GE(gap->second - gap->first, 1) << c.standard << ": the field text runs into the badge";
    }
}

// The lower windows run past the foot of the screen: a reference's box and a measurement bar there stand above what
// covers the window's foot, the box bar or the bottom menu, as those of the upper windows stand above their box bar.
TEST_F(SplitWindows, TheBoxesAtTheFootOfALowerWindowStandOnTheScreen) {
    scope.scpi().set(":CHANnel3:DISPlay ON;:SAVe:WAVEform CH3,REF3;:REF3:DISPlay ON;:TIMebase:MODE SPLit");
    scope.press("clearmenu");  // the split windows' own menu
    // The white badge of REF3 in the box at the lower left of the third window, whose top row is given.
    const auto badgeAt = [this](int top) {
        return becomes([top](const Picture& picture) {
            const auto white = [](Rgb p) { return p.red > 200 && p.green > 200 && p.blue > 200; };
            return Count(picture, {22, top + 2, 24, 16}, white) > 200;
        });
    };
    const auto barAt = [this](int top) {
        return becomes([top](const Picture& picture) {
            return Count(picture, {22, top + 3, 16, 15}, IsCh3Colour) > 60;
        });
    };
    EXPECT_TRUE(badgeAt(437)) << "above the box bar";
    for (const std::string& text : scope.texts()) EXPECT_FALSE(text.ends_with("mVV")) << "the unit given twice";
    scope.press("measurement");
    EXPECT_TRUE(badgeAt(399)) << "above the bottom menu";

    scope.scpi().set("WINDow:SOURce WIN3");
    scope.press("measurement bmenu1 rmenu1 select");
    EXPECT_TRUE(barAt(399)) << "the window's measurement bar above the bottom menu";
    EXPECT_TRUE(badgeAt(379)) << "the box over the bar";
    scope.press("clearmenu clearmenu clearmenu");  // the list, the side menu, the bottom menu
    EXPECT_TRUE(badgeAt(437)) << "the bar is hidden with the menu, and the box is back above the box bar";
}

// Each split layout has reference boxes of its own: a window slot's in two windows, a reference's own in four. The
// boxes of the layout left go with it.
TEST_F(SplitWindows, EachSplitLayoutShowsTheReferenceBoxesOfItsOwnWindows) {
    scope.scpi().set(":CHANnel2:DISPlay OFF;:SAVe:WAVEform CH1,REF1;:REF1:DISPlay ON;:TIMebase:MODE SPLit");
    scope.press("clearmenu");
    // The white right edge of a box 140 wide whose window has its left edge at x, in the upper row.
    const auto edgeAt = [](const Picture& picture, int x) {
        const auto white = [](Rgb p) { return p.red > 200 && p.green > 200 && p.blue > 200; };
        return Count(picture, {x + 139, 238, 1, 12}, white);
    };
    EXPECT_TRUE(becomes([&](const Picture& picture) { return edgeAt(picture, 27) >= 10; }))
        << "REF1 shares slot 0 with CH1";
    scope.scpi().set(":CHANnel3:DISPlay ON;:CHANnel2:DISPlay ON");
    EXPECT_TRUE(becomes([&](const Picture& picture) { return edgeAt(picture, 20) >= 10 && edgeAt(picture, 27) < 3; }))
        << "REF1's own box in four windows, and none of the slot left";
}

// A window of the two-window layout whose channel is switched off still tells that channel's timebase and trigger.
TEST_F(SplitWindows, AWindowOfASwitchedOffChannelStillTellsItsTimebaseAndTrigger) {
    scope.scpi().set(":TIMebase:MODE SPLit");
    ASSERT_TRUE(becomes([](const Picture& picture) { return Count(picture, {24, 280, 740, 170}, IsCh2Colour) > 300; }));
    scope.scpi().set(":CHANnel2:DISPlay OFF;:WINDow:SOURce WIN2");
    // Selected, the lower window's box bar turns orange, the timebase and trigger parts with the rest.
    const auto orange = [](Rgb p) { return p.red > 200 && p.green > 80 && p.green < 130 && p.blue < 50; };
    EXPECT_TRUE(becomes([&](const Picture& picture) {
        return Count(picture, {24, 461, 100, 18}, orange) > 400 && Count(picture, {131, 461, 100, 18}, orange) > 400 &&
               Count(picture, {290, 461, 100, 18}, orange) > 400;
    }));
    const auto white = [](Rgb p) { return p.red > 200 && p.green > 200 && p.blue > 200; };
    EXPECT_GT(Count(scope.screenshot(), {189, 461, 18, 18}, white), 40) << "the H badge of the timebase part";
    const auto texts = scope.texts();
    EXPECT_NE(std::ranges::find(texts, "Ch Off"), texts.end());
}

// With the picked window's channel off and no other source for it, no window is picked, and no bar is the selected
// window's orange; a channel switched on again picks its own window.
TEST_F(SplitWindows, NoBarIsOrangeWhileNoWindowIsPicked) {
    scope.scpi().set(":CHANnel3:DISPlay ON;:TIMebase:MODE SPLit");
    constexpr std::array<Area, 4> Bars{
        {{20, 259, 370, 16}, {417, 259, 360, 16}, {20, 461, 370, 18}, {417, 461, 360, 18}}};
    const auto orange = [](Rgb p) { return p.red > 200 && p.green > 80 && p.green < 130 && p.blue < 50; };
    const auto orangeBars = [&](const Picture& picture) {
        std::array<bool, 4> lit{};
        for (std::size_t bar = 0; bar < Bars.size(); ++bar) lit[bar] = Count(picture, Bars[bar], orange) > 1000;
        return lit;
    };
    ASSERT_TRUE(becomes([&](const Picture& picture) {
        return orangeBars(picture) == std::array{true, false, false, false};
    }));
    scope.scpi().set(":CHANnel1:DISPlay OFF;:CHANnel2:DISPlay OFF;:CHANnel3:DISPlay OFF");
    EXPECT_TRUE(becomes([&](const Picture& picture) { return orangeBars(picture) == std::array<bool, 4>{}; }));
    scope.scpi().set(":CHANnel2:DISPlay ON");
    EXPECT_TRUE(becomes([&](const Picture& picture) {
        return orangeBars(picture) == std::array{false, true, false, false};
    }));
    EXPECT_EQ(scope.scpi().query("WINDow:SOURce?"), "WIN2");
}

// The board has one acquisition-mode control: each window's turn of the acquisition sets it for its own mode.
TEST_F(SplitWindows, EachWindowAcquiresInItsOwnMode) {
    // Short pulses about once a millisecond: at 1 ms/div only peak detect catches them all. A sampled record catches
    // one now and then; off an exact multiple of the sample time, the pulses of one record are never all caught.
    for (const char* input : {"CH1", "CH2"})
        scope.sim(std::string("signal ") + input + " pulse freq=1000.7 vpp=0.4 duty=0.001");
    scope.scpi().set(":CHANnel1:SCALe 0.1;:CHANnel2:SCALe 0.1;:TIMebase:SCALe 0.00001;:TIMebase:MODE SPLit");
    for (const char* window : {"ch1", "ch2"}) {
        scope.press(window);
        Click(scope, "horzscale", -6);
    }
    scope.press("ch1");
    scope.press("acquire bmenu1");
    scope.press("rmenu2");  // the CH1 window in peak detect; the CH2 window stays in sample
    scope.press("clearmenu");

    // A caught pulse is a column of the trace colour two divisions tall at least.
    const auto pulses = [](const Picture& picture, Area area, bool (*is)(Rgb)) {
        int columns = 0;
        for (int x = area.x; x < area.x + area.width; ++x) {
            int lit = 0;
            for (int y = area.y; y < area.y + area.height; ++y) lit += is(picture.at(x, y));
            columns += lit > 2 * SplitRowsPerDivision;
        }
        return columns;
    };
    ASSERT_TRUE(becomes([&](const Picture& picture) { return pulses(picture, UpperHalf, IsCh1Colour) >= 8; }));
    for (int picture = 0; picture < 5; ++picture)
        EXPECT_LT(pulses(scope.screenshot(), LowerHalf, IsCh2Colour), 3) << "the CH2 window samples";
}

TEST_F(SplitWindows, TheTurnPassesOnSoThatEachWindowFollowsItsOwnSignal) {
    scope.scpi().set(":TIMebase:MODE SPLit");
    scope.press("ch1");
    Click(scope, "horzscale", -4);  // two periods of CH1's sine
    scope.press("clearmenu");
    ASSERT_TRUE(spans(2, 1.5));
    // Each change reaches its window only when the turn has come round to that channel again.
    for (const auto& [ch1, ch2, upper, lower] :
         {std::tuple{"1", "0.3", 1.0, 0.75}, std::tuple{"3", "0.6", 3.0, 1.5}, std::tuple{"2", "0.3", 2.0, 0.75}}) {
        setSignals(ch1, ch2);
        EXPECT_TRUE(spans(upper, lower)) << "CH1 " << ch1 << " Vpp, CH2 " << ch2 << " Vpp";
    }
}

// Single in a picked window takes one record in that window, which then stops and puts out SINGLE; the other window
// runs on until its own single shot, and then the instrument stops.
TEST_F(SplitWindows, SingleStopsThePickedWindowAloneAndTheLastWindowStopsTheInstrument) {
    scope.scpi().set(":TIMebase:MODE SPLit");
    scope.press("ch1");
    Click(scope, "horzscale", -4);  // two periods of CH1's sine
    scope.press("clearmenu");
    ScpiClient& scpi = scope.scpi();
    ASSERT_TRUE(spans(2, 1.5));

    scpi.set(":WINDow:SOURce WIN1;:SINGle");
    // The CH1 window's turn comes round and ends its shot; the LEDs show the picked window stopped.
    ASSERT_TRUE(Eventually([&] { return FirstLeds(scope) == "0 1 7"; })) << scope.sim("leds");
    setSignals("1", "0.3");
    ASSERT_TRUE(spans(2, 0.75)) << "the CH2 window follows its signal, the stopped CH1 window does not";
    std::this_thread::sleep_for(500ms);
    EXPECT_TRUE(spans(2, 0.75)) << "the CH1 window stays stopped";
    EXPECT_NE(scpi.query(":TRIGger:STATe?"), "STOP");
    // The LEDs show the picked window: stopped, its shot no longer pending.
    EXPECT_TRUE(Eventually([&] { return FirstLeds(scope) == "0 1 7"; })) << scope.sim("leds");

    scpi.set(":WINDow:SOURce WIN2");
    scope.press("singleseq");
    EXPECT_TRUE(Eventually([&] { return scpi.query(":TRIGger:STATe?") == "STOP"; }));
    setSignals("3", "0.6");
    std::this_thread::sleep_for(500ms);
    EXPECT_TRUE(spans(2, 0.75)) << "both windows stay stopped";
}

}  // namespace
