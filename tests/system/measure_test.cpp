// The automatic measurements and autoset on the running instrument: signals of known shape, read back over SCPI and
// off the screen.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <map>
#include <set>
#include <string>

#include "system/channel_trace.h"
#include "system/measurement_replies.h"

namespace {

// Presses the channel's key and waits until the channel measures.
void SwitchOnCh2(Instrument& scope) {
    scope.press("ch2");
    scope.scpi().set(":MEASure:SOURce1 CH2");
    ASSERT_TRUE(Eventually([&] { return scope.scpi().query(":MEASure:PK2Pk?") != "Ch Off"; }));
    scope.scpi().set(":MEASure:SOURce1 CH1");
}

TEST(Measure, EveryItemAgreesWithTheSignal) {
    // After autoset a screen holds a few periods of 10,000 samples at 8-bit resolution. Amplitudes are good to about
    // 2 % of full scale, which autoset makes some 4 to 8 divisions; times to a few samples, more where noise moves
    // a slow edge along the time axis (noise / slope).
    const struct {
        const char* signal;
        std::vector<Expected> expected;
    } cases[] = {
        {"sine freq=1000 vpp=2",
         {{"FREQuency", 1000, 10},
          {"PERIod", 1e-3, 1e-5},
          {"PK2Pk", 2, 0.08},
          {"AMPlitude", 2, 0.1},
          {"RMS", 2.0 / 2 / std::sqrt(2.0), 0.03},
          {"CRMS", 2.0 / 2 / std::sqrt(2.0), 0.03},
          {"MEAN", 0, 0.03},
          {"PDUTy", 50, 1},
          {"RISe", 1e-3 * std::asin(0.8) / 3.14159265, 2e-5}}},
        {"sine freq=20e3 vpp=1 noise=0.02",
         {{"FREQuency", 20e3, 400}, {"PK2Pk", 1 + 6 * 0.02, 0.12}, {"RMS", std::sqrt(0.125 + 0.0004), 0.02}}},
        {"square freq=10e3 vpp=4 offset=1 rise=1e-6",
         {{"FREQuency", 10e3, 50},
          {"HIGH", 3, 0.1},
          {"LOW", -1, 0.1},
          {"AMPlitude", 4, 0.15},
          {"MEAN", 1, 0.1},
          {"PDUTy", 50, 1},
          {"PWIDth", 50e-6, 1e-6},
          {"RISe", 1e-6, 0.15e-6},
          {"FALL", 1e-6, 0.15e-6}}},
        {"square freq=5e3 vpp=2 overshoot=10 noise=0.01", {{"ROVShoot", 10, 3}, {"FREQuency", 5e3, 50}}},
        {"triangle freq=2e3 vpp=3",
         {{"FREQuency", 2e3, 20},
          {"AMPlitude", 3, 0.12},
          {"RMS", 3.0 / 2 / std::sqrt(3.0), 0.04},
          {"RISe", 0.8 * 0.25e-3, 1e-5},
          {"PDUTy", 50, 1}}},
        {"pulse freq=2e3 vpp=3 duty=20",
         {{"FREQuency", 2e3, 20}, {"PDUTy", 20, 1}, {"PWIDth", 100e-6, 2e-6}, {"NWIDth", 400e-6, 4e-6}}},
    };
    Instrument scope;
    for (const auto& c : cases) {
        scope.sim(std::string("signal CH1 ") + c.signal);
        scope.scpi().set("AUTOSet");
        EXPECT_TRUE(MeasuresAll(scope, c.expected)) << c.signal;
    }
}

TEST(Measure, ADcLevelHasNoTimesAndAnOffChannelSaysSo) {
    Instrument scope({.script = {"signal CH1 dc offset=0.2", "signal CH2 sine freq=1e3 vpp=0.5"}});
    EXPECT_TRUE(MeasuresAll(scope, {{"MEAN", 0.2, 0.01}, {"MAXimum", 0.2, 0.02}}));
    for (const char* item : {"FREQuency", "PERIod", "PDUTy", "RISe"}) {
        EXPECT_EQ(scope.scpi().query(std::string(":MEASure:") + item + "?"), "?") << item;
    }
    scope.scpi().set(":MEASure:SOURce1 CH2");
    EXPECT_TRUE(Eventually([&] { return scope.scpi().query(":MEASure:FREQuency?") == "Ch Off"; }));
}

TEST(Measure, AChannelSwitchedOffAfterTheLastAcquisitionSaysSo) {
    Instrument scope({.script = {"signal CH1 dc offset=0.2"}});
    ASSERT_TRUE(MeasuresAll(scope, {{"MAXimum", 0.2, 0.02}}));
    scope.scpi().set(":STOP;:CHANnel1:DISPlay OFF");
    EXPECT_TRUE(Eventually([&] { return scope.scpi().query(":MEASure:MAXimum?") == "Ch Off"; }));
}

// A source that is off is answered in the interface language, the single items and the pairs alike.
TEST(Measure, AnOffChannelIsAnsweredInTheInterfaceLanguage) {
    Instrument scope({.script = {"signal CH1 dc offset=0.2"}});
    scope.press("utility bmenu1");
    ASSERT_TRUE(scope.shows("English"));
    scope.press("rmenu1");
    for (int row = 0; row < 9; ++row) scope.turn("variable", -1);  // nine rows below English
    scope.texts();
    scope.press("select");
    ASSERT_TRUE(scope.shows("Sprache"));
    scope.scpi().set(":MEASure:SOURce1 CH2;:MEASure:SOURce2 CH1");
    EXPECT_TRUE(Eventually([&] { return scope.scpi().query(":MEASure:FREQuency?") == "Kanal aus"; }));
    EXPECT_EQ(scope.scpi().query(":MEASure:FRRDelay?"), "Kanal aus");
    EXPECT_EQ(scope.scpi().query(":MEASure:PHAse?"), "Kanal aus");
}

// A grounded channel reads 0 V wherever it stands, also when its stopped trace is moved: its record is filled at the
// new ground level, not kept at the old one. CH2, moved with it, shows when the stopped record has been redrawn.
TEST(Measure, AGroundedChannelReadsZeroAfterItsStoppedTraceIsMoved) {
    Instrument scope({.script = {"signal CH1 dc offset=0.2", "signal CH2 dc offset=0.2"}});
    SwitchOnCh2(scope);
    scope.scpi().set(":CHANnel1:COUPling GND");
    ASSERT_TRUE(MeasuresAll(scope, {{"MEAN", 0, 0.01}}));
    scope.scpi().set(":STOP;:CHANnel1:POSition 0.5;:CHANnel2:POSition 0.5");
    scope.scpi().set(":MEASure:SOURce1 CH2");
    // The point of 0.2 V now lies above the screen, where CH2 is limited to its top.
    ASSERT_TRUE(MeasuresAll(scope, {{"MEAN", 0.008, 0.004}}));
    scope.scpi().set(":MEASure:SOURce1 CH1");
    EXPECT_TRUE(MeasuresAll(scope, {{"MEAN", 0, 0.01}}));
}

TEST(Measure, DelayAndPhaseBetweenTwoChannels) {
    Instrument scope({.script = {"signal CH1 square freq=1e3 vpp=1", "signal CH2 square freq=1e3 vpp=1 phase=-90"}});
    SwitchOnCh2(scope);
    scope.scpi().set("AUTOSet");
    scope.scpi().set(":MEASure:SOURce1 CH1;:MEASure:SOURce2 CH2");
    EXPECT_TRUE(MeasuresAll(scope, {{"FRRDelay", 0.25e-3, 5e-6}, {"PHAse", 90, 2}}));
}

// The delays, the phase and the counts are measured for the query that asks: those of the remote pair by the
// measurement thread, those of the immediate measurement at once. A pair with a channel off reads "Ch Off".
TEST(Measure, TheTwoSourceAndCountQueriesMeasureTheirOwnPair) {
    Instrument scope({.script = {"signal CH1 square freq=1e3 vpp=1", "signal CH2 square freq=1e3 vpp=1 phase=-90"}});
    SwitchOnCh2(scope);
    ScpiClient& scpi = scope.scpi();
    scpi.set("AUTOSet");
    scpi.set(":MEASure:SOURce1 CH2;:MEASure:SOURce2 CH1");
    // CH2 rises a quarter period after CH1.
    EXPECT_TRUE(MeasuresAll(scope, {{"FRRDelay", -0.25e-3, 5e-6}, {"PHAse", -90, 2}}));
    scpi.set(":MEASure:SOURce1 CH1");
    const double pulses = ValueOf(scpi.query(":MEASure:PPULSE?")).value_or(0);
    EXPECT_GE(pulses, 1);
    scpi.set("CHANnel1:DISPlay OFF");
    EXPECT_TRUE(Eventually([&] { return scpi.query(":MEASure:FRRDelay?") == "Ch Off"; }));
    EXPECT_EQ(scpi.query(":MEASure:PHAse?"), "Ch Off");
    scpi.set("CHANnel1:DISPlay ON");
    scpi.set("SYSTem:MODe ALT1");
    scpi.set("MEASUrement:IMMed:SOUrce1 CH1;:MEASUrement:IMMed:SOUrce2 CH2");
    const auto immediate = [&](const std::string& type) {
        scpi.set("MEASUrement:IMMed:TYPe " + type);
        return scpi.number("MEASUrement:IMMed:VALue?");
    };
    EXPECT_TRUE(Eventually([&] { return std::abs(immediate("PHAse") - 90) < 2; })) << immediate("PHAse");
    EXPECT_NEAR(immediate("FRRDelay"), 0.25e-3, 5e-6);
    EXPECT_NEAR(immediate("PPULSE"), pulses, 1);
}

TEST(Measure, GatingAndTheTopAndBaseMethod) {
    Instrument scope({.script = {"signal CH1 triangle freq=1e3 vpp=2"}});
    scope.scpi().set("AUTOSet");
    scope.scpi().set(":MEASure:METHod HIStogram");
    EXPECT_EQ(scope.scpi().query(":MEASure:METHod?"), "HISTOGRAM");
    scope.scpi().set(":MEASure:METHod MINMax");
    EXPECT_TRUE(MeasuresAll(scope, {{"HIGH", 1, 0.05}, {"LOW", -1, 0.05}}));
    // The time cursors stand at a quarter and three quarters of the screen, whether they are shown or not.
    const auto pulses = [&] { return ValueOf(scope.scpi().query(":MEASure:PPULSE?")).value_or(0); };
    ASSERT_TRUE(Eventually([&] { return pulses() >= 4; }));
    const double onScreen = pulses();
    scope.scpi().set(":MEASure:GATing CURSor");
    EXPECT_TRUE(Eventually([&] { return pulses() > 0 && pulses() <= onScreen / 2 + 1; })) << pulses();
    scope.scpi().set(":MEASure:GATing OFF");
    EXPECT_TRUE(Eventually([&] { return pulses() >= onScreen; })) << pulses();
}

// Choosing to gate between the cursors in the menu shows the time lines that gate, and leaves lines already shown as
// they are.
TEST(Measure, GatingBetweenTheCursorsBringsTheTimeLinesOn) {
    Instrument scope({.script = {"signal CH1 sine freq=1e3 vpp=2"}});
    ScpiClient& scpi = scope.scpi();
    ASSERT_EQ(scpi.query("CURSor:MODe?"), "OFF");
    scope.press("measurement bmenu3 rmenu3");
    EXPECT_TRUE(Eventually([&] { return scpi.query("CURSor:MODe?") == "H"; }));
    EXPECT_EQ(scpi.query(":MEASure:GATing?"), "CURSOR");
    scope.press("rmenu1");
    ASSERT_TRUE(Eventually([&] { return scpi.query(":MEASure:GATing?") == "OFF"; }));
    scpi.set("CURSor:MODe HV");
    scope.press("measurement bmenu3 rmenu3");
    ASSERT_TRUE(Eventually([&] { return scpi.query(":MEASure:GATing?") == "CURSOR"; }));
    EXPECT_EQ(scpi.query("CURSor:MODe?"), "HV");
}

// The statistics of one gating say nothing about another: the gating keys start them again. The screen holds twice
// the pulses that lie between the cursors, so the largest count since the restart tells. The screen is moved by a
// tenth of a period, so that no edge lies on its border and the count of whole pulses is the same in every record.
TEST(Measure, TheGatingKeysAndTheRemoteResetRestartTheStatistics) {
    Instrument scope({.script = {"signal CH1 square freq=1e3 vpp=2"}});
    ScpiClient& scpi = scope.scpi();
    // The time lines measure from the start.
    scpi.set(":CHANnel1:SCALe 0.5;:TIMebase:SCALe 5e-4;:TIMebase:POSition 1e-4;:CURSor:MODe H");
    scpi.set(":MEASUrement:MEAS1:SOUrce CH1;:MEASUrement:MEAS1:TYPe PPULSE;:MEASUrement:MEAS1:STATe ON");
    // 9.9E+37 until the statistics have a value.
    const auto most = [&] {
        const double value = ValueOf(scpi.query(":MEASUrement:MEAS1:MAXimum?")).value_or(-1);
        return value < 1e3 ? value : -1;
    };
    const auto latest = [&] { return ValueOf(scpi.query(":MEASUrement:MEAS1:VALue?")).value_or(-1); };
    ASSERT_TRUE(Eventually([&] { return latest() >= 4; })) << latest();
    scope.press("measurement bmenu6 rmenu1");  // statistics on
    ASSERT_TRUE(Eventually([&] { return most() >= 4; })) << most();
    const double full = most();
    scope.press("bmenu3 rmenu3");
    ASSERT_TRUE(Eventually([&] { return scpi.query(":MEASure:GATing?") == "CURSOR"; }));
    EXPECT_TRUE(Eventually([&] { return most() > 0 && most() <= full / 2 + 1; })) << most() << " of " << full;

    // The remote reset starts them again too: the smallest count is then that of the screen.
    scpi.set(":MEASure:GATing SCREen");
    ASSERT_TRUE(Eventually([&] { return latest() == full; })) << latest();
    const auto least = [&] { return ValueOf(scpi.query(":MEASUrement:MEAS1:MINImum?")).value_or(-1); };
    scpi.set(":MEASUrement:STATIstics RESET");
    EXPECT_TRUE(Eventually([&] { return least() == full; })) << least() << " of " << full;
}

// In the zoom view the overview's time cursors, at 3/8 and 5/8 of the main window and outside the zoom box, gate the
// main record: 25 us of a 100 kHz square, where the zoom window shows 10 us of it. The XY view gates by its overview's.
TEST(Measure, InTheZoomViewTheOverviewCursorsOutsideTheZoomBoxGateTheMainRecord) {
    Instrument scope({.script = {"signal CH1 square freq=1e5 vpp=2"}});
    ScpiClient& scpi = scope.scpi();
    scpi.set(":CHANnel1:SCALe 0.5;:TIMebase:SCALe 1e-5;:TIMebase:MODe WINDow;:TIMebase:WINDow:SCALe 1e-6");
    const auto edges = [&] { return ValueOf(scpi.query(":MEASure:PEDGe?")).value_or(-1); };
    scpi.set(":MEASure:GATing SCREen");
    ASSERT_TRUE(Eventually([&] { return edges() == 1; })) << edges();
    scpi.set(":MEASure:GATing CURSor");
    EXPECT_TRUE(Eventually([&] { return edges() == 2 || edges() == 3; })) << edges();
    EXPECT_TRUE(MeasuresAll(scope, {{"PERIod", 1e-5, 2e-7}}));
    // The XY view's time lines stand in its overview at the same places; the main window's at 1/4 and 3/4 would hold
    // five periods.
    scpi.set(":TIMebase:MODe XY");
    EXPECT_TRUE(Eventually([&] { return edges() == 2 || edges() == 3; })) << edges();
}

TEST(Measure, TheScreenIsMeasuredWhereTheDisplayInterpolates) {
    // Below 100 ns/div the screen shows fewer samples than points; the edge at the trigger is in the middle.
    Instrument scope({.script = {"signal CH1 square freq=1e6 vpp=2"}});
    scope.scpi().set("AUTOSet");
    for (const char* scale : {"2e-8", "5e-9"}) {
        scope.scpi().set(std::string(":TIMebase:SCALe ") + scale);
        EXPECT_TRUE(MeasuresAll(scope, {{"MINimum", -1, 0.08}, {"MAXimum", 1, 0.08}, {"PK2Pk", 2, 0.1}})) << scale;
    }
}

TEST(Measure, TheMenuAddsMeasurementsAndShowsTheirStatisticsAndSummary) {
    Instrument scope({.script = {"signal CH1 square freq=1e3 vpp=2"}});
    scope.texts();
    scope.press("autoset");
    ASSERT_TRUE(scope.shows("Autoset completed."));
    // The autoset key drops the keys pressed until its work ends, which the next command waits for.
    scope.scpi().query("*OPC?");
    scope.press("measurement bmenu1 rmenu2");  // the list of time items
    scope.turn("variable", -1);                // Period
    scope.press("select");
    EXPECT_TRUE(scope.shows("1.000ms"));
    scope.texts();
    scope.press("bmenu6 rmenu1");  // statistics on
    EXPECT_TRUE(scope.shows("Std Dev"));
    EXPECT_TRUE(scope.shows("1.000m"));
    scope.texts();
    scope.press("bmenu4 rmenu1");  // the summary of CH1 instead
    scope.turn("variable", -1);
    scope.turn("variable", 1);
    scope.press("rmenu1");
    EXPECT_TRUE(scope.shows("Measurement Summary"));
    EXPECT_TRUE(scope.shows("999."));  // the frequency in Hz, or 1.000kHz
}

TEST(Measure, TheStatisticsRowsStandOnThePanelsColumns) {
    // One row: a panel 60 high whose top is at 400 - 39 - 60 = 301 and left at 25; the source tag of the row at
    // (8, 37) in it, the values from x 130.
    Instrument scope({.script = {"signal CH1 square freq=1e3 vpp=2"}});
    scope.scpi().set("AUTOSet");
    scope.scpi().query("*OPC?");
    scope.texts();
    scope.press("measurement bmenu1 rmenu2");
    scope.turn("variable", -1);  // Period
    scope.press("select");
    ASSERT_TRUE(scope.shows("1.000ms"));
    scope.press("bmenu6 rmenu1");  // statistics on
    ASSERT_TRUE(scope.shows("Std Dev"));
    constexpr Rgb Ch1Colour{255, 207, 0};
    constexpr Rgb PanelGrey{66, 65, 66};  // as the 16-bit screen holds it
    const auto leftmost = [](const Picture& picture, Rgb colour, int x0, int x1, int y0, int y1) {
        for (int x = x0; x <= x1; ++x) {
            for (int y = y0; y <= y1; ++y) {
                if (picture.at(x, y) == colour) return x;
            }
        }
        return -1;
    };
    EXPECT_TRUE(Eventually([&] {
        const Picture picture = scope.screenshot();
        return picture.at(100, 304) == PanelGrey && picture.at(100, 300) != PanelGrey &&
               leftmost(picture, Ch1Colour, 26, 45, 336, 356) == 33;
    }));
}

TEST(Measure, TheSummaryCutsALongTranslationShortOfItsValue) {
    Instrument scope({.script = {"signal CH1 square freq=1e3 vpp=2"}});
    scope.press("utility bmenu1");
    ASSERT_TRUE(scope.shows("English"));
    scope.press("rmenu1");
    for (int row = 0; row < 6; ++row) scope.turn("variable", -1);  // Francais
    scope.press("select");
    scope.texts();
    scope.press("measurement bmenu4 rmenu1");  // Display All, its source list
    scope.turn("variable", -1);
    scope.turn("variable", 1);  // CH1
    ASSERT_TRUE(scope.shows("Rapport cycl."));
    // The few columns before each column of values, on every row: nothing of a label reaches into them.
    const auto gapsClear = [&] {
        const Picture picture = scope.screenshot();
        for (const int x : {260, 476}) {
            for (int y = 60; y < 380; ++y) {
                for (int dx = 0; dx < 6; ++dx) {
                    if (picture.at(x + dx, y).red > 160) return false;
                }
            }
        }
        return true;
    };
    EXPECT_TRUE(Eventually(gapsClear, 5s));
}

TEST(Measure, TheBarIsOneBoxOfTwoRowsThatEndsOnTheScreen) {
    Instrument scope({.script = {"signal CH1 square freq=1e3 vpp=2"}});
    scope.scpi().set("AUTOSet");
    scope.texts();
    scope.press("measurement bmenu1 rmenu2");
    scope.turn("variable", -1);  // Period
    scope.press("select");
    ASSERT_TRUE(scope.shows("1.000ms"));
    scope.press("clearmenu clearmenu clearmenu");  // the list, which stays open for the next item, and the menus
    // With the menu off the bar fills the foot of the screen: its edge on the last row, nothing across its middle.
    const auto whiteAcross = [&](const Picture& picture, int y) {
        int white = 0;
        for (int x = 100; x < 700; ++x) white += picture.at(x, y) == Rgb{255, 255, 255};
        return white;
    };
    EXPECT_TRUE(Eventually(
        [&] {
            const Picture picture = scope.screenshot();
            return whiteAcross(picture, 479) == 600 && whiteAcross(picture, 460) == 0;
        },
        5s));
}

// The side menu column covers the right end of the bar; once it closes, the bar is whole again: the slot under it
// and the box's edge.
TEST(Measure, TheBarComesBackWholeWhereTheSideMenuCoveredIt) {
    Instrument scope({.script = {"signal CH1 square freq=1e3 vpp=2"}});
    ScpiClient& scpi = scope.scpi();
    scpi.set("AUTOSet");
    scpi.query("*OPC?");
    for (const char* slot : {"1", "2", "3", "4"})
        scpi.set(std::string("MEASUrement:MEAS") + slot + ":TYPe PK2pk;:MEASUrement:MEAS" + slot + ":STATe ON");
    // With the bottom menu shown the bar stands at row 361; its last slot lies under the side menu column.
    constexpr int BarY = 361, LastSlotX = 24 + 3 + 3 * 186, RightEdgeX = 24 + 750;
    const auto whole = [&](const Picture& picture) {
        const Picture slot = picture.crop(LastSlotX, BarY + 3, 170, 16);
        const bool drawn = std::ranges::count_if(slot.pixels, [](Rgb pixel) { return pixel != Rgb{0, 0, 0}; }) > 20;
        return drawn && picture.at(RightEdgeX, BarY + 19) == Rgb{255, 255, 255};
    };
    scope.press("display");
    ASSERT_TRUE(Eventually([&] { return whole(scope.screenshot()); }));
    scope.press("bmenu5");
    ASSERT_TRUE(Eventually([&] { return !whole(scope.screenshot()); }));
    scope.press("clearmenu");
    EXPECT_TRUE(Eventually([&] { return whole(scope.screenshot()); }));
}

TEST(Measure, SelectAddsTheItemThatTheListOpensOn) {
    Instrument scope({.script = {"signal CH1 square freq=1e3 vpp=2"}});
    scope.texts();
    scope.press("autoset");
    ASSERT_TRUE(scope.shows("Autoset completed."));
    scope.texts();
    scope.press("measurement bmenu1 rmenu2 select");  // Frequency, highlighted, with no turn of the knob
    EXPECT_TRUE(scope.shows("1.000kHz"));
}

TEST(Measure, SelectShowsTheSummaryOfTheSourceThatTheListOpensOn) {
    Instrument scope({.script = {"signal CH1 square freq=1e3 vpp=2"}});
    scope.texts();
    scope.press("measurement bmenu4 rmenu1");  // the list opens on CH1, and its summary is shown at once
    EXPECT_TRUE(scope.shows("Measurement Summary"));
    scope.texts();
    scope.press("select clearmenu");  // Select only closes the list, and the summary stays without the menu
    EXPECT_TRUE(scope.shows("Measurement Summary"));
}

// With the logic probe in, the summary lists the digital channels after math: the logic analyzer's seven time texts
// (whose rise and fall time read as no value), and N/A in the rows that a digital channel does not have.
TEST(Measure, TheSummaryOfADigitalChannelShowsItsTimingAndNAElsewhere) {
    Instrument scope({.script = {"probe insert 16", "signal D0 square freq=1e5 vpp=5 offset=2.5"}});
    scope.scpi().set("D0:DISPlay ON");
    scope.press("measurement bmenu4 rmenu1");
    for (int row = 0; row < 5; ++row) scope.turn("variable", -1);  // CH1..CH4 and MATH, then D0
    scope.press("select");
    for (const char* text :
         {"Measurement Summary", "100.0kHz", "10.000us", "5.000us", "50.00%", "?         ", "  N/A     "})
        EXPECT_TRUE(scope.shows(text)) << text;
}

// The flicker rows of the summary belong to the series that measure flicker: the shipped one does, an instrument whose
// identity is lost (the plain series) does not. The panel repaints every label with its values, so a few repaints
// that hold the right column's last count show whether the flicker rows are drawn.
TEST(Measure, TheSummaryListsFlickerOnlyOnTheSeriesThatMeasureIt) {
    Instrument scope;
    const auto summaryLabels = [&] {
        scope.press("measurement bmenu4 rmenu1 select");
        // The labels are drawn once, as the panel opens; the flicker rows come after the counts.
        std::vector<std::string> seen;
        const auto labelSeen = [&](std::string_view label) {
            return std::ranges::any_of(seen, [&](const std::string& t) { return t.find(label) != t.npos; });
        };
        EXPECT_TRUE(Eventually([&] {
            const std::vector<std::string> drawn = scope.texts();
            seen.insert(seen.end(), drawn.begin(), drawn.end());
            return labelSeen("-Edges") && labelSeen("Frequency");
        }));
        const std::vector<std::string> after = scope.texts();
        seen.insert(seen.end(), after.begin(), after.end());
        return labelSeen("% Flicker");
    };
    EXPECT_TRUE(summaryLabels());
    scope.stop();
    std::filesystem::resize_file(scope.path("/home/dso/SYSINFO.FIX"), 100);
    scope.start();
    EXPECT_FALSE(summaryLabels());
}

TEST(Measure, ReferenceLevelsMoveTheEdgeTimes) {
    Instrument scope({.script = {"signal CH1 square freq=10e3 vpp=4 rise=1e-6"}});
    scope.scpi().set("AUTOSet");
    // The simulated edge is straight, and its rise time is that from 10 % to 90 %.
    ASSERT_TRUE(MeasuresAll(scope, {{"RISe", 1e-6, 0.15e-6}}));
    scope.press("measurement bmenu7 rmenu2");  // high, from 90 % to 80 %, a tenth of a percent a detent
    Click(scope, "variable", -100);
    scope.press("rmenu4");  // low, from 10 % to 20 %
    Click(scope, "variable", 100);
    EXPECT_TRUE(scope.shows("80.0%"));
    EXPECT_TRUE(MeasuresAll(scope, {{"RISe", 0.75e-6, 0.12e-6}}));
    scope.press("rmenu5");  // the defaults again
    EXPECT_TRUE(MeasuresAll(scope, {{"RISe", 1e-6, 0.15e-6}}));
}

// The remote commands set the same levels, in tenths of a percent and kept within 0..1000.
TEST(Measure, TheRemoteReferenceLevelsMoveTheEdgeTimesAndStayInRange) {
    Instrument scope({.script = {"signal CH1 square freq=10e3 vpp=4 rise=1e-6"}});
    scope.scpi().set("AUTOSet");
    scope.scpi().set(":MEASure:REFLevel:PERCent:HIGH 800");
    scope.scpi().set(":MEASure:REFLevel:PERCent:LOW 200");
    EXPECT_TRUE(MeasuresAll(scope, {{"RISe", 0.75e-6, 0.12e-6}}));
    struct Case {
        const char* set;
        const char* query;
        const char* reply;
    };
    for (const Case c : {Case{":MEASure:REFLevel:PERCent:HIGH 1200", ":MEASure:REFLevel:PERCent:HIGH?", "1000"},
                         {":MEASure:REFLevel:PERCent:LOW -5", ":MEASure:REFLevel:PERCent:LOW?", "0"},
                         {":MEASure:REFLevel:PERCent:MID2 300", ":MEASure:REFLevel:PERCent:MID2?", "300"},
                         {":MEASure:REFLevel:PERCent:MID 450", ":MEASure:REFLevel:PERCent:MID1?", "450"}}) {
        scope.scpi().set(c.set);
        EXPECT_EQ(scope.scpi().query(c.query), c.reply) << c.set;
    }
    EXPECT_EQ(scope.scpi().query(":MEASure:REFLevel:PERCent:MID2?"), "300");  // the other mid level stands
    EXPECT_EQ(scope.scpi().query("SYSTem:ERRor?"), "+0, \"No error.\"");
}

TEST(Measure, TheMidKeyShowsBothMidLevelsAndASecondPressMovesTheOther) {
    Instrument scope;
    scope.press("measurement bmenu7");
    scope.texts();
    scope.press("rmenu3");  // the knob goes to the mid level of source 1
    Click(scope, "variable", -5);
    EXPECT_TRUE(scope.shows("49.5%"));
    scope.texts();
    scope.press("rmenu3");  // and now to that of source 2
    Click(scope, "variable", -3);
    EXPECT_TRUE(scope.shows("49.7%"));
    EXPECT_TRUE(scope.shows("49.5%"));
}

int PeriodsOnScreen(Instrument& scope) {
    return static_cast<int>(ValueOf(scope.scpi().query(":MEASure:PPULSE?")).value_or(-1));
}

TEST(Autoset, FitsSignalsFromFiftyHertzToFiftyMegahertz) {
    const struct {
        const char* signal;
        double frequency;
    } cases[] = {
        {"sine freq=50 vpp=0.02", 50},         {"square freq=1e3 vpp=20", 1e3}, {"triangle freq=200e3 vpp=1", 200e3},
        {"pulse freq=1e6 vpp=5 duty=30", 1e6}, {"sine freq=50e6 vpp=2", 50e6},
    };
    Instrument scope;
    for (const auto& c : cases) {
        scope.sim(std::string("signal CH1 ") + c.signal);
        scope.scpi().set("AUTOSet");
        // Two to five periods across the screen, the trace unclipped and between two and eight divisions high.
        EXPECT_TRUE(Eventually([&] {
            const int periods = PeriodsOnScreen(scope);
            return periods >= 1 && periods <= 5;
        })) << c.signal
            << ": " << PeriodsOnScreen(scope);
        EXPECT_TRUE(MeasuresAll(scope, {{"FREQuency", c.frequency, c.frequency * 0.02}})) << c.signal;
        EXPECT_NE(scope.scpi().query(":MEASure:MAXimum?"), "?") << c.signal;
        const auto extent = ExtentOf(scope.screenshot(), -300, 300);
        ASSERT_TRUE(extent) << c.signal;
        EXPECT_GE(extent->top - extent->bottom, 100) << c.signal << " " << *extent;
        EXPECT_LE(extent->top - extent->bottom, 400) << c.signal << " " << *extent;
    }
}

// Also from under another menu of the zoom view, such as after a start in it. The main window takes the timebase of
// the found frequency.
TEST(Autoset, StaysInZoomWithTheZoomWindowAtTheNewTimebase) {
    for (const char* menu : {"clearmenu", "ch1"}) {
        Instrument scope({.script = {"signal CH1 sine freq=20e3 vpp=1"}});
        scope.texts();
        scope.press("zoom");
        ASSERT_TRUE(scope.shows("Zoom Position"));
        scope.press(menu);
        scope.texts();
        scope.scpi().set("AUTOSet");
        const auto near = [&](const char* query, double expected) {
            const auto value = ValueOf(scope.scpi().query(query));
            return value && std::abs(*value - expected) < expected * 1e-3;
        };
        EXPECT_TRUE(Eventually(
            [&] {
                const int periods = PeriodsOnScreen(scope);
                return scope.scpi().query("TIMebase:MODe?") == "WINDOW" && near("TIMebase:SCALe?", 20e-6) &&
                       periods >= 1 && periods <= 5;
            },
            60s))
            << menu << " " << scope.scpi().query("TIMebase:MODe?") << " " << scope.scpi().query("TIMebase:SCALe?")
            << " " << PeriodsOnScreen(scope);
    }
}

TEST(Autoset, ShowsTheReferencesAgainThatWereShownBefore) {
    Instrument scope({.script = {"signal CH1 sine freq=1e3 vpp=1"}});
    ScpiClient& scpi = scope.scpi();
    scpi.set("SAVe:WAVEform CH1,REF1;:SAVe:WAVEform CH1,REF2");
    scpi.set("REF1:DISPlay ON;:REF2:DISPlay OFF");
    const std::string shown = scpi.query("REF1:DISPlay?");
    const std::string hidden = scpi.query("REF2:DISPlay?");
    ASSERT_NE(shown, hidden);
    scpi.set("AUTOSet");
    EXPECT_TRUE(Eventually([&] { return scpi.query("REF1:DISPlay?") == shown; })) << scpi.query("REF1:DISPlay?");
    EXPECT_EQ(scpi.query("REF2:DISPlay?"), hidden);
}

TEST(Autoset, FitsTheScreenOrTheSwing) {
    // A small swing on a large DC level: the whole screen keeps 0 V in view, AC priority fills it with the swing.
    Instrument scope({.script = {"signal CH1 sine freq=1e3 vpp=1 offset=2"}});
    scope.scpi().set("AUTORset:MODe FITScreen;:AUTOSet");
    const auto whole = ExtentOf(scope.screenshot(), -300, 300);
    scope.scpi().set("AUTORset:MODe ACPriority;:AUTOSet");
    EXPECT_EQ(scope.scpi().query("AUTORset:MODe?"), "ACPRIORITY");
    const auto swing = ExtentOf(scope.screenshot(), -300, 300);
    ASSERT_TRUE(whole && swing);
    EXPECT_GT(whole->bottom, 0) << *whole;  // above the ground line at the bottom
    EXPECT_GT(swing->top - swing->bottom, 2 * (whole->top - whole->bottom)) << *swing << " against " << *whole;
    EXPECT_LT(std::abs(swing->top + swing->bottom), 30) << *swing;  // centred
}

TEST(Autoset, GivesSeveralChannelsABandEach) {
    Instrument scope({.script = {"signal CH1 sine freq=1e3 vpp=1", "signal CH2 square freq=10e3 vpp=8"}});
    SwitchOnCh2(scope);
    scope.scpi().set("AUTOSet");
    const auto upper = ExtentOf(scope.screenshot(), -300, 300, IsCh1Colour);
    const auto lower = ExtentOf(scope.screenshot(), -300, 300, IsCh2Colour);
    ASSERT_TRUE(upper && lower);
    EXPECT_GT(upper->bottom, lower->top) << *upper << " over " << *lower;
    EXPECT_GE(upper->top - upper->bottom, 80) << *upper;
    EXPECT_GE(lower->top - lower->bottom, 80) << *lower;
}

TEST(Autoset, SaysWhenThereIsNoSignal) {
    Instrument scope({.script = {"signal CH1 off", "signal CH2 off", "signal CH3 off", "signal CH4 off"}});
    scope.texts();
    scope.press("autoset");
    EXPECT_TRUE(scope.shows("No signal connected!"));
}

TEST(Autoset, UndoBringsBackTheSetupFromBefore) {
    Instrument scope({.script = {"signal CH1 sine freq=1e3 vpp=1"}});
    scope.texts();
    scope.press("autoset");
    ASSERT_TRUE(scope.shows("500us"));
    scope.texts();
    scope.press("bmenu7");  // Undo Autoset
    EXPECT_TRUE(scope.shows("10us"));
    EXPECT_TRUE(scope.shows("100mV"));
}

// Split windows give each channel the whole height, and each window triggers on its own channel at a timebase for its
// own frequency. XY stacks the channels in bands as the time view does: each axis gets its band's scale and centre.
// Undo returns to the setup from before, in the same view. CH1 starts far beyond the screen, so that its stopped record
// is drawn again for each new scale while the search looks for new ones.
TEST(Autoset, FitsEachWindowOfASplitScreenAndTheXyPicture) {
    for (const char* view : {"SPLit", "XY"}) {
        Instrument scope({.script = {"signal CH1 sine freq=1e3 vpp=1", "signal CH2 square freq=10e3 vpp=8"}});
        SwitchOnCh2(scope);
        ScpiClient& scpi = scope.scpi();
        scpi.set(std::string("CHANnel1:SCALe 0.05;:CHANnel2:SCALe 1;:TIMebase:MODe ") + view);
        const std::string mode = scpi.query("TIMebase:MODe?");
        scope.texts();
        scope.press("autoset");
        ASSERT_TRUE(scope.shows("Autoset completed.")) << view;
        EXPECT_EQ(scpi.query("TIMebase:MODe?"), mode);
        if (mode == "SPLIT") {
            // 1 V and 8 V peak to peak over five and four of the eight divisions, both centred.
            EXPECT_EQ(scpi.query("CHANnel1:SCALe?"), "2.000E-01");
            EXPECT_EQ(scpi.query("CHANnel2:SCALe?"), "2.000E+00");
            EXPECT_EQ(ValueOf(scpi.query("CHANnel1:POSition?")), 0);
            EXPECT_EQ(ValueOf(scpi.query("CHANnel2:POSition?")), 0);
        } else {
            // Two divisions of the upper band and 1.6 of the lower, on the band centres two divisions from the middle.
            EXPECT_EQ(scpi.query("CHANnel1:SCALe?"), "5.000E-01");
            EXPECT_EQ(scpi.query("CHANnel2:SCALe?"), "5.000E+00");
            EXPECT_EQ(ValueOf(scpi.query("CHANnel1:POSition?")), 1);
            EXPECT_EQ(ValueOf(scpi.query("CHANnel2:POSition?")), -10);
        }
        if (mode == "SPLIT") {
            // The readouts of the two windows, drawn again when the lower one is picked: two to five periods of each
            // channel's own frequency.
            scope.texts();
            scope.press("ch2");
            std::set<std::string> drawn;
            const auto bothReadouts = [&] {
                for (const std::string& text : scope.texts()) drawn.insert(text);
                return drawn.contains("500us") && drawn.contains("50us");
            };
            EXPECT_TRUE(Eventually(bothReadouts, 10s)) << [&] {
                std::string seen;
                for (const std::string& text : drawn) seen += text.ends_with("s") ? text + " " : "";
                return seen;
            }();
            EXPECT_TRUE(Eventually([&] { return scpi.query("TRIGger:SOURce?") == "CH2"; }));
            scope.press("ch1");
            EXPECT_TRUE(Eventually([&] { return scpi.query("TRIGger:SOURce?") == "CH1"; }));
        }
        scpi.set("CHANnel1:SCALe 0.05");
        scope.texts();
        scope.press("autoset");
        ASSERT_TRUE(scope.shows("Autoset completed."));
        scope.press("bmenu7");  // Undo Autoset
        EXPECT_TRUE(Eventually([&] { return scpi.query("CHANnel1:SCALe?") == "5.000E-02"; })) << view;
        EXPECT_EQ(scpi.query("TIMebase:MODe?"), mode);
    }
}

TEST(Autoset, AutorangingFollowsAGrowingSignal) {
    Instrument scope({.script = {"signal CH1 sine freq=1e3 vpp=1"}});
    scope.texts();
    scope.press("autoset");
    ASSERT_TRUE(scope.shows("Autoset completed."));
    scope.press("bmenu1 bmenu1");  // to the autoranging menu, and on
    ASSERT_TRUE(scope.shows("Autorange processing..."));
    const auto lit = [&] { return (" " + scope.sim("leds") + " ").find(" 11 ") != std::string::npos; };
    EXPECT_TRUE(Eventually(lit)) << "the autorange LED: " << scope.sim("leds");
    ASSERT_TRUE(Eventually([&] { return ValueOf(scope.scpi().query(":MEASure:PK2Pk?")).has_value(); }));
    scope.sim("signal CH1 sine freq=1e3 vpp=8");
    // The trace is clipped at first, then a less sensitive scale brings it back into its band. A screen taken
    // while a new scale is being applied may show no trace yet, so the band is looked for until it holds.
    EXPECT_TRUE(MeasuresAll(scope, {{"PK2Pk", 8, 0.4}}));
    std::optional<TraceExtent> after;
    const auto inItsBand = [&] {
        after = ExtentOf(scope.screenshot(), -300, 300);
        return after && after->top - after->bottom <= 400 && after->top - after->bottom >= 60;
    };
    if (!Eventually(inItsBand)) {
        if (after)
            ADD_FAILURE() << "the trace spans " << *after;
        else
            ADD_FAILURE() << "no trace on the screen";
    }
    scope.press("bmenu1");  // off
    EXPECT_TRUE(Eventually([&] { return !lit(); })) << scope.sim("leds");
}

}  // namespace

namespace {

TEST(Measure, TheMainListsStatisticsStandStillInTheSplitLayouts) {
    Instrument scope({.script = {"signal CH1 square freq=1e3 vpp=2"}});
    ScpiClient& scpi = scope.scpi();
    scpi.set("AUTOSet");
    scpi.query("*OPC?");
    scpi.set("SYSTem:MODe ALT1");
    scpi.set("MEASUrement:MEAS1:TYPe PK2pk;:MEASUrement:MEAS1:STATe ON;:MEASUrement:STATIstics:MODe ON");
    const auto highest = [&] { return scpi.number("MEASUrement:MEAS1:MAXimum?"); };
    ASSERT_TRUE(Eventually([&] { return std::abs(highest() - 2.04) < 0.05; }));
    // The split windows measure their own list: its Pk-Pk shows when the new signal has been measured.
    scpi.set("TIMebase:MODe SPLit");
    scope.texts();
    scope.press("measurement bmenu1 rmenu1 select");  // Pk-Pk
    ASSERT_TRUE(scope.shows("2.04V"));
    scope.sim("signal CH1 square freq=1e3 vpp=3");
    ASSERT_TRUE(scope.shows("3.04V"));
    EXPECT_NEAR(highest(), 2.04, 0.05);
    scpi.set("TIMebase:MODe MAIN");
    EXPECT_TRUE(Eventually([&] { return std::abs(highest() - 3.04) < 0.05; }));
}

// Pulling the probe takes the digital channels' measurements out of the single window's list, and nothing out of a
// split window's own list.
TEST(Measure, PullingTheProbeDropsOnlyTheDigitalMeasurements) {
    Instrument scope(
        {.script = {"probe insert 8", "signal CH1 square freq=1e3 vpp=2", "signal D0 square freq=2e3 vpp=5"}});
    ScpiClient& scpi = scope.scpi();
    scpi.set("AUTOSet");
    scpi.query("*OPC?");
    scpi.set("SYSTem:MODe ALT1");
    scpi.set("MEASUrement:MEAS1:SOUrce D0;:MEASUrement:MEAS1:TYPe FREQuency;:MEASUrement:MEAS1:STATe ON");
    scpi.set("MEASUrement:MEAS2:SOUrce CH1;:MEASUrement:MEAS2:TYPe PK2pk;:MEASUrement:MEAS2:STATe ON");
    ASSERT_EQ(scpi.query("MEASUrement:MEAS1:STATe?"), "1");
    scpi.set("TIMebase:MODe SPLit");
    scope.texts();
    scope.press("measurement bmenu1 rmenu1 select");  // Pk-Pk, in CH1's window
    ASSERT_TRUE(scope.shows("2.04V"));
    scope.sim("probe remove");
    ASSERT_TRUE(scope.shows("LA probe removed."));
    scope.sim("signal CH1 square freq=1e3 vpp=3");
    EXPECT_TRUE(scope.shows("3.04V")) << "the window keeps its measurement";
    scpi.set("TIMebase:MODe MAIN");
    EXPECT_EQ(scpi.query("MEASUrement:MEAS1:STATe?"), "0");
    EXPECT_EQ(scpi.query("MEASUrement:MEAS2:STATe?"), "1");
}

// In the split layouts the remove menu has a list key for each window: the second key removes from the second
// window's list, whichever window is selected, and the first window's measurement stays.
TEST(Measure, EachSplitWindowsListIsRemovedFromOnTheKeyOfItsWindow) {
    Instrument scope({.script = {"signal CH1 square freq=1e3 vpp=2", "signal CH2 square freq=1e3 vpp=0.6"}});
    ScpiClient& scpi = scope.scpi();
    scpi.set(":CHANnel2:DISPlay ON;:AUTOSet");
    scpi.query("*OPC?");
    scpi.set("TIMebase:MODe SPLit");
    scope.texts();
    scope.press("measurement bmenu1 rmenu1 select");
    ASSERT_TRUE(scope.shows("Pk-Pk 2."));
    scpi.set("WINDow:SOURce WIN2");
    scope.press("measurement bmenu1 rmenu1 select");
    ASSERT_TRUE(scope.shows("Pk-Pk 6"));
    scpi.set("WINDow:SOURce WIN1");
    scope.press("measurement bmenu2");
    ASSERT_TRUE(scope.shows("CH2"));
    scope.press("rmenu2 select");
    scope.texts();
    scope.sim("signal CH2 square freq=1e3 vpp=0.8");
    scope.sim("signal CH1 square freq=1e3 vpp=3");
    std::vector<std::string> drawn;
    ASSERT_TRUE(Eventually([&] {
        std::ranges::copy(scope.texts(), std::back_inserter(drawn));
        return std::ranges::any_of(drawn, [](const std::string& text) { return text.starts_with("Pk-Pk 3."); });
    })) << "the first window still measures";
    EXPECT_TRUE(std::ranges::none_of(drawn, [](const std::string& text) { return text.starts_with("Pk-Pk 8"); }));
}

TEST(Measure, TheAlternativeCommandsReachTheSlotsAndTheirStatistics) {
    Instrument scope({.script = {"signal CH1 square freq=1e3 vpp=2"}});
    ScpiClient& scpi = scope.scpi();
    scpi.set("AUTOSet");
    scpi.set("SYSTem:MODe ALT1");
    scpi.set("MEASUrement:MEAS3:TYPe FREQuency;:MEASUrement:MEAS3:STATe ON");
    EXPECT_EQ(scpi.query("MEASUrement:MEAS3:STATe?"), "1");
    EXPECT_EQ(scpi.query("MEASUrement:MEAS2:VALue?"), "9.9E+37");
    EXPECT_TRUE(Eventually([&] { return std::abs(scpi.number("MEASUrement:MEAS3:VALue?") - 1e3) < 10; }));
    // The bar shows it in its own slot, the third of the upper row, and leaves the first two blank.
    const auto badgeAt = [](const Picture& picture, int slot) {
        constexpr int BarLeft = 24, SlotLeft = 3, SlotPitch = 186, BadgeTop = 441 + 3;
        int yellow = 0;
        for (int y = BadgeTop; y < BadgeTop + 15; ++y)
            for (int x = BarLeft + SlotLeft + slot * SlotPitch; x < BarLeft + SlotLeft + slot * SlotPitch + 14; ++x)
                yellow += IsCh1Colour(picture.at(x, y));
        return yellow > 40;
    };
    EXPECT_TRUE(Eventually([&] {
        const Picture picture = scope.screenshot();
        return badgeAt(picture, 2) && !badgeAt(picture, 0) && !badgeAt(picture, 1);
    }));
    scpi.set("MEASUrement:STATIstics:MODe ON;:MEASUrement:STATIstics:WEIghting 1");
    EXPECT_EQ(scpi.query("MEASUrement:STATIstics:WEIghting?"), "2");
    EXPECT_TRUE(Eventually([&] { return std::abs(scpi.number("MEASUrement:MEAS3:MEAN?") - 1e3) < 10; }));
    scpi.set("MEASUrement:IMMed:TYPe PERIod");
    EXPECT_NEAR(scpi.number("MEASUrement:IMMed:VALue?"), 1e-3, 1e-5);
    EXPECT_EQ(scpi.errorOf("MEASUrement:IMMed:SOUrce REF1"), -221);
    scpi.set("MEASUrement:MEAS3:STATe OFF");
    EXPECT_EQ(scpi.query("MEASUrement:MEAS3:VALue?"), "9.9E+37");
}

// A digital channel measured in the bar has its numbered tag, and its name and value in its own colour: brown for D1.
// A channel that is off says "Ch Off".
TEST(Measure, ADigitalChannelInTheBarHasItsTagAndItsColour) {
    Instrument scope({.script = {"probe insert 16"}});
    ScpiClient& scpi = scope.scpi();
    scpi.set("SYSTem:MODe ALT1");
    ASSERT_TRUE(Eventually([&] {
        scpi.set("MEASUrement:MEAS1:SOUrce D1");
        return scpi.query("MEASUrement:MEAS1:SOUrce?") == "D1";
    }));
    scpi.set("MEASUrement:MEAS1:TYPe FREQuency;:MEASUrement:MEAS1:STATe ON");
    constexpr int SlotLeft = 24 + 3, SlotTop = 441 + 3;
    const auto count = [](const Picture& picture, int left, int width) {
        // (128, 64, 0) as the 16-bit screen holds it
        const auto brown = [](Rgb p) {
            return p.red > 110 && p.red < 150 && p.green > 50 && p.green < 80 && p.blue < 30;
        };
        int pixels = 0;
        for (int y = SlotTop; y < SlotTop + 16; ++y)
            for (int x = left; x < left + width; ++x) pixels += brown(picture.at(x, y));
        return pixels;
    };
    EXPECT_TRUE(Eventually([&] {
        const Picture picture = scope.screenshot();
        return count(picture, SlotLeft, 16) > 40 && count(picture, SlotLeft + 16, 160) > 40;
    }));
    EXPECT_TRUE(scope.shows("Frequency Ch Off", 5s));
}

}  // namespace

namespace {

// Math's tag in the measurement bar has a channel tag's size: the item's name starts 16 pixels into the slot, after it.
TEST(MeasurementBar, AnItemOfMathStartsItsNameAfterItsTag) {
    Instrument scope({.script = {"signal CH1 square freq=1e3 vpp=2"}});
    scope.scpi().set("MATH:DISP ON");
    scope.scpi().set("MEASUrement:MEAS1:SOUrce MATH;:MEASUrement:MEAS1:TYPe RMS;:MEASUrement:MEAS1:STATe ON");
    // The first slot of the bar without a menu: the tag at x 27 to 40, rows 444 to 459, the name from x 43.
    constexpr int TagLeft = 27, TagRight = 40, NameLeft = 43, Top = 444, Bottom = 459;
    const auto redIn = [&](const Picture& screen, int x0, int x1) {
        int count = 0;
        for (int y = Top; y <= Bottom; ++y)
            for (int x = x0; x <= x1; ++x) count += screen.at(x, y).red > 150 && screen.at(x, y).green < 90;
        return count;
    };
    ASSERT_TRUE(Eventually([&] {
        const Picture screen = scope.screenshot();
        return redIn(screen, TagLeft, TagRight) > 120 && redIn(screen, NameLeft, NameLeft + 20) > 10;
    })) << "no tag and name in the first slot";
    EXPECT_EQ(redIn(scope.screenshot(), TagRight + 1, NameLeft - 1), 0) << "the name runs under the tag";
}

// The spectrum view's math is measured on its shown trace; with every trace hidden the view has no result, and the
// spectrum drawn before is not measured as if it were one.
TEST(Measure, TheSpectrumWithEveryTraceHiddenHasNoMeasurements) {
    Instrument scope({.script = {"signal CH1 sine freq=27e6 vpp=0.5"}});
    ScpiClient& scpi = scope.scpi();
    scpi.set("SA:STAT ON;:SA:FREQ:CENT 27e6;:SA:FREQ:SPAN 10e6;:MEASure:SOURce1 MATH");
    ASSERT_TRUE(Eventually([&] { return scpi.query(":MEASure:MAXimum?").ends_with("dBV"); }));
    scpi.set("SA:SPECTRUMTrace1 OFF");
    EXPECT_TRUE(Eventually([&] { return scpi.query(":MEASure:MAXimum?") == "?"; }));
    scpi.set("SA:SPECTRUMTrace1 ON");
    EXPECT_TRUE(Eventually([&] { return scpi.query(":MEASure:MAXimum?").ends_with("dBV"); }));
}

}  // namespace
