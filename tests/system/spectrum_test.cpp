// The spectrum view on the running instrument: its grid, its four traces in their colours, the detectors, and the
// stopped spectrum that follows a changed grid.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "system/channel_trace.h"

namespace {

// Code 128 on row 218, two rows a code, 0 dB at the default position of 75.
constexpr int FirstRow = 19, LastRow = 396;
constexpr double CentreRow = 218, RowsPerCode = 2;
constexpr double ZeroDbCode = 128 + 75;
double CodeAt(int row) { return 128 + (CentreRow - row) / RowsPerCode; }

// The colours of the traces: normal, the two holds, average.
bool IsNormalColour(Rgb p) { return p.red > 200 && p.green > 80 && p.green < 0.6 * p.red && p.blue < 90; }
bool IsHoldColour(Rgb p) { return p.red > 200 && p.green > 150 && p.green < 210 && p.blue < 60; }
bool IsAverageColour(Rgb p) { return p.red > 220 && p.green > 200 && p.blue > 180 && p.blue < 235; }
using Colour = bool (*)(Rgb);

struct Peak {
    int x;
    double code;
};

// The highest point of a trace, in the waveform window clear of the scale labels. A thin spike is drawn with gaps,
// so a point counts when the trace goes on within two rows below it.
std::optional<Peak> HighestPoint(const Picture& screen, Colour isTrace) {
    const auto goesOn = [&](int x, int y) {
        return isTrace(screen.at(x, y + 1)) || isTrace(screen.at(x, y + 2)) || isTrace(screen.at(x - 1, y + 1)) ||
               isTrace(screen.at(x + 1, y + 1));
    };
    std::optional<Peak> best;
    for (int x = 100; x < 660; ++x)  // clear of the side menu
        for (int y = FirstRow + 26; y <= LastRow; ++y)
            if (isTrace(screen.at(x, y)) && goesOn(x, y)) {
                if (!best || CodeAt(y) > best->code) best = Peak{x, CodeAt(y)};
                break;
            }
    return best;
}

// The median row of a trace over the left third of the window, where a tone near the centre does not reach.
std::optional<double> FloorCode(const Picture& screen, Colour isTrace) {
    std::vector<double> codes;
    for (int x = 60; x < 260; ++x)
        for (int y = FirstRow + 26; y <= LastRow; ++y)
            if (isTrace(screen.at(x, y))) {
                codes.push_back(CodeAt(y));
                break;
            }
    if (codes.size() < 100) return std::nullopt;
    std::nth_element(codes.begin(), codes.begin() + codes.size() / 2, codes.end());
    return codes[codes.size() / 2];
}

testing::AssertionResult PeaksAt(Instrument& scope, int x, double code, Colour isTrace, double slack = 3) {
    std::optional<Peak> seen;
    if (Eventually(
            [&] {
                seen = HighestPoint(scope.screenshot(), isTrace);
                return seen && std::abs(seen->x - x) <= 2 && std::fabs(seen->code - code) <= slack;
            },
            20s))
        return testing::AssertionSuccess();
    if (!seen) return testing::AssertionFailure() << "no trace";
    return testing::AssertionFailure() << "peak at column " << seen->x << ", code " << seen->code << "; not " << x
                                       << ", " << code;
}

// A sine of 0.5 Vpp is 0.177 V rms, -15.05 dBV.
constexpr double SineDbv = -15.05;
double CodeOfDb(double db) { return ZeroDbCode + db / 10 * 12.5; }
constexpr int CentreColumn = 399;

TEST(Spectrum, CentreSpanRbwAndHolds) {
    Instrument scope({.script = {"signal CH1 sine freq=25e6 vpp=0.5"}});
    scope.press("option bmenu3");
    EXPECT_TRUE(scope.shows("25.00kHz"));  // the RBW of the default span, 25 MHz / 1000
    EXPECT_TRUE(scope.shows("CF: 25.000MHz"));
    EXPECT_TRUE(PeaksAt(scope, CentreColumn, CodeOfDb(SineDbv), IsNormalColour)) << "the centre, in dBV";

    scope.press("bmenu4 rmenu2");  // the span's presets: 1 kHz .. 100 MHz and the full span
    ASSERT_TRUE(scope.shows("Full span"));
    Click(scope, "variable", -5);  // down to 10 MHz, which the span takes
    scope.sim("signal CH1 sine freq=27e6 vpp=0.5");
    constexpr int At27MHz = 24 + 525;
    EXPECT_TRUE(PeaksAt(scope, At27MHz, CodeOfDb(SineDbv), IsNormalColour)) << "27 MHz on a span of 20..30 MHz";
    EXPECT_TRUE(scope.shows("10.00kHz"));  // the RBW follows the span
    EXPECT_TRUE(scope.shows("Span: 10.000MHz"));

    scope.press("bmenu2");
    scope.texts();
    scope.press("rmenu2");  // max hold, shown beside the normal trace and selected: drawn on top
    ASSERT_TRUE(scope.shows("Max Hold"));
    EXPECT_TRUE(PeaksAt(scope, At27MHz, CodeOfDb(SineDbv), IsHoldColour));
    scope.sim("signal CH1 sine freq=27e6 vpp=0.25");  // 6 dB down
    EXPECT_TRUE(PeaksAt(scope, At27MHz, CodeOfDb(SineDbv), IsHoldColour)) << "max hold keeps the higher level";
    scope.press("rmenu1");  // selects the normal trace, drawn on top now, and starts the holds afresh
    EXPECT_TRUE(PeaksAt(scope, At27MHz, CodeOfDb(SineDbv - 6.02), IsNormalColour)) << "the normal trace follows";

    scope.press("rmenu2 rmenu2");  // selects max hold, then hides it
    ASSERT_TRUE(Eventually([&] { return !HighestPoint(scope.screenshot(), IsHoldColour); })) << "max hold hidden";
    scope.press("rmenu3");  // min hold starts from the lower level and keeps it
    EXPECT_TRUE(PeaksAt(scope, At27MHz, CodeOfDb(SineDbv - 6.02), IsHoldColour));
    scope.sim("signal CH1 sine freq=27e6 vpp=0.5");
    EXPECT_TRUE(PeaksAt(scope, At27MHz, CodeOfDb(SineDbv), IsNormalColour));
    EXPECT_TRUE(PeaksAt(scope, At27MHz, CodeOfDb(SineDbv - 6.02), IsHoldColour)) << "min hold keeps the lower level";

    // Select sets a frequency digit by digit, from the digit of the preset taken: the span's 1 MHz digit, one step.
    scope.press("bmenu4 rmenu2 select");
    ASSERT_TRUE(scope.shows("Press \"Go Back\" key to exit."));
    scope.press("rmenu2");
    Click(scope, "variable", 1);
    EXPECT_TRUE(Eventually([&] { return std::abs(std::abs(scope.scpi().number("SA:FREQ:SPAN?") - 10e6) - 1e6) < 1; }))
        << scope.scpi().query("SA:FREQ:SPAN?");
}

TEST(Spectrum, RemoteCommandsDriveTheView) {
    Instrument scope({.script = {"signal CH1 sine freq=27e6 vpp=0.5"}});
    auto& scpi = scope.scpi();
    scpi.set("SA:STAT ON");
    EXPECT_EQ(scpi.query("SA:STAT?"), "ON");
    scpi.set("SA:FREQ:CENT 27e6");
    scpi.set("SA:FREQ:SPAN 10e6");
    EXPECT_NEAR(scpi.number("SA:FREQ:CENT?"), 27e6, 1);
    EXPECT_NEAR(scpi.number("SA:FREQ:SPAN?"), 10e6, 1);
    EXPECT_TRUE(scope.shows("CF: 27.000MHz"));
    EXPECT_TRUE(scope.shows("Span: 10.000MHz"));
    EXPECT_TRUE(scope.shows("10.00kHz")) << "the automatic RBW follows the span";
    EXPECT_TRUE(PeaksAt(scope, CentreColumn, CodeOfDb(SineDbv), IsNormalColour)) << "27 MHz in the middle";

    scpi.set("SA:RBW 5e3");
    EXPECT_EQ(scpi.query("SA:RBW:MOD?"), "MANUAL");
    EXPECT_TRUE(scope.shows("5.000kHz"));
    // A whole number of evaluated points a display point: 4 kHz of 10 MHz is 2.5, which takes 3.
    scpi.set("SA:RBW 4e3");
    EXPECT_NEAR(scpi.number("SA:RBW?"), 10e6 / 3000, 0.5);
    EXPECT_TRUE(scope.shows("3.333kHz"));
    scpi.set("SA:RBW:MOD AUTO");
    EXPECT_TRUE(scope.shows("10.00kHz"));

    scpi.set("SA:UNIT DBM");  // 0.177 V rms into 50 ohms is 13.01 dB above 1 mW
    EXPECT_EQ(scpi.query("SA:UNIT?"), "DBM");
    EXPECT_TRUE(PeaksAt(scope, CentreColumn, CodeOfDb(SineDbv + 13.01), IsNormalColour));
    scpi.set("SA:UNIT DBV");
    EXPECT_TRUE(PeaksAt(scope, CentreColumn, CodeOfDb(SineDbv), IsNormalColour));

    scpi.set("SA:SPECTRUMTrace2 ON");  // max hold
    EXPECT_EQ(scpi.query("SA:SPECTRUMTrace2?"), "ON");
    EXPECT_TRUE(PeaksAt(scope, CentreColumn, CodeOfDb(SineDbv), IsHoldColour));
    scope.sim("signal CH1 sine freq=27e6 vpp=0.25");
    EXPECT_TRUE(PeaksAt(scope, CentreColumn, CodeOfDb(SineDbv), IsHoldColour)) << "max hold keeps the higher level";
    scpi.set("SA:SPECTRUMTrace RESET");
    EXPECT_TRUE(PeaksAt(scope, CentreColumn, CodeOfDb(SineDbv - 6.02), IsHoldColour)) << "a reset starts it afresh";

    EXPECT_NE(scpi.errorOf("SA:SPECTRUMTrace CLEAR"), 0);
    EXPECT_NE(scpi.errorOf("SA:UNIT WATT"), 0);
    EXPECT_NE(scpi.errorOf("SA:DET5 SAMP"), 0);
    scpi.set("SA:STAT OFF");
    EXPECT_EQ(scpi.query("SA:STAT?"), "OFF");
    scpi.set("SA:STAT ON");  // the view comes back with its settings, and its holds start afresh
    EXPECT_TRUE(PeaksAt(scope, CentreColumn, CodeOfDb(SineDbv - 6.02), IsHoldColour));
}

// The spectrum's grid is set up from the settings that come back at power-on, not from the defaults before them.
TEST(Spectrum, TheGridComesBackAfterSwitchingOff) {
    Instrument scope({.script = {"signal CH1 sine freq=27e6 vpp=0.5"}});
    scope.scpi().set("SA:STAT ON");
    scope.scpi().set("SA:FREQ:CENT 27e6");
    scope.scpi().set("SA:FREQ:SPAN 10e6");
    ASSERT_TRUE(PeaksAt(scope, CentreColumn, CodeOfDb(SineDbv), IsNormalColour));
    ASSERT_EQ(scope.stop(), 0);
    scope.start();
    EXPECT_TRUE(scope.shows("Span: 10.000MHz"));
    EXPECT_TRUE(PeaksAt(scope, CentreColumn, CodeOfDb(SineDbv), IsNormalColour)) << "27 MHz in the middle again";
}

// The average trace settles at the level of the tone, drawn in its own colour under the selected trace.
TEST(Spectrum, AverageTraceAndDetectors) {
    Instrument scope({.script = {"signal CH1 sine freq=27e6 vpp=0.5 noise=0.02"}});
    auto& scpi = scope.scpi();
    scpi.set("SA:STAT ON");
    scpi.set("SA:FREQ:CENT 27e6");
    scpi.set("SA:FREQ:SPAN 10e6");
    scpi.set("SA:SPECTRUMTrace4 ON");
    EXPECT_TRUE(PeaksAt(scope, CentreColumn, CodeOfDb(SineDbv), IsAverageColour));

    // Five evaluated points a display point: the peak detectors take the highest and the lowest of the five, which
    // lie well apart on the noise floor, and the sample detector the first, which lies between them.
    scope.texts();
    scpi.set("SA:RBW 2e3");
    ASSERT_TRUE(scope.shows("RBW: 2.000kHz"));
    // The floor of a detector once the screen shows it. The noise makes every spectrum a new picture: the one that
    // was being worked out when the detector changed may still use the one before, and the next one uses the new one.
    const auto floorWith = [&](const char* detector) {
        const auto floorArea = [](const Picture& screen) {
            return screen.crop(60, FirstRow + 26, 200, LastRow - FirstRow - 26);
        };
        scpi.set(std::string("SA:DET1 ") + detector);
        Picture shown = scope.screenshot();
        for (int spectrum = 0; spectrum < 2; ++spectrum) {
            Picture next;
            Eventually([&] { return floorArea(next = scope.screenshot()) != floorArea(shown); });
            shown = std::move(next);
        }
        return FloorCode(shown, IsNormalColour).value_or(0);
    };
    std::array<double, 3> floors{};
    EXPECT_TRUE(Eventually([&] {
        floors = {floorWith("PLUS"), floorWith("SAMP"), floorWith("MINUS")};
        return floors[0] > floors[1] + 2 && floors[1] > floors[2] + 2;
    })) << "+peak "
        << floors[0] << ", sample " << floors[1] << ", -peak " << floors[2];
}

// A stopped spectrum follows a new centre: the held traces are mapped onto the new grid, and the signal no longer
// matters.
TEST(Spectrum, StoppedSpectrumFollowsTheGrid) {
    Instrument scope({.script = {"signal CH1 sine freq=27e6 vpp=0.5"}});
    auto& scpi = scope.scpi();
    scpi.set("SA:STAT ON");
    scpi.set("SA:FREQ:CENT 27e6");
    scpi.set("SA:FREQ:SPAN 10e6");
    EXPECT_TRUE(PeaksAt(scope, CentreColumn, CodeOfDb(SineDbv), IsNormalColour));
    scope.press("runstop");
    ASSERT_TRUE(scope.shows("Stop")) << "the held spectrum is the one from before the signal changes";
    scope.sim("signal CH1 sine freq=29e6 vpp=0.25");
    scpi.set("SA:FREQ:CENT 26e6");  // 27 MHz now lies 1 MHz right of the centre, 75 columns
    EXPECT_TRUE(PeaksAt(scope, CentreColumn + 75, CodeOfDb(SineDbv), IsNormalColour));
    scpi.set("SA:FREQ:SPAN 5e6");  // and 150 columns at half the span
    EXPECT_TRUE(PeaksAt(scope, CentreColumn + 150, CodeOfDb(SineDbv), IsNormalColour, 6));
    scpi.set("SA:UNIT DBM");  // the held levels are drawn again in the new unit
    EXPECT_TRUE(PeaksAt(scope, CentreColumn + 150, CodeOfDb(SineDbv + 13.01), IsNormalColour, 6));
}

// A probe changed while stopped changes what the stored record means: its spectrum is transformed again, also after
// the held traces were drawn on a new grid, and the new levels are what a later grid shows.
TEST(Spectrum, AStoppedSpectrumFollowsAProbeChangedAfterANewGrid) {
    Instrument scope({.script = {"signal CH1 sine freq=27e6 vpp=0.5"}});
    auto& scpi = scope.scpi();
    scpi.set("SA:STAT ON");
    scpi.set("SA:FREQ:CENT 27e6");
    scpi.set("SA:FREQ:SPAN 10e6");
    ASSERT_TRUE(PeaksAt(scope, CentreColumn, CodeOfDb(SineDbv), IsNormalColour));
    scope.press("runstop");
    ASSERT_TRUE(scope.shows("Stop"));
    scope.sim("signal CH1 sine freq=29e6 vpp=0.25");
    scpi.set("SA:FREQ:CENT 26e6");
    ASSERT_TRUE(PeaksAt(scope, CentreColumn + 75, CodeOfDb(SineDbv), IsNormalColour));
    scpi.set("CHANnel1:PROBe:RATio 10");  // ten times the volts: 20 dB up
    EXPECT_TRUE(PeaksAt(scope, CentreColumn + 75, CodeOfDb(SineDbv + 20), IsNormalColour));
    scpi.set("SA:FREQ:CENT 27e6");
    EXPECT_TRUE(PeaksAt(scope, CentreColumn, CodeOfDb(SineDbv + 20), IsNormalColour));
}

// The start and stop keys move one end of the band and keep the other: a preset sets the value and chooses the
// digit that the knob steps, or the digit editor chooses it. The RBW ratio's knob steps one ratio a turn.
TEST(Spectrum, StartStopAndRatioKnobs) {
    Instrument scope({.script = {"signal CH1 sine freq=25e6 vpp=0.5"}});
    scope.press("option bmenu3 bmenu4 rmenu3");  // 12.5 to 37.5 MHz; the start's presets
    scope.texts();
    Click(scope, "variable", -8);  // down to the 10 MHz preset
    EXPECT_TRUE(scope.shows("Span: 27.500MHz"));
    EXPECT_TRUE(scope.shows("RBW: 27.50kHz")) << "the automatic RBW follows the span";
    EXPECT_TRUE(scope.shows("37.50MHz")) << "the stop stays";
    scope.press("rmenu3");  // closes the presets; the knob keeps their digit
    Click(scope, "variable", 1);
    EXPECT_TRUE(scope.shows("20.00MHz"));
    EXPECT_TRUE(scope.shows("Span: 17.500MHz"));

    scope.press("rmenu4 select");  // the stop's digit editor, at the units
    ASSERT_TRUE(scope.shows("Press \"Go Back\" key to exit."));
    scope.press("rmenu1 rmenu1 rmenu1 rmenu1 rmenu1 rmenu1");
    Click(scope, "variable", -1);  // the 1 MHz digit down
    scope.press("rmenu5");
    EXPECT_TRUE(scope.shows("36.50MHz"));
    EXPECT_TRUE(scope.shows("Span: 16.500MHz"));
    EXPECT_TRUE(scope.shows("20.00MHz")) << "the start stays";
    constexpr int At25MHz = 24 + 227;  // 5 MHz of 16.5 over 750 columns
    EXPECT_TRUE(PeaksAt(scope, At25MHz, CodeOfDb(SineDbv), IsNormalColour, 4)) << "the tone stays in place";

    scope.press("bmenu5");  // the ratio key takes the knob while the RBW is automatic
    scope.texts();
    Click(scope, "variable", 1);
    EXPECT_TRUE(scope.shows("RBW: 8.25")) << "span / 2000";
    scope.turn("variable", 3);
    EXPECT_TRUE(scope.shows("RBW: 3.30")) << "span / 5000";
    scope.turn("variable", -3);
    EXPECT_TRUE(scope.shows("RBW: 8.25")) << "one ratio a turn, however fast";
}

// The amplitude menu's knob works on the key last pressed, scale or position; its bottom key opens the menu with the
// knob on the scale again.
TEST(Spectrum, TheAmplitudeKnobWorksOnTheKeyLastPressed) {
    Instrument scope({.script = {"signal CH1 sine freq=25e6 vpp=0.5"}});
    scope.press("option bmenu3 bmenu6 rmenu3");
    scope.texts();
    Click(scope, "variable", 1);
    ASSERT_TRUE(scope.shows("3.04Div")) << "one code of 25 a division up from 75";
    scope.press("bmenu6 bmenu6");  // closes the menu and opens it again
    scope.texts();
    Click(scope, "variable", -1);
    EXPECT_TRUE(scope.shows("10dB"));
    scope.press("rmenu3");
    scope.texts();
    Click(scope, "variable", 1);
    EXPECT_TRUE(scope.shows("3.08Div")) << "the scale's turn left the position where it was";
}

// The knob sets the average count while the average trace is selected, and leaves it once another trace is; the
// detector keys open their lists only for the user's detectors.
TEST(Spectrum, TraceAndDetectorKeysGiveTheKnobItsWork) {
    Instrument scope({.script = {"signal CH1 sine freq=25e6 vpp=0.5"}});
    scope.press("option bmenu3 bmenu2 rmenu4");  // shows the average trace and selects it
    ASSERT_TRUE(scope.shows("16"));
    scope.texts();
    Click(scope, "variable", 1);
    ASSERT_TRUE(scope.shows("32"));
    scope.press("rmenu4");  // hides it again: the normal trace is selected and the knob has nothing to set
    ASSERT_TRUE(Eventually([&] { return scope.scpi().query("SA:SPECTRUMTrace4?") == "OFF"; }));
    scope.texts();
    Click(scope, "variable", 1);
    scope.press("rmenu4");
    EXPECT_TRUE(scope.shows("32")) << "the count stayed where the average trace left it";

    auto& scpi = scope.scpi();
    scope.press("bmenu3");
    ASSERT_EQ(scpi.query("SA:DET1?"), "SAMPLE");
    scope.texts();
    scope.press("rmenu1 rmenu2");  // the user's detectors, and the list of the normal trace's
    ASSERT_TRUE(scope.shows("+Peak"));
    Click(scope, "variable", -1);
    EXPECT_TRUE(Eventually([&] { return scpi.query("SA:DET1?") == "PLUSPEAK"; })) << scpi.query("SA:DET1?");
}

// Peaks of the spectrum view in the linear unit are levels in volts rms.
TEST(Spectrum, PeakSearchInVolts) {
    Instrument scope({.script = {"signal CH1 sine freq=25e6 vpp=0.5"}});
    scope.press("option bmenu3 bmenu6 rmenu1");
    Click(scope, "variable", -1);  // Vrms
    scope.press("rmenu1 rmenu2");
    scope.texts();
    Click(scope, "variable", 6);  // 0.2 V a division: the 0.177 V tone lies 22 codes up
    ASSERT_TRUE(scope.shows("200mV"));
    auto& scpi = scope.scpi();
    scpi.set("SEARCH:TRIGger:TYPe FFTPeak;:SEARCH:STATe ON;:SEARCH:FFTPeak:METHod:MPEak 1");
    // "No.,Frequency,Value;1,2.500000E+07,1.770E-01;"
    double hertz = 0, level = 0;
    EXPECT_TRUE(Eventually([&] {
        const std::string list = scpi.query("SEARCH:FFTPeak:LIST?");
        const auto comma = list.find(',', list.find(';'));
        if (comma == std::string::npos) return false;
        char* end = nullptr;
        hertz = std::strtod(list.c_str() + comma + 1, &end);
        level = *end == ',' ? std::strtod(end + 1, nullptr) : 0;
        return std::fabs(hertz - 25e6) < 30e3 && std::fabs(level - 0.177) < 0.012;
    })) << hertz
        << " Hz, " << level << " V";
}

}  // namespace

namespace {

// Back to the main window by remote: the view gives back what it took over, as its own key does.
TEST(Spectrum, TheMainViewByRemoteGivesBackTheSettings) {
    Instrument scope;
    auto& scpi = scope.scpi();
    const std::string timebase = scpi.query("TIMebase:SCALe?");
    scpi.set("SA:STAT ON");
    ASSERT_EQ(scpi.query("SA:STAT?"), "ON");
    scpi.set("TIMebase:MODe MAIN");
    EXPECT_EQ(scpi.query("SA:STAT?"), "OFF");
    EXPECT_EQ(scpi.query("TIMebase:MODe?"), "MAIN");
    EXPECT_EQ(scpi.query("MATH:DISPlay?"), "OFF") << "math was shown only by the spectrum view";
    EXPECT_EQ(scpi.query("TIMebase:SCALe?"), timebase);
}

// The spectrum menu's last key is the generator's, whose Go Back comes back to the spectrum menu; the traces are saved
// from the Save/Recall menu.
TEST(Spectrum, TheLastKeyOpensTheGeneratorAndItsGoBackReturns) {
    Instrument scope;
    scope.press("option bmenu3");
    ASSERT_TRUE(scope.shows("Span: "));
    scope.texts();
    scope.press("bmenu7");
    EXPECT_TRUE(scope.shows("GEN1 Setup"));
    scope.press("bmenu7");
    EXPECT_TRUE(scope.shows("Detection"));
}

// In the spectrum view the Save/Recall menu's waveform key saves the traces; back in the time view, the channels.
TEST(Spectrum, SaveWaveformSavesTheTracesInTheSpectrumView) {
    Instrument scope;
    scope.press("option bmenu3");
    ASSERT_TRUE(scope.shows("Span: "));
    scope.texts();
    scope.press("saverecall bmenu2");
    EXPECT_TRUE(scope.shows("Trace"));  // the spectrum's own page, which saves a trace
    scope.scpi().set("SA:STAT OFF");
    scope.press("saverecall bmenu2");
    EXPECT_TRUE(scope.shows("From"));
}

}  // namespace

namespace {

// The strip at the left of the spectrum, where the level tag and its legend stand.
int CountInStrip(const Picture& screen, bool (*is)(Rgb)) {
    int count = 0;
    for (int y = FirstRow; y <= LastRow; ++y)
        for (int x = 0; x < 22; ++x) count += is(screen.at(x, y));
    return count;
}

bool IsAmber(Rgb p) { return p.red > 240 && p.green > 150 && p.green < 200 && p.blue < 30; }
bool IsBlack(Rgb p) { return p == Rgb{0, 0, 0}; }
bool IsOrange(Rgb p) { return p.red > 230 && p.green > 100 && p.green < 125 && p.blue > 25 && p.blue < 50; }

}  // namespace

// The level tag is black with an amber letter, and so is the selected trace's entry in its legend.
TEST(Spectrum, TheLevelTagIsBlackWithAnAmberLetter) {
    Instrument scope({.script = {"signal CH1 sine freq=25e6 vpp=0.5"}});
    scope.scpi().set("SA:STATe ON");
    ASSERT_TRUE(scope.shows("CF: 25.000MHz"));
    ASSERT_TRUE(Eventually([&] {
        const Picture screen = scope.screenshot();
        const int amber = CountInStrip(screen, IsAmber);
        return amber > 0 && CountInStrip(screen, IsBlack) > 2 * amber;
    }));
}

// The level labels are drawn before the traces: a noise floor that runs across the rows of a label is drawn over its
// letters as it is beside them.
TEST(Spectrum, TheTracesAreDrawnOverTheLevelLabels) {
    Instrument scope({.script = {"signal CH1 sine freq=25e6 vpp=0.5 noise=0.02"}});
    scope.scpi().set("SA:STATe ON");
    ASSERT_TRUE(scope.shows("-80.00dBV"));
    const auto isWhite = [](Rgb p) { return p.red > 230 && p.green > 230 && p.blue > 230; };
    // The letters of the fifth division's label, and whether the floor crosses their rows beside and over them.
    struct Seen {
        int left = 800, right = -1, top = 480, bottom = -1;
        int traceBeside = 0, traceInside = 0;
    };
    const auto look = [&](const Picture& screen) {
        Seen seen;
        for (int y = 250; y < 290; ++y)
            for (int x = 26; x < 140; ++x)
                if (isWhite(screen.at(x, y))) {
                    seen.left = std::min(seen.left, x), seen.right = std::max(seen.right, x);
                    seen.top = std::min(seen.top, y), seen.bottom = std::max(seen.bottom, y);
                }
        for (int y = seen.top; y <= seen.bottom; ++y) {
            for (int x = 150; x < 650; ++x) seen.traceBeside += IsNormalColour(screen.at(x, y));
            for (int x = seen.left; x <= seen.right; ++x) seen.traceInside += IsNormalColour(screen.at(x, y));
        }
        return seen;
    };
    Seen seen;
    EXPECT_TRUE(Eventually(
        [&] {
            seen = look(scope.screenshot());
            return seen.right - seen.left > 30 && seen.traceBeside > 20 && seen.traceInside > 0;
        },
        20s))
        << "label columns " << seen.left << ".." << seen.right << ", trace beside " << seen.traceBeside << ", over "
        << seen.traceInside;
}

// A trace switched on gets its entry in the legend beside the level tag: an orange box while another is selected.
TEST(Spectrum, TheLegendFollowsTheTracesThatAreOn) {
    Instrument scope;
    scope.scpi().set("SA:STATe ON");
    int before = 0;
    ASSERT_TRUE(Eventually([&] { return (before = CountInStrip(scope.screenshot(), IsOrange)) > 0; }));
    scope.scpi().set("SA:SPECTRUMTrace2 ON");
    EXPECT_TRUE(Eventually([&] { return CountInStrip(scope.screenshot(), IsOrange) > before + 60; }));
}

namespace {

// The Save Waveform key of the spectrum view saves its traces, under a name from the keypad.
TEST(Spectrum, TheSaveKeyWritesTheShownTraces) {
    Instrument scope;
    ScpiClient& scpi = scope.scpi();
    scpi.set("SA:STATe ON");
    scope.texts();
    scope.press("saverecall bmenu2");
    ASSERT_TRUE(scope.shows("Trace"));
    scope.press("rmenu4");
    ASSERT_TRUE(scope.shows("File Name"));
    scope.press("rmenu4");  // the name as suggested
    ASSERT_TRUE(Eventually([&] { return std::ifstream(scope.path("/home/dso/Disk/DS0001.CSV")).good(); }));
    std::ifstream file(scope.path("/home/dso/Disk/DS0001.CSV"));
    std::string line;
    bool columns = false;
    while (std::getline(file, line)) columns = columns || line == "FREQUENCY,NORM,\r";
    EXPECT_TRUE(columns);
}

}  // namespace

namespace {

// Picking a peak in the peak search centres the view on it, and the frequency menu's marker key shows it; the
// remote centre moves the view the same way, and the key shows that frequency then.
TEST(Spectrum, PickingAPeakCentresTheViewOnIt) {
    Instrument scope({.script = {"signal CH1 sine freq=22e6 vpp=0.5"}});
    auto& scpi = scope.scpi();
    scpi.set("SA:STAT ON");
    scope.press("search");  // the peak search of the view
    ASSERT_TRUE(Eventually([&] {
        scope.press("next");
        return scope.shows("22.000MHz", 1s);
    }));
    EXPECT_TRUE(Eventually([&] { return scpi.query("SA:FREQ:CENT?") == "2.200E+07"; })) << scpi.query("SA:FREQ:CENT?");
    EXPECT_TRUE(scope.shows("CF: 22.000MHz"));
    scope.press("option bmenu4");
    EXPECT_TRUE(scope.shows("22.00MHz"));

    scope.texts();
    scpi.set("SA:FREQ:CENT 27e6");
    EXPECT_NEAR(scpi.number("SA:FREQ:CENT?"), 27e6, 1);
    EXPECT_TRUE(scope.shows("CF: 27.000MHz"));
    scpi.set("SA:FREQ:CENT 0");  // the lowest centre, below any peak
    EXPECT_EQ(scpi.number("SA:FREQ:CENT?"), 0);
}

// A trace switched on by remote is selected as its key selects it: the knob sets the averages of the average trace.
// Switching on the trace that is already selected and shown leaves it shown.
TEST(Spectrum, ATraceSwitchedOnByRemoteIsSelected) {
    Instrument scope({.script = {"signal CH1 sine freq=25e6 vpp=0.5"}});
    auto& scpi = scope.scpi();
    scope.press("option bmenu3");
    ASSERT_TRUE(scope.shows("CF: 25.000MHz"));
    scpi.set("SA:SPECTRUMTrace4 ON");
    scope.press("option bmenu2");  // a remote setting closes the menus
    ASSERT_TRUE(scope.shows("16"));
    scope.texts();
    Click(scope, "variable", 1);
    EXPECT_TRUE(scope.shows("32"));
    scpi.set("SA:SPECTRUMTrace4 ON");
    EXPECT_EQ(scpi.query("SA:SPECTRUMTrace4?"), "ON");
}

}  // namespace
