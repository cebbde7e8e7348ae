// The cursors on the running instrument: keys, knob, readouts and remote commands.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <exception>
#include <functional>
#include <numbers>
#include <string>
#include <vector>

#include "system/instrument.h"

namespace {

constexpr double Hertz = 1e3, Amplitude = 2;  // of the test signal on CH1, which crosses 0 V rising at the trigger

double SignalAt(double seconds) { return Amplitude * std::sin(2 * std::numbers::pi * Hertz * seconds); }

bool IsCursorColour(Rgb p) { return p.red > 200 && p.green > 40 && p.green < 100 && p.blue < 40; }

// The screen column of a display point of the full-screen window.
int ColumnOf(int point) { return 24 + static_cast<int>(std::lround((point - 1) * 0.75)); }

// How many pixels of a screen column, over the waveform area, have the colour of the cursor lines.
int CursorPixelsInColumn(const Picture& screen, int column) {
    int count = 0;
    for (int y = 120; y < 400; ++y) count += IsCursorColour(screen.at(column, y));
    return count;
}

// Waits until the readout of `query` holds. A source that has no record yet reads "---" for a moment, and a readout
// follows a new record or span only once the trace has been computed again.
testing::AssertionResult Settles(ScpiClient& scpi, const std::string& query, const std::function<bool(double)>& holds,
                                 const std::string& wanted) {
    double seen = 0;
    const auto readsIt = [&] {
        try {
            seen = scpi.number(query);
        } catch (const std::exception&) {
            return false;
        }
        return holds(seen);
    };
    if (Eventually(readsIt)) {
        return testing::AssertionSuccess();
    }
    return testing::AssertionFailure() << query << " reads " << seen << ", not " << wanted;
}

// Waits until the readout of `query` is within `tolerance` of `expected`.
testing::AssertionResult Reads(ScpiClient& scpi, const std::string& query, double expected, double tolerance) {
    return Settles(
        scpi, query, [&](double seen) { return std::abs(seen - expected) <= tolerance; },
        testing::PrintToString(expected));
}

// Waits until the readout of `query` is below `limit`.
testing::AssertionResult ReadsBelow(ScpiClient& scpi, const std::string& query, double limit) {
    return Settles(
        scpi, query, [&](double seen) { return seen < limit; }, "below " + testing::PrintToString(limit));
}

constexpr double OneCode = 0.1 / 25;  // volts, at 100 mV/div

TEST(Cursors, TheTimeLinesReadTheTraceAndMoveWithoutTrails) {
    Instrument scope({.script = {"signal CH1 sine freq=1e3 vpp=4"}});
    ScpiClient& scpi = scope.scpi();
    scope.press("cursor");
    ASSERT_TRUE(scope.shows("H Cursor"));
    EXPECT_EQ(scpi.query("CURSor:MODe?"), "H");
    // At 10 us/div the lines stand at a quarter and three quarters of the screen.
    EXPECT_TRUE(Reads(scpi, "CURS:H1P?", -25e-6, 1e-9));
    EXPECT_TRUE(Reads(scpi, "CURS:H2P?", 25e-6, 1e-9));
    EXPECT_TRUE(Reads(scpi, "CURS:HDEL?", 50e-6, 1e-9));
    EXPECT_TRUE(Reads(scpi, "CURS:V1P?", SignalAt(-25e-6), 2 * OneCode));
    EXPECT_TRUE(Reads(scpi, "CURS:V2P?", SignalAt(25e-6), 2 * OneCode));
    EXPECT_TRUE(Reads(scpi, "CURS:VDEL?", SignalAt(25e-6) - SignalAt(-25e-6), 3 * OneCode));
    EXPECT_TRUE(Reads(scpi, "CURS:DDT?", (SignalAt(25e-6) - SignalAt(-25e-6)) / 50e-6, 3 * OneCode / 50e-6));
    ASSERT_TRUE(Eventually([&] { return CursorPixelsInColumn(scope.screenshot(), ColumnOf(250)) > 200; }));

    // The knob moves both lines; a clockwise turn moves them right.
    const double before = scpi.number("CURS:H1P?");
    scope.turn("variable", 1);
    ASSERT_TRUE(Eventually([&] { return scpi.number("CURS:H1P?") > before; }));
    const double moved = scpi.number("CURS:H1P?") - before;
    EXPECT_NEAR(scpi.number("CURS:H2P?") - 25e-6, moved, 1e-9);
    const Picture after = scope.screenshot();
    EXPECT_EQ(CursorPixelsInColumn(after, ColumnOf(250)), 0) << "a trail where the line was";
    EXPECT_GT(CursorPixelsInColumn(after, ColumnOf(250 + static_cast<int>(std::lround(moved / 1e-7)))), 200);

    // Key 1 gives the knob to line 1 alone.
    scope.press("bmenu1");
    const double second = scpi.number("CURS:H2P?");
    scope.turn("variable", 1);
    ASSERT_TRUE(Eventually([&] { return scpi.number("CURS:H1P?") > before + moved; }));
    EXPECT_EQ(scpi.number("CURS:H2P?"), second);

    scpi.set("CURS:H1P 1E-5");
    EXPECT_TRUE(Reads(scpi, "CURS:H1P?", 1e-5, 1e-9));
    EXPECT_TRUE(Reads(scpi, "CURS:V1P?", SignalAt(1e-5), 2 * OneCode));
    scpi.set("CURS:HUNI HERTZ");
    EXPECT_TRUE(Reads(scpi, "CURS:H1P?", 1e5, 1));

    scope.press("cursor cursor");
    ASSERT_TRUE(Eventually([&] { return scpi.query("CURS:MOD?") == "OFF"; }));
    EXPECT_TRUE(Eventually([&] { return CursorPixelsInColumn(scope.screenshot(), ColumnOf(600)) == 0; }));
}

// The cursors are settings like any other: switching off and on again brings back their mode and their lines.
TEST(Cursors, TheyComeBackAfterSwitchingOff) {
    Instrument scope({.script = {"signal CH1 sine freq=1e3 vpp=4"}});
    ScpiClient& scpi = scope.scpi();
    scpi.set("CURSor:MODe HV");
    scpi.set("CURS:H1P 1E-5");
    ASSERT_TRUE(Reads(scpi, "CURS:H1P?", 1e-5, 1e-9));
    ASSERT_EQ(scope.stop(), 0);
    scope.start();
    ScpiClient& again = scope.scpi();
    EXPECT_EQ(again.query("CURSor:MODe?"), "HV");
    EXPECT_TRUE(Reads(again, "CURS:H1P?", 1e-5, 1e-9));
    EXPECT_TRUE(Reads(again, "CURS:H2P?", 25e-6, 1e-9));
    EXPECT_TRUE(Eventually([&] { return CursorPixelsInColumn(scope.screenshot(), ColumnOf(600)) > 200; }));
}

TEST(Cursors, TwoLinesThatMoveTogetherStopAtTheEdgeAndKeepTheirDistance) {
    Instrument scope({.script = {"signal CH1 sine freq=1e3 vpp=4"}});
    ScpiClient& scpi = scope.scpi();
    scope.press("cursor");
    ASSERT_TRUE(Reads(scpi, "CURS:HDEL?", 50e-6, 1e-9));  // at 10 us/div, both lines on the knob
    // Fast turns carry the pair far beyond the right edge of the screen, at +50 us.
    for (int turn = 0; turn < 8; ++turn) scope.turn("variable", 10);
    EXPECT_TRUE(Reads(scpi, "CURS:H2P?", 50e-6, 2e-7));
    EXPECT_TRUE(Reads(scpi, "CURS:HDEL?", 50e-6, 1e-9));
    for (int turn = 0; turn < 8; ++turn) scope.turn("variable", -10);
    EXPECT_TRUE(Reads(scpi, "CURS:H1P?", -50e-6, 2e-7));
    EXPECT_TRUE(Reads(scpi, "CURS:HDEL?", 50e-6, 1e-9));
}

TEST(Cursors, TheLevelLinesReadTheirValues) {
    Instrument scope({.script = {"signal CH1 sine freq=1e3 vpp=4"}});
    ScpiClient& scpi = scope.scpi();
    scpi.set("CURS:MOD HV");
    EXPECT_EQ(scpi.query("CURS:MOD?"), "HV");
    // The default lines lie two divisions above and below the centre.
    EXPECT_TRUE(Reads(scpi, "CURS:V1P?", 0.2, 1e-6));
    EXPECT_TRUE(Reads(scpi, "CURS:V2P?", -0.2, 1e-6));
    scpi.set("CURS:V1P 0.25;:CURS:V2P -0.1");
    EXPECT_TRUE(Reads(scpi, "CURS:V1P?", 0.25, 1e-6));
    EXPECT_TRUE(Reads(scpi, "CURS:VDEL?", 0.35, 1e-6));
    scpi.set("CURS:V1P 5");
    EXPECT_LT(scpi.number("CURS:V1P?"), 0.41) << "kept on the screen";

    scpi.set("CURS:VUNI PERCENT;:CURS:VUSE CURRENT");
    EXPECT_TRUE(Reads(scpi, "CURS:V1P?", 100, 1e-6));
    EXPECT_TRUE(Reads(scpi, "CURS:V2P?", 0, 1e-6));
    EXPECT_EQ(scpi.errorOf("CURS:XY:RECT:X:POS1?"), -221) << "outside the XY display";
}

TEST(Cursors, InTheZoomWindowTheyReadItsTimeBase) {
    Instrument scope({.script = {"signal CH1 sine freq=1e3 vpp=4"}});
    ScpiClient& scpi = scope.scpi();
    scope.press("zoom");
    ASSERT_TRUE(scope.shows("Zoom Position"));
    scope.press("cursor");
    ASSERT_TRUE(scope.shows("H Cursor"));
    EXPECT_TRUE(Reads(scpi, "CURS:H1P?", -12.5e-6, 1e-9)) << "5 us/div";
    EXPECT_TRUE(Reads(scpi, "CURS:V1P?", SignalAt(-12.5e-6), 2 * OneCode));
    EXPECT_TRUE(Reads(scpi, "CURS:V2P?", SignalAt(12.5e-6), 2 * OneCode));

    // At 1 us/div the zoom box is a tenth of the overview, and the overview's own cursors, at -25 us and 25 us, stand
    // outside it: the zoom window's lines still read the instants they mark, not those of the overview's lines.
    scpi.set("TIM:WIND:SCAL 1E-6;:CURS:H1P -2.5E-6;:CURS:H2P 2.5E-6");
    EXPECT_TRUE(Reads(scpi, "CURS:H1P?", -2.5e-6, 1e-9));
    EXPECT_TRUE(Reads(scpi, "CURS:V1P?", SignalAt(-2.5e-6), 2 * OneCode));
    EXPECT_TRUE(Reads(scpi, "CURS:V2P?", SignalAt(2.5e-6), 2 * OneCode));
}

// In the zoom window a formula reads no value where it has none, as it does in the main window: the root of a sine
// below zero.
TEST(Cursors, InTheZoomWindowAFormulaReadsNothingWhereItHasNoValue) {
    Instrument scope({.script = {"signal CH1 sine freq=1e3 vpp=4"}});
    ScpiClient& scpi = scope.scpi();
    scpi.set("MATH:TYP ADV;:MATH:ADVanced:EXPRession \"sqrt(ch1)\";:MATH:DISP ON;:TIMebase:SCALe 1E-4");
    scope.press("zoom");
    ASSERT_TRUE(scope.shows("Zoom Position"));
    scpi.set("TIM:WIND:SCAL 5E-5;:CURS:MOD H;:CURS:SOUR MATH;:CURS:H1P -2E-4;:CURS:H2P 2E-4");
    EXPECT_TRUE(ReadsBelow(scpi, "CURS:V2P?", 10)) << "a value, where the root has one";
    EXPECT_TRUE(Eventually([&] { return scpi.query("CURS:V1P?").find("---") != std::string::npos; }))
        << scpi.query("CURS:V1P?");
}

// A reference reads the levels it holds where the channel it was saved from read them, and " ---" off its record.
TEST(Cursors, AReferenceReadsItsOwnSamples) {
    Instrument scope({.script = {"signal CH1 sine freq=1e3 vpp=4"}});
    ScpiClient& scpi = scope.scpi();
    scpi.set("SAVe:WAVEform CH1,REF1;:REF1:DISPlay ON");
    scpi.set("CURS:MOD H;:CURS:SOUR REF1");
    EXPECT_TRUE(Reads(scpi, "CURS:V1P?", SignalAt(-25e-6), 2 * OneCode));
    EXPECT_TRUE(Reads(scpi, "CURS:V2P?", SignalAt(25e-6), 2 * OneCode));
    EXPECT_TRUE(Reads(scpi, "CURS:VDEL?", SignalAt(25e-6) - SignalAt(-25e-6), 3 * OneCode));
    scpi.set("CURS:H1P 1E-5");
    EXPECT_TRUE(Reads(scpi, "CURS:V1P?", SignalAt(1e-5), 2 * OneCode));
    // Moved four divisions later, the reference starts inside the screen: a cursor before its first sample has none.
    scpi.set("REF1:TIM:POS -4E-5;:CURS:H1P -5.5E-5");
    EXPECT_TRUE(Eventually([&] { return scpi.query("CURS:V1P?").find("---") != std::string::npos; }))
        << scpi.query("CURS:V1P?");
    EXPECT_TRUE(Reads(scpi, "CURS:V2P?", SignalAt(25e-6 - 4e-5), 2 * OneCode));

    // The reference keeps its own timebase when the main one changes, and its cursors read its time.
    scpi.set("REF1:TIM:POS 0;:HOR:SCAL 2E-5;:CURS:H1P -1E-5");
    EXPECT_TRUE(Reads(scpi, "CURS:H1P?", -1e-5, 1e-9));
    EXPECT_TRUE(Reads(scpi, "CURS:V1P?", SignalAt(-1e-5), 2 * OneCode));
    EXPECT_TRUE(Reads(scpi, "CURS:HDEL?", 3.5e-5, 1e-9)) << "B stays at point 750, 25 us";
}

// A reference keeps the codes of the capture it was saved from: a trace clipped at the bottom of the screen reads
// its lowest level there, as the channel did, and not a missing sample.
TEST(Cursors, AReferenceClippedAtTheBottomReadsItsLowestLevel) {
    Instrument scope({.script = {"signal CH1 dc offset=-2"}});
    ScpiClient& scpi = scope.scpi();
    scpi.set("CHANnel1:SCALe 0.1;:CURS:MOD H;:CURS:SOUR CH1");
    constexpr double Lowest = -128 * OneCode;  // code 0, 128 codes below the zero level
    EXPECT_TRUE(Reads(scpi, "CURS:V1P?", Lowest, OneCode));
    scpi.set("SAVe:WAVEform CH1,REF1;:REF1:DISPlay ON;:CHANnel1:DISPlay OFF;:CURS:SOUR REF1");
    EXPECT_TRUE(Reads(scpi, "CURS:V1P?", Lowest, OneCode));
    EXPECT_TRUE(Reads(scpi, "CURS:VDEL?", 0, OneCode));
}

// In the zoom window a reference reads the samples it holds, through the zoom window's part of them, as it is drawn
// there.
TEST(Cursors, InTheZoomWindowAReferenceReadsItsOwnSamples) {
    Instrument scope({.script = {"signal CH1 sine freq=1e3 vpp=4"}});
    ScpiClient& scpi = scope.scpi();
    scpi.set("SAVe:WAVEform CH1,REF1;:REF1:DISPlay ON;:CHANnel1:DISPlay OFF");
    scope.press("zoom");
    ASSERT_TRUE(scope.shows("Zoom Position"));
    scpi.set("TIM:WIND:SCAL 1E-6;:CURS:MOD H;:CURS:SOUR REF1;:CURS:H1P -2.5E-6;:CURS:H2P 3E-6");
    EXPECT_TRUE(Reads(scpi, "CURS:V1P?", SignalAt(-2.5e-6), 2 * OneCode));
    EXPECT_TRUE(Reads(scpi, "CURS:V2P?", SignalAt(3e-6), 2 * OneCode));
}

// Math of two traces reads in the unit their values make: volts times amperes, volts over amperes, and "?" for a sum
// of the two.
TEST(Cursors, MathOfTwoTracesReadsInTheUnitTheyMake) {
    Instrument scope({.script = {"signal CH1 sine freq=1e3 vpp=4", "signal CH2 square freq=1e3 vpp=1"}});
    ScpiClient& scpi = scope.scpi();
    scpi.set("CHAN2:DISP ON;:CHAN2:PROB:TYP CURR;:MATH:TYP DUAL;:MATH:DUAL:SOUR1 CH1;:MATH:DUAL:SOUR2 CH2");
    scpi.set("MATH:DUAL:OPER MUL;:MATH:DISP ON;:CURS:MOD H;:CURS:SOUR MATH");
    EXPECT_TRUE(scope.shows("VA/s"));
    scpi.set("MATH:DUAL:OPER DIV");
    EXPECT_TRUE(scope.shows("V/A/s"));
    scpi.set("MATH:DUAL:OPER PLUS");
    EXPECT_TRUE(scope.shows("?/s"));
}

// Where the display interpolates its sources, the math waveform is drawn from its display trace, and so are the
// values under the lines: running and stopped.
TEST(Cursors, MathOnInterpolatedSourcesReadsItsTrace) {
    Instrument scope({.script = {"signal CH1 dc offset=0.3", "signal CH2 dc offset=0.2"}});
    ScpiClient& scpi = scope.scpi();
    scpi.set("CHAN2:DISP ON;:MATH:TYP DUAL;:MATH:DUAL:SOUR1 CH1;:MATH:DUAL:SOUR2 CH2;:MATH:DUAL:OPER PLUS");
    scpi.set("MATH:DISP ON;:TIM:SCAL 1E-8;:CURS:MOD H;:CURS:SOUR MATH;:CURS:H1P -2E-8;:CURS:H2P 1.5E-8");
    constexpr double Tolerance = 0.05;  // two codes at 200 mV/div, and the noise of the sources
    EXPECT_TRUE(Reads(scpi, "CURS:V1P?", 0.5, Tolerance));
    EXPECT_TRUE(Reads(scpi, "CURS:V2P?", 0.5, Tolerance));
    scpi.set("STOP;:TIM:SCAL 5E-9");
    EXPECT_TRUE(Reads(scpi, "CURS:V1P?", 0.5, Tolerance));
}

constexpr double ToneDb = -9.03;  // 1 Vpp is 0.354 V rms
constexpr double ToneVoltsRms = 0.3536;

// The rows of the waveform area that the overview and the zoom window of the zoom display draw traces on, without
// their labels.
struct Rows {
    int top, bottom;
};
constexpr Rows OverviewRows{22, 95}, ZoomRows{115, 375};

bool IsMathColour(Rgb p) { return p.red > 150 && p.green < 90 && p.blue < 90; }

// How many columns of a window the peak of a spectrum covers: those whose trace reaches well above the floor that
// most columns show.
int PeakWidth(const Picture& screen, Rows rows) {
    std::vector<int> tops;
    for (int x = 24; x < 774; ++x) {
        int top = rows.bottom;
        for (int y = rows.top; y < rows.bottom && top == rows.bottom; ++y)
            if (IsMathColour(screen.at(x, y))) top = y;
        tops.push_back(top);
    }
    std::vector<int> sorted = tops;
    std::ranges::sort(sorted);
    const int floor = sorted[sorted.size() / 2];
    const int margin = (rows.bottom - rows.top) / 6;
    return static_cast<int>(std::ranges::count_if(tops, [&](int top) { return top < floor - margin; }));
}

// In the FFT view the lines stand in the lower window and read frequencies, and the level that the trace shows there.
TEST(Cursors, InTheFftViewTheyReadTheToneAndItsFrequency) {
    Instrument scope({.script = {"signal CH1 sine freq=1e6 vpp=1"}});
    ScpiClient& scpi = scope.scpi();
    scpi.set("MATH:DISP ON;:MATH:TYP FFT;:CURS:MOD H;:CURS:SOUR MATH;:CURS:H1P 1E6;:CURS:H2P 3E7");
    EXPECT_TRUE(Reads(scpi, "CURS:H1P?", 1e6, 1));
    EXPECT_TRUE(Reads(scpi, "CURS:HDEL?", 2.9e7, 1));
    EXPECT_TRUE(Reads(scpi, "CURS:V1P?", ToneDb, 1));
    EXPECT_TRUE(ReadsBelow(scpi, "CURS:V2P?", -40));
    // 50 kHz a point: 30 MHz is display point 600.
    EXPECT_TRUE(Eventually([&] { return CursorPixelsInColumn(scope.screenshot(), ColumnOf(600)) > 200; }));

    // A narrower span centred on the tone.
    scpi.set("MATH:FFT:HOR:SCAL 4;:MATH:HOR:POS 1E6;:CURS:H1P 1E6;:CURS:H2P 1.2E6");
    EXPECT_TRUE(Reads(scpi, "CURS:H1P?", 1e6, 1));
    EXPECT_TRUE(Reads(scpi, "CURS:V1P?", ToneDb, 1));
    EXPECT_TRUE(Reads(scpi, "CURS:HDEL?", 2e5, 1));
    EXPECT_TRUE(ReadsBelow(scpi, "CURS:V2P?", -40));

    // Switched off from afar, math leaves the FFT view as it does by its key.
    EXPECT_EQ(scpi.query("DISPlay:FORMat?"), "FD");
    scpi.set("MATH:DISP OFF");
    EXPECT_EQ(scpi.query("DISPlay:FORMat?"), "YT");
}

// Cursors switched on in the time view go with the waveform into the FFT window and back, lines and readout together,
// after the XY display too.
TEST(Cursors, TheirLinesGoWithTheWaveformIntoTheFftWindowAndBack) {
    Instrument scope({.script = {"signal CH1 sine freq=1e6 vpp=1"}});
    ScpiClient& scpi = scope.scpi();
    // The second line, which no readout covers.
    const auto linesShown = [&] { return CursorPixelsInColumn(scope.screenshot(), ColumnOf(750)) > 200; };
    scope.press("cursor");
    ASSERT_TRUE(Eventually(linesShown));
    scope.press("acquire bmenu3 rmenu2");
    ASSERT_TRUE(Eventually([&] { return scpi.query("DISPlay:FORMat?") == "XY"; }));
    scope.press("rmenu1");
    ASSERT_TRUE(Eventually([&] { return scpi.query("DISPlay:FORMat?") == "YT"; }));
    EXPECT_EQ(scpi.query("CURS:MOD?"), "H");
    EXPECT_TRUE(Eventually(linesShown));

    scope.press("math bmenu2");
    ASSERT_TRUE(Eventually([&] { return scpi.query("DISPlay:FORMat?") == "FD"; }));
    EXPECT_EQ(scpi.query("CURS:MOD?"), "H");
    EXPECT_TRUE(Eventually(linesShown)) << "no lines over the FFT";
    EXPECT_TRUE(Reads(scpi, "CURS:H1P?", 12.5e6, 1));

    scope.press("math bmenu1");
    ASSERT_TRUE(Eventually([&] { return scpi.query("DISPlay:FORMat?") == "YT"; }));
    EXPECT_EQ(scpi.query("CURS:MOD?"), "H");
    EXPECT_TRUE(Reads(scpi, "CURS:H1P?", -25e-6, 1e-9));
    EXPECT_TRUE(Eventually(linesShown));
}

// An FFT that has no result, its source switched off, still reads in its level's unit: no level under the lines, and
// no slope in decibels per hertz.
TEST(Cursors, AnFftWithoutAResultReadsNoLevelInItsUnit) {
    Instrument scope({.script = {"signal CH1 sine freq=1e6 vpp=1"}});
    ScpiClient& scpi = scope.scpi();
    scpi.set("MATH:DISP ON;:MATH:TYP FFT;:CURS:MOD H;:CURS:SOUR MATH;:CURS:H1P 1E6");
    ASSERT_TRUE(Reads(scpi, "CURS:V1P?", ToneDb, 1));
    scope.texts();
    scpi.set("CHANnel1:DISPlay OFF");
    EXPECT_TRUE(scope.shows(" --- dB/Hz"));
    EXPECT_TRUE(Eventually([&] { return scpi.query("CURS:V1P?").find("dB") != std::string::npos; }));
}

// A reference that holds a spectrum reads the frequencies at which the FFT showed it, whatever the timebase, and its
// levels in the unit it was saved in.
TEST(Cursors, ASpectrumReferenceReadsFrequenciesAndLevels) {
    Instrument scope({.script = {"signal CH1 sine freq=1e6 vpp=1"}});
    ScpiClient& scpi = scope.scpi();
    scpi.set("MATH:DISP ON;:MATH:TYP FFT;:CURS:MOD H;:CURS:SOUR MATH;:CURS:H1P 1E6;:CURS:H2P 3E7");
    ASSERT_TRUE(Reads(scpi, "CURS:HDEL?", 2.9e7, 1));
    ASSERT_TRUE(Reads(scpi, "CURS:V1P?", ToneDb, 1));
    scpi.set("SAVe:WAVEform MATH,REF1;:MATH:FFT:MAG LINEAR;:MATH:FFT:SCAL 0.1");
    ASSERT_TRUE(Reads(scpi, "CURS:V1P?", ToneVoltsRms, 0.02));
    scpi.set("SAVe:WAVEform MATH,REF2;:MATH:DISP OFF;:REF1:DISPlay ON;:CURS:SOUR REF1;:HOR:SCAL 2E-5");
    EXPECT_TRUE(Reads(scpi, "CURS:H1P?", 1e6, 1));
    EXPECT_TRUE(Reads(scpi, "CURS:HDEL?", 2.9e7, 1));
    EXPECT_TRUE(Reads(scpi, "CURS:V1P?", ToneDb, 1));
    EXPECT_TRUE(ReadsBelow(scpi, "CURS:V2P?", -40));
    // The spectrum saved in volts reads volts.
    scpi.set("REF1:DISPlay OFF;:REF2:DISPlay ON;:CURS:SOUR REF2");
    EXPECT_TRUE(Reads(scpi, "CURS:V1P?", ToneVoltsRms, 0.02));
}

// In the zoom display the zoom window magnifies the FFT from the start of the zoom box, and its cursors read the
// frequencies and levels of what it shows.
TEST(Cursors, InTheZoomWindowTheyReadTheMagnifiedFft) {
    Instrument scope({.script = {"signal CH1 sine freq=1e6 vpp=1"}});
    ScpiClient& scpi = scope.scpi();
    // CH1 at 5 V/div is a thin line that leaves the spectrum in view; 10 MHz across the main window, 1 MHz at centre.
    scpi.set("CHAN1:SCAL 5;:MATH:DISP ON;:MATH:TYP FFT;:MATH:FFT:HOR:SCAL 2;:MATH:HOR:POS 1E6");
    scope.press("zoom");
    ASSERT_TRUE(scope.shows("Zoom Position"));
    // Zoomed ten times with the box from 0.75 to 1.75 MHz: the tone is at display point 250 of the zoom window.
    scpi.set("TIM:WIND:SCAL 1E-6;:TIM:WIND:POS 2.5E-6");
    ASSERT_TRUE(scope.shows("+1.750MHz"));
    int main = 0, zoom = 0;
    EXPECT_TRUE(Eventually([&] {
        const Picture screen = scope.screenshot();
        main = PeakWidth(screen, OverviewRows);
        zoom = PeakWidth(screen, ZoomRows);
        return main >= 1 && zoom >= 2 * main;
    })) << "the tone covers "
        << main << " columns of the overview and " << zoom << " of the zoom window";

    scpi.set("CURS:MOD H;:CURS:SOUR MATH;:CURS:H1P 1E6;:CURS:H2P 1.5E6");
    EXPECT_TRUE(Reads(scpi, "CURS:H1P?", 1e6, 1));
    EXPECT_TRUE(Reads(scpi, "CURS:HDEL?", 5e5, 1));
    EXPECT_TRUE(Reads(scpi, "CURS:V1P?", ToneDb, 1));
    EXPECT_TRUE(ReadsBelow(scpi, "CURS:V2P?", -40));
    EXPECT_TRUE(Eventually([&] { return CursorPixelsInColumn(scope.screenshot(), ColumnOf(250)) > 200; }));
    // Its lines move in steps of the zoom window: 1 kHz a point.
    scpi.set("CURS:H2P 1.2E6");
    EXPECT_TRUE(Eventually([&] { return CursorPixelsInColumn(scope.screenshot(), ColumnOf(450)) > 200; }));
    EXPECT_TRUE(Reads(scpi, "CURS:HDEL?", 2e5, 1));
}

// The spectrum view's cursors read the frequencies of its grid and the levels of the trace it shows.
TEST(Cursors, InTheSpectrumViewTheyReadItsTrace) {
    Instrument scope({.script = {"signal CH1 sine freq=27e6 vpp=0.5"}});
    ScpiClient& scpi = scope.scpi();
    scpi.set("SA:STAT ON;:SA:FREQ:CENT 27e6;:SA:FREQ:SPAN 10e6");
    scpi.set("CURS:MOD H;:CURS:H1P 2.7E7;:CURS:H2P 2.95E7");
    EXPECT_TRUE(Reads(scpi, "CURS:H1P?", 27e6, 1));
    EXPECT_TRUE(Reads(scpi, "CURS:HDEL?", 2.5e6, 1));
    EXPECT_TRUE(Reads(scpi, "CURS:V1P?", -15.05, 1.5)) << "0.177 V rms";
    EXPECT_TRUE(ReadsBelow(scpi, "CURS:V2P?", -50));
    scpi.set("SA:UNIT DBM");
    EXPECT_TRUE(Reads(scpi, "CURS:V1P?", -2.04, 1.5)) << "into 50 ohms";
    EXPECT_TRUE(Eventually([&] { return CursorPixelsInColumn(scope.screenshot(), ColumnOf(750)) > 200; }));
}

// In the XY display the time cursors read X and Y of the figure at their instants, each under its own suffix.
TEST(Cursors, InTheXyDisplayTheyReadBothAxes) {
    Instrument scope({.script = {"signal CH1 sine freq=1e3 vpp=0.4", "signal CH2 sine freq=1e3 vpp=0.4 phase=90"}});
    ScpiClient& scpi = scope.scpi();
    scpi.set("CHAN2:DISP ON;:DISPlay:FORMat XY;:CURS:MOD H");
    const double t1 = scpi.number("CURS:H1P?"), t2 = scpi.number("CURS:H2P?");
    ASSERT_NE(t1, t2);
    const auto x = [](double t) { return 0.2 * std::sin(2 * std::numbers::pi * 1e3 * t); };
    const auto y = [](double t) { return 0.2 * std::cos(2 * std::numbers::pi * 1e3 * t); };
    EXPECT_TRUE(Reads(scpi, "CURS:XY:RECT:X:POS1?", x(t1), 2 * OneCode));
    EXPECT_TRUE(Reads(scpi, "CURS:XY:RECT:X:POS2?", x(t2), 2 * OneCode));
    EXPECT_TRUE(Reads(scpi, "CURS:XY:RECT:Y:POS1?", y(t1), 2 * OneCode));
    EXPECT_TRUE(Reads(scpi, "CURS:XY:RECT:Y:POS2?", y(t2), 2 * OneCode));
    EXPECT_TRUE(Reads(scpi, "CURS:XY:RECT:X:DEL?", x(t2) - x(t1), 3 * OneCode));
    EXPECT_TRUE(Reads(scpi, "CURS:XY:PROD:POS2?", x(t2) * y(t2), 0.2 * 2 * OneCode));

    // With both line pairs the display shows no times: there is none to read, or to place a line at.
    scpi.set("CURS:MOD HV");
    EXPECT_EQ(scpi.query("CURS:H1P?"), "");
    EXPECT_EQ(scpi.errorOf("CURS:H1P 1e-4"), -221);
}

}  // namespace
