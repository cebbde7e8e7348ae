// The formula of advanced math on the running instrument.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <numbers>
#include <optional>
#include <string>
#include <vector>

#include "system/instrument.h"

namespace {

TEST(Formula, TheRemoteFormulaIsCheckedAndABadOneKeepsTheOldOne) {
    Instrument scope;
    ScpiClient& scpi = scope.scpi();
    EXPECT_EQ(scpi.query("MATH:ADV:EXPR?"), "CH1+CH1");
    scpi.set("MATH:ADVanced:EXPRession \"ch1*-ch2+sin(ch3)\"");
    EXPECT_EQ(scpi.query("MATH:ADV:EXPR?"), "CH1*-CH2+sin(CH3)");

    for (const char* bad : {"CH1)", "(CH1", "CH1+", "FFT(CH1)", "CH1 + CH2", "Max(Ref1)"}) {
        EXPECT_EQ(scpi.errorOf(std::string("MATH:ADV:EXPR \"") + bad + "\""), -221) << bad;
    }
    std::string nested;
    while (nested.size() < 120) nested += "CH1+(";
    EXPECT_EQ(scpi.errorOf("MATH:ADV:EXPR \"" + nested + "\""), -221) << "too deep";
    EXPECT_EQ(scpi.errorOf("MATH:ADV:EXPR \"" + std::string(127, '1') + "\""), -222);
    EXPECT_EQ(scpi.query("MATH:ADV:EXPR?"), "CH1*-CH2+sin(CH3)");

    scpi.set("MATH:ADV:EXPR \"" + std::string(126, '1') + "\"");
    EXPECT_EQ(scpi.query("MATH:ADV:EXPR?"), std::string(126, '1'));
}

// The math box names the formula that a client sets, without a key pressed on the panel.
TEST(Formula, TheMathBoxNamesARemoteFormula) {
    Instrument scope;
    ScpiClient& scpi = scope.scpi();
    scpi.set("MATH:DISPlay ON;:MATH:TYPe ADVanced");
    EXPECT_TRUE(scope.shows("CH1+CH1"));
    scpi.set("MATH:ADV:EXPR \"CH1*CH2\"");
    EXPECT_TRUE(scope.shows("CH1*CH2", 5s));
}

}  // namespace

namespace {

// The formula editor worked with the keys and the knob alone; a turn of one step clockwise selects the next
// keyword that may follow.
TEST(Formula, TheMathBoxOfAStoppedScopeShowsTheScaleThatTheFormulaChose) {
    Instrument scope;
    scope.press("runstop");
    ASSERT_TRUE(Eventually([&] { return scope.scpi().query("TRIGger:STATe?") == "STOP"; }));
    scope.texts();
    scope.press("math bmenu3");  // Advanced Math, CH1+CH1 of the 0.5 Vpp sine at 100 mV/div
    // The box draws its scale and then the formula. A poll may fall between the two, so the batches are joined.
    std::vector<std::string> drawn;
    EXPECT_TRUE(Eventually(
        [&] {
            const std::vector<std::string> batch = scope.texts();
            drawn.insert(drawn.end(), batch.begin(), batch.end());
            for (std::size_t i = 0; i + 1 < drawn.size(); ++i) {
                if (drawn[i] == "200mV" && drawn[i + 1] == "CH1+CH1") return true;
            }
            return false;
        },
        5s))
        << ::testing::PrintToString(drawn);
}

TEST(Formula, TheEditorBuildsAFormulaFromKeysAlone) {
    Instrument scope({.script = {"signal CH1 sine freq=1e3 vpp=2", "signal CH2 triangle freq=2e3 vpp=1"}});
    ScpiClient& scpi = scope.scpi();
    scope.press("ch2 math bmenu3 rmenu1");
    ASSERT_TRUE(scope.shows("Press 'Select' when mathematics picked up by 'VARIABLE'."));
    scope.press("rmenu3");  // clear: "+" stays selected, as the empty formula allows a sign
    scope.press("select");  // +
    scope.press("select");  // CH1, the first keyword after a sign
    scope.turn("variable", 1);
    scope.turn("variable", 1);
    scope.press("select");  // *
    scope.turn("variable", 1);
    scope.press("select");  // CH2
    ASSERT_TRUE(scope.shows("+CH1*CH2"));
    scope.press("rmenu1");  // apply
    ASSERT_TRUE(Eventually([&] { return scpi.query("MATH:ADV:EXPR?") == "+CH1*CH2"; }));

    // The math trace under the cursors agrees with the product of the channels there.
    scpi.set("CURS:MOD H;:CURS:H1P -3E-5;:CURS:H2P 2E-5");
    for (const char* position : {"CURS:V1P?", "CURS:V2P?"}) {
        const auto read = [&](const char* source) {
            scpi.set(std::string("CURS:SOUR ") + source);
            return scpi.number(position);
        };
        double product = 0, math = 0;
        EXPECT_TRUE(Eventually([&] {
            product = read("CH1") * read("CH2");
            math = read("MATH");
            // A code of the math trace at its scale, and a code of noise on each channel.
            return std::abs(math - product) < 0.02;
        })) << position
            << ": math " << math << ", product " << product;
    }
}

// The editor's window: its frame between the labels, and a point that the second line of the formula's box covers
// and the one-line layout leaves to the keyword grid.
constexpr int FrameX = 95, FrameY = 300;
constexpr int SecondLineX = 440, SecondLineY = 95;
constexpr Rgb EditorFrame{66, 65, 66}, White{255, 255, 255};  // as the 16-bit screen shows them

TEST(Formula, TheEditorWindowGoesOnceItsFormulaIsAppliedAndFollowsTheFormulasLength) {
    Instrument scope;
    ScpiClient& scpi = scope.scpi();
    const auto pixel = [&](int x, int y) { return scope.screenshot().at(x, y); };
    const std::string longFormula = "CH1+CH2+CH1+CH2+CH1+CH2+CH1+CH2+CH1+CH2+CH1+CH2+CH1+CH2+CH1+CH2";  // 63 characters
    scpi.set("MATH:ADV:EXPR \"" + longFormula + "\"");
    ASSERT_TRUE(Eventually([&] { return scpi.query("MATH:ADV:EXPR?") == longFormula; }));
    scope.press("math bmenu3 rmenu1");
    ASSERT_TRUE(scope.shows("Press 'Select' when mathematics picked up by 'VARIABLE'."));
    EXPECT_TRUE(Eventually([&] { return pixel(FrameX, FrameY) == EditorFrame; }));
    EXPECT_TRUE(Eventually([&] { return pixel(SecondLineX, SecondLineY) == White; })) << "two lines";
    scope.press("rmenu2");  // backspace twice: the formula fits on one line again
    scope.press("rmenu2");
    EXPECT_TRUE(Eventually([&] { return pixel(SecondLineX, SecondLineY) != White; })) << "one line";

    scope.press("rmenu1");  // apply: the window goes with the edit menu
    ASSERT_TRUE(Eventually([&] { return scpi.query("MATH:ADV:EXPR?") == longFormula.substr(0, 59); }));
    EXPECT_TRUE(Eventually([&] { return pixel(FrameX, FrameY) != EditorFrame; }));
    scope.press("rmenu1");  // and comes back with it
    EXPECT_TRUE(Eventually([&] { return pixel(FrameX, FrameY) == EditorFrame; }));
}

}  // namespace

namespace {

// A cursor readout as a number; none while it shows " ---".
std::optional<double> Reading(ScpiClient& scpi, const std::string& query) {
    const std::string text = scpi.query(query);
    char* end = nullptr;
    const double value = std::strtod(text.c_str(), &end);
    if (end == text.c_str()) return std::nullopt;
    return value;
}

// The value of a source under one of the time cursors.
std::optional<double> ValueUnder(ScpiClient& scpi, const char* source, int cursor) {
    scpi.set(std::string("CURS:SOUR ") + source);
    return Reading(scpi, cursor == 1 ? "CURS:V1P?" : "CURS:V2P?");
}

struct FunctionCase {
    const char* formula;
    double (*expected)(double volts);
};

constexpr double Degrees = 180 / std::numbers::pi;

const std::vector<FunctionCase> Functions{
    {"log(CH1)", [](double v) { return std::log10(v); }},
    {"ln(CH1)", [](double v) { return std::log(v); }},
    {"Exp(CH1)", [](double v) { return std::exp(v); }},
    {"Sqrt(CH1)", [](double v) { return std::sqrt(v); }},
    {"Abs(CH1)", [](double v) { return std::abs(v); }},
    {"Rad(CH1)", [](double v) { return v / Degrees; }},
    {"Deg(CH1)", [](double v) { return v * Degrees; }},
    {"sin(CH1)", [](double v) { return std::sin(v); }},
    {"cos(CH1)", [](double v) { return std::cos(v); }},
    {"tan(CH1)", [](double v) { return std::tan(v); }},
    {"asin(CH1)", [](double v) { return std::asin(v) * Degrees; }},
    {"acos(CH1)", [](double v) { return std::acos(v) * Degrees; }},
    {"atan(CH1)", [](double v) { return std::atan(v) * Degrees; }},
    {"CH1*CH2-CH1/CH2", nullptr},
};

constexpr double ChannelCode = 0.2 / 25;  // volts, at 200 mV a division

// The math waveform under both cursors agrees with the function of CH1 (and CH2) read under the same cursors, within
// two codes of the math scale and what two codes of the channels make of the function.
testing::AssertionResult FunctionAgrees(ScpiClient& scpi, const FunctionCase& function) {
    scpi.set(std::string("MATH:ADV:EXPR \"") + function.formula + "\"");
    std::string last;
    const auto agrees = [&] {
        for (int cursor : {1, 2}) {
            const auto v1 = ValueUnder(scpi, "CH1", cursor), v2 = ValueUnder(scpi, "CH2", cursor);
            const auto math = ValueUnder(scpi, "MATH", cursor);
            if (!v1 || !v2 || !math) {
                last = std::string("no reading of ") +
                       (!v1   ? "CH1"
                        : !v2 ? "CH2"
                              : "math") +
                       " under cursor " + std::to_string(cursor);
                return false;
            }
            const auto f = [&](double a, double b) { return function.expected ? function.expected(a) : a * b - a / b; };
            const double expected = f(*v1, *v2);
            const double spread = std::max({std::abs(f(*v1 + 2 * ChannelCode, *v2) - expected),
                                            std::abs(f(*v1 - 2 * ChannelCode, *v2) - expected),
                                            std::abs(f(*v1, *v2 + 2 * ChannelCode) - expected),
                                            std::abs(f(*v1, *v2 - 2 * ChannelCode) - expected)});
            const double tolerance = 2 * scpi.number("MATH:VERT:SCA?") / 25 + spread;
            if (std::abs(*math - expected) > tolerance) {
                last = "cursor " + std::to_string(cursor) + ": math " + std::to_string(*math) + ", expected " +
                       std::to_string(expected) + " +- " + std::to_string(tolerance);
                return false;
            }
        }
        return true;
    };
    if (Eventually(agrees, 20s)) return testing::AssertionSuccess();
    return testing::AssertionFailure() << function.formula << ": " << last;
}

TEST(Formula, EveryFunctionAgreesWithItsSourceRunningStoppedAndZoomed) {
    // CH1 stays within the domain of every function: 0.3 to 0.7 V.
    Instrument scope({.script = {"signal CH1 sine freq=1e3 vpp=0.4 offset=0.5",
                                 "signal CH2 triangle freq=2e3 vpp=0.3 offset=0.45"}});
    ScpiClient& scpi = scope.scpi();
    scpi.set("CHAN1:SCAL 0.2;:CHAN2:SCAL 0.2;:CHAN2:DISP ON;:TRIG:LEV 0.5");
    scpi.set("MATH:DISP ON;:MATH:TYP ADV;:CURS:MOD H;:CURS:H1P -3E-5;:CURS:H2P 4E-5");
    for (const FunctionCase& function : Functions) EXPECT_TRUE(FunctionAgrees(scpi, function)) << "running";

    scope.press("runstop");
    ASSERT_TRUE(Eventually([&] { return scope.sim("leds").find('7') != std::string::npos; }));
    for (const FunctionCase& function : Functions) EXPECT_TRUE(FunctionAgrees(scpi, function)) << "stopped";
    scope.press("runstop");

    scope.press("zoom");
    ASSERT_TRUE(scope.shows("Zoom Position"));
    scpi.set("CURS:MOD H;:CURS:H1P -1E-5;:CURS:H2P 2E-5");  // the zoom window's own cursors
    for (const FunctionCase& function : Functions) EXPECT_TRUE(FunctionAgrees(scpi, function)) << "zoomed";
}

// A formula of a channel alone reads the channel's volts through its probe: the trace and its scale both count the
// probe's attenuation once.
TEST(Formula, AChannelAloneReadsThroughItsProbe) {
    Instrument scope({.script = {"signal CH1 sine freq=1e3 vpp=0.4 offset=0.5",
                                 "signal CH2 triangle freq=2e3 vpp=0.3 offset=0.45"}});
    ScpiClient& scpi = scope.scpi();
    scpi.set("CHAN1:SCAL 0.2;:CHAN1:PROB:RAT 10;:CHAN2:DISP ON;:TRIG:LEV 5");
    scpi.set("MATH:DISP ON;:MATH:TYP ADV;:CURS:MOD H;:CURS:H1P -3E-5;:CURS:H2P 4E-5");
    EXPECT_TRUE(FunctionAgrees(scpi, {"CH1", [](double v) { return v; }}));
}

// The integral of a level grows by the level a second.
TEST(Formula, TheIntegralOfALevelGrowsWithTime) {
    Instrument scope({.script = {"signal CH1 dc offset=0.3"}});
    ScpiClient& scpi = scope.scpi();
    scpi.set("MATH:DISP ON;:MATH:TYP ADV;:CURS:MOD H");
    scpi.set("MATH:ADV:EXPR \"Intg(CH1)\"");
    const double seconds = 50e-6;  // between the cursors at 10 us a division
    std::optional<double> level, delta;
    EXPECT_TRUE(Eventually([&] {
        level = ValueUnder(scpi, "CH1", 1);
        scpi.set("CURS:SOUR MATH");
        delta = Reading(scpi, "CURS:VDEL?");
        return delta && level && std::abs(*delta - *level * seconds) < *level * seconds * 0.05;
    })) << "CH1 "
        << level.value_or(0) << ", math difference " << delta.value_or(0);
}

}  // namespace
