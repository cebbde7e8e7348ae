// The waveform search and its marks on a played-back burst with a known number of each kind of event.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <random>
#include <thread>
#include <utility>

#include "base/text.h"
#include "system/channel_trace.h"

namespace {

constexpr double Rate = 100e6;
constexpr double LoopTime = 200e-6;

// Breakpoints of a piecewise-straight signal, volts over seconds, from a baseline of -1 V.
struct Burst {
    std::vector<std::pair<double, double>> points{{0, -1}};

    void pulse(double start, double width, double top, double rise = 20e-9, double fall = 20e-9) {
        points.insert(
            points.end(),
            {{start, -1}, {start + rise, top}, {start + rise + width, top}, {start + rise + width + fall, -1}});
    }
    double at(double t) const {
        for (std::size_t i = 1; i < points.size(); ++i) {
            const auto [t0, v0] = points[i - 1];
            const auto [t1, v1] = points[i];
            if (t < t1) return t1 > t0 ? v0 + (v1 - v0) * (t - t0) / (t1 - t0) : v1;
        }
        return -1;
    }
};

// Starting at the trigger: a 2 us sync pulse to 2 V, six 1 us pulses, three of 100 ns, two runts to 0.3 V and two
// slow rises of 2 us, all with 20 mV of noise. Only the sync pulse reaches a trigger level of 1.44 V.
void WriteBurst(const std::string& path) {
    Burst burst;
    burst.pulse(0, 2e-6, 2);
    for (int k = 0; k < 6; ++k) burst.pulse((4 + 3 * k) * 1e-6, 1e-6, 1);
    for (int k = 0; k < 3; ++k) burst.pulse((22 + k) * 1e-6, 100e-9, 1);
    for (int k = 0; k < 2; ++k) burst.pulse((26 + 2 * k) * 1e-6, 300e-9, 0.3, 200e-9, 200e-9);
    for (int k = 0; k < 2; ++k) burst.pulse((30 + 6 * k) * 1e-6, 2e-6, 1, 2e-6);
    std::mt19937 random(5);
    std::normal_distribution<float> noise(0, 0.02f);
    std::ofstream out(path, std::ios::binary);
    for (int i = 0; i < static_cast<int>(LoopTime * Rate); ++i) {
        const float volts = static_cast<float>(burst.at(i / Rate)) + noise(random);
        out.write(reinterpret_cast<const char*>(&volts), sizeof volts);
    }
}

// Waits for the horizontal position readout to show this many microseconds, to a display point.
bool ShowsPosition(Instrument& scope, double microseconds) {
    constexpr double Point = 0.1;
    return Eventually(
        [&] {
            for (const std::string& text : scope.texts()) {
                if (text.size() < 3 || !text.ends_with("us") || text == "10us") continue;
                if (std::abs(std::strtod(text.c_str(), nullptr) - microseconds) < Point * 1.5) return true;
            }
            return false;
        },
        15s);  // a loaded machine may take a while to draw it
}

class SearchTest : public ::testing::Test {
protected:
    void SetUp() override {
        WriteBurst(scope.path("/burst.f32"));
        scope.sim("signal CH1 file path=" + scope.path("/burst.f32") + " rate=100e6");
        Click(scope, "vertscale1", -3);
        ASSERT_TRUE(scope.shows("1.00V"));
        Click(scope, "triglevel", 36);  // 40 mV a click
        ASSERT_TRUE(scope.shows("1.44V"));
        scope.press("singleseq");
        ASSERT_TRUE(scope.shows("Stop"));
        scope.scpi().set("SEARCH:STATe ON");
    }

    bool finds(int events) {
        return Eventually([&] { return scope.scpi().number("SEARCH:TOTal?") == events; }, 10s);
    }

    Instrument scope;
};

TEST_F(SearchTest, EachKindOfEventIsCountedOnce) {
    struct Case {
        const char* settings;
        int events;
    };
    const Case cases[] = {
        {"SEARCH:TRIGger:TYPe EDGe;:SEARCH:TRIGger:EDGe:SLOP RISe", 14},  // the runts cross 0 V too
        {"SEARCH:TRIGger:EDGe:SLOP FALL", 14},
        {"SEARCH:TRIGger:EDGe:SLOP EITher", 28},
        {"SEARCH:TRIGger:LEVel 0.6", 24},  // above the runts
        {"SEARCH:TRIGger:TYPe PULSEWidth;:SEARCH:TRIGger:LEVel 0;:SEARCH:TRIGger:PULSe:TIMe 500E-9", 9},
        {"SEARCH:TRIGger:PULSe:WHEn LESSthan;:SEARCH:TRIGger:PULSe:TIMe 200E-9", 3},
        {"SEARCH:TRIGger:PULSe:WHEn EQual;:SEARCH:TRIGger:PULSe:TIMe 1E-6", 6},
        {"SEARCH:TRIGger:TYPe RUNT;:SEARCH:TRIGger:LLEVel -0.5;:SEARCH:TRIGger:HLEVel 0.6;"
         ":SEARCH:TRIGger:RUNT:WHEn MOREthan;:SEARCH:TRIGger:RUNT:TIMe 4E-9",
         2},
        {"SEARCH:TRIGger:RUNT:POLarity NEGative", 0},
        {"SEARCH:TRIGger:TYPe RISEFall;:SEARCH:TRIGger:RISEFall:TIMe 500E-9", 2},
        {"SEARCH:TRIGger:RISEFall:WHEn LESSthan", 10},  // the fast rises through both levels
    };
    for (const Case& c : cases) {
        scope.scpi().set(c.settings);
        EXPECT_TRUE(finds(c.events)) << c.settings << ": " << scope.scpi().query("SEARCH:TOTal?");
    }
    // The three commands of a time share one setting.
    EXPECT_EQ(scope.scpi().query("SEARCH:TRIGger:PULSe:TIMe?"), "5.000E-07");
    EXPECT_EQ(scope.scpi().query("SEARCH:TRIGger:PULSe:WHEn?"), "LESSTHAN");
}

// On a live trace the crossing at the trigger moves by a point or so from one record to the next; the panel keeps it
// as the current event all the same.
TEST(SearchPanel, TheCurrentEventOfALiveTraceHoldsFromRecordToRecord) {
    Instrument scope;
    scope.scpi().set("SEARCH:STATe ON");
    ASSERT_TRUE(scope.shows("Overall: 3"));
    scope.texts();
    std::this_thread::sleep_for(3s);
    int panels = 0, lost = 0;
    for (const std::string& text : scope.texts()) {
        if (!text.starts_with("Overall:")) continue;
        ++panels;
        lost += text.ends_with("?");
    }
    EXPECT_GT(panels, 5);
    EXPECT_EQ(lost, 0) << "of " << panels;
}

// The panel has room for four digits of the total; the search itself, and what the remote query reads, keep the count.
TEST(SearchPanel, ATotalBeyondFourDigitsIsShownAs9999AndKeptWhole) {
    Instrument scope;
    scope.scpi().set("ACQuire:POINts 100000");
    scope.sim("signal CH1 sine freq=60e6 vpp=0.4");  // 6000 periods in the 100 us of the record
    scope.scpi().set("SEARCH:STATe ON;:SEARCH:TRIGger:EDGe:SLOP EITher");
    EXPECT_TRUE(Eventually([&] { return scope.scpi().number("SEARCH:TOTal?") == 12000; }, 10s))
        << scope.scpi().query("SEARCH:TOTal?");
    scope.texts();
    EXPECT_TRUE(scope.shows("Overall: 9999"));
    EXPECT_EQ(scope.scpi().number("SEARCH:TOTal?"), 12000);
}

// The result panel goes with the search: switched off by command or by its key, the search leaves the row under the
// waveform area as it found it.
TEST(SearchPanel, SwitchingTheSearchOffTakesThePanelAway) {
    Instrument scope;
    scope.press("singleseq");
    ASSERT_TRUE(scope.shows("Stop"));
    const auto panelRow = [&] { return scope.screenshot().crop(24, 401, 250, 19); };
    Picture empty;
    ASSERT_TRUE(Eventually([&] { return std::exchange(empty, panelRow()) == empty; }, 5s));
    for (const bool byKey : {false, true}) {
        scope.texts();
        scope.scpi().set("SEARCH:STATe ON");
        ASSERT_TRUE(scope.shows("Overall:"));
        if (byKey) {
            scope.press("search bmenu1 rmenu1 clearmenu clearmenu");
            ASSERT_EQ(scope.scpi().query("SEARCH:STATe?"), "OFF");
        } else {
            scope.scpi().set("SEARCH:STATe OFF");
        }
        EXPECT_TRUE(Eventually([&] { return panelRow() == empty; }, 5s)) << (byKey ? "by its key" : "by command");
    }
}

TEST_F(SearchTest, NextAndPreviousCentreEachEvent) {
    scope.scpi().set("SEARCH:TRIGger:TYPe EDGe;:SEARCH:TRIGger:EDGe:SLOP RISe");
    ASSERT_TRUE(finds(14)) << scope.scpi().query("SEARCH:TOTal?");
    // The rising edges after the sync pulse, in microseconds after the trigger, to a display point.
    const double edges[] = {4, 7, 10, 13, 16, 19, 22, 23, 24, 26.1, 28.1, 30.9, 37};
    for (const double edge : edges) {
        scope.press("next");
        EXPECT_TRUE(ShowsPosition(scope, edge)) << edge;
    }
    scope.press("next");  // there is none after the last
    scope.press("previous");
    EXPECT_TRUE(ShowsPosition(scope, 31));
}

// The searches with a time limit show on key 7 how many events they found, and the key opens nothing; the edge
// search's key 7 is empty. (The peaks' event table is tried with the peak search.)
TEST_F(SearchTest, KeySevenCountsTheEventsOfATimedSearch) {
    // What the search menu and a press of its key 7 draw, up to the type list that the next keys open.
    const auto drawnWithKeySeven = [&] {
        scope.texts();
        scope.press("search bmenu7");
        scope.press("bmenu2 rmenu1");
        EXPECT_TRUE(scope.shows("Rise & Fall"));
        return scope.texts();
    };
    scope.scpi().set("SEARCH:TRIGger:TYPe PULSEWidth;:SEARCH:TRIGger:LEVel 0;:SEARCH:TRIGger:PULSe:TIMe 500E-9");
    ASSERT_TRUE(finds(9));
    std::vector<std::string> drawn = drawnWithKeySeven();
    EXPECT_TRUE(std::ranges::count(drawn, "Events") > 0 && std::ranges::count(drawn, "9") > 0);
    EXPECT_EQ(std::ranges::count(drawn, "Event Table"), 0);

    scope.scpi().set("SEARCH:TRIGger:TYPe EDGe");
    ASSERT_TRUE(finds(14));
    drawn = drawnWithKeySeven();
    EXPECT_EQ(std::ranges::count(drawn, "Events") + std::ranges::count(drawn, "Event Table"), 0);
}

// The columns of a window's top strip, counted from the window's left edge, where the selected event's green stands.
std::vector<int> GreenColumns(const Picture& screen, int left, int top) {
    constexpr Rgb Selected{0, 255, 0};
    constexpr int StripRows = 12, StripColumns = 750;
    std::vector<int> columns;
    for (int x = 0; x < StripColumns; ++x) {
        for (int y = top; y < top + StripRows; ++y) {
            if (screen.at(left + x, y) != Selected) continue;
            columns.push_back(x);
            break;
        }
    }
    return columns;
}

// The column that a point of a window lies on, 0.75 pixels a point from the left edge.
int ColumnOf(double point) { return static_cast<int>((point + 500) * 0.75); }

// The default sine rises through 0 V every 40 us, a code in ten samples. The converter's noise would move the first
// sample at the level by up to two display points from one record to another, and the trigger, which sees no noise,
// stays put: these tests read the clean codes, so that each event lies where the sine crosses.
Instrument::Options CleanCodes() { return {.script = {"fault CH1 noise=0"}}; }

// The selected event, centred in the main window, is green in the overview and in the zoom window below it, at its
// time in each; it follows the zoom window as that moves.
TEST(SearchZoom, TheZoomWindowShowsItsEventsAndTheSelectedOneInGreen) {
    constexpr int WindowLeft = 24, OverviewTop = 17, LowerTop = 99;
    Instrument scope(CleanCodes());
    scope.press("singleseq");
    ASSERT_TRUE(scope.shows("Stop"));
    scope.scpi().set("SEARCH:STATe ON");
    ASSERT_TRUE(Eventually([&] { return scope.scpi().number("SEARCH:TOTal?") == 3; }, 10s));
    scope.press("next");  // the crossing 40 us after the trigger, at the centre
    ASSERT_TRUE(ShowsPosition(scope, 40));
    scope.scpi().set("ZOOm:STATE ON");

    // The zoom window spans 50 us; its centre 30 us and then 35 us after the trigger puts the event 10 us and 5 us
    // right of its centre.
    for (const double zoomCentre : {30e-6, 35e-6}) {
        scope.scpi().set(Format(":TIMebase:WINDow:POSition %g", zoomCentre));
        const int expected = ColumnOf((40e-6 - zoomCentre) / 50e-6 * 1000);
        std::vector<int> green;
        const auto lowerNear = [&] {
            green = GreenColumns(scope.screenshot(), WindowLeft, LowerTop);
            // one mark, 11 pixels wide, within a microsecond of its place
            return !green.empty() && green.back() - green.front() == 10 &&
                   std::abs((green.front() + green.back()) / 2 - expected) <= 8;
        };
        EXPECT_TRUE(Eventually(lowerNear, 5s))
            << zoomCentre << ": green from " << (green.empty() ? -1 : green.front()) << " to "
            << (green.empty() ? -1 : green.back()) << ", expected about " << expected;
        const auto overviewAtCentre = [&] {
            const std::vector<int> overview = GreenColumns(scope.screenshot(), WindowLeft, OverviewTop);
            return std::ranges::any_of(overview, [](int x) { return std::abs(x - ColumnOf(0)) <= 2; });
        };
        EXPECT_TRUE(Eventually(overviewAtCentre, 5s)) << zoomCentre;
    }
}

// Waits for the zoom window's centre to stand this many microseconds after the trigger, to a point or two.
bool ZoomCentresOn(Instrument& scope, double microseconds) {
    constexpr double Point = 0.1e-6;  // of the zoom window's 5 us a division
    return Eventually(
        [&] { return std::abs(scope.scpi().number(":TIMebase:WINDow:POSition?") - microseconds * 1e-6) < 2 * Point; },
        5s);
}

// A single record with its three events found, then the zoom view.
void ZoomOverThreeEvents(Instrument& scope) {
    scope.press("singleseq");
    ASSERT_TRUE(scope.shows("Stop"));
    scope.scpi().set("SEARCH:STATe ON");
    ASSERT_TRUE(Eventually([&] { return scope.scpi().number("SEARCH:TOTal?") == 3; }, 10s));
    scope.scpi().set("ZOOm:STATE ON");
}

// In the zoom view Next and Previous bring each event to the zoom window's centre, and it becomes the selected one.
TEST(SearchZoom, NextAndPreviousCentreTheZoomWindowOnEachEvent) {
    Instrument scope(CleanCodes());
    ASSERT_NO_FATAL_FAILURE(ZoomOverThreeEvents(scope));
    const auto centresOn = [&](double microseconds) { return ZoomCentresOn(scope, microseconds); };
    scope.texts();
    scope.press("next");
    EXPECT_TRUE(scope.shows(": 3"));
    EXPECT_TRUE(centresOn(40));
    scope.press("previous");
    scope.press("previous");
    EXPECT_TRUE(scope.shows(": 1"));
    EXPECT_TRUE(centresOn(-40));
}

// In the zoom view a mark is made, and taken away, at the zoom window's centre, where Next finds it again.
TEST(SearchZoom, AMarkIsMadeAtTheZoomWindowsCentre) {
    Instrument scope(CleanCodes());
    ASSERT_NO_FATAL_FAILURE(ZoomOverThreeEvents(scope));
    scope.scpi().set(":TIMebase:WINDow:POSition 20E-6");
    ASSERT_TRUE(ZoomCentresOn(scope, 20));
    scope.scpi().set("MARK:CREATE");
    for (const double next : {20.0, 40.0}) {  // the mark, then the event once the mark is gone
        scope.scpi().set(":TIMebase:WINDow:POSition 0");
        ASSERT_TRUE(ZoomCentresOn(scope, 0));
        scope.press("next");
        EXPECT_TRUE(ZoomCentresOn(scope, next)) << next;
        scope.scpi().set("MARK:DELEte");
    }
}

TEST_F(SearchTest, MarksAreSetClearedAndVisited) {
    EXPECT_EQ(scope.scpi().errorOf("MARK:CREATE"), 0);
    scope.scpi().set("MARK:CREATE;:MARK:CREATE");  // one at the centre only
    scope.turn("horzpos", 10);
    ASSERT_TRUE(scope.shows("us"));
    scope.scpi().set("SEARCH:TRIGger:TYPe PULSEWidth;:SEARCH:TRIGger:PULSe:TIMe 5E-6");  // finds nothing
    ASSERT_TRUE(finds(0));
    scope.scpi().set("MARK PREVious");
    EXPECT_TRUE(scope.shows("0.00000s", 5s));
    scope.scpi().set("MARK:DELEte");
    scope.scpi().set("MARK NEXT");
    scope.scpi().set("SEARCH:STATe OFF");
    EXPECT_EQ(scope.scpi().errorOf("MARK NEXT"), -221);
}

}  // namespace

namespace {

// Three tones of falling amplitude, a whole number of periods in the loop, played at `rate`.
void WriteTones(const std::string& path, double rate, int samples, const std::array<double, 3>& hertz) {
    std::ofstream out(path, std::ios::binary);
    for (int i = 0; i < samples; ++i) {
        double volts = 0;
        for (std::size_t k = 0; k < hertz.size(); ++k)
            volts += 0.25 / (1 << k) * std::sin(2 * M_PI * hertz[k] * i / rate);
        const auto value = static_cast<float>(volts);
        out.write(reinterpret_cast<const char*>(&value), sizeof value);
    }
}

struct PeakRow {
    double hertz, level;
};

// "No.,Frequency,Value;1,1.000000E+05,-2.400E+00;..."
std::vector<PeakRow> PeaksOf(const std::string& list) {
    std::vector<PeakRow> rows;
    for (std::size_t at = list.find(';'); at != std::string::npos && at + 1 < list.size();
         at = list.find(';', at + 1)) {
        const std::string row = list.substr(at + 1, list.find(';', at + 1) - at - 1);
        const auto first = row.find(','), second = row.find(',', first + 1);
        if (first == std::string::npos || second == std::string::npos) break;
        rows.push_back({std::strtod(row.c_str() + first + 1, nullptr), std::strtod(row.c_str() + second + 1, nullptr)});
    }
    return rows;
}

// The three highest peaks are the tones, highest first, each to one point of the view, in the math FFT and in the
// spectrum view; the event table lists them and follows the current one.
TEST(PeakSearch, ThreeTonesGiveThreePeaksInOrder) {
    const struct {
        const char* view;
        std::array<double, 3> hertz;
        double point;  // Hz between two points of the view
        double rate;
        int samples;
        const char* keys;  // to the event table
    } cases[] = {
        {"CHANnel1:SCALe 0.2;:TIMebase:SCALe 5E-4;:MATH:DISPlay ON;:MATH:TYPe FFT;:MATH:FFT:SOURce CH1",
         {100e3, 250e3, 400e3},
         1e3,
         10e6,
         1000,
         "search bmenu7"},
        {"SA:STATe ON", {15e6, 22e6, 30e6}, 25e3, 100e6, 10000, nullptr},
    };
    for (const auto& c : cases) {
        Instrument scope;
        WriteTones(scope.path("/tones.f32"), c.rate, c.samples, c.hertz);
        scope.sim("signal CH1 file path=" + scope.path("/tones.f32") + Format(" rate=%g", c.rate));
        ScpiClient& scpi = scope.scpi();
        scpi.set(c.view);
        scpi.set("SEARCH:TRIGger:TYPe FFTPeak;:SEARCH:STATe ON;:SEARCH:FFTPeak:METHod:MPEak 3");
        // The first spectra may still be of the settings before.
        std::vector<PeakRow> peaks;
        const auto atTones = [&] {
            peaks = PeaksOf(scpi.query("SEARCH:FFTPeak:LIST?"));
            if (peaks.size() != c.hertz.size()) return false;
            for (std::size_t k = 0; k < peaks.size(); ++k) {
                if (std::abs(peaks[k].hertz - c.hertz[k]) > c.point * 1.01) return false;
            }
            return true;
        };
        ASSERT_TRUE(Eventually(atTones)) << c.view << ": " << scpi.query("SEARCH:FFTPeak:LIST?");
        // Each tone is half the one before, 6 dB down; the playback's interpolation takes more off the higher tones,
        // and a tone between two points of the view loses up to 1.5 dB.
        for (std::size_t k = 1; k < peaks.size(); ++k) {
            EXPECT_GT(peaks[k - 1].level - peaks[k].level, 4.0) << c.view << " peak " << k + 1;
            EXPECT_LT(peaks[k - 1].level - peaks[k].level, 9.5) << c.view << " peak " << k + 1;
        }
        if (!c.keys) continue;
        scope.texts();
        scope.press(c.keys);
        for (const char* frequency : {"100.00kHz", "250.00kHz", "400.00kHz"}) EXPECT_TRUE(scope.shows(frequency));
        scope.press("rmenu3 rmenu3");  // Next twice: the second peak is the current one
        EXPECT_TRUE(scope.shows("2 / 3"));
        EXPECT_TRUE(scope.shows("250.00kHz"));
    }
}

TEST(SearchCommands, LevelsAndRefusalsFollowTheSourceAndTheType) {
    Instrument scope;
    ScpiClient& scpi = scope.scpi();
    // A level beyond twice the offset's reach stops there: 1250 counts of 0.2 V / 25 at 50 ohm.
    scpi.set("CHANnel1:IMPedance 50;:CHANnel1:SCALe 0.2;:SEARCH:TRIGger:SOURce CH1;:SEARCH:TRIGger:LEVel 1000");
    EXPECT_EQ(scpi.query("SEARCH:TRIGger:LEVel?"), "1.000E+01");
    scpi.set("SEARCH:TRIGger:LEVel -0.5");
    EXPECT_EQ(scpi.query("SEARCH:TRIGger:HLEVel?"), "-4.960E-01");  // 62 counts: cut toward zero
    // No logic probe: neither the logic nor the bus search, and the type stays.
    for (const char* type : {"SEARCH:TRIGger:TYPe LOGic", "SEARCH:TRIGger:TYPe BUS"})
        EXPECT_EQ(scpi.errorOf(type), -240) << type;
    EXPECT_EQ(scpi.query("SEARCH:TRIGger:TYPe?"), "EDGE");
    // The preset commands without a preset do nothing, and say nothing.
    for (const char* bare : {"SEARCH:TRIGger:HLEVel:MODe", "SEARCH:TRIGger:LLEVel:MODe"}) {
        EXPECT_EQ(scpi.errorOf(bare), 0) << bare;
        EXPECT_EQ(scpi.query("SEARCH:TRIGger:LEVel?"), "-4.960E-01");
    }
    // A level is in the volts at the probe tip, as its text: 4 V are 100 counts at 1 V a division of a 10x probe.
    scpi.set("CHANnel2:PROBe:RATio 10;:CHANnel2:SCALe 1;:SEARCH:TRIGger:SOURce CH2;:SEARCH:TRIGger:LEVel 4");
    EXPECT_EQ(scpi.query("SEARCH:TRIGger:LEVel?"), "4.000E+00");
    // The source list also takes the slope keywords, as the channels of their codes.
    scpi.set("SEARCH:TRIGger:SOURce EITher");
    EXPECT_EQ(scpi.query("SEARCH:TRIGger:SOURce?"), "CH3");
    // The FFT-peak search always looks at math: naming math again is refused too, before the test for no change.
    scpi.set("SEARCH:TRIGger:TYPe FFTPeak");
    EXPECT_EQ(scpi.query("SEARCH:TRIGger:SOURce?"), "MATH");
    EXPECT_EQ(scpi.errorOf("SEARCH:TRIGger:SOURce MATH"), -221);
    EXPECT_EQ(scpi.errorOf("SEARCH:TRIGger:SOURce CH1"), -221);
    // The peak list answers under both its names.
    EXPECT_EQ(scpi.query("SA:LIST?"), scpi.query("SEARCH:FFTPeak:LIST?"));
}

// The remote switch closes the menus, as every remote setting of the search does; the trigger box then has its
// whole height, drawn as when the menu key closes the menus over the same settings.
TEST(SearchCommands, SwitchingTheSearchOnRemotelyLeavesTheTriggerBoxDrawn) {
    Instrument scope;
    const auto triggerBox = [&] { return scope.screenshot().crop(599, 401, 177, 79); };
    scope.press("search bmenu1 rmenu1 clearmenu clearmenu");  // the side menu, then the bottom one
    ASSERT_EQ(scope.scpi().query("SEARCH:STATe?"), "ON");
    Picture closedByKey;
    ASSERT_TRUE(Eventually([&] { return std::exchange(closedByKey, triggerBox()) == closedByKey; }, 5s));

    scope.scpi().set("SEARCH:STATe OFF");
    scope.press("search bmenu1");
    scope.scpi().set("SEARCH:STATe ON");
    EXPECT_EQ(scope.scpi().query("SEARCH:STATe?"), "ON");
    EXPECT_TRUE(Eventually([&] { return triggerBox() == closedByKey; }, 5s));
}

TEST(SearchCommands, TheLogicPatternTakesEverySetAsTheMenusDo) {
    Instrument scope({.script = {"probe insert 8"}});
    ScpiClient& scpi = scope.scpi();
    ASSERT_TRUE(Eventually([&] { return scpi.query("OPTION:LA?").starts_with("Mivra,8"); }));
    const std::string logic = "SEARCH:TRIGger:LOGic:";
    const auto query = [&](const std::string& what) { return scpi.query(logic + what + "?"); };
    const auto errorOf = [&](const std::string& what) { return scpi.errorOf(logic + what); };
    EXPECT_EQ(errorOf("INPut:CLOCK:EDGe RISe"), -221);  // no channel is the clock: even the edge in force is refused
    scpi.set(logic + "INPut:CLOCK:SOURce D3;:" + logic + "INPut:CLOCK:EDGe FALL");
    EXPECT_EQ(query("INPut:CLOCK:SOURce"), "D3");
    EXPECT_EQ(query("INPut:CLOCK:EDGe"), "FALL");
    EXPECT_EQ(errorOf("PATtern:WHEn?"), -221);
    EXPECT_EQ(errorOf("PATtern?"), -221);
    EXPECT_EQ(errorOf("PATtern:INPut:D3?"), -221);  // the clock holds an edge, and no level to reply
    // A level over the clock's edge leaves the pattern without a clock.
    scpi.set(logic + "PATtern:INPut:D3 X");
    EXPECT_EQ(query("INPut:CLOCK:SOURce"), "NONE");
    EXPECT_EQ(query("PATtern:INPut:D3"), "X");
    const std::pair<const char*, int> refused[] = {
        {"PATtern:INPut:D12 HIGH", -114}, {"INPut:CLOCK:SOURce D9", -224}, {"INPut:CLOCK:SOURce CH1", -224}};
    for (const auto& [command, error] : refused) EXPECT_EQ(errorOf(command), error) << command;
    scpi.set(logic + "PATtern:INPut:D0 HIGH;:" + logic + "PATtern:WHEn THAN;:" + logic + "PATtern:DELTatime 5");
    EXPECT_EQ(query("PATtern:WHEn"), "MORETHAN");
    EXPECT_EQ(query("PATtern:DELTatime"), "2.000E+00");
    scpi.set(logic + "PATtern:DELTatime 0;:" + logic + "FUNCtion NOR");
    EXPECT_EQ(query("PATtern"),
              ":SEARCH:TRIGGER:LOGIC:PATTERN:INPUT:D0 HIGH;D1 X;D2 X;D3 X;D4 X;D5 X;D6 X;D7 X;"
              ":SEARCH:TRIGGER:LOGIC:PATTERN:WHEN MORETHEN;:SEARCH:TRIGGER:LOGIC:PATTERN:DELTATIME 1.000E-09;");
    EXPECT_EQ(query("FUNCtion"), "NOR");
}

// The learn string holds a clocked pattern in an order that sets it again: the clock channel before its edge, and no
// level over the clock.
TEST(SearchCommands, TheLearnStringSetsAClockedPatternAgain) {
    Instrument scope({.script = {"probe insert 8"}});
    ScpiClient& scpi = scope.scpi();
    ASSERT_TRUE(Eventually([&] { return scpi.query("OPTION:LA?").starts_with("Mivra,8"); }));
    const std::string logic = "SEARCH:TRIGger:LOGic:";
    scpi.set(logic + "PATtern:INPut:D0 HIGH;:" + logic + "INPut:CLOCK:SOURce D3;:" + logic + "INPut:CLOCK:EDGe FALL");
    const std::string learnt = scpi.query("*LRN?");
    scpi.set("*RST");
    scpi.query("*OPC?");
    scpi.set(learnt);
    EXPECT_EQ(scpi.query("SYSTem:ERRor?"), "+0, \"No error.\"");
    EXPECT_EQ(scpi.query(logic + "INPut:CLOCK:SOURce?"), "D3");
    EXPECT_EQ(scpi.query(logic + "INPut:CLOCK:EDGe?"), "FALL");
    EXPECT_EQ(scpi.query(logic + "PATtern:INPut:D0?"), "HIGH");
}

// The math FFT's record describes the part of the spectrum that its window shows; its peaks keep their frequency at
// every span and position of the view.
// A search that the math shown cannot serve says so when a change asks it to follow, here the timebase knob.
TEST(PeakSearch, ASearchTheMathCannotServeSaysSo) {
    const struct {
        const char* math;
        const char* search;
        const char* message;
    } cases[] = {
        {"MATH:DISPlay ON;:MATH:TYPe DUAL", "SEARCH:TRIGger:TYPe FFTPeak", "Peak search is NOT supported"},
        {"MATH:DISPlay ON;:MATH:TYPe FFT", "SEARCH:TRIGger:TYPe PULSEWidth;:SEARCH:TRIGger:SOURce MATH",
         "Rise/Fall search is NOT supported FFT type!"},
    };
    for (const auto& c : cases) {
        Instrument scope;
        ScpiClient& scpi = scope.scpi();
        scpi.set(c.math);
        scpi.set(c.search);
        scpi.set("SEARCH:STATe ON");
        scope.texts();
        scope.turn("horzscale", 1);
        EXPECT_TRUE(scope.shows(c.message)) << c.search;
    }
}

TEST(PeakSearch, AZoomedFftFindsTheToneAtItsFrequency) {
    Instrument scope({.script = {"signal CH1 sine freq=2e4 vpp=1"}});
    ScpiClient& scpi = scope.scpi();
    scpi.set("CHANnel1:SCALe 0.2;:TIMebase:SCALe 5E-4;:MATH:DISPlay ON;:MATH:TYPe FFT;:MATH:FFT:SOURce CH1");
    scpi.set("SEARCH:TRIGger:TYPe FFTPeak;:SEARCH:STATe ON;:SEARCH:FFTPeak:METHod:MPEak 1");
    for (const char* view : {"MATH:FFT:HORizontal:SCALe 3", "MATH:FFT:HORizontal:POSition -300"}) {
        scpi.set(view);
        std::string list;
        EXPECT_TRUE(Eventually([&] {
            list = scpi.query("SEARCH:FFTPeak:LIST?");
            const auto peaks = PeaksOf(list);
            return peaks.size() == 1 && std::abs(peaks[0].hertz - 2e4) < 200;
        })) << view
            << ": " << list;
    }
}

}  // namespace

// The type list offers the logic search only with the probe's channels, and the bus search always; the knob over it
// brings each type's own bottom menu under the open list.
TEST(SearchMenus, TheTypeListOffersWhatCanBeSearchedAndBringsEachTypesMenu) {
    Instrument scope;
    scope.press("search bmenu1 rmenu1 bmenu2 rmenu1");
    ASSERT_TRUE(scope.shows("FFT Peak"));
    const auto stepTo = [&](int turn, const char* type, const char* key) {
        scope.turn("variable", turn);
        EXPECT_TRUE(Eventually([&] { return scope.scpi().query("SEARCH:TRIGger:TYPe?") == type; }, 10s))
            << type << ": " << scope.scpi().query("SEARCH:TRIGger:TYPe?");
        EXPECT_TRUE(scope.shows(key)) << type;
    };
    stepTo(-1, "PULSEWIDTH", "When");
    stepTo(-1, "RUNT", "Polarity");
    stepTo(-1, "RISEFALL", "When");
    stepTo(-1, "FFTPEAK", "Method");
    stepTo(-1, "BUS", "Source Bus");  // no logic search without the probe
    stepTo(-1, "BUS", "Search On");   // the end of the list
    scope.sim("probe insert 16");
    ASSERT_TRUE(Eventually([&] { return scope.sim("probe").starts_with("16 on"); }));
    scope.press("rmenu1 rmenu1");  // the list again, with the probe's channels
    stepTo(1, "LOGIC", "Define Inputs");
    stepTo(1, "FFTPEAK", "Method");
}
