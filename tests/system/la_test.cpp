// The logic-analyzer module on the running instrument: the probe plugged and pulled, the digital traces on the
// screen in line with the analog channels, the logic trigger and the logic search.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <random>
#include <set>
#include <string>

#include "base/text.h"
#include "system/instrument.h"

namespace {

using namespace std::chrono_literals;

constexpr int WaveLeft = 24;
constexpr int FirstRowTop = 20, RowPitch = 20, RowHeight = 12;  // of the twenty rows
// CH1's square waves reach from row 168 to row 268; this row meets only their edges.
constexpr int AnalogEdgeRow = 200;

// In the default layout D15 is in row 2 and D0 in row 17.
int MiddleOfRow(int channel) { return FirstRowTop + (17 - channel) * RowPitch + RowHeight / 2; }

// Green, or white for the selected channel.
bool IsDigitalColour(Rgb pixel) {
    const bool green = pixel.green > 150 && pixel.red < 100 && pixel.blue < 100;
    return green || (pixel.red > 240 && pixel.green > 240 && pixel.blue > 240);
}
// Even the faint pixels of an edge, where the trace spends little time.
bool IsCh1Colour(Rgb pixel) { return pixel.red > 20 && pixel.red >= pixel.green && pixel.blue < pixel.red / 2; }

// The columns in which a pixel of that row has the colour: the edges of a trace.
std::vector<int> EdgeColumns(const Picture& screen, int row, bool (*colour)(Rgb)) {
    std::vector<int> columns;
    for (int column = 0; column < 750; ++column)
        if (colour(screen.at(WaveLeft + column, row))) columns.push_back(column);
    return columns;
}

Instrument WithProbe(int channels, std::vector<std::string> script = {}) {
    script.insert(script.begin(), "probe insert " + std::to_string(channels));
    return Instrument({.script = std::move(script)});
}

TEST(LogicAnalyzer, ProbeIsAnnouncedAndItsRemovalPutsDigitalSettingsBack) {
    Instrument scope;
    scope.texts();
    scope.sim("probe insert 8");
    EXPECT_TRUE(scope.shows("(8ch)"));
    // The probe's calibration as read: gains and offsets of the pods, serial, checksums and the tag at byte 48.
    std::ifstream stream(scope.path("/var/tmp/LA_Threshold.dat"), std::ios::binary);
    const std::string file((std::istreambuf_iterator<char>(stream)), std::istreambuf_iterator<char>());
    ASSERT_EQ(file.size(), 68u);
    EXPECT_EQ(file.substr(48, 15), "[DSO-4LA][0100]");
    EXPECT_TRUE(Eventually([&] { return scope.sim("probe").starts_with("8 on"); }));
    scope.sim("probe remove");
    EXPECT_TRUE(scope.shows("LA probe removed."));

    scope.sim("probe insert 16");
    EXPECT_TRUE(scope.shows("(16ch)"));
    scope.scpi().set("D0:DISPlay ON");
    // A channel's label goes to the digital label file, in the record of its number.
    scope.scpi().set("D5:LABel \"CLK\"");
    EXPECT_EQ(scope.scpi().query("D5:LABel?"), "CLK");
    EXPECT_EQ(scope.scpi().errorOf("D5:LABel \"NINECHARS\""), -222);
    {
        std::ifstream labels(scope.path("/home/dso/wave/D15D0_LabelName.txt"), std::ios::binary);
        const std::string table((std::istreambuf_iterator<char>(labels)), std::istreambuf_iterator<char>());
        ASSERT_EQ(table.size(), 17u * 24u);
        EXPECT_EQ(table.substr(5 * 24, 4), std::string("CLK\0", 4));
        EXPECT_EQ(table[5 * 24 + 20], 3);
    }
    scope.scpi().set("TRIGger:SOURce D0");
    EXPECT_EQ(scope.scpi().query("TRIGger:SOURce?"), "D0");
    scope.scpi().set("SEARCH:TRIGger:SOURce D5");
    scope.scpi().set("SEARCH:TRIGger:TYPe LOGic");
    EXPECT_EQ(scope.scpi().query("SEARCH:TRIGger:TYPe?"), "LOGIC");
    scope.texts();
    scope.sim("probe remove");
    EXPECT_TRUE(scope.shows("LA probe removed."));
    EXPECT_EQ(scope.scpi().query("TRIGger:SOURce?"), "CH1");
    EXPECT_EQ(scope.scpi().query("SEARCH:TRIGger:SOURce?"), "CH1");
    EXPECT_EQ(scope.scpi().query("SEARCH:TRIGger:TYPe?"), "EDGE");
    EXPECT_EQ(scope.scpi().errorOf("D0:DISPlay ON"), -240);
}

// Settings restored at power-on without the probe that they were made with: the bus on its lines is switched off and
// its trigger goes back to an edge, the digital channels stay off.
TEST(LogicAnalyzer, APowerOnWithoutTheProbeLeavesNothingOnItsLines) {
    Instrument scope;
    scope.sim("probe insert 16");
    ASSERT_TRUE(scope.shows("(16ch)"));
    ScpiClient& scpi = scope.scpi();
    scpi.set("BUS1:INPut DIGital;:BUS1:STATe ON;:TRIGger:TYPe BUS;:D1:DISPlay ON");
    ASSERT_EQ(scpi.query("TRIGger:TYPe?"), "BUS");
    scope.stop();
    scope.start();
    EXPECT_EQ(scope.scpi().query("BUS1:STATe?"), "OFF");
    EXPECT_EQ(scope.scpi().query("TRIGger:TYPe?"), "EDGE");
    // The choice of input is kept for when the probe is back.
    EXPECT_EQ(scope.scpi().query("BUS1:INPut?"), "DIGITAL");
    EXPECT_EQ(scope.scpi().errorOf("D1:DISPlay?"), -240);
}

TEST(LogicAnalyzer, ForeignProbeStaysDisabled) {
    Instrument scope;
    scope.texts();
    scope.sim("probe insert 16 tag=5B4F544845525D5B303130305D");  // "[OTHER][0100]"
    EXPECT_TRUE(scope.shows("installation error"));
    EXPECT_TRUE(scope.sim("probe").starts_with("16 off"));
}

// The edges among such columns: noise on CH1 may draw one edge over two neighbouring columns.
std::size_t EdgeCount(const std::vector<int>& columns) {
    std::size_t edges = 0;
    for (std::size_t i = 0; i < columns.size(); ++i) edges += i == 0 || columns[i - 1] != columns[i] - 1;
    return edges;
}

// Whether the edges in a digital row lie in the columns of CH1's edges in an analog row, and as many.
bool EdgesAgreeAt(Instrument& scope, int digitalRow, int analogRow) {
    const Picture screen = scope.screenshot();
    const auto digital = EdgeColumns(screen, digitalRow, IsDigitalColour);
    const auto analog = EdgeColumns(screen, analogRow, IsCh1Colour);
    if (digital.empty() || digital.size() > 40) return false;
    for (const int column : digital) {
        const bool near = std::ranges::any_of(analog, [&](int other) { return std::abs(other - column) <= 1; });
        if (!near) return false;
    }
    return EdgeCount(analog) <= digital.size() + 2;
}

bool EdgesAgreeWithCh1(Instrument& scope, int channel) {
    return EdgesAgreeAt(scope, MiddleOfRow(channel), AnalogEdgeRow);
}

// Random square waves on random channels, each with its twin on CH1: the digital edges lie in CH1's columns.
TEST(LogicAnalyzer, DigitalEdgesLineUpWithTheSameSignalOnCh1) {
    std::mt19937 random(5);
    for (int round = 0; round < 3; ++round) {
        // A row clear of CH1's trace, which lies in front of the digital ones.
        const std::array rowsClearOfCh1{0, 1, 2, 3, 4, 10, 11, 12, 13, 14, 15};
        const int channel = rowsClearOfCh1[std::uniform_int_distribution<std::size_t>(0, 10)(random)];
        const double freq = std::uniform_real_distribution(30e3, 200e3)(random);
        const double phase = std::uniform_real_distribution(0.0, 360.0)(random);
        const std::string shape = Format("square freq=%.6g phase=%.6g rise=1e-9", freq, phase);
        Instrument scope = WithProbe(
            16, {"signal CH1 " + shape + " vpp=0.2", Format("signal D%d ", channel) + shape + " vpp=3.3 offset=1.65"});
        scope.scpi().set(Format("D%d:DISPlay ON", channel));
        EXPECT_TRUE(Eventually([&] { return EdgesAgreeWithCh1(scope, channel); }))
            << "D" << channel << " " << freq << " Hz " << phase << " degrees";
    }
}

// The lower area of the zoom screen shows the zoomed part of the record, also where it lies away from the trigger,
// running and stopped.
TEST(LogicAnalyzer, ZoomedDigitalRowShowsTheZoomedPartOfTheRecord) {
    // D1's trace in the zoom area, between its low and high lines; CH1 at 1 V a division spans rows 126 to 260 there.
    constexpr int ZoomDigitalRow = 363, ZoomAnalogEdgeRow = 230;
    const std::string shape = "square freq=50e3 rise=1e-9 vpp=3.3 offset=1.65";
    Instrument scope = WithProbe(16, {"signal CH1 " + shape, "signal D1 " + shape});
    for (const char* command :
         {"D1:DISPlay ON", "CH1:SCALe 1", "TRIGger:LEVel 1.65", "TIMebase:SCALe 1e-5", "TIMebase:MODe WINDow",
          "TIMebase:WINDow:SCALe 2e-6", "TIMebase:WINDow:POSition 1.7e-5"})
        scope.scpi().set(command);
    // The zoom area spans 7 us to 27 us: the fall at 10 us is in column 112, the rise at 20 us in column 487.
    const auto zoomedEdgesAgree = [&](int fall) {
        const Picture screen = scope.screenshot();
        const auto analog = EdgeColumns(screen, ZoomAnalogEdgeRow, IsCh1Colour);
        const bool placed = std::ranges::any_of(analog, [&](int column) { return std::abs(column - fall) <= 2; });
        return placed && EdgesAgreeAt(scope, ZoomDigitalRow, ZoomAnalogEdgeRow);
    };
    // Every look, not only one that falls between the loads of a record.
    ASSERT_TRUE(Eventually([&] { return zoomedEdgesAgree(112); }));
    for (int look = 0; look < 3; ++look) EXPECT_TRUE(zoomedEdgesAgree(112)) << look;
    scope.scpi().set("STOP");
    EXPECT_TRUE(Eventually([&] { return scope.shows("Stop"); }));
    // 11 us to 31 us.
    scope.scpi().set("TIMebase:WINDow:POSition 2.1e-5");
    ASSERT_TRUE(Eventually([&] { return zoomedEdgesAgree(337); }));
    for (int look = 0; look < 2; ++look) EXPECT_TRUE(zoomedEdgesAgree(337)) << look;
}

// A rolling trace moves on with every fetch: the digital row shows the same newest samples as CH1 while it rolls, and
// after the stop, which takes in the samples since the last fetch.
TEST(LogicAnalyzer, RollingDigitalTraceKeepsPaceWithCh1) {
    const std::string shape = "square freq=1.3 rise=1e-6";
    Instrument scope =
        WithProbe(16, {"signal CH1 " + shape + " vpp=0.2", "signal D1 " + shape + " vpp=3.3 offset=1.65"});
    scope.scpi().set("D1:DISPlay ON");
    scope.scpi().set("TIMebase:SCALe 0.1");
    ASSERT_TRUE(Eventually([&] { return scope.shows("Roll"); }));
    // Each look is a moment of the roll. The two tables are loaded one after the other, so a look may fall between
    // them; a row that lags by a fetch disagrees in every look.
    ASSERT_TRUE(Eventually([&] { return EdgesAgreeWithCh1(scope, 1); }));
    int agreeing = 0;
    for (int look = 0; look < 6; ++look) agreeing += EdgesAgreeWithCh1(scope, 1) ? 1 : 0;
    EXPECT_GE(agreeing, 4);
    scope.scpi().set("STOP");
    EXPECT_TRUE(Eventually([&] { return scope.shows("Stop"); }));
    EXPECT_TRUE(Eventually([&] { return EdgesAgreeWithCh1(scope, 1); }));
    for (int look = 0; look < 2; ++look) EXPECT_TRUE(EdgesAgreeWithCh1(scope, 1)) << look;
}

// Autoset takes the digital traces to the first samples of their records while it changes the timebase, and leaves
// them following the lines: a change of the signal on a line shows in its row afterwards.
TEST(LogicAnalyzer, DigitalTracesFollowTheirLinesAfterAnAutoset) {
    const auto shape = [](double freq) { return Format("square freq=%g rise=1e-9 vpp=3.3 offset=1.65", freq); };
    Instrument scope = WithProbe(16, {"signal CH1 square freq=1000 vpp=1", "signal D3 " + shape(1000)});
    scope.scpi().set("D3:DISPlay ON");
    scope.texts();
    scope.press("autoset");
    ASSERT_TRUE(scope.shows("Autoset completed."));
    scope.scpi().query("*OPC?");
    // The high parts of D3's trace along the top line of its row.
    const int highLine = FirstRowTop + (17 - 3) * RowPitch;
    const auto pulses = [&] { return EdgeCount(EdgeColumns(scope.screenshot(), highLine, IsDigitalColour)); };
    ASSERT_TRUE(Eventually([&] { return pulses() >= 4; }));
    const std::size_t before = pulses();
    scope.sim("signal D3 " + shape(3000));
    EXPECT_TRUE(Eventually([&] { return pulses() >= 2 * before; })) << before << " pulses before";
}

// Counts 5, 13, 21 ... of a counter on D0-D7 hold the trace still, and the search marks every one of them.
TEST(LogicAnalyzer, PatternTriggerHoldsACounterStillAndTheSearchMarksEachMatch) {
    // CH1 flat on the centre line, clear of the rows of D0-D2.
    Instrument scope = WithProbe(8, {"signal D0-D7 counter freq=1e6", "signal CH1 off"});
    for (int channel = 0; channel < 8; ++channel) scope.scpi().set(Format("D%d:DISPlay ON", channel));
    scope.scpi().set("TRIGger:TYPe LOGic");
    scope.scpi().set("TRIGger:MODe NORMal");
    for (const char* prefix : {"TRIGger", "SEARCH:TRIGger"}) {
        scope.scpi().set(Format("%s:LOGic:PATtern:INPut:D0 HIGH", prefix));
        scope.scpi().set(Format("%s:LOGic:PATtern:INPut:D1 LOW", prefix));
        scope.scpi().set(Format("%s:LOGic:PATtern:INPut:D2 HIGH", prefix));
    }
    // The low bits of the column in the middle are those of count 5 in every record.
    const auto centre = [&] {
        const Picture screen = scope.screenshot();
        int count = 0;
        for (int bit = 0; bit < 3; ++bit)
            if (IsDigitalColour(screen.at(WaveLeft + 376, MiddleOfRow(bit) - RowHeight / 2))) count |= 1 << bit;
        return count;
    };
    ASSERT_TRUE(Eventually([&] { return centre() == 5; }));
    for (int look = 0; look < 3; ++look) EXPECT_EQ(centre(), 5);

    scope.scpi().set("SEARCH:TRIGger:TYPe LOGic");
    scope.scpi().set("SEARCH:STATe ON");
    // A count of 5 every 8 us, over the 100 us of the record.
    EXPECT_TRUE(Eventually([&] {
        const int total = static_cast<int>(scope.scpi().number("SEARCH:TOTal?"));
        return total >= 12 && total <= 13;
    }));

    // An eight-channel probe has no D8.
    EXPECT_EQ(scope.scpi().errorOf("TRIGger:LOGic:PATtern:INPut:D8 HIGH"), -114);
}

}  // namespace

namespace {

std::vector<int> Words(const std::string& block) {
    std::vector<int> words;
    for (std::size_t i = 0; i + 1 < block.size(); i += 2)
        words.push_back(static_cast<std::uint8_t>(block[i]) << 8 | static_cast<std::uint8_t>(block[i + 1]));
    return words;
}

// A counter of 1 MHz at 100 MSa/s: D3 changes every 800 samples, and the whole word counts up by one every 100.
TEST(LogicAnalyzer, MemoryQueriesReturnWhatWasOnTheLines) {
    Instrument scope = WithProbe(8, {"signal D0-D7 counter freq=1e6"});
    scope.scpi().set("D0:DISPlay ON");
    std::string header;
    ASSERT_TRUE(Eventually([&] {
        scope.scpi().write("D0:MEMory?");
        return !scope.scpi().readBlock(&header).empty();
    }));
    scope.scpi().set("STOP");

    scope.scpi().write("D3:MEMory?");
    const auto d3 = Words(scope.scpi().readBlock(&header));
    EXPECT_NE(header.find("Source,D3;"), std::string::npos) << header;
    ASSERT_EQ(d3.size(), 10'000u);
    std::vector<int> runs{1};
    for (std::size_t i = 1; i < d3.size(); ++i) {
        ASSERT_LE(d3[i], 1);
        if (d3[i] == d3[i - 1]) {
            ++runs.back();
        } else {
            runs.push_back(1);
        }
    }
    ASSERT_GE(runs.size(), 12u);
    for (std::size_t run = 1; run + 1 < runs.size(); ++run) EXPECT_NEAR(runs[run], 800, 1) << run;

    scope.scpi().write("DIGital:MEMory?");
    const auto all = Words(scope.scpi().readBlock(&header));
    EXPECT_NE(header.find("Display,00000001;"), std::string::npos) << header;
    int steps = 0;
    for (std::size_t i = 1; i < all.size(); ++i) {
        const int step = (all[i] - all[i - 1] + 256) % 256;
        ASSERT_LE(step, 1) << i;
        steps += step;
        EXPECT_EQ(all[i] >> 3 & 1, d3[i]) << i;
    }
    EXPECT_NEAR(steps, 100, 1);
}

// A roll that has not yet filled the screen goes out at its whole length, the part not yet acquired as zeros; the
// header names the view.
TEST(LogicAnalyzer, TheTransferOfARollNotYetFullStartsWithZeros) {
    Instrument scope = WithProbe(8, {"signal D0 dc offset=3.3"});
    ScpiClient& scpi = scope.scpi();
    scpi.set("D0:DISPlay ON;:TIMebase:SCALe 1");
    ASSERT_TRUE(Eventually([&] { return scope.shows("Roll"); }));
    std::string header;
    std::vector<int> words;
    ASSERT_TRUE(Eventually([&] {
        scpi.write("D0:MEMory?");
        words = Words(scpi.readBlock(&header));
        return std::ranges::count(words, 1) > 0;
    }));
    EXPECT_NE(header.find("Horizontal Mode,Roll Mode;"), std::string::npos) << header;
    EXPECT_NE(header.find("Memory Length,10000;"), std::string::npos) << header;
    ASSERT_EQ(words.size(), 10'000u);
    // Ten seconds fill the screen: only its end has been acquired, all of it high.
    const auto firstHigh = std::ranges::find(words, 1);
    EXPECT_GT(firstHigh - words.begin(), 1'000);
    EXPECT_TRUE(std::all_of(words.begin(), firstHigh, [](int word) { return word == 0; }));
    EXPECT_TRUE(std::all_of(firstHigh, words.end(), [](int word) { return word == 1; }));

    // At 10M points the roll is read from the module's memory, and ends with the newest samples as well.
    scpi.set("ACQuire:POINts 10000000");
    ASSERT_TRUE(Eventually([&] {
        scpi.write("D0:MEMory?");
        words = Words(scpi.readBlock(&header));
        const auto high = std::ranges::count(words, 1);
        return high > 0 && high < std::ssize(words);
    }));
    EXPECT_NE(header.find("Memory Length,10000000;"), std::string::npos) << header;
    ASSERT_EQ(words.size(), 10'000'000u);
    const auto firstLongHigh = std::ranges::find(words, 1);
    EXPECT_TRUE(std::all_of(words.begin(), firstLongHigh, [](int word) { return word == 0; }));
    EXPECT_TRUE(std::all_of(firstLongHigh, words.end(), [](int word) { return word == 1; }));

    scpi.set("ACQuire:POINts 10000;:TIMebase:SCALe 1E-5;:TIMebase:MODe WINDow");
    EXPECT_TRUE(Eventually([&] {
        scpi.write("D0:MEMory?");
        scpi.readBlock(&header);
        return header.find("Horizontal Mode,Window Zoom;") != std::string::npos;
    })) << header;
}

// A roll starts afresh: the record of the mode before it is no part of it. The instrument's clock runs slowly, so that
// the query comes before the roll has taken much.
TEST(LogicAnalyzer, ARollStartsWithNothingOfTheRecordBeforeIt) {
    Instrument scope({.speed = 0.25, .script = {"probe insert 8", "signal D0 dc offset=3.3"}});
    ScpiClient& scpi = scope.scpi();
    scpi.set("D0:DISPlay ON");
    std::string header;
    std::vector<int> words;
    ASSERT_TRUE(Eventually([&] {
        scpi.write("D0:MEMory?");
        words = Words(scpi.readBlock(&header));
        return std::ranges::count(words, 1) > 0;
    }));
    for (const char* restart : {"TIMebase:SCALe 1", "STOP;:RUN"}) {
        scpi.set(restart);
        scpi.write("D0:MEMory?");
        words = Words(scpi.readBlock(&header));
        EXPECT_NE(header.find("Horizontal Mode,Roll Mode;"), std::string::npos) << restart << header;
        ASSERT_EQ(words.size(), 10'000u);
        EXPECT_GT(std::ranges::find(words, 1) - words.begin(), 5'000) << restart;
    }
}

// At 10M points the record is the module's own memory, read in pieces while the reply goes out.
TEST(LogicAnalyzer, TheLongRecordComesWholeFromTheModule) {
    Instrument scope = WithProbe(8, {"signal D0-D7 counter freq=1e6"});
    ScpiClient& scpi = scope.scpi();
    scpi.set("D2:DISPlay ON;:TIMebase:SCALe 2E-6;:ACQuire:POINts 10000000");
    ASSERT_EQ(scpi.query("ACQuire:POINts?"), "10000000");
    std::string header;
    std::string block;
    ASSERT_TRUE(Eventually([&] {
        scpi.write("D2:MEMory?");
        block = scpi.readBlock(&header);
        return !block.empty();
    }));
    EXPECT_NE(header.find("Memory Length,10000000;"), std::string::npos) << header;
    EXPECT_NE(header.find("Trigger Address,5000000;"), std::string::npos) << header;
    const auto d2 = Words(block);
    ASSERT_EQ(d2.size(), 10'000'000u);
    // D2 of a 1 MHz counter changes every 4 us: 4,000 samples at the long record's 1 GSa/s.
    std::vector<int> runs{1};
    for (std::size_t i = 1; i < d2.size(); ++i) {
        ASSERT_LE(d2[i], 1);
        if (d2[i] == d2[i - 1]) {
            ++runs.back();
        } else {
            runs.push_back(1);
        }
    }
    ASSERT_GE(runs.size(), 2'000u);
    for (std::size_t run = 1; run + 1 < runs.size(); run += 97) EXPECT_NEAR(runs[run], 4000, 2) << run;
    EXPECT_NE(header.find("Source,D2;"), std::string::npos) << header;
}

}  // namespace

namespace {

TEST(LogicAnalyzer, RowsPositionsAndGroupThresholds) {
    Instrument scope = WithProbe(16);
    ScpiClient& scpi = scope.scpi();
    for (int channel = 0; channel < 10; ++channel) scpi.set(Format("D%d:DISPlay ON", channel));
    EXPECT_EQ(scpi.query("D3:POSition?"), "-2.00 DIV");
    scpi.set("DISPlay:DIGital:HEIght LARGE");
    EXPECT_EQ(scpi.query("DISPlay:DIGital:HEIght?"), "MEDIUM");
    EXPECT_EQ(scpi.query("D0:POSition?"), "-4.00 DIV");
    scpi.set("D0:POSition 0.2");
    EXPECT_EQ(scpi.query("D0:POSition?"), "0.00 DIV");
    EXPECT_EQ(scpi.query("D1:POSition?"), "-4.00 DIV");
    EXPECT_EQ(scpi.errorOf("D12:DISPlay ON"), 0);
    EXPECT_EQ(WithProbe(8).scpi().errorOf("D12:DISPlay ON"), -114);

    // The pods' converters follow, through the probe's calibration of 10 mV and the converter's steps.
    scpi.set("DIGital:GROUP2:THReshold CMOS5");
    scpi.set("DIGital:GROUP3:THReshold -0.5");
    EXPECT_EQ(scpi.query("D5:THReshold?"), "2.500E+00");
    EXPECT_TRUE(Eventually([&] { return scope.sim("probe") == "16 on 1.406 2.510 -0.498 1.406"; }))
        << scope.sim("probe");
}

// The logic-analyzer menu from the option key: the switches of the selected channel and of a pod, the height of the
// traces and a pod's threshold by the knob and by a preset.
TEST(LogicAnalyzer, MenuSwitchesChannelsAndSetsHeightAndThresholds) {
    Instrument scope = WithProbe(16);
    ScpiClient& scpi = scope.scpi();
    scpi.set("SEGMents:STATe ON");
    ASSERT_EQ(scpi.query("SEGMents:STATe?"), "ON");
    scope.texts();
    scope.press("option");
    ASSERT_TRUE(scope.shows("Logic"));
    scope.press("bmenu1");
    ASSERT_TRUE(scope.shows("Thresholds"));
    scope.press("bmenu1");
    // The first opening tells how the Select key works; Menu Off closes the note.
    ASSERT_TRUE(scope.shows("channels shift"));
    scope.press("clearmenu");
    // D0 on selects D1; D1 on too; then D7-D0 all on. A channel switched on from the menu ends segmented memory.
    scope.press("rmenu2 rmenu2");
    EXPECT_TRUE(Eventually([&] { return scpi.query("D1:DISPlay?") == "ON"; }));
    EXPECT_EQ(scpi.query("D0:DISPlay?"), "ON");
    EXPECT_EQ(scpi.query("SEGMents:STATe?"), "OFF");
    EXPECT_EQ(scpi.query("D2:DISPlay?"), "OFF");
    scope.press("rmenu3");
    EXPECT_TRUE(Eventually([&] { return scpi.query("D7:DISPlay?") == "ON"; }));
    EXPECT_EQ(scpi.query("D8:DISPlay?"), "OFF");
    // Eight channels fit eight rows: 20, 16, then 8 rows.
    scope.press("bmenu5 bmenu5");
    EXPECT_TRUE(Eventually([&] { return scpi.query("DISPlay:DIGital:HEIght?") == "LARGE"; }));
    EXPECT_EQ(scpi.query("D0:POSition?"), "-4.00 DIV");
    // Nine do not: from sixteen rows the key goes back to twenty.
    scope.press("bmenu5 bmenu1 rmenu4");
    EXPECT_TRUE(Eventually([&] { return scpi.query("D15:DISPlay?") == "ON"; }));
    scope.press("bmenu5");
    EXPECT_TRUE(Eventually([&] { return scpi.query("DISPlay:DIGital:HEIght?") == "MEDIUM"; }));
    scope.press("bmenu5");
    EXPECT_TRUE(Eventually([&] { return scpi.query("DISPlay:DIGital:HEIght?") == "SMALL"; }));

    // The knob raises the first pod's threshold from TTL in steps of 10 mV, and the other pods keep theirs.
    scope.press("bmenu2");
    scope.sim("turn variable 1");
    EXPECT_TRUE(Eventually([&] { return scpi.query("D0:THReshold?") == "1.410E+00"; })) << scpi.query("D0:THReshold?");
    EXPECT_EQ(scpi.query("D4:THReshold?"), "1.400E+00");

    // The trigger's level key, with a digital source, sets the threshold of the source's pod.
    scpi.set("TRIGger:SOURce D5");
    scope.press("trigger bmenu5");
    scope.sim("turn variable 1");
    EXPECT_TRUE(Eventually([&] { return scpi.query("D5:THReshold?") == "1.410E+00"; })) << scpi.query("D5:THReshold?");
    EXPECT_EQ(scpi.query("D0:THReshold?"), "1.410E+00");
}

}  // namespace

namespace {

// Square waves of random rate and duty: the digital frequency and duty cycle agree with them; a flat channel has none.
TEST(LogicAnalyzer, DigitalTimingMeasurementsAgreeWithThePattern) {
    std::mt19937 random(11);
    const double freq = std::uniform_real_distribution(20e3, 80e3)(random);
    const double duty = std::uniform_real_distribution(20.0, 80.0)(random);
    Instrument scope = WithProbe(8, {Format("signal D3 square freq=%.6g duty=%.4g vpp=3.3 offset=1.65", freq, duty)});
    ScpiClient& scpi = scope.scpi();
    scpi.set("SYSTem:MODe ALT1");
    scpi.set("D3:DISPlay ON;:D5:DISPlay ON");
    scpi.set("MEASUrement:MEAS1:SOUrce D3;:MEASUrement:MEAS1:TYPe FREQuency;:MEASUrement:MEAS1:STATe ON");
    scpi.set("MEASUrement:MEAS2:SOUrce D3;:MEASUrement:MEAS2:TYPe PDUTy;:MEASUrement:MEAS2:STATe ON");
    scpi.set("MEASUrement:MEAS3:SOUrce D5;:MEASUrement:MEAS3:TYPe FREQuency;:MEASUrement:MEAS3:STATe ON");
    EXPECT_EQ(scpi.query("MEASUrement:MEAS1:SOUrce?"), "D3");
    EXPECT_TRUE(Eventually([&] { return std::abs(scpi.number("MEASUrement:MEAS1:VALue?") / freq - 1) < 0.01; }))
        << scpi.query("MEASUrement:MEAS1:VALue?") << " for " << freq;
    EXPECT_TRUE(Eventually([&] { return std::abs(scpi.number("MEASUrement:MEAS2:VALue?") - duty) < 2; }))
        << scpi.query("MEASUrement:MEAS2:VALue?") << " for " << duty;
    EXPECT_EQ(scpi.query("MEASUrement:MEAS3:VALue?"), scpi.query("MEASUrement:MEAS4:VALue?"));  // none
    // A new type of a digital slot that is shown is measured by the digital item at once.
    scpi.set("MEASUrement:MEAS1:TYPe PDUTy");
    EXPECT_EQ(scpi.query("MEASUrement:MEAS1:TYPe?"), "PDUTY");
    EXPECT_TRUE(Eventually([&] { return std::abs(scpi.number("MEASUrement:MEAS1:VALue?") - duty) < 2; }))
        << scpi.query("MEASUrement:MEAS1:VALue?") << " for " << duty;
    // A type without a digital form is kept, and has no result.
    scpi.set("MEASUrement:MEAS1:TYPe RISe");
    EXPECT_EQ(scpi.query("MEASUrement:MEAS1:TYPe?"), "RISE");
    EXPECT_EQ(scpi.query("MEASUrement:MEAS1:VALue?"), "9.9E+37");
    // Rise time has no digital twin; a channel that the probe lacks is refused.
    EXPECT_NE(scpi.errorOf("MEASUrement:MEAS4:SOUrce D3;:MEASUrement:MEAS4:TYPe RISe;:MEASUrement:MEAS4:STATe ON"), 0);
    EXPECT_NE(scpi.errorOf("MEASUrement:MEAS5:SOUrce D9"), 0);
}

// The selected channel is drawn white while the digital traces are the selected source, and green once another is.
TEST(LogicAnalyzer, TheSelectedChannelStandsOutOnlyWhileTheDigitalTracesAreSelected) {
    Instrument scope = WithProbe(16, {"signal D1 square freq=1e5 vpp=3.3 offset=1.65"});
    scope.scpi().set("D1:DISPlay ON;:D0:DISPlay ON");  // the selection moves on from D0 to D1
    const auto whiteInRow = [&] {
        const Picture screen = scope.screenshot();
        int white = 0;
        for (int row = MiddleOfRow(1) - RowHeight; row <= MiddleOfRow(1) + RowHeight; ++row)
            for (int column = 0; column < 750; ++column) {
                const Rgb pixel = screen.at(WaveLeft + column, row);
                white += pixel.red > 240 && pixel.green > 240 && pixel.blue > 240;
            }
        return white;
    };
    EXPECT_TRUE(Eventually([&] { return whiteInRow() > 100; }));
    scope.press("ch1");
    EXPECT_TRUE(Eventually([&] { return whiteInRow() == 0; }));
}

// In the zoom screen the screen gating measures the zoomed part: half a period there gives no frequency.
TEST(LogicAnalyzer, InTheZoomScreenTheScreenGatingMeasuresTheZoomedPart) {
    Instrument scope = WithProbe(8, {"signal D3 square freq=50e3 vpp=3.3 offset=1.65"});
    ScpiClient& scpi = scope.scpi();
    scpi.set("SYSTem:MODe ALT1");
    scpi.set("D3:DISPlay ON");
    scpi.set("MEASUrement:MEAS1:SOUrce D3;:MEASUrement:MEAS1:TYPe FREQuency;:MEASUrement:MEAS1:STATe ON");
    scpi.set("MEASure:GATing SCREen");
    const auto measures = [&] { return std::abs(scpi.number("MEASUrement:MEAS1:VALue?") / 50e3 - 1) < 0.01; };
    ASSERT_TRUE(Eventually(measures)) << scpi.query("MEASUrement:MEAS1:VALue?");
    const std::string none = scpi.query("MEASUrement:MEAS4:VALue?");
    scpi.set("TIMebase:MODe WINDow;:TIMebase:WINDow:SCALe 1e-6");
    EXPECT_TRUE(Eventually([&] { return scpi.query("MEASUrement:MEAS1:VALue?") == none; }))
        << scpi.query("MEASUrement:MEAS1:VALue?");
    scpi.set("MEASure:GATing OFF");
    EXPECT_TRUE(Eventually(measures)) << scpi.query("MEASUrement:MEAS1:VALue?");
}

}  // namespace

namespace {

// The time cursors on the digital channels read the shown channels' states, D15 first in groups of four.
TEST(LogicAnalyzer, CursorsReadTheStatesOfTheShownChannels) {
    Instrument scope = WithProbe(8, {"signal D0-D7 counter freq=1e6"});
    ScpiClient& scpi = scope.scpi();
    scpi.set("D0:DISPlay ON;:D2:DISPlay ON");
    scpi.set("CURSor:SOURce LOGic;:CURSor:MODe H");
    const auto reads = [&] {
        const std::string text = scpi.query("CURSor:V1Position?");
        if (text.size() < 19) return false;
        const std::string tail = text.substr(text.size() - 19);
        for (std::size_t i = 0; i < tail.size(); ++i) {
            const bool shown = i == 18 || i == 16;  // D0 and D2
            if (i == 4 || i == 9 || i == 14 ? tail[i] != ' '
                : shown                     ? tail[i] != '0' && tail[i] != '1'
                                            : tail[i] != '-')
                return false;
        }
        return true;
    };
    EXPECT_TRUE(Eventually(reads)) << scpi.query("CURSor:V1Position?");
}

}  // namespace

namespace {

bool IsViewColour(Rgb pixel) { return pixel.red > 60 && pixel.blue > 60 && pixel.green < pixel.red / 3; }

// A counter on D0-D7 is a ramp in A1: each column's trace lies higher than the one before, up to the wrap.
TEST(LogicAnalyzer, AnalogViewDrawsACounterAsARamp) {
    Instrument scope = WithProbe(8, {"signal D0-D7 counter freq=1e6", "signal CH1 off"});
    ScpiClient& scpi = scope.scpi();
    scpi.set("DIGital:ANAlog:A1:DISPlay ON");
    EXPECT_EQ(scpi.query("DIGital:ANAlog:A1:DISPlay?"), "ON");
    EXPECT_EQ(scpi.errorOf("DIGital:ANAlog:A2:DISPlay ON"), -114);  // an 8-channel probe has no A2
    // The highest row of the view's colour in each column.
    const auto tops = [&] {
        const Picture screen = scope.screenshot();
        std::vector<int> rows;
        for (int column = 0; column < 750; ++column) {
            for (int row = FirstRowTop; row < FirstRowTop + 400; ++row) {
                if (IsViewColour(screen.at(WaveLeft + column, row))) {
                    rows.push_back(row);
                    break;
                }
            }
        }
        return rows;
    };
    const auto ramp = [&] {
        const std::vector<int> rows = tops();
        if (rows.size() < 600) return false;
        int rising = 0, falling = 0;
        for (std::size_t i = 1; i < rows.size(); ++i) (rows[i] <= rows[i - 1] ? rising : falling) += 1;
        const auto [low, high] = std::ranges::minmax(rows);
        return falling < static_cast<int>(rows.size()) / 10 && high - low > 20;
    };
    EXPECT_TRUE(Eventually(ramp)) << tops().size();

    // The view's label: stored in its file, shown beside the view while its display is on, at most eight characters.
    scope.texts();
    scpi.set("DIGital:ANAlog:A1:LABel \"CNT\";:DIGital:ANAlog:A1:LABel:DISPlay ON");
    EXPECT_EQ(scpi.query("DIGital:ANAlog:A1:LABel?"), "CNT");
    EXPECT_EQ(scpi.query("DIGital:ANAlog:A1:LABel:DISPlay?"), "ON");
    EXPECT_TRUE(scope.shows("CNT"));
    std::ifstream stream(scope.path("/home/dso/wave/D15D0_Wave_LabelName.txt"), std::ios::binary);
    const std::string file((std::istreambuf_iterator<char>(stream)), std::istreambuf_iterator<char>());
    ASSERT_EQ(file.size(), 48u);
    EXPECT_EQ(file.substr(0, 4), std::string("CNT\0", 4));
    EXPECT_EQ(file[20], 3);
    EXPECT_EQ(scpi.errorOf("DIGital:ANAlog:A1:LABel \"NINECHARS\""), -222);
    EXPECT_EQ(scpi.query("DIGital:ANAlog:A1:LABel?"), "CNT");
    EXPECT_EQ(scpi.errorOf("DIGital:ANAlog:A2:LABel \"X\""), -114);

    scpi.set("DIGital:ANAlog:A1:DISPlay OFF");
    EXPECT_TRUE(Eventually([&] { return tops().size() < 10; }));
    // While a reference is shown the views are not reached, not even for a query.
    scpi.set("SAVe:WAVEform CH1,REF1;:REF1:DISPlay ON");
    EXPECT_EQ(scpi.errorOf("DIGital:ANAlog:A1:DISPlay ON"), -221);
    EXPECT_EQ(scpi.errorOf("DIGital:ANAlog:A1:RATio?"), -221);
}

// A view beyond the top of the window gets an up-arrow in the strip, too narrow for "A1" in a row: the letter stands
// above the digit, so the label's ink spans two letters' height inside the arrow.
TEST(LogicAnalyzer, AnalogViewArrowStacksItsLabel) {
    Instrument scope = WithProbe(8, {"signal D0-D7 counter freq=1e6"});
    ScpiClient& scpi = scope.scpi();
    scpi.set("DIGital:ANAlog:A1:DISPlay ON");
    scpi.set("DIGital:ANAlog:A1:POSition 0");
    constexpr int StripColumns = WaveLeft, ArrowRows = 60;
    // Rows of the strip's top in which something else lies between two pixels of the view's colour.
    const auto labelRows = [&] {
        const Picture screen = scope.screenshot();
        int rows = 0;
        for (int row = 0; row < ArrowRows; ++row) {
            int first = -1, last = -1;
            for (int column = 0; column < StripColumns; ++column) {
                if (!IsViewColour(screen.at(column, row))) continue;
                if (first < 0) first = column;
                last = column;
            }
            bool inner = false;
            for (int column = first + 1; first >= 0 && column < last; ++column)
                inner = inner || !IsViewColour(screen.at(column, row));
            rows += inner ? 1 : 0;
        }
        return rows;
    };
    constexpr int TwoLetters = 13;
    EXPECT_TRUE(Eventually([&] { return labelRows() >= TwoLetters; })) << labelRows();
}

// The analog view keeps its marker in the split layouts, at its single-window row in the strip.
TEST(LogicAnalyzer, TheSplitLayoutsMarkTheAnalogViewToo) {
    Instrument scope = WithProbe(8, {"signal D0-D7 counter freq=1e6"});
    ScpiClient& scpi = scope.scpi();
    constexpr int StripColumns = WaveLeft;
    const auto strips = [&] { return scope.screenshot().crop(0, 0, StripColumns, 480); };
    const auto viewPixels = [](const Picture& strip) {
        return std::ranges::count_if(strip.pixels, [](Rgb pixel) { return IsViewColour(pixel); });
    };
    scpi.set("DIGital:ANAlog:A1:DISPlay ON;:CHANnel1:POSition 0.2");
    ASSERT_TRUE(Eventually([&] { return viewPixels(strips()) > 20; }));

    scpi.set("CHANnel2:DISPlay ON;:TIMebase:MODe SPLit");
    scpi.set("DIGital:ANAlog:A1:DISPlay ON");
    EXPECT_EQ(scpi.query("DIGital:ANAlog:A1:DISPlay?"), "ON");
    // Once the strips are settled with CH2's marker in them, a channel's marker moving shows that they were composed
    // anew with the view on.
    const auto isCh2 = [](Rgb pixel) { return pixel.red < 100 && pixel.green > 150 && pixel.blue > 150; };
    Picture before;
    ASSERT_TRUE(Eventually([&] {
        const Picture first = strips();
        before = strips();
        return first == before && std::ranges::count_if(before.pixels, isCh2) > 20;
    }));
    scpi.set("CHANnel1:POSition 0.1");
    Picture after;
    ASSERT_TRUE(Eventually([&] { return (after = strips()) != before; }));
    EXPECT_GT(viewPixels(after), 20);
}

// The channel commands: labels with their file and tags, the groups' thresholds in hundredths held to +-5 V, and the
// switch, which has no digital rows in XY and leaves the delay trigger.
TEST(LogicAnalyzer, ChannelCommandsSetLabelsThresholdsAndDisplay) {
    Instrument scope = WithProbe(8);
    ScpiClient& scpi = scope.scpi();
    scope.texts();
    scpi.set("D3:DISPlay ON;:D3:LABel \"CLK\";:D3:LABel:DISPlay ON");
    EXPECT_EQ(scpi.query("D3:LABel?"), "CLK");
    EXPECT_EQ(scpi.query("D3:LABel:DISPlay?"), "ON");
    EXPECT_TRUE(scope.shows("CLK"));
    std::ifstream stream(scope.path("/home/dso/wave/D15D0_LabelName.txt"), std::ios::binary);
    const std::string file((std::istreambuf_iterator<char>(stream)), std::istreambuf_iterator<char>());
    ASSERT_EQ(file.size(), 408u);
    EXPECT_EQ(file.substr(3 * 24, 4), std::string("CLK\0", 4));
    EXPECT_EQ(file[3 * 24 + 20], 3);
    EXPECT_EQ(scpi.errorOf("D3:LABel \"NINECHARS\""), -222);
    EXPECT_EQ(scpi.query("D3:LABel?"), "CLK");
    EXPECT_EQ(scpi.errorOf("D8:LABel?"), -114);

    const std::vector<std::pair<std::string, std::string>> thresholds{
        {"CMOS5", "2.500e+00"}, {"TTL", "1.400e+00"},   {"7", "5.000e+00"},    {"400", "5.000e+00"},
        {"-9", "-5.000e+00"},   {"1.234", "1.230e+00"}, {"ECL", "-1.300e+00"}, {"-0.004", "0.000e+00"}};
    for (const auto& [value, reply] : thresholds) {
        scpi.set("DIGital:GROUP1:THReshold " + value);
        EXPECT_EQ(scpi.query("DIGital:GROUP1:THReshold?"), reply) << value;
        EXPECT_EQ(scpi.query("D3:THReshold?"), scpi.query("D0:THReshold?")) << value;
    }
    EXPECT_EQ(scpi.errorOf("DIGital:GROUP3:THReshold?"), -114);

    scpi.set("TRIGger:TYPe DELay;:D1:DISPlay ON");
    EXPECT_EQ(scpi.query("TRIGger:TYPe?"), "EDGE");
    scpi.set("TIMebase:MODe XY");
    EXPECT_EQ(scpi.errorOf("D1:DISPlay?"), -221);
}

// A serial bus on the probe's lines triggers through the module's twin of the bus-trigger engine: the source words of
// each protocol name the right lines, a near miss does not fire and the matching frame does.
TEST(LogicAnalyzer, SerialBusesOnTheProbeTriggerThroughTheModule) {
    struct Case {
        const char* name;
        std::vector<std::string> setup;
        std::string miss, hit;
    };
    const std::string i2c = "signal D3 i2c rate=100000 sda=D4",
                      spi = "signal D3 spi rate=1000000 ss=D4 mosi=D5 width=8";
    const Case cases[] = {
        {"UART",
         {"BUS1:TYPe UART", "BUS1:UART:TX:SOURce D3", "BUS1:UART:BITRate 9600", "BUS1:UART:POLARity INVerted",
          "TIMebase:SCALe 1e-3", "TRIGger:BUS:B1:UART:CONDition TXDATA", "TRIGger:BUS:B1:UART:TX:DATa:SIZe 2",
          "TRIGger:BUS:B1:UART:TX:DATa:VALue \"0100001000001010\""},
         "signal D3 uart rate=9600 bytes=41,42,0B,43,0A",
         "signal D3 uart rate=9600 bytes=41,42,0A,43"},
        {"I2C",
         {"BUS1:TYPe I2C", "BUS1:I2C:SCLK:SOURce D3", "BUS1:I2C:SDA:SOURce D4", "TIMebase:SCALe 50e-6",
          "TRIGger:BUS:B1:I2C:CONDition ADDRess", "TRIGger:BUS:B1:I2C:ADDRess:TYPe EEPROM"},
         i2c + " frames=60w:00;48r:01",
         i2c + " frames=60w:00;53r:01"},
        {"SPI",
         {"BUS1:TYPe SPI", "BUS1:SPI:SCLK:SOURce D3", "BUS1:SPI:SS:SOURce D4", "BUS1:SPI:MOSI:SOURce D5",
          "BUS1:SPI:MISO:SOURce OFF", "BUS1:SPI:WORDSize 8", "BUS1:SPI:SCLK:POLARity RISe", "BUS1:SPI:SS:POLARity LOW",
          "TIMebase:SCALe 10e-6", "TRIGger:BUS:B1:SPI:CONDition MOSI", "TRIGger:BUS:B1:SPI:DATa:SIZe 2",
          "TRIGger:BUS:B1:SPI:DATa:MOSI:VALue \"0001001000110100\""},
         spi + " words=12,35;34,56",
         spi + " words=12,35;12,34"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Instrument scope = WithProbe(16, {c.miss});
        ScpiClient& scpi = scope.scpi();
        // The module samples, and so watches, its lines while a digital channel is shown.
        scpi.set("D3:DISPlay ON;:BUS1:INPut DIGital");
        for (const std::string& line : c.setup) scpi.set(line);
        for (const char* line : {"BUS1:STATe ON", "TRIGger:TYPe BUS", "TRIGger:MODe NORMal"}) scpi.set(line);
        scope.press("clearmenu clearmenu");
        scope.press("singleseq");
        ASSERT_TRUE(Eventually([&] {
            const std::string state = scpi.query("TRIGger:STATe?");
            return state == "READY" || state == "ARMED";
        }));
        for (int i = 0; i < 5; ++i) ASSERT_NE(scpi.query("TRIGger:STATe?"), "STOP") << "fired on the near miss";
        scope.sim(c.hit);
        EXPECT_TRUE(Eventually([&] { return scpi.query("TRIGger:STATe?") == "STOP"; }));
    }
}

// The bright pixels of the marker strip beside a row of the twenty: a tag there lights more than twenty.
int LitInStrip(Instrument& scope, int row) {
    const Picture screen = scope.screenshot();
    const int middle = FirstRowTop + row * RowPitch + RowHeight / 2;
    int lit = 0;
    for (int x = 2; x < 14; ++x)
        for (int y = middle - 4; y <= middle + 4; ++y) {
            const Rgb pixel = screen.at(x, y);
            lit += pixel.red + pixel.green + pixel.blue > 150 ? 1 : 0;
        }
    return lit;
}

// The row of the twenty that a position reply names: "2.80 DIV" is row 2.
int RowOfReply(const std::string& reply) { return static_cast<int>(std::lround((3.6 - std::stod(reply)) / 0.4)); }

// A channel switched on by its remote command alone gets its tag in the marker strip, beside its row, and the tag
// follows the row when the position command moves the channel.
TEST(LogicAnalyzer, AChannelSetRemotelyShowsItsTagBesideItsRow) {
    Instrument scope = WithProbe(16);
    ScpiClient& scpi = scope.scpi();
    constexpr int D3Row = 14, MovedRow = 2;
    ASSERT_EQ(LitInStrip(scope, D3Row), 0);
    scpi.set("D3:DISPlay ON;:D0:DISPlay ON");
    EXPECT_TRUE(Eventually([&] { return LitInStrip(scope, D3Row) > 20; })) << LitInStrip(scope, D3Row);
    EXPECT_EQ(scpi.query("D3:POSition?"), "-2.00 DIV");

    scpi.set("D3:POSition 3");
    EXPECT_EQ(scpi.query("D3:POSition?"), "2.80 DIV");
    EXPECT_TRUE(Eventually([&] { return LitInStrip(scope, MovedRow) > 20 && LitInStrip(scope, D3Row) == 0; }))
        << LitInStrip(scope, MovedRow) << " " << LitInStrip(scope, D3Row);
    EXPECT_EQ(scpi.query("D0:POSition?"), "-3.20 DIV");
}

// Sent back after a reset, the learn string puts moved channels in their rows again, also where one passed the
// other on its way: up past D3, and down past D0.
TEST(LogicAnalyzer, TheLearnStringBringsMovedRowsBack) {
    Instrument scope = WithProbe(16);
    ScpiClient& scpi = scope.scpi();
    for (const char* moves : {"D0:POSition 1;:D3:POSition 3", "D3:POSition -4;:D0:POSition -3.6"}) {
        SCOPED_TRACE(moves);
        scpi.set("*RST");
        scpi.query("*OPC?");
        scpi.set(std::string("D0:DISPlay ON;:D3:DISPlay ON;:") + moves);
        const std::array<std::string, 2> rows{scpi.query("D0:POSition?"), scpi.query("D3:POSition?")};
        const std::string learnt = scpi.query("*LRN?");
        scpi.set("*RST");
        scpi.query("*OPC?");
        scpi.set(learnt);
        EXPECT_EQ(scpi.query("SYSTem:ERRor?"), "+0, \"No error.\"");
        EXPECT_EQ(scpi.query("D0:POSition?"), rows[0]);
        EXPECT_EQ(scpi.query("D3:POSition?"), rows[1]);
        for (const std::string& row : rows)
            EXPECT_TRUE(Eventually([&] { return LitInStrip(scope, RowOfReply(row)) > 20; })) << row;
    }
}

// A view that goes on becomes the selected source: its tag is filled. Selecting a channel empties it, and the
// analog-view key of the logic-analyzer menu selects the view again.
TEST(LogicAnalyzer, AViewSwitchedOnIsTheSelectedSource) {
    Instrument scope = WithProbe(8, {"signal D0-D7 counter freq=1e6"});
    ScpiClient& scpi = scope.scpi();
    // Six divisions down: the tag at row 300 of the strip, clear of CH1's.
    scpi.set("DIGital:ANAlog:A1:POSition 6;:DIGital:ANAlog:A1:DISPlay ON");
    constexpr int StripTop = 18, TagRow = StripTop + 300;
    const auto filled = [&] {
        const Picture screen = scope.screenshot();
        int purple = 0;
        for (int x = 2; x < 14; ++x)
            for (int y = TagRow - 4; y <= TagRow + 4; ++y) purple += IsViewColour(screen.at(x, y)) ? 1 : 0;
        return purple;  // of the fill; the black edge and glyph take the rest
    };
    EXPECT_TRUE(Eventually([&] { return filled() > 52; })) << filled();
    // Its edge is black, as every selected source's tag's is; a tag that is not selected has an edge in its colour.
    const auto blackEdge = [&] {
        const Picture screen = scope.screenshot();
        int black = 0;
        for (int x = 5; x < 16; ++x) black += screen.at(x, TagRow - 6) == Rgb{0, 0, 0} ? 1 : 0;
        return black;
    };
    EXPECT_GT(blackEdge(), 6);
    scope.press("ch1");
    EXPECT_TRUE(Eventually([&] { return filled() < 48; })) << filled();
    EXPECT_EQ(blackEdge(), 0);
    scope.press("option");
    ASSERT_TRUE(scope.shows("Logic"));
    scope.press("bmenu1");
    ASSERT_TRUE(scope.shows("Thresholds"));
    scope.press("bmenu4");
    EXPECT_TRUE(Eventually([&] { return filled() > 52; })) << filled();
    // Switched off, the view gives the selection back to the first shown trace.
    scpi.set("DIGital:ANAlog:A1:DISPlay OFF");
    EXPECT_EQ(scpi.query("DIGital:ANAlog:A1:DISPlay?"), "OFF");
}

}  // namespace

namespace {

std::vector<std::string> FileLines(const std::string& path) {
    std::ifstream stream(path, std::ios::binary);
    std::vector<std::string> lines;
    for (std::string line; std::getline(stream, line);) {
        EXPECT_TRUE(line.ends_with('\r')) << line;
        if (line.ends_with('\r')) line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

// The Detail file of a channel holds its levels with their times, the Fast file every channel's word; every point.
TEST(LogicAnalyzer, DigitalCsvFilesHoldWhatWasOnTheLines) {
    Instrument scope = WithProbe(8, {"signal D3 square freq=1e5 duty=30 vpp=3.3 offset=1.65"});
    // D3 named CLK in the label file, as the label editor leaves it: 20 bytes of name and its length a channel.
    scope.stop();
    {
        std::string labels(24 * 17, '\0');
        labels.replace(3 * 24, 3, "CLK");
        labels[3 * 24 + 20] = 3;
        std::filesystem::create_directories(scope.path("/home/dso/wave"));
        std::ofstream(scope.path("/home/dso/wave/D15D0_LabelName.txt"), std::ios::binary) << labels;
    }
    scope.start();
    ScpiClient& scpi = scope.scpi();
    scpi.set("D3:DISPlay ON;:D1:DISPlay ON");
    // The cursors read digits once there is a digital record.
    scpi.set("CURSor:SOURce LOGic;:CURSor:MODe H");
    EXPECT_TRUE(Eventually([&] { return scpi.query("CURSor:V1Position?").find_first_of("01") != std::string::npos; }));
    // A record taken at power-on, before the probe's threshold is set, may hold no edge: stop on one that has.
    std::vector<std::string> detail;
    scpi.set("SAVe:WAVEform:FILEFormat DCSV");
    ASSERT_TRUE(Eventually([&] {
        scpi.set("STOP");
        if (scpi.errorOf("SAVe:WAVEform D3,\"Disk:/d3.CSV\"") != 0) return false;
        detail = FileLines(scope.path("/home/dso/Disk/d3.CSV"));
        if (std::ranges::any_of(detail, [](const std::string& line) { return line.ends_with(",1,"); })) return true;
        scpi.set("RUN");
        return false;
    }));
    scpi.set("SAVe:WAVEform:FILEFormat FCSV");
    ASSERT_EQ(scpi.errorOf("SAVe:WAVEform D3,\"Disk:/all.CSV\""), 0);
    EXPECT_NE(scpi.errorOf("SAVe:WAVEform D5,\"Disk:/off.CSV\""), 0);  // D5 is off

    ASSERT_GT(detail.size(), 18u);
    EXPECT_EQ(detail[0], "Format,5.0K,");
    EXPECT_EQ(detail[3], "Source,D3,");
    EXPECT_EQ(detail[4], "Label,CLK,");
    EXPECT_EQ(detail[5], "");
    EXPECT_EQ(detail[17], "Waveform Data,");
    const int length = std::stoi(detail[1].substr(std::string("Memory Length,").size()));
    ASSERT_EQ(detail.size(), 18u + static_cast<std::size_t>(length));
    int high = 0;
    for (std::size_t i = 18; i < detail.size(); ++i) high += detail[i].ends_with(",1,");
    EXPECT_NEAR(static_cast<double>(high) / length, 0.3, 0.05);

    // The transfer's header names the channels as the files do.
    std::string header;
    scpi.write("D3:MEMory?");
    scpi.readBlock(&header);
    EXPECT_NE(header.find("Threshold Used,1.400E+00;Source,D3;Vertical Units,V;Label3,CLK;"), std::string::npos)
        << header;
    scpi.write("DIGital:MEMory?");
    scpi.readBlock(&header);
    EXPECT_NE(header.find("Label4,;Label3,CLK;Label2,;"), std::string::npos) << header;

    const auto fast = FileLines(scope.path("/home/dso/Disk/all.CSV"));
    EXPECT_EQ(fast[1], "Display,00001010,");
    EXPECT_EQ(fast[5], "Threshold4_7,1.40V,");
    EXPECT_EQ(fast[11], "Label4, ,");
    EXPECT_EQ(fast[12], "Label3,CLK,");
    ASSERT_GT(fast.size(), static_cast<std::size_t>(length));
    // The words of the same points: bit 3 as the Detail file has it, and nothing on the lines that carry no signal.
    const std::size_t first = fast.size() - static_cast<std::size_t>(length);
    for (int k = 0; k < length; ++k) {
        const bool level = detail[18 + static_cast<std::size_t>(k)].ends_with(",1,");
        ASSERT_EQ(fast[first + static_cast<std::size_t>(k)], level ? "0x8," : "0x0,") << k;
    }
}

// The level changes of a digital Detail file, by point, read as it streams past; its header lines are kept.
struct DetailChanges {
    std::vector<std::string> header;
    std::vector<std::int64_t> changes;
    std::int64_t points = 0;
};

DetailChanges ReadDetailChanges(const std::string& path) {
    DetailChanges file;
    std::ifstream stream(path, std::ios::binary);
    bool data = false;
    char level = 0;
    for (std::string line; std::getline(stream, line);) {
        if (!data) {
            file.header.push_back(line);
            data = line == "Waveform Data,\r";
            continue;
        }
        const char now = line.size() >= 3 ? line[line.size() - 3] : '?';
        if (file.points > 0 && now != level) file.changes.push_back(file.points);
        level = now;
        ++file.points;
    }
    return file;
}

// The 10M record is read from the module's memory in blocks: every point, lined up with the analog channels, whose
// trigger lies at its middle.
// The file of all shown sources ends with the shown digital channels as one group, D7 before D3: its header values
// once, by D7, and in each row the time and the bit of each.
// A threshold changed after the acquisition stopped is no part of the record: the transfers and the files name the
// threshold its samples were taken at, until a new acquisition takes the new one.
TEST(LogicAnalyzer, AStoppedRecordNamesTheThresholdItWasTakenAt) {
    Instrument scope = WithProbe(8, {"signal D3 square freq=1e5 vpp=3.3 offset=1.65"});
    ScpiClient& scpi = scope.scpi();
    scpi.set("D3:DISPlay ON;:SAVe:WAVEform:FILEFormat DCSV");
    std::string header;
    ASSERT_TRUE(Eventually([&] {
        scpi.write("D3:MEMory?");
        return !scpi.readBlock(&header).empty() && header.find("Threshold Used,1.400E+00;") != std::string::npos;
    }));
    scpi.set("STOP");
    scpi.set("DIGital:GROUP1:THReshold 2.5");
    ASSERT_EQ(scpi.query("DIGital:GROUP1:THReshold?"), "2.500e+00");

    scpi.write("D3:MEMory?");
    scpi.readBlock(&header);
    EXPECT_NE(header.find("Threshold Used,1.400E+00;"), std::string::npos) << header;
    scpi.write("DIGital:MEMory?");
    scpi.readBlock(&header);
    EXPECT_NE(header.find("Threshold0_3,1.40V;"), std::string::npos) << header;
    ASSERT_EQ(scpi.errorOf("SAVe:WAVEform D3,\"Disk:/d3.CSV\""), 0);
    EXPECT_EQ(FileLines(scope.path("/home/dso/Disk/d3.CSV"))[2], "Threshold Used,1.400E+00,");
    ASSERT_EQ(scpi.errorOf("SAVe:WAVEform ALL,\"Disk:/all.CSV\""), 0);
    EXPECT_TRUE(FileLines(scope.path("/home/dso/Disk/all.CSV"))[4].ends_with("Threshold Used,1.400E+00,"));

    scpi.set("RUN");
    EXPECT_TRUE(Eventually([&] {
        scpi.write("D3:MEMory?");
        scpi.readBlock(&header);
        return header.find("Threshold Used,2.500E+00;") != std::string::npos;
    }));
}

// The horizontal lines of a digital file say where and in which view the record was taken, as the analog files do.
TEST(LogicAnalyzer, ADigitalFileNamesItsPositionAndView) {
    Instrument scope = WithProbe(8, {"signal D3 square freq=1e5 vpp=3.3 offset=1.65"});
    ScpiClient& scpi = scope.scpi();
    scpi.set("D3:DISPlay ON;:SAVe:WAVEform:FILEFormat DCSV;:TIMebase:POSition 2e-6");
    struct Case {
        const char* view;
        const char* mode;
    };
    for (const Case& c : {Case{"MAIN", "Horizontal Mode,Main,"}, Case{"SPLit", "Horizontal Mode,Split Mode,"}}) {
        scpi.set(std::string("TIMebase:MODe ") + c.view);
        // The file is of the last record, which may still be one taken before the change.
        std::vector<std::string> lines;
        EXPECT_TRUE(Eventually([&] {
            if (scpi.errorOf("SAVe:WAVEform D3,\"Disk:/d3.CSV\"") != 0) return false;
            lines = FileLines(scope.path("/home/dso/Disk/d3.CSV"));
            return lines.size() > 13 && lines[11] == "Horizontal Position,2.00000us," && lines[12] == c.mode;
        })) << c.view
            << (lines.size() > 13 ? " " + lines[11] + " " + lines[12] : std::string());
    }
}

TEST(LogicAnalyzer, TheFileOfAllShownSourcesHoldsTheDigitalGroup) {
    Instrument scope = WithProbe(
        8, {"signal D7 square freq=1e5 vpp=3.3 offset=1.65", "signal D3 square freq=2e5 vpp=3.3 offset=1.65"});
    ScpiClient& scpi = scope.scpi();
    scpi.set("D7:DISPlay ON;:D3:DISPlay ON;:D7:LABel \"DAT\";:SAVe:WAVEform:FILEFormat DCSV");
    std::vector<std::string> lines;
    ASSERT_TRUE(Eventually([&] {
        scpi.set("RUN");
        scpi.set("STOP");
        if (scpi.errorOf("SAVe:WAVEform ALL,\"Disk:/all.CSV\"") != 0) return false;
        lines = FileLines(scope.path("/home/dso/Disk/all.CSV"));
        return lines.size() > 26 && lines[1].ends_with("Memory Length,10000,");
    }));
    EXPECT_TRUE(lines[2].ends_with("IntpDistance, , ")) << lines[2];
    EXPECT_TRUE(lines[4].ends_with("Threshold Used,1.400E+00,1.400E+00,")) << lines[4];
    EXPECT_TRUE(lines[5].ends_with("Source,D7,D3,")) << lines[5];
    EXPECT_TRUE(lines[9].ends_with("Label,DAT,")) << lines[9];
    EXPECT_TRUE(lines[25].ends_with("Waveform Data,,Waveform Data,,")) << lines[25];
    ASSERT_EQ(lines.size(), 26u + 10'000u);
    // CH1's time and value, then the group's time and the bits of D7 (100 kHz) and D3 (200 kHz).
    std::map<std::string, int> pairs;
    for (std::size_t i = 26; i < lines.size(); ++i) {
        const std::vector<std::string_view> cells = Split(lines[i], ',');
        ASSERT_GE(cells.size(), 5u) << lines[i];
        EXPECT_NEAR(std::stod(std::string(cells[2])), std::stod(std::string(cells[0])), 1e-10) << i;
        ++pairs[std::string(cells[3]) + std::string(cells[4])];
    }
    ASSERT_EQ(pairs.size(), 4u);
    for (const auto& [bits, count] : pairs) EXPECT_NEAR(count, 2'500, 100) << bits;
}

TEST(LogicAnalyzer, TheLongDigitalRecordGoesToTheStickWithEveryPoint) {
    Instrument scope =
        WithProbe(8, {"signal CH1 sine freq=25e3 vpp=0.5", "signal D0 square freq=25e3 vpp=3.3 offset=1.65"});
    ScpiClient& scpi = scope.scpi();
    // Only the digital channel is shown; CH1 still triggers.
    scpi.set("D0:DISPlay ON;:CHANnel1:DISPlay OFF");
    scope.press("acquire bmenu5 rmenu5");  // 10M points
    ASSERT_TRUE(scope.shows("10M"));
    scope.sim("usb insert");
    ASSERT_TRUE(scope.shows("USB device detected"));
    scpi.set("SAVe:WAVEform:FILEFormat DCSV");
    EXPECT_EQ(scpi.errorOf("SAVe:WAVEform D0,\"Disk:/long.CSV\""), -221);  // too large for the disk
    ASSERT_EQ(scpi.errorOf("SAVe:WAVEform D0,\"USB:/long.CSV\""), 0);
    const DetailChanges file = ReadDetailChanges(scope.path("/mnt/usb/long.CSV"));
    ASSERT_GT(file.header.size(), 13u);
    EXPECT_EQ(file.header[1], "Memory Length,10000000,\r");
    EXPECT_EQ(file.header[13], "Sampling Period,1.000E-09,\r");
    EXPECT_EQ(file.points, 10'000'000);
    // 25 kHz at 1 GSa/s: a level every 20,000 points, one of them changing where CH1 rises through the trigger.
    ASSERT_GT(file.changes.size(), 400u);
    for (std::size_t i = 1; i < file.changes.size(); ++i)
        ASSERT_NEAR(file.changes[i] - file.changes[i - 1], 20'000, 2) << i;
    const auto nearest = std::ranges::min(file.changes, {}, [](std::int64_t at) { return std::abs(at - 5'000'000); });
    EXPECT_NEAR(nearest, 5'000'000, 3);

    // The acquisition was stopped for the read and runs again in the auto sweep; in the normal sweep it stays stopped.
    EXPECT_TRUE(Eventually([&] { return scpi.query("TRIGger:STATe?") != "STOP"; }));
    scpi.set("TRIGger:MODe NORMal");

    // The Fast file of the next record, triggered alike: its words change where the Detail file's levels do.
    scpi.set("SAVe:WAVEform:FILEFormat FCSV");
    ASSERT_EQ(scpi.errorOf("SAVe:WAVEform D0,\"USB:/fast.CSV\""), 0);
    EXPECT_EQ(scpi.query("TRIGger:STATe?"), "STOP");
    const DetailChanges fast = ReadDetailChanges(scope.path("/mnt/usb/fast.CSV"));
    EXPECT_THAT(fast.header, testing::Contains("Memory Length,10000000,\r"));
    EXPECT_EQ(fast.points, 10'000'000);
    ASSERT_EQ(fast.changes.size(), file.changes.size());
    for (std::size_t i = 0; i < fast.changes.size(); ++i) ASSERT_NEAR(fast.changes[i], file.changes[i], 2) << i;
}

// Captured segments of a digital channel go to one Detail file, each read from the module where its load put it, its
// times from its own time stamp.
TEST(LogicAnalyzer, SegmentsOfADigitalChannelGoToOneFile) {
    Instrument scope =
        WithProbe(8, {"signal CH1 square freq=1e3 vpp=0.4", "signal D0 square freq=1e3 vpp=3.3 offset=1.65"});
    ScpiClient& scpi = scope.scpi();
    scpi.set("D0:DISPlay ON");
    scope.sim("usb insert");
    ASSERT_TRUE(scope.shows("USB device detected"));
    scope.press("utility bmenu5 rmenu1");
    scope.turn("variable", -1);  // the drive list to the stick
    ASSERT_TRUE(scope.shows("USB:/"));
    scpi.set("SEGMents:TOTalnum 10;:SEGMents:STATe ON");
    scope.press("singleseq");
    ASSERT_TRUE(Eventually(
        [&] { return scpi.errorOf("SEGMents:CURRent SETTOMAX") == 0 && scpi.number("SEGMents:CURRent?") == 10; }));
    scpi.set("SEGMents:SAVe:SELect:END 3;:SEGMents:SAVe:SELect:STARt 2");
    scope.texts();
    scope.press("acquire bmenu6 bmenu5 rmenu1");                   // Segments, Save Segments, its source list
    ASSERT_TRUE(scope.shows("CH4"));                               // the digital channels follow as source boxes
    for (int row = 0; row < 4; ++row) scope.turn("variable", -1);  // from CH1 down to D0
    scope.press("select");
    scope.press("90");  // a code that no key sends: read only once the Select before it has been taken
    scpi.query("*OPC?");
    scpi.set("SEGMents:SAVe");
    const std::string stick = scope.path("/mnt/usb");
    ASSERT_TRUE(Eventually([&] {
        return std::ranges::any_of(std::filesystem::directory_iterator(stick),
                                   [](const auto& entry) { return entry.path().extension() == ".CSV"; });
    }));
    std::string name;
    for (const auto& entry : std::filesystem::directory_iterator(stick))
        if (entry.path().extension() == ".CSV") name = entry.path().string();
    const DetailChanges file = ReadDetailChanges(name);
    ASSERT_GT(file.header.size(), 17u);
    EXPECT_EQ(file.header[2].substr(0, 14), "Trigger Level,");
    EXPECT_EQ(file.header[3], "Source,D0,\r");
    EXPECT_EQ(file.header[file.header.size() - 2], "Mode,Detail,\r");
    EXPECT_EQ(file.header[1], Format("Memory Length,%lld,\r", static_cast<long long>(file.points)));
    ASSERT_EQ(file.points % 2, 0);
    // Both segments change level where CH1 triggered them, in their middles.
    const std::int64_t each = file.points / 2;
    for (const std::int64_t middle : {each / 2, each + each / 2}) {
        const auto nearest = std::ranges::min(file.changes, {}, [&](std::int64_t at) { return std::abs(at - middle); });
        EXPECT_NEAR(nearest, middle, 3) << middle;
    }
    // The second segment starts a period, 1 ms, after the first.
    std::ifstream stream(name, std::ios::binary);
    std::vector<std::string> lines;
    for (std::string line; std::getline(stream, line);) lines.push_back(line);
    const std::size_t first = file.header.size();
    EXPECT_NEAR(std::stod(lines[first + static_cast<std::size_t>(each)]) - std::stod(lines[first]), 1e-3, 1e-6);

    // With no analog channel on, the times come from the digital channels' own segment times, which agree.
    scpi.set("CHANnel1:DISPlay OFF");
    scpi.set("SEGMents:SAVe");
    std::string digitalName;
    ASSERT_TRUE(Eventually([&] {
        for (const auto& entry : std::filesystem::directory_iterator(stick))
            if (entry.path().extension() == ".CSV" && entry.path().string() != name)
                digitalName = entry.path().string();
        return !digitalName.empty() && ReadDetailChanges(digitalName).points == file.points;
    }));
    std::ifstream digitalStream(digitalName, std::ios::binary);
    std::vector<std::string> digitalLines;
    for (std::string line; std::getline(digitalStream, line);) digitalLines.push_back(line);
    ASSERT_GT(digitalLines.size(), first + static_cast<std::size_t>(each));
    EXPECT_NEAR(std::stod(digitalLines[first + static_cast<std::size_t>(each)]) - std::stod(digitalLines[first]), 1e-3,
                1e-6);
    scpi.set("CHANnel1:DISPlay ON");

    // Without the probe the source goes back to CH1.
    scope.sim("probe remove");
    ASSERT_TRUE(scope.shows("LA probe removed."));
    // A busy machine may still be taking the probe's lines down when the first keys come: then the menu opens again.
    std::vector<std::string> drawn;
    ASSERT_TRUE(Eventually([&] {
        scope.press("clearmenu");
        scope.texts();
        scope.press("acquire bmenu6 bmenu5");
        if (!scope.shows("Save Segments", 5s)) return false;
        drawn = scope.texts();
        return true;
    }));
    EXPECT_THAT(drawn, testing::Not(testing::Contains("D0")));
}

// The trigger source list's knob reaches the probe's channels: a digital source is DC coupled, and its threshold is
// shown in place of the channel's level.
TEST(LogicAnalyzer, TheSourceKnobTakesADigitalChannelIntoTheTriggerReadout) {
    Instrument scope = WithProbe(8);
    ScpiClient& scpi = scope.scpi();
    scpi.set("TRIGger:COUPle AC");
    scope.texts();
    scope.press("trigger bmenu2 rmenu1");
    ASSERT_TRUE(scope.shows("CH4"));
    for (int row = 0; row < 5; ++row) scope.turn("variable", -1);  // from CH1 past CH4 and AC line to D0
    ASSERT_TRUE(Eventually([&] { return scpi.query("TRIGger:SOURce?") == "D0"; })) << scpi.query("TRIGger:SOURce?");
    EXPECT_EQ(scpi.query("TRIGger:COUPle?"), "DC");
    const std::string threshold = Format("%.2fV", scpi.number("D0:THReshold?"));
    EXPECT_TRUE(scope.shows(threshold)) << threshold;
}

// The save menu offers the probe's channels, and a digital channel is saved only as a CSV file.
TEST(LogicAnalyzer, TheSaveMenuOffersTheProbesChannels) {
    Instrument scope = WithProbe(8);
    ScpiClient& scpi = scope.scpi();
    scpi.set("SAVe:WAVEform:FILEFormat LSF");
    scope.texts();
    scope.press("saverecall bmenu2 rmenu1");
    // The probe's eight channels, as source boxes, fill the list's one page: the last entry, All, is on it.
    ASSERT_TRUE(scope.shows("Ref4"));
    EXPECT_TRUE(scope.shows("All"));
    for (int row = 0; row < 9; ++row) scope.turn("variable", -1);  // from CH1 down to D0
    scope.press("select");
    EXPECT_TRUE(scope.shows("DS0001.CSV"));
    EXPECT_EQ(scpi.query("SAVe:WAVEform:FILEFormat?"), "DCSV");
}

}  // namespace

namespace {

// Applying a whole setup reads the probe's calibration again, before its thresholds are set from it: the file that
// mirrors the probe's memory is there again, as read.
TEST(LogicAnalyzer, ADefaultSetupReadsTheProbesCalibrationAgain) {
    Instrument scope = WithProbe(8);
    ASSERT_TRUE(Eventually([&] { return scope.sim("probe").starts_with("8 on"); }));
    const std::string filed = scope.path("/var/tmp/LA_Threshold.dat");
    ASSERT_TRUE(std::filesystem::remove(filed));
    scope.press("default");
    ASSERT_TRUE(Eventually([&] { return std::filesystem::exists(filed); }));
    std::ifstream stream(filed, std::ios::binary);
    const std::string file((std::istreambuf_iterator<char>(stream)), std::istreambuf_iterator<char>());
    ASSERT_EQ(file.size(), 68u);
    EXPECT_EQ(file.substr(48, 15), "[DSO-4LA][0100]");
}

// The pods' offsets, in 10 mV, as the probe's memory was last read into LA_Threshold.dat.
std::array<std::int16_t, 4> FiledPodOffsets(const Instrument& scope) {
    std::ifstream stream(scope.path("/var/tmp/LA_Threshold.dat"), std::ios::binary);
    const std::string file((std::istreambuf_iterator<char>(stream)), std::istreambuf_iterator<char>());
    std::array<std::int16_t, 4> offsets{};
    if (file.size() == 68u) std::memcpy(offsets.data(), file.data() + 16, sizeof(offsets));
    return offsets;
}

// At the service level and running, from the system pages to the probe's threshold calibration.
void RunThresholdCalibration(Instrument& scope) {
    scope.press("ch1 clearmenu ch1 rmenu5 rmenu4 rmenu3 rmenu2 rmenu1 rmenu2 rmenu3");
    ASSERT_TRUE(Eventually([&] { return scope.sim("leds").find('6') == std::string::npos; }));
    scope.press("runstop utility bmenu2 rmenu5 rmenu5 rmenu5 rmenu1 rmenu2");
    scope.texts();
    scope.press("rmenu1");
}

// The CAL output on the lines: an error of a pod's comparator is found and written into the probe; one beyond the
// limits fails and leaves the probe as it was.
TEST(LogicAnalyzer, ThresholdCalibrationFindsAPodErrorAndWritesOnlyAPass) {
    {
        Instrument scope = WithProbe(8, {"signal D0-D7 cal", "fault POD2 offset=0.3"});
        RunThresholdCalibration(scope);
        ASSERT_TRUE(scope.shows("LA calibration was successful!", 60s));
        EXPECT_TRUE(scope.shows("[04~07 AVG]1.00,-30"));
        EXPECT_EQ(FiledPodOffsets(scope)[1], -30);
        // Through the calibration the pod switches at its setting again: 1.4 V less the error.
        EXPECT_TRUE(Eventually([&] { return scope.sim("probe").starts_with("8 on 1.406 1.104"); }))
            << scope.sim("probe");
    }
    Instrument scope = WithProbe(16, {"signal D0-D15 cal", "fault POD3 offset=1.5"});
    RunThresholdCalibration(scope);
    ASSERT_TRUE(scope.shows("Calibrating the LA has failed!", 60s));
    EXPECT_EQ(FiledPodOffsets(scope), (std::array<std::int16_t, 4>{1, 1, 1, 1}));
}

}  // namespace

namespace {

// In the menu of the digital channels the VARIABLE knob's LED is lit while a channel is on for the knob to move,
// also when the menu opens again over channels that are on, and it goes out with the menu.
TEST(LogicAnalyzer, TheKnobsLedInTheChannelMenuFollowsTheChannelsThatAreOn) {
    Instrument scope = WithProbe(16);
    ASSERT_TRUE(Eventually([&] { return scope.sim("probe").starts_with("16 on"); }));
    const auto variableLit = [&] {
        const std::string leds = " " + scope.sim("leds") + " ";
        return leds.find(" 4 ") != std::string::npos;
    };
    scope.press("option bmenu1 bmenu1");
    ASSERT_TRUE(scope.shows("D15-D0 On/Off"));
    EXPECT_FALSE(variableLit());
    scope.press("rmenu3");  // D7-D0 on
    EXPECT_TRUE(Eventually(variableLit));
    scope.press("clearmenu");
    EXPECT_TRUE(Eventually([&] { return !variableLit(); }));
    scope.texts();
    scope.press("bmenu1");
    ASSERT_TRUE(scope.shows("D15-D0 On/Off"));
    EXPECT_TRUE(Eventually(variableLit));
    scope.press("rmenu3");  // and off again
    EXPECT_TRUE(Eventually([&] { return !variableLit(); }));
}

// The label editor of the digital channels: the preset comes into the entry, characters are added up to eight and
// taken away, an empty entry is refused, and a stored label goes into its file and beside its trace.
TEST(LogicAnalyzer, TheLabelEditorStoresAChannelsLabelOfAtMostEightCharacters) {
    Instrument scope = WithProbe(16);
    ASSERT_TRUE(Eventually([&] { return scope.sim("probe").starts_with("16 on"); }));
    scope.scpi().set("D0:DISPlay ON");
    scope.press("option bmenu1 bmenu1 rmenu5 rmenu3");
    // The VARIABLE knob's LED is lit while the knob moves the pad's highlight.
    const auto variableLit = [&] {
        const std::string leds = " " + scope.sim("leds") + " ";
        return leds.find(" 4 ") != std::string::npos;
    };
    EXPECT_TRUE(Eventually(variableLit));
    // Empty: eight deletions take "ACK" and nothing more.
    scope.press("rmenu2 rmenu2 rmenu2 rmenu2 rmenu2 rmenu2 rmenu2 rmenu2");
    scope.texts();
    scope.press("rmenu4");
    EXPECT_TRUE(scope.shows("Please edit file name first."));
    // "A" six times after "ACK": the entry stops at eight.
    scope.press("rmenu2 rmenu2 rmenu2");
    scope.sim("turn variable 1");  // clockwise: the pad's highlight from "A" on to "B"
    scope.press("rmenu1 rmenu1 rmenu1 rmenu1 rmenu1 rmenu1 rmenu1 rmenu1 rmenu1");
    scope.texts();
    scope.press("rmenu4");
    EXPECT_TRUE(Eventually([&] {
        std::ifstream stream(scope.path("/home/dso/wave/D15D0_LabelName.txt"), std::ios::binary);
        const std::string file((std::istreambuf_iterator<char>(stream)), std::istreambuf_iterator<char>());
        return file.find("BBBBBBBB") != std::string::npos;
    }));
    EXPECT_TRUE(scope.shows("BBBBBBBB"));
}

// The label menus' keys: the target key pulls up the channel list, the back key returns to the menu that the label
// menu came from, in the digital channels' menu and in the analog views' alike.
TEST(LogicAnalyzer, TheLabelMenusTargetKeyListsTheChannelsAndTheBackKeyReturns) {
    Instrument scope = WithProbe(16);
    ASSERT_TRUE(Eventually([&] { return scope.sim("probe").starts_with("16 on"); }));
    scope.press("option bmenu1 bmenu1 rmenu5");
    ASSERT_TRUE(scope.shows("Edit Label"));
    scope.texts();
    scope.press("rmenu1");
    EXPECT_TRUE(scope.shows("D9")) << "the channel list";
    scope.press("rmenu1");
    scope.texts();
    scope.press("rmenu5");
    EXPECT_TRUE(scope.shows("D15-D0 On/Off"));

    scope.press("bmenu4 rmenu5");
    ASSERT_TRUE(scope.shows("Edit Character"));
    scope.texts();
    scope.press("rmenu5");
    EXPECT_TRUE(scope.shows("Edit Labels"));
}

// The return key takes one level of the menus away, and the open editor with it whatever that level is: here the
// message that refuses an empty entry. The keypad menu stays for the next press.
TEST(LogicAnalyzer, TheReturnKeyClosesTheLabelEditorWithTheMessageOverIt) {
    Instrument scope = WithProbe(8);
    ASSERT_TRUE(Eventually([&] { return scope.sim("probe").starts_with("8 on"); }));
    scope.press("option bmenu1 bmenu1 rmenu5 rmenu3");
    // The entry row of the editor, grey above the waveform area's black.
    const auto editorShown = [&] {
        const Rgb pixel = scope.screenshot().at(300, 20);
        return pixel.red > 40 && pixel.blue > 40;
    };
    ASSERT_TRUE(Eventually(editorShown));
    scope.press("rmenu2 rmenu2 rmenu2");  // "ACK" deleted
    scope.texts();
    scope.press("rmenu4");
    ASSERT_TRUE(scope.shows("Please edit file name first."));
    scope.press("clearmenu");
    EXPECT_TRUE(Eventually([&] { return !editorShown(); }, 5s));
    const Rgb keypadKey = scope.screenshot().at(700, 100);
    EXPECT_EQ(keypadKey, (Rgb{66, 65, 66})) << "the keypad menu stays";
}

// The editor's frames are grey boxes over their whole area: beside the entry row and below the pad the screen
// beneath does not show through.
TEST(LogicAnalyzer, TheLabelEditorsFramesCoverTheScreenBeneath) {
    Instrument scope = WithProbe(16);
    ASSERT_TRUE(Eventually([&] { return scope.sim("probe").starts_with("16 on"); }));
    scope.press("option bmenu1 bmenu1 rmenu5 rmenu3");
    const auto frameGrey = [](Rgb pixel) {
        return std::abs(pixel.red - 88) <= 3 && std::abs(pixel.green - 88) <= 3 && std::abs(pixel.blue - 88) <= 3;
    };
    ASSERT_TRUE(Eventually([&] { return frameGrey(scope.screenshot().at(580, 20)); }))
        << "the title frame beside the entry row";
    EXPECT_TRUE(frameGrey(scope.screenshot().at(500, 400))) << "the body frame below the pad";
}

// Another menu ends the editor; the digital menu then comes back with the label menu, not a keypad without a pad.
TEST(LogicAnalyzer, LeavingTheLabelEditorBringsTheLabelMenuBack) {
    Instrument scope = WithProbe(16);
    ASSERT_TRUE(Eventually([&] { return scope.sim("probe").starts_with("16 on"); }));
    scope.press("option bmenu1 bmenu1 rmenu5 rmenu3");
    ASSERT_TRUE(scope.shows("Keypad"));
    scope.press("display");
    ASSERT_TRUE(scope.shows("Persistence"));
    // The editor's windows go with it: the waveform area's black shows where its entry row was.
    EXPECT_TRUE(Eventually([&] { return scope.screenshot().at(300, 20).red < 40; }, 5s));
    scope.texts();
    scope.press("option");
    EXPECT_TRUE(scope.shows("Edit Label"));
    const std::vector<std::string> drawn = scope.texts();
    EXPECT_EQ(std::ranges::count(drawn, std::string("Keypad")), 0);
}

}  // namespace

namespace {

// At the service level and running, from the system pages to the module's deskew calibration.
void RunDeskewCalibration(Instrument& scope) {
    scope.press("ch1 clearmenu ch1 rmenu5 rmenu4 rmenu3 rmenu2 rmenu1 rmenu2 rmenu3");
    ASSERT_TRUE(Eventually([&] { return scope.sim("leds").find('6') == std::string::npos; }));
    scope.press("runstop utility bmenu2 rmenu5 rmenu5 rmenu5 rmenu1 rmenu1");
    scope.texts();
    scope.press("rmenu1");
}

// Select Ch of the parallel bus's inputs takes the knob while the signal list stays open: the knob shifts the
// selected bit's channel and the list shows it (here onto D1, which bit 1 has: refused with the warning).
TEST(LogicAnalyzer, TheParallelChannelKeyShiftsChannelsWithTheSignalListOpen) {
    Instrument scope = WithProbe(16);
    scope.scpi().set("BUS1:TYPe PARallel");
    scope.press("b1");
    ASSERT_TRUE(scope.shows("Define Inputs"));
    scope.press("bmenu2");
    ASSERT_TRUE(scope.shows("Select Signal"));
    scope.press("rmenu1");
    ASSERT_TRUE(scope.shows("Bit 7"));
    scope.press("rmenu2");
    scope.texts();
    scope.turn("variable", 1);
    std::set<std::string> seen;
    EXPECT_TRUE(Eventually([&] {
        for (std::string& text : scope.texts()) seen.insert(std::move(text));
        return seen.contains("Bit 7") && std::ranges::any_of(seen, [](const std::string& text) {
                   return text.find("Setup not saved!") != std::string::npos;
               });
    }));
}

// The service pages of the module and the probe: "Load Default" while no deskew calibration was made, the stored and
// computed checksums, the trims as they are turned, the probe's serial and its pods.
TEST(LogicAnalyzer, ServicePagesShowTheModuleAndTheProbe) {
    Instrument scope = WithProbe(16);
    scope.press("ch1 clearmenu ch1 rmenu5 rmenu4 rmenu3 rmenu2 rmenu1 rmenu2 rmenu3");
    ASSERT_TRUE(Eventually([&] { return scope.sim("leds").find('6') == std::string::npos; }));
    scope.press("utility bmenu2 rmenu5 rmenu5 rmenu5 rmenu1");
    ASSERT_TRUE(scope.shows("Delay Info."));
    scope.texts();
    scope.press("rmenu3");
    ASSERT_TRUE(scope.shows("Load Default"));
    EXPECT_TRUE(scope.shows("D0-D1 fine"));
    scope.turn("variable", -3);  // a quick turn down is still one step: the coarse trim, which has the knob, is -4 ns
    EXPECT_TRUE(scope.shows("-4 ns"));
    for (int step = 0; step < 6; ++step) scope.turn("variable", 1);
    EXPECT_TRUE(scope.shows("20 ns"));
    scope.press("rmenu5");
    ASSERT_TRUE(scope.shows("Probe Info."));
    scope.texts();
    scope.press("rmenu4");
    ASSERT_TRUE(scope.shows("LP1016"));
    EXPECT_TRUE(scope.shows("POD B"));
    EXPECT_TRUE(scope.shows("1.0000, 1"));
}

std::string FileText(const Instrument& scope, const std::string& path) {
    std::ifstream stream(scope.path(path), std::ios::binary);
    return {(std::istreambuf_iterator<char>(stream)), std::istreambuf_iterator<char>()};
}

// The coarse delay of group g and the fine delay of channel c of the edge trigger at timebase index t.
int FiledCoarse(const std::string& file, int group, int t) {
    std::int16_t value = 0;
    std::memcpy(&value, file.data() + 22 + 2 * (24 * group + t), sizeof value);
    return value;
}
int FiledFine(const std::string& file, int channel, int t) {
    return static_cast<std::int8_t>(file.at(22 + 6 * 96 + 24 * static_cast<std::size_t>(channel) + t));
}

// One edge every 200 us on CH1 and on the lines, D0-D7 late by 5 ns and D3 early by 4 ns against them: the group's
// coarse delay takes the five back, D3's fine delay its nine.
TEST(LogicAnalyzer, DeskewTakesBackAnInjectedSkewAndFailsWithoutAnEdge) {
    {
        Instrument scope = WithProbe(
            8, {"signal CH1 square freq=5000 vpp=0.3 offset=0.15", "signal D0-D7 square freq=5000 vpp=3.3 offset=1.65",
                "fault D0-D7 skew=5e-9", "fault D3 skew=-4e-9"});
        RunDeskewCalibration(scope);
        ASSERT_TRUE(scope.shows("LA deskew calibration was successful!", 120s));
        const std::string tables = FileText(scope, "/home/dso/LA_Deskew.dat");
        ASSERT_EQ(tables.size(), 2914u);
        EXPECT_EQ(FileText(scope, "/home/dso/LA_Deskew_Offset.dat").size(), 2914u);
        constexpr int OneMicrosecondPerDivision = 9;  // a nanosecond a sample
        const int coarse = FiledCoarse(tables, 0, OneMicrosecondPerDivision);
        EXPECT_GE(coarse, -14 - 5 - 3);
        EXPECT_LE(coarse, -14 - 5 + 3);
        const int fine =
            FiledFine(tables, 3, OneMicrosecondPerDivision) - FiledFine(tables, 0, OneMicrosecondPerDivision);
        EXPECT_GE(fine, 9 - 2);
        EXPECT_LE(fine, 9 + 2);
        // The fastest keeps what its neighbour measured, which alone is not stepped down.
        EXPECT_EQ(FiledCoarse(tables, 0, 0), FiledCoarse(tables, 0, 1) + 1);
    }
    // No edge on the lines: the failure, and no file.
    Instrument scope = WithProbe(8, {"signal CH1 square freq=5000 vpp=0.3 offset=0.15", "signal D0-D7 dc offset=0"});
    RunDeskewCalibration(scope);
    ASSERT_TRUE(scope.shows("Deskew calibrating the LA has failed!", 120s));
    EXPECT_TRUE(FileText(scope, "/home/dso/LA_Deskew.dat").empty());
}

}  // namespace

namespace {

// The module's and the probe's texts, once the service commands are open: stored, read back and kept within their
// fields.
TEST(LogicAnalyzer, ServiceCommandsStoreTheModuleAndProbeTexts) {
    Instrument scope = WithProbe(16);
    ScpiClient& scpi = scope.scpi();
    scpi.set("ZCALib:LACARD MOD0042");
    EXPECT_EQ(scpi.errorOf("ZCALib:LAPROBE:CHecksum 1"), 0);
    scpi.set("ZCALib:APASS kxm947");
    scpi.set("ZCALib:LACARD MOD0042");
    EXPECT_EQ(scpi.query("ZCALib:LACARD?"), "MOD0042");
    EXPECT_EQ(scpi.errorOf("ZCALib:LACARD MOD00420000"), -222);
    EXPECT_EQ(scpi.query("ZCALib:LACARD?"), "MOD0042");
    std::ifstream deskew(scope.path("/home/dso/LA_Deskew.dat"), std::ios::binary);
    const std::string file((std::istreambuf_iterator<char>(deskew)), std::istreambuf_iterator<char>());
    ASSERT_EQ(file.size(), 2914u);
    EXPECT_EQ(file.substr(0, 8), std::string("MOD0042\0", 8));
    // The checksum covers the text: M O D 0 0 4 2 and a zero version and zero delays.
    const int sum = 'M' + 'O' + 'D' + '0' + '0' + '4' + '2';
    EXPECT_EQ(static_cast<unsigned char>(file[2912]) | static_cast<unsigned char>(file[2913]) << 8, sum);

    scpi.set("ZCALib:LAPROBE LP7777");
    EXPECT_EQ(scpi.query("ZCALib:LAPROBE?"), "LP7777");
    // The probe's memory, as read back into LA_Threshold.dat: the text, and a first checksum that covers it and the
    // two pods of a new probe (gain 10000, offset 1 each).
    std::ifstream threshold(scope.path("/var/tmp/LA_Threshold.dat"), std::ios::binary);
    const std::string probe((std::istreambuf_iterator<char>(threshold)), std::istreambuf_iterator<char>());
    ASSERT_EQ(probe.size(), 68u);
    EXPECT_EQ(probe.substr(24, 7), std::string("LP7777\0", 7));
    const int probeSum = 'L' + 'P' + 4 * '7' + 2 * (10000 + 1);
    EXPECT_EQ(static_cast<unsigned char>(probe[44]) | static_cast<unsigned char>(probe[45]) << 8, probeSum);
}

}  // namespace

namespace {

// Chosen in the file manager, a module configuration goes into the flash partition without its 16-byte header; an
// empty one, or a partition that fails, leaves the instrument running and says so.
TEST(LogicAnalyzer, ModuleConfigurationFileIsWrittenIntoItsFlashPartition) {
    Instrument scope = WithProbe(16);
    // The file alone in the folder, so that the file manager's cursor starts on it.
    for (const auto& entry : std::filesystem::directory_iterator(scope.path("/home/dso/Disk")))
        std::filesystem::remove_all(entry.path());
    const auto choose = [&](const std::string& body) {
        std::ofstream(scope.path("/home/dso/Disk/MODULE.LAP"), std::ios::binary) << std::string(16, 'H') << body;
        scope.press("clearmenu clearmenu clearmenu");
        scope.texts();
        scope.press("utility bmenu5");
        EXPECT_TRUE(scope.shows("Free:"));
        scope.press("select");
    };
    std::ofstream(scope.path("/home/dso/LA_Deskew_Offset.dat")) << "old";
    choose("ABC");
    EXPECT_TRUE(scope.shows("turn-off the oscilloscope"));
    EXPECT_EQ(scope.sim("flash"), Format("LA_Firmware mtd3 written bytes=3 sum=%d", 'A' + 'B' + 'C'));
    EXPECT_FALSE(std::ifstream(scope.path("/home/dso/LA_Deskew_Offset.dat")).good());

    choose("");
    EXPECT_TRUE(scope.shows("open", std::chrono::seconds(5))) << "an empty image is refused";
    EXPECT_TRUE(scope.sim("flash").starts_with("LA_Firmware mtd3 written bytes=3 "));

    scope.sim("flash fail=write");
    choose("DEF");
    EXPECT_TRUE(scope.shows("Write file error."));
    EXPECT_TRUE(scope.sim("flash").starts_with("LA_Firmware mtd3 blank"));
    EXPECT_EQ(scope.scpi().query("*OPC?"), "1") << "the instrument goes on";
}

// The help screen over the open editor: once it closes, the editor and its pad are painted again, with the entry.
TEST(LogicAnalyzer, TheLabelEditorComesBackAfterTheHelpScreen) {
    Instrument scope = WithProbe(8);
    ASSERT_TRUE(Eventually([&] { return scope.sim("probe").starts_with("8 on"); }));
    scope.press("option bmenu1 bmenu1 rmenu5 rmenu3");
    ASSERT_TRUE(scope.shows("Label Name:"));
    scope.press("rmenu2");  // "ACK" becomes "AC"
    scope.press("help");
    ASSERT_TRUE(scope.shows("The help menu has only two entries:"));
    scope.texts();
    scope.press("help");
    EXPECT_TRUE(scope.shows("Label Name:"));
    EXPECT_TRUE(scope.shows("AC"));
}

}  // namespace
