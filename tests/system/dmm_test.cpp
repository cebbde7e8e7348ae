// The multimeter on the running program: the bench's leads, the readings over DMM:*, the ranges and the interlock.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <vector>

#include "base/text.h"
#include "system/instrument.h"

namespace {

struct Case {
    const char* mode;
    const char* quantity;
    double lowest, highest;  // of the bench value
    double toReading;        // bench value to the reply's unit
    double resolution;       // of the reply, in its unit
};

// The reply of DMM:VALue? once it is within `tolerance` of `expected`.
bool Reads(Instrument& scope, double expected, double tolerance) {
    return Eventually(
        [&] {
            const std::string reply = scope.scpi().query("DMM:VALue?");
            char* end = nullptr;
            const double value = std::strtod(reply.c_str(), &end);
            return end != reply.c_str() && std::abs(value - expected) <= tolerance;
        },
        20s);
}

// The number that the meter window shows in its large digits, read back from the picture; empty without one.
std::string ShownDigits(const Picture& screen, int windowY = 31) {
    constexpr int WindowX = 51, Pitch = 35, DigitY = 25, PointY = 63, Narrow = 30, Sign = 35;
    // Middles of the segments a to g of a 26 x 43 digit.
    constexpr std::array<std::pair<int, int>, 7> Segments{
        {{13, 1}, {24, 10}, {24, 31}, {13, 41}, {1, 31}, {1, 10}, {13, 20}}};
    constexpr std::array<const char*, 10> Lit{"abcdef", "bc",     "abdeg", "abcdg",   "bcfg",
                                              "acdfg",  "acdefg", "abc",   "abcdefg", "abcdfg"};
    const auto lit = [&](int x, int y) { return screen.at(WindowX + x, windowY + y) == Rgb{0, 255, 0}; };
    std::string text;
    int shift = 0;
    if (lit(12, 46)) {
        text += '-';
        shift += Sign;
    }
    for (int p = static_cast<int>(text.size()); p < 15; ++p) {
        const int x = Pitch * (p + 1) - shift;
        // A point stands left of where the next digit would be, so it is looked for first.
        if (lit(x - 3, PointY + 2)) {
            text += '.';
            shift += Narrow;
            continue;
        }
        std::string segments;
        for (int n = 0; n < 7; ++n)
            if (lit(x + Segments[n].first, DigitY + Segments[n].second)) segments += static_cast<char>('a' + n);
        if (segments.empty()) break;
        const auto digit = std::ranges::find(Lit, segments);
        if (digit == Lit.end()) return {};
        text += static_cast<char>('0' + (digit - Lit.begin()));
    }
    return text;
}

// Whether the digits are the reply, give or take the function's unit prefix.
bool DigitsAgree(const std::string& digits, double reply, double resolution) {
    char* end = nullptr;
    const double shown = std::strtod(digits.c_str(), &end);
    if (digits.empty() || end != digits.c_str() + digits.size()) return false;
    for (const double unit : {1e-3, 1.0, 1e3, 1e6})
        if (std::abs(shown * unit - reply) <= resolution * 1.01) return true;
    return false;
}

class Multimeter : public ::testing::Test {
protected:
    Instrument scope{{.speed = 4}};
    void SetUp() override { scope.scpi().set("DMM:STATe ON"); }
};

TEST_F(Multimeter, ReadsRandomInputsInEveryFunction) {
    // Within each range of each function, reached by auto-ranging; the reply is in V, A or ohm.
    const Case cases[] = {
        {"DCV", "dcv", -4.5, 4.5, 1, 0.0011},    {"DCV", "dcv", 6, 45, 1, 0.011},
        {"DCV", "dcv", -450, -60, 1, 0.11},      {"DCV", "dcv", 600, 950, 1, 1.1},
        {"ACV", "acv", 0.5, 4.5, 1, 0.0011},     {"ACV", "acv", 6, 45, 1, 0.011},
        {"ACV", "acv", 60, 700, 1, 0.11},        {"DCMV", "dcmv", -0.045, 0.045, 1, 2e-5},
        {"DCMV", "dcmv", -0.45, -0.06, 1, 2e-4}, {"ACMV", "acmv", 0.005, 0.045, 1, 2e-5},
        {"ACMV", "acmv", 0.06, 0.45, 1, 2e-4},   {"DCMA", "dcma", -0.045, 0.045, 1, 2e-5},
        {"DCMA", "dcma", 0.06, 0.45, 1, 2e-4},   {"ACMA", "acma", 0.001, 0.045, 1, 2e-5},
        {"ACMA", "acma", 0.06, 0.45, 1, 2e-4},   {"DCA", "dca", -9, 9, 1, 0.0011},
        {"ACA", "aca", 0.5, 9, 1, 0.0011},       {"OHM", "ohm", 5, 45, 1, 0.011},
        {"OHM", "ohm", 60, 450, 1, 0.11},        {"OHM", "ohm", 600, 4500, 1, 1.1},
        {"OHM", "ohm", 6e3, 45e3, 1, 11},        {"OHM", "ohm", 6e4, 4.5e5, 1, 110},
        {"OHM", "ohm", 6e5, 4.5e6, 1, 1100},     {"OHM", "ohm", 7e6, 45e6, 1, 11000},
        {"DIODE", "diode", 0.3, 2, 1, 0.011},    {"BEEP", "ohm", 0.5, 14, 1, 0.11},
    };
    std::mt19937 random(19);
    for (const Case& c : cases) {
        const double value = std::uniform_real_distribution(c.lowest, c.highest)(random);
        scope.sim("signal DMM dcv value=0");
        // The last function may still read above 5 V, which keeps it until the reading falls.
        ASSERT_TRUE(Eventually([&] { return scope.scpi().errorOf(std::string("DMM:MODe ") + c.mode) == 0; })) << c.mode;
        scope.sim(std::string("signal DMM ") + c.quantity + " value=" + std::to_string(value));
        EXPECT_TRUE(Reads(scope, value * c.toReading, c.resolution))
            << c.mode << " " << value << " read " << scope.scpi().query("DMM:VALue?");
        const double reply = std::strtod(scope.scpi().query("DMM:VALue?").c_str(), nullptr);
        EXPECT_TRUE(Eventually([&] { return DigitsAgree(ShownDigits(scope.screenshot()), reply, c.resolution); }, 5s))
            << c.mode << " shows " << ShownDigits(scope.screenshot()) << " for " << reply;
    }
}

TEST_F(Multimeter, TheDefaultSetupClosesIt) {
    ASSERT_EQ(scope.scpi().query("DMM:STATe?"), "ON");
    scope.press("default");
    EXPECT_TRUE(Eventually([&] { return scope.scpi().query("DMM:STATe?") == "OFF"; }));
    EXPECT_TRUE(Eventually([&] { return ShownDigits(scope.screenshot()).empty(); }));
}

TEST_F(Multimeter, ContinuityBeepsBelowFifteenOhms) {
    scope.sim("signal DMM ohm value=0");
    scope.scpi().set("DMM:MODe BEEP");
    scope.sim("signal DMM ohm value=8.5");
    EXPECT_TRUE(Reads(scope, 8.5, 0.11));
    EXPECT_TRUE(Eventually([&] { return scope.sim("dmm").find("beeper=on") != std::string::npos; }));
    scope.sim("signal DMM ohm value=20");
    EXPECT_TRUE(Eventually([&] { return scope.sim("dmm").find("beeper=off") != std::string::npos; }));
}

TEST_F(Multimeter, ReadsThermocouplesInBothUnits) {
    struct Point {
        const char* type;
        double celsius, millivolts;  // from the published tables, to 0.001 mV
        double perMicrovolt;         // degrees that 0.001 mV is worth there
    };
    constexpr Point points[] = {
        {"TYPEB", 1000, 4.834, 0.13}, {"TYPEE", 100, 6.319, 0.016},   {"TYPEJ", 100, 5.269, 0.02},
        {"TYPEK", 100, 4.096, 0.025}, {"TYPEK", -100, -3.554, 0.032}, {"TYPEN", 100, 2.774, 0.033},
        {"TYPER", 100, 0.647, 0.14},  {"TYPES", 1000, 9.587, 0.09},   {"TYPET", -200, -5.603, 0.07},
    };
    scope.scpi().set("DMM:MODe TEMPerature");
    scope.scpi().set("DMM:TEMPerature:SIM 0");
    for (const Point& p : points) {
        scope.scpi().set("DMM:TEMPerature:UNITs Celsius");
        scope.scpi().set(std::string("DMM:TEMPerature:TYPe ") + p.type);
        scope.sim("signal DMM tc value=" + std::to_string(p.millivolts));
        // The last digit of the text is a hundredth of a degree.
        EXPECT_TRUE(Reads(scope, p.celsius, p.perMicrovolt / 2 + 0.011))
            << p.type << " read " << scope.scpi().query("DMM:VALue?");
        scope.scpi().set("DMM:TEMPerature:UNITs Fahrenheit");
        EXPECT_TRUE(Reads(scope, p.celsius * 1.8 + 32, (p.perMicrovolt / 2) * 1.8 + 0.011))
            << p.type << " read " << scope.scpi().query("DMM:VALue?");
    }
    scope.scpi().set("DMM:TEMPerature:UNITs Celsius");
    scope.scpi().set("DMM:TEMPerature:TYPe TYPEK");
    scope.sim("signal DMM tc value=4.096");
    EXPECT_TRUE(Eventually([&] { return ShownDigits(scope.screenshot()) == "100.00"; }))
        << ShownDigits(scope.screenshot());
    scope.scpi().set("DMM:TEMPerature:UNITs Fahrenheit");
    scope.scpi().set("DMM:TEMPerature:SIM 150");
    EXPECT_EQ(scope.scpi().query("DMM:TEMPerature:SIM?"), "122.0");
}

TEST_F(Multimeter, AutoRangesUpShowsOverloadInAFixedRangeAndGuardsTheFunction) {
    scope.scpi().set("DMM:MODe DCV");
    scope.sim("signal DMM dcv value=1");
    EXPECT_TRUE(Reads(scope, 1, 0.0011));
    scope.sim("signal DMM dcv value=120");
    EXPECT_TRUE(Reads(scope, 120, 0.11));
    EXPECT_EQ(scope.sim("dmm").substr(0, 12), "setup=DCV3 b");
    EXPECT_TRUE(Eventually([&] { return ShownDigits(scope.screenshot()) == "120.0"; }))
        << ShownDigits(scope.screenshot());

    // In a split view the window stands below the overview.
    scope.scpi().set("MATH:TYPe FFT;:MATH:DISPlay ON");
    EXPECT_TRUE(Eventually([&] { return ShownDigits(scope.screenshot(), 110) == "120.0"; }))
        << ShownDigits(scope.screenshot(), 110);
    scope.scpi().set("MATH:DISPlay OFF");

    // Above 5 V the function stays, from either sign.
    for (const char* volts : {"12", "-12"}) {
        scope.sim(std::string("signal DMM dcv value=") + volts);
        EXPECT_TRUE(Reads(scope, std::atof(volts), 0.011));
        EXPECT_EQ(scope.scpi().errorOf("DMM:MODe OHM"), -222);
        EXPECT_EQ(scope.scpi().query("DMM:MODe?"), "DCV");
    }
    // The knob on the function list refuses it with a message.
    scope.press("option bmenu4 bmenu2 rmenu1");
    scope.texts();
    scope.turn("variable", 1);
    EXPECT_TRUE(scope.shows("Measure value out of range!"));
    EXPECT_EQ(scope.scpi().query("DMM:MODe?"), "DCV");

    scope.scpi().set("DMM:MODe:RANGe 5");
    EXPECT_EQ(scope.scpi().errorOf("DMM:MODe:RANGe 0.5"), -221);
    EXPECT_TRUE(Eventually([&] { return scope.scpi().query("DMM:VALue?") == "-OL"; }));
    scope.sim("signal DMM dcv value=12");
    EXPECT_TRUE(Eventually([&] { return scope.scpi().query("DMM:VALue?") == "OL"; }));
    EXPECT_EQ(scope.scpi().query("DMM:MODe:RANGe?"), "5.000E+00");
}

TEST(MultimeterOption, IsRefusedWhenTheBoardHasNone) {
    Instrument scope({.script = {"option multimeter absent"}});
    EXPECT_EQ(scope.scpi().errorOf("DMM:STATe ON"), -240);
    // The list of fitted modules leaves it out, and keeps the order of the others.
    const std::string fitted = scope.scpi().query("OPTION?");
    EXPECT_EQ(fitted.find("DMM;"), std::string::npos) << fitted;
    EXPECT_NE(fitted.find("AWG;Power Supply;"), std::string::npos) << fitted;
}

TEST(MultimeterOption, TheFittedModulesAreListedInOrder) {
    Instrument scope({.script = {"probe insert 16"}});
    std::string la;
    ASSERT_TRUE(Eventually([&] { return (la = scope.scpi().query("OPTION:LA?")).starts_with("Mivra,16,V"); })) << la;
    const std::string fitted = scope.scpi().query("OPTION?");
    EXPECT_EQ(fitted, "Logic Analyzer 16;AWG;DMM;Power Supply;");
    // The last of its fields is a digit a digital channel, D15 first.
    scope.scpi().set("D0:DISPlay ON");
    const std::string shown = scope.scpi().query("OPTION:LA?");
    EXPECT_TRUE(shown.ends_with(",0000000000000001")) << shown;
}

}  // namespace

namespace {

// The longest that a step of the meter's calibration or check may take on a slow machine, the whole run well under
// the test's time limit.
constexpr auto MeterProcedure = 240s;

// The meter's calibration page, at the service level.
void OpenMeterCalibration(Instrument& scope) {
    // The sequence toggles the run. Whether the instrument runs after a restart depends on whether the last change
    // was saved before the power went, so it is made to run first: the sequence must stop it.
    const auto running = [&] {
        const std::string lit = FirstLeds(scope);  // the words point into it
        const auto words = SplitWords(lit);
        return std::ranges::find(words, std::string_view("6")) != words.end();
    };
    scope.scpi().set("RUN");
    ASSERT_TRUE(Eventually(running)) << FirstLeds(scope);
    scope.press("ch1 clearmenu ch1 rmenu5 rmenu4 rmenu3 rmenu2 rmenu1 rmenu2 rmenu3");
    ASSERT_TRUE(Eventually([&] { return !running(); })) << FirstLeds(scope);
    scope.press("utility bmenu2 rmenu5 rmenu5 rmenu5 rmenu5 rmenu3");
}

// Runs the check test through both cable changes; the rows of the report, or none.
std::vector<std::string> CheckTest(Instrument& scope) {
    OpenMeterCalibration(scope);
    scope.texts();
    scope.press("rmenu4");
    for (const auto& [from, to] : {std::pair{"V", "mA"}, std::pair{"mA", "A"}}) {
        if (!scope.shows(Format("Change the cable from %s to %s", from, to), MeterProcedure)) {
            ADD_FAILURE() << "no prompt to move the cable to " << to;
            return {};
        }
        scope.sim(std::string("serial calibrator cable=") + to);
        scope.press("rmenu4");
    }
    const std::string path = scope.path("/home/dso/DMM_REPORT.csv");
    if (!Eventually([&] { return std::ifstream(path).good(); }, MeterProcedure)) return {};
    std::ifstream report(path);
    std::vector<std::string> rows;
    for (std::string line; std::getline(report, line);) rows.push_back(line);
    return rows;
}

// Entered with the meter on, the screen comes at once, with the verdict of the last run from its marker.
TEST(MultimeterCalibration, TheScreenOpensWithTheMeterOnAndTellsTheLastVerdict) {
    Instrument scope({.speed = 4, .script = {"serial calibrator"}});
    scope.scpi().set("DMM:STATe ON");
    scope.texts();
    OpenMeterCalibration(scope);
    EXPECT_TRUE(scope.shows("DMMCal"));
    EXPECT_TRUE(scope.shows("ERROR"));
    EXPECT_EQ(scope.scpi().query("DMM:STATe?"), "OFF");
}

TEST(MultimeterCheckTest, PassesAgainstTheCalibratorAndReportsEveryPoint) {
    Instrument scope({.speed = 40, .script = {"serial calibrator"}});
    const std::vector<std::string> rows = CheckTest(scope);
    ASSERT_EQ(rows.size(), 4u + 147u);
    EXPECT_TRUE(rows[0].starts_with("DMM REPORT,,,DATE:,"));
    EXPECT_EQ(rows[4], "OHM,50,OHM,,,10.000,,0.000,PASS");
    EXPECT_EQ(std::ranges::count_if(rows, [](const std::string& row) { return row.ends_with(",PASS"); }), 147);
    EXPECT_TRUE(scope.shows("PASS"));
    EXPECT_TRUE(std::ifstream(scope.path("/home/dso/Disk/DMMCalPass")).good());
}

// At the factory level the check runs without a calibrator: nothing answers, and the waits give up at once. While
// it runs, a press of the greyed Auto key starts no second procedure on the calibrator.
TEST(MultimeterCheckTest, RunsWithoutACalibratorAtTheFactoryLevel) {
    Instrument scope({.speed = 40, .script = {"serial silent"}});
    scope.press(
        "ch1 clearmenu ch1 rmenu5 rmenu5 rmenu4 rmenu4 rmenu3 rmenu3 rmenu2 rmenu2 rmenu1 rmenu1 rmenu5 rmenu1");
    scope.press("utility bmenu2 rmenu5 rmenu5 rmenu5 rmenu5 rmenu3");
    scope.texts();
    scope.press("rmenu4");
    EXPECT_TRUE(scope.shows("Check Stop"));
    EXPECT_FALSE(scope.shows("No calibrator answers", 2s));
    scope.press("rmenu1");
    EXPECT_FALSE(scope.shows("Auto Stop", 1s));
    EXPECT_TRUE(scope.shows("Check Stop"));
    scope.press("rmenu4");
    EXPECT_TRUE(scope.shows("Check test"));
}

TEST(MultimeterCheckTest, AGainErrorOfOnePercentFails) {
    Instrument scope({.speed = 40, .script = {"serial calibrator", "fault DMM gain=1.01"}});
    const std::vector<std::string> rows = CheckTest(scope);
    ASSERT_EQ(rows.size(), 4u + 147u);
    // 1 % is beyond the tolerances of the DC and resistance rows, and within those of the AC rows.
    EXPECT_EQ(std::ranges::count_if(rows, [](const std::string& row) { return row.ends_with(",FAIL"); }), 18 + 36 + 18);
    EXPECT_TRUE(scope.shows("ERROR"));
    // The screen lists the ranges that failed, by name.
    EXPECT_TRUE(scope.shows("DCV_500V"));
    EXPECT_FALSE(std::ifstream(scope.path("/home/dso/Disk/DMMCalPass")).good());
}

}  // namespace

namespace {

std::string FileBytes(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), {}};
}

// Runs the automatic calibration through both cable changes; false when it does not write the calibration file.
bool AutoCalibrate(Instrument& scope) {
    const std::string path = scope.path("/home/dso/DMMCAL.dat");
    std::filesystem::remove(path);
    OpenMeterCalibration(scope);
    scope.texts();
    scope.press("rmenu1");
    for (const auto& [from, to] : {std::pair{"V", "mA"}, std::pair{"mA", "A"}}) {
        if (!scope.shows(Format("Change the cable from %s to %s", from, to), MeterProcedure)) {
            ADD_FAILURE() << "no prompt to move the cable to " << to;
            return false;
        }
        scope.sim(std::string("serial calibrator cable=") + to);
        scope.press("rmenu4");
    }
    return Eventually([&] { return std::filesystem::exists(path); }, MeterProcedure);
}

TEST(MultimeterCalibration, AutoRepairsAGainErrorAndTheConstantsHoldAfterARestart) {
    Instrument scope({.speed = 40, .script = {"serial calibrator", "fault DMM gain=1.01"}});
    scope.texts();
    ASSERT_TRUE(AutoCalibrate(scope));
    // Each function is checked right after its calibration: the run ends with the check's verdict and report.
    EXPECT_TRUE(scope.shows("PASS"));
    std::ifstream report(scope.path("/home/dso/DMM_REPORT.csv"));
    int passed = 0;
    for (std::string line; std::getline(report, line);) passed += line.ends_with(",PASS") ? 1 : 0;
    EXPECT_EQ(passed, 147);
    scope.stop();
    scope.start();
    scope.sim("serial calibrator cable=V");
    const std::vector<std::string> rows = CheckTest(scope);
    ASSERT_EQ(rows.size(), 4u + 147u);
    EXPECT_EQ(std::ranges::count_if(rows, [](const std::string& row) { return row.ends_with(",PASS"); }), 147);
    for (const auto& row : rows)
        if (row.ends_with(",FAIL")) ADD_FAILURE() << row;
    EXPECT_TRUE(scope.shows("PASS"));
}

TEST(MultimeterCalibration, KeysOtherThanNextAreRefusedDuringARun) {
    Instrument scope({.speed = 40, .script = {"serial calibrator"}});
    OpenMeterCalibration(scope);
    const auto shipped = FileBytes(scope.path("/home/dso/DMMCAL.dat"));
    scope.press("rmenu1");
    // The calibrator hears more than the identification once the run drives it.
    ASSERT_TRUE(Eventually([&] { return std::atoi(scope.sim("serial").substr(11).c_str()) > 4; }));
    // Go Back and a front-panel key are refused with the out-of-range message; Next stops the run.
    for (const char* key : {"rmenu5", "ch2", "rmenu1"}) {
        scope.texts();
        scope.press(key);
        EXPECT_TRUE(scope.shows("Measure value out of range!")) << key;
    }
    scope.press("rmenu4");
    // Stopped, the keys go through again, and the file is as it was.
    scope.texts();
    scope.press("ch2");
    EXPECT_FALSE(scope.shows("Measure value out of range!", 3s));
    EXPECT_EQ(FileBytes(scope.path("/home/dso/DMMCAL.dat")), shipped);
}

}  // namespace

namespace {

// Hand calibration of the 5 V DC point repairs a gain error of that range alone.
TEST(MultimeterCalibration, HandCalibrationOfAPointRepairsItsGain) {
    Instrument scope({.speed = 40, .script = {"serial calibrator", "fault DMM gain=1.01"}});
    const std::string path = scope.path("/home/dso/DMMCAL.dat");
    const auto shipped = FileBytes(path);
    OpenMeterCalibration(scope);
    scope.press("rmenu2");                                         // Hand Cal
    scope.press("rmenu1");                                         // the function list, from AC V
    scope.turn("variable", -1);                                    // DC V
    scope.press("rmenu1 rmenu2");                                  // the point list
    for (int row = 0; row < 4; ++row) scope.turn("variable", -1);  // "5 V"
    scope.press("rmenu2");
    scope.texts();
    scope.press("rmenu3");  // Hand ON
    ASSERT_TRUE(Eventually([&] { return FileBytes(path) != shipped; }, 120s));
    scope.press("rmenu5 rmenu5");  // back to the service menu
    scope.scpi().set("DMM:STATe ON");
    scope.scpi().set("DMM:MODe DCV");
    scope.sim("signal DMM dcv value=3");
    EXPECT_TRUE(Reads(scope, 3.0, 0.002)) << scope.scpi().query("DMM:VALue?");
    // The negative half of the range was not calibrated and keeps the error.
    scope.sim("signal DMM dcv value=-3");
    EXPECT_TRUE(Reads(scope, -3.03, 0.002)) << scope.scpi().query("DMM:VALue?");
}

}  // namespace
