// The math waveform on the running instrument: dual-source math against its sources, and the FFT's levels.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/text.h"
#include "system/channel_trace.h"
#include "system/measurement_replies.h"

namespace {

inline bool IsMathColour(Rgb p) { return p.red > 150 && p.green < 90 && p.blue < 90; }
// Dim where a trace is steep, since each pixel then holds little of it.
inline bool IsDimMathColour(Rgb p) { return p.red > 50 && p.red > 3 * p.green && p.red > 3 * p.blue; }

// Where a waveform window draws its codes.
struct WindowRows {
    int first, last;
    double centreRow;  // of code 128
    double rowsPerCode;
    double codeAt(double row) const { return 128 + (centreRow - row) / rowsPerCode; }
    double rowOf(double code) const { return centreRow - (code - 128) * rowsPerCode; }
};
// Short of the math box at the bottom, whose texts are in the math colour too.
constexpr WindowRows FullWindow{19, 396, 218, 2};
constexpr WindowRows ZoomWindow{115, 398, 259, 1.6};  // below the start frequency

// The middle of a trace's pixels in one column.
std::optional<double> MiddleRow(const Picture& screen, int x, const WindowRows& rows, bool (*isTrace)(Rgb)) {
    int sum = 0, count = 0;
    for (int y = rows.first; y <= rows.last; ++y) {
        if (!isTrace(screen.at(x, y)) || std::abs(y - static_cast<int>(rows.centreRow)) <= 1) continue;
        sum += y;
        ++count;
    }
    if (count == 0 || count > 12) return std::nullopt;  // absent, or a steep stretch that says little
    return double(sum) / count;
}

// Volts at each source from the rows of its trace, and what the math row should be.
using Expected = std::function<double(double v1, double v2)>;

struct Agreement {
    int columns = 0;
    int near = 0;
    double worst = 0;
};

Agreement Compare(const Picture& screen, const WindowRows& rows, double voltsPerDiv, double mathPerDiv,
                  const Expected& expected) {
    Agreement agreement;
    for (int x = 60; x < 640; x += 3) {
        const auto r1 = MiddleRow(screen, x, rows, IsCh1Colour);
        const auto r2 = MiddleRow(screen, x, rows, IsCh2Colour);
        const auto rm = MiddleRow(screen, x, rows, IsMathColour);
        if (!r1 || !r2 || !rm) continue;
        const auto volts = [&](double row) { return (rows.codeAt(row) - 128) / 25 * voltsPerDiv; };
        const double code = 128 + expected(volts(*r1), volts(*r2)) / mathPerDiv * 25;
        if (code < 5 || code > 250) continue;
        const double error = std::fabs(rows.rowOf(code) - *rm);
        ++agreement.columns;
        agreement.near += error <= 4 * rows.rowsPerCode / 2;
        agreement.worst = std::max(agreement.worst, error);
    }
    return agreement;
}

struct OperatorCase {
    const char* keyword;
    Expected value;
};

const std::vector<OperatorCase> Operators{
    {"PLUS", [](double a, double b) { return a + b; }},
    {"MINUS", [](double a, double b) { return a - b; }},
    {"MUL", [](double a, double b) { return a * b; }},
    {"DIV", [](double a, double b) { return a / b; }},
};

testing::AssertionResult MathAgrees(Instrument& scope, const WindowRows& rows, const OperatorCase& op) {
    scope.scpi().set(std::string("MATH:DUAL:OPER ") + op.keyword);
    const double mathPerDiv = scope.scpi().number("MATH:DUAL:SCAL?");
    Agreement last;
    const auto agrees = [&] {
        last = Compare(scope.screenshot(), rows, 0.1, mathPerDiv, op.value);
        return last.columns >= 40 && last.near >= last.columns * 17 / 20;  // crossings and overlaps aside
    };
    if (Eventually(agrees, 20s)) return testing::AssertionSuccess();
    return testing::AssertionFailure() << op.keyword << ": " << last.near << " of " << last.columns
                                       << " columns agree, worst " << last.worst << " rows";
}

// CH2 stays clear of zero, so that the quotient stays on the screen.
Instrument::Options DualSignals() {
    return {.script = {"signal CH1 sine freq=4e3 vpp=0.5", "signal CH2 sine freq=8e3 vpp=0.16 offset=0.22 phase=40"}};
}

TEST(DualMath, AgreesWithItsSourcesRunningStoppedAndZoomed) {
    Instrument scope(DualSignals());
    scope.press("ch2");
    scope.scpi().set("MATH:DISP ON");
    scope.scpi().set("MATH:TYP DUAL");
    for (const OperatorCase& op : Operators) EXPECT_TRUE(MathAgrees(scope, FullWindow, op)) << "running";

    scope.press("runstop");
    ASSERT_TRUE(Eventually([&] { return scope.sim("leds").find('7') != std::string::npos; }));
    for (const OperatorCase& op : Operators) EXPECT_TRUE(MathAgrees(scope, FullWindow, op)) << "stopped";
    scope.press("runstop");

    scope.press("zoom");
    for (const OperatorCase& op : Operators) EXPECT_TRUE(MathAgrees(scope, ZoomWindow, op)) << "zoomed";
}

// Rolling sources move on every turn, and so does the math on them: it is drawn afresh, without the trail that
// persistence would leave of the traces before.
TEST(DualMath, AgreesWithRollingSourcesAndLeavesNoTrail) {
    Instrument scope({.script = {"signal CH1 sine freq=1 vpp=0.6", "signal CH2 square freq=2 vpp=0.2 offset=0.1"}});
    scope.press("ch2");
    scope.scpi().set("MATH:DISP ON");
    scope.scpi().set("MATH:TYP DUAL");
    scope.scpi().set("MATH:DUAL:SCALe 0.2");
    scope.scpi().set("TIMebase:SCALe 0.2");
    EXPECT_TRUE(MathAgrees(scope, FullWindow, Operators[0]));

    // Once the screen is full, a column spans many rows only where the square steps, some 16 columns of 320.
    int tall = 0, shown = 0;
    const auto clean = [&] {
        const Picture screen = scope.screenshot();
        tall = shown = 0;
        for (int x = 60; x < 700; x += 2) {
            int first = -1, last = -1;
            for (int y = FullWindow.first; y <= FullWindow.last; ++y) {
                if (!IsDimMathColour(screen.at(x, y))) continue;
                if (first < 0) first = y;
                last = y;
            }
            shown += first >= 0;
            tall += last - first > 30;
        }
        return shown > 300 && tall <= 20;
    };
    EXPECT_TRUE(Eventually(clean, 20s)) << tall << " tall columns of " << shown;
}

// At a fast time base the sources are shown through interpolated points, and so is the math on them.
TEST(DualMath, AgreesWithItsSourcesShownThroughInterpolatedPoints) {
    Instrument scope(
        {.script = {"signal CH1 sine freq=1e7 vpp=0.5", "signal CH2 sine freq=2e7 vpp=0.16 offset=0.22 phase=40"}});
    scope.press("ch2");
    scope.scpi().set("MATH:DISP ON");
    scope.scpi().set("MATH:TYP DUAL");
    scope.scpi().set("TIMebase:SCALe 2e-8");
    for (const OperatorCase& op : {Operators[0], Operators[2]}) EXPECT_TRUE(MathAgrees(scope, FullWindow, op));

    // A formula on them too.
    scope.scpi().set("MATH:TYP ADV");
    scope.scpi().set("MATH:ADV:EXPR \"CH1+CH2\"");
    scope.scpi().set("MATH:ADV:SCAL 0.2");
    Agreement last;
    EXPECT_TRUE(Eventually(
        [&] {
            last = Compare(scope.screenshot(), FullWindow, 0.1, 0.2, Operators[0].value);
            return last.columns >= 40 && last.near >= last.columns * 17 / 20;
        },
        20s))
        << "formula: " << last.near << " of " << last.columns << " columns agree, worst " << last.worst << " rows";
}

// A cursor readout as a number; none while it shows " ---".
std::optional<double> Reading(ScpiClient& scpi, const std::string& query) {
    const std::string text = scpi.query(query);
    char* end = nullptr;
    const double value = std::strtod(text.c_str(), &end);
    if (end == text.c_str()) return std::nullopt;
    return value;
}

// The math readout under both cursors agrees with the operator of the channel readouts there, within two codes of the
// math scale and what two codes of each channel make of the result.
testing::AssertionResult CursorsAgree(ScpiClient& scpi, const OperatorCase& op) {
    scpi.set(std::string("MATH:DUAL:OPER ") + op.keyword);
    constexpr double ChannelCode = 0.1 / 25;
    std::string last;
    const auto agrees = [&] {
        for (const char* query : {"CURS:V1P?", "CURS:V2P?"}) {
            const auto under = [&](const char* source) {
                scpi.set(std::string("CURS:SOUR ") + source);
                return Reading(scpi, query);
            };
            const auto v1 = under("CH1"), v2 = under("CH2"), math = under("MATH");
            if (!v1 || !v2 || !math) return last = std::string("no reading at ") + query, false;
            const double expected = op.value(*v1, *v2);
            double spread = 0;
            for (double d1 : {-2 * ChannelCode, 2 * ChannelCode})
                for (double d2 : {-2 * ChannelCode, 2 * ChannelCode})
                    spread = std::max(spread, std::abs(op.value(*v1 + d1, *v2 + d2) - expected));
            const double tolerance = 2 * scpi.number("MATH:DUAL:SCAL?") / 25 + spread;
            if (std::abs(*math - expected) > tolerance) {
                last = std::string(query) + " math " + std::to_string(*math) + ", expected " + std::to_string(expected);
                return false;
            }
        }
        return true;
    };
    if (Eventually(agrees, 20s)) return testing::AssertionSuccess();
    return testing::AssertionFailure() << op.keyword << ": " << last;
}

TEST(DualMath, TheCursorsReadTheOperatorOfTheSourcesRunningStoppedAndZoomed) {
    Instrument scope(DualSignals());
    ScpiClient& scpi = scope.scpi();
    scpi.set("CHAN2:DISP ON;:MATH:DISP ON;:MATH:TYP DUAL;:CURS:MOD H;:CURS:H1P -1.5E-5;:CURS:H2P 3E-5");
    for (const OperatorCase& op : Operators) EXPECT_TRUE(CursorsAgree(scpi, op)) << "running";

    scope.press("runstop");
    ASSERT_TRUE(Eventually([&] { return scope.sim("leds").find('7') != std::string::npos; }));
    for (const OperatorCase& op : Operators) EXPECT_TRUE(CursorsAgree(scpi, op)) << "stopped";
    scope.press("runstop");

    scope.press("zoom");
    ASSERT_TRUE(scope.shows("Zoom Position"));
    scpi.set("CURS:MOD H;:CURS:H1P -1E-5;:CURS:H2P 1.5E-5");  // the zoom window's own cursors
    for (const OperatorCase& op : Operators) EXPECT_TRUE(CursorsAgree(scpi, op)) << "zoomed";
}

// Over segmented memory the math waveform is that of the segment on show. CH2 runs apart from the trigger, so each
// segment holds another part of it.
TEST(DualMath, FollowsTheSegmentOnShow) {
    Instrument scope({.script = {"signal CH1 sine freq=1e3 vpp=0.4", "signal CH2 sine freq=1.37e3 vpp=0.4"}});
    ScpiClient& scpi = scope.scpi();
    scpi.set("CHAN2:DISP ON;:MATH:DISP ON;:MATH:TYP DUAL;:CURS:MOD H");
    scpi.set("SEGMents:TOTalnum 10;:SEGMents:STATe ON");  // the count is taken while it is off
    scope.press("singleseq");
    ASSERT_TRUE(Eventually(
        [&] { return scpi.errorOf("SEGMents:CURRent SETTOMAX") == 0 && scpi.number("SEGMents:CURRent?") == 10; }));
    const auto ch2 = [&] {
        scpi.set("CURS:SOUR CH2");
        return Reading(scpi, "CURS:V1P?");
    };
    // The segment is redrawn a moment later; CH2 then shows another part of itself, unless the segments happened
    // to be taken a whole number of its periods apart, which a busy machine can make of any two of them.
    std::optional<double> before;
    int changes = 0;
    for (int segment : {2, 5, 7, 9}) {
        scpi.set("SEGMents:CURRent " + std::to_string(segment));
        if (before && Eventually([&] { return std::abs(ch2().value_or(*before) - *before) > 0.02; }, 3s)) ++changes;
        EXPECT_TRUE(CursorsAgree(scpi, Operators[0])) << "segment " << segment;
        before = ch2();
    }
    EXPECT_GT(changes, 0) << "no segment showed another part of CH2";
}

// A stored segment moved half off the screen: the math trace, placed by the segment's time, ends where its sources
// do.
TEST(DualMath, OverAStoredSegmentEndsWhereItsSourcesEnd) {
    Instrument scope({.script = {"signal CH1 sine freq=1e3 vpp=0.4", "signal CH2 sine freq=1e3 vpp=0.2"}});
    ScpiClient& scpi = scope.scpi();
    scpi.set("CHAN2:DISP ON;:MATH:DISP ON;:MATH:TYP DUAL;:TIMebase:SCALe 5e-4");
    scpi.set("SEGMents:TOTalnum 4;:SEGMents:STATe ON");
    scope.press("singleseq");
    ASSERT_TRUE(Eventually(
        [&] { return scpi.errorOf("SEGMents:CURRent SETTOMAX") == 0 && scpi.number("SEGMents:CURRent?") == 4; }));
    scpi.set("SEGMents:CURRent 2;:TIMebase:POSition 2e-3");  // the record ends at 0.6 of the width
    const auto lastColumn = [](const Picture& screen, bool (*isTrace)(Rgb)) {
        for (int x = 765; x > 30; --x) {  // inside the level markers
            for (int y = FullWindow.first; y <= FullWindow.last; ++y)
                if (isTrace(screen.at(x, y))) return x;
        }
        return 0;
    };
    int math = 0, ch1 = 0;
    EXPECT_TRUE(Eventually([&] {
        const Picture screen = scope.screenshot();
        math = lastColumn(screen, IsMathColour);
        ch1 = lastColumn(screen, IsCh1Colour);
        return ch1 > 400 && ch1 < 520 && std::abs(math - ch1) <= 3;
    })) << "math ends at "
        << math << ", CH1 at " << ch1;
}

// A measurement of the math waveform reads in its own units a division, as a channel's does in its scale's.
TEST(DualMath, ItsMeasurementsReadInItsOwnScale) {
    Instrument scope({.script = {"signal CH1 square freq=1e3 vpp=0.6", "signal CH2 dc offset=0.1"}});
    ScpiClient& scpi = scope.scpi();
    scpi.set("CHAN2:DISP ON;:MATH:DISP ON;:MATH:TYP DUAL;:MATH:DUAL:OPER PLUS;:MEASure:SOURce MATH");
    std::optional<double> high, low;
    EXPECT_TRUE(Eventually([&] {
        high = ValueOf(scpi.query(":MEASure:MAXimum?"));
        low = ValueOf(scpi.query(":MEASure:MINimum?"));
        return high && low && std::abs(*high - 0.4) < 0.03 && std::abs(*low + 0.2) < 0.03;
    })) << scpi.query(":MEASure:MAXimum?")
        << " " << scpi.query(":MEASure:MINimum?");
    // And in its own unit.
    const std::pair<const char*, const char*> units[] = {{"MATH:DUAL:OPER DIV", "V/V"},
                                                         {"MATH:TYPe FFT;:MATH:FFT:MAG DB", "dB"}};
    for (const auto& [settings, unit] : units) {
        scpi.set(settings);
        std::string text;
        EXPECT_TRUE(Eventually([&] { return (text = scpi.query(":MEASure:MAXimum?")).ends_with(unit); }))
            << settings << ": " << text;
    }
}

TEST(DualMath, OperatorKeyStepsAndTheScaleFollows) {
    Instrument scope(DualSignals());
    scope.press("ch2");
    scope.scpi().set("MATH:DISP ON");
    EXPECT_TRUE(scope.shows("200mV"));  // the sum of two 100 mV channels
    // A key is answered once it is read; its handler runs on the UI thread's next turn.
    const auto operatorIs = [&](const char* expected) {
        return Eventually([&] { return scope.scpi().query("MATH:DUAL:OPER?") == expected; }, 10s);
    };
    scope.press("math bmenu1 rmenu2");
    EXPECT_TRUE(operatorIs("MINUS"));
    scope.press("rmenu2");
    EXPECT_TRUE(operatorIs("MUL"));
    // Two 100 mV channels multiply to 20 mVV a division: the product of two full screens, 0.16 VV, fits in four
    // divisions each way.
    EXPECT_NEAR(scope.scpi().number("MATH:DUAL:SCAL?"), 0.02, 1e-9);
    scope.press("rmenu2 rmenu2");
    EXPECT_TRUE(operatorIs("PLUS"));
    EXPECT_NEAR(scope.scpi().number("MATH:DUAL:SCAL?"), 0.2, 1e-9);
}

// Switched on by its keys alone, each type of math draws its trace: CH2 is a level that hides nothing of it, and
// math is the trace selected last, so it lies in front.
TEST(MathKeys, EachTypeDrawsItsTraceWhenSwitchedOnByItsKeys) {
    Instrument scope({.script = {"signal CH1 square freq=1e3 vpp=2", "signal CH2 dc offset=0.05"}});
    const auto mathPixels = [&] {
        const Picture screen = scope.screenshot();
        int count = 0;
        for (int y = FullWindow.first; y <= FullWindow.last - 20; ++y)
            for (int x = 30; x < 660; ++x) count += IsMathColour(screen.at(x, y));
        return count;
    };
    scope.press("autoset");
    ASSERT_TRUE(scope.shows("Autoset completed."));
    scope.press("ch2 math");
    ASSERT_TRUE(Eventually([&] { return scope.scpi().query("MATH:DISP?") == "ON"; }, 10s));
    // The sum lies on two levels, a division either side of its position: a full width of red at least.
    EXPECT_TRUE(Eventually([&] { return mathPixels() > 600; }, 10s)) << "dual: " << mathPixels();
    for (const auto& [key, type] : {std::pair{"bmenu2", "FFT"}, std::pair{"bmenu3", "ADV"}}) {
        scope.press(key);
        EXPECT_TRUE(Eventually([&] { return scope.scpi().query("MATH:TYPe?").starts_with(type); }, 10s)) << type;
        EXPECT_TRUE(Eventually([&] { return mathPixels() > 600; }, 10s)) << type << ": " << mathPixels();
    }
}

// Switched off remotely, each type of math takes its box at the foot and its marker in the left strip with it, as
// the key does from the math menu.
TEST(MathKeys, EachTypeTakesItsBoxAndMarkerAwayWhenSwitchedOff) {
    Instrument scope({.script = {"signal CH1 square freq=1e3 vpp=2", "signal CH2 dc offset=0.05"}});
    const auto redIn = [&](int x0, int y0, int x1, int y1) {
        const Picture screen = scope.screenshot();
        int count = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) count += IsMathColour(screen.at(x, y));
        return count;
    };
    const auto box = [&] { return redIn(24, 401, 274, 421); };  // with the menus off
    const auto marker = [&] { return redIn(0, 19, 23, 419); };
    scope.scpi().set("CHANnel2:DISPlay ON");
    for (const char* type : {"DUAL", "FFT", "ADVanced"}) {
        scope.scpi().set(std::string("MATH:TYPe ") + type);
        scope.scpi().set("MATH:DISPlay ON");
        EXPECT_TRUE(Eventually([&] { return box() > 40 && marker() > 20; }, 10s)) << type << " on";
        scope.scpi().set("MATH:DISPlay OFF");
        EXPECT_TRUE(Eventually([&] { return box() == 0 && marker() == 0; }, 10s))
            << type << " off: box " << box() << ", marker " << marker();
    }
    scope.press("math math");  // the first opens the menu, the second switches math off and closes it
    EXPECT_TRUE(Eventually([&] { return box() == 0 && marker() == 0; }, 10s)) << "by the keys";
}

// The marker in the left strip follows a position set remotely: two divisions up is 100 rows above the centre.
TEST(MathCommands, TheMarkerFollowsThePosition) {
    Instrument scope({.script = {"signal CH1 square freq=1e3 vpp=2", "signal CH2 dc offset=0.05"}});
    const auto markerRow = [&] {
        const Picture screen = scope.screenshot();
        std::optional<double> row;
        int sum = 0, count = 0;
        for (int y = 19; y < 419; ++y)
            for (int x = 0; x < 23; ++x)
                if (IsMathColour(screen.at(x, y))) sum += y, ++count;
        if (count > 0) row = double(sum) / count;
        return row;
    };
    scope.scpi().set("CHANnel2:DISPlay ON");
    scope.scpi().set("MATH:DISPlay ON");
    for (const auto& [divisions, row] : {std::pair{"2", 118}, std::pair{"-1", 268}}) {
        scope.scpi().set(std::string("MATH:DUAL:POSition ") + divisions);
        EXPECT_TRUE(Eventually([&] { return markerRow() && std::abs(*markerRow() - row) <= 3; }, 10s))
            << divisions << ": " << markerRow().value_or(-1);
    }
}

// A search of the math waveform keeps its level's value when the knob changes the math scale.
TEST(DualMath, ScaleKnobKeepsTheSearchLevelOfMath) {
    Instrument scope(DualSignals());
    ScpiClient& scpi = scope.scpi();
    scpi.set("MATH:DISPlay ON;:SEARCH:STATe ON;:SEARCH:TRIGger:TYPe EDGe;:SEARCH:TRIGger:SOURce MATH");
    scpi.set("SEARCH:TRIGger:LEVel 0.1");
    const double level = scpi.number("SEARCH:TRIGger:LEVel?");
    const double scale = scpi.number("MATH:DUAL:SCAL?");
    scope.press("math bmenu1 rmenu5");
    scope.turn("variable", 1);
    ASSERT_TRUE(Eventually([&] { return scpi.number("MATH:DUAL:SCAL?") != scale; }, 10s));
    EXPECT_NEAR(scpi.number("SEARCH:TRIGger:LEVel?"), level, 1e-9);
}

// References keep the unit of the channels they were saved from: their sum is in volts.
TEST(DualMath, OfTwoReferencesReadsInTheirUnit) {
    Instrument scope(DualSignals());
    ScpiClient& scpi = scope.scpi();
    scpi.set("CHAN2:DISP ON;:SAVe:WAVEform CH1,REF1;:SAVe:WAVEform CH2,REF2;:REF1:DISP ON;:REF2:DISP ON");
    scpi.set("MATH:TYPe DUAL;:MATH:DUAL:OPER PLUS;:MATH:DUAL:SOURce1 REF1;:MATH:DUAL:SOURce2 REF2;:MATH:DISP ON");
    EXPECT_TRUE(scope.shows("200mV"));
    scpi.set("MATH:DUAL:OPER MUL");
    EXPECT_TRUE(scope.shows("20mVV"));
}

// The top of the FFT's trace about a column of the lower window, in codes.
std::optional<double> PeakCode(const Picture& screen, int x) {
    for (int y = ZoomWindow.first; y <= ZoomWindow.last; ++y)
        for (int column = x - 1; column <= x + 1; ++column)
            if (IsDimMathColour(screen.at(column, y)) && IsDimMathColour(screen.at(column, y + 1)))
                return ZoomWindow.codeAt(y);
    return std::nullopt;
}

// Waits until the top line shows the record length and returns the sample rate shown with it, or `rate` when that
// stays as it was; 0 when the length does not show.
double SampleRateAt(Instrument& scope, const std::string& length, double rate) {
    bool lengthShown = false;
    Eventually(
        [&] {
            for (const std::string& text : scope.texts()) {
                lengthShown |= text.find(length + " pts") != std::string::npos;
                const auto at = text.find("Sa/s");
                if (at == std::string::npos || at < 2) continue;
                const char prefix = text[at - 1];
                rate = std::stod(text) * (prefix == 'G' ? 1e9 : prefix == 'M' ? 1e6 : prefix == 'k' ? 1e3 : 1);
            }
            return lengthShown && rate > 0;
        },
        10s);
    return lengthShown ? rate : 0;
}

// A 1 V rms sine on a bin centre peaks at its frequency, within a code or two of 0 dB, at 20 dB a division.
// References shown at a faster time base than they were saved at are drawn through interpolated points, and so is
// their sum: a thin line on their points, not their whole record squeezed into the window.
TEST(DualMath, OfTwoReferencesAtAFasterTimebaseIsDrawnOnTheirPoints) {
    Instrument scope({.script = {"signal CH1 sine freq=2e7 vpp=0.4"}});
    ScpiClient& scpi = scope.scpi();
    scpi.set("TIMebase:SCALe 1e-6");
    ASSERT_TRUE(scope.shows("1us"));
    scpi.set("SAVe:WAVEform CH1,REF1;:SAVe:WAVEform CH1,REF2");
    scpi.set("CHANnel1:DISPlay OFF;:REF1:DISPlay ON;:REF2:DISPlay ON");
    scpi.set("REF1:TIMebase:SCALe 2e-8;:REF2:TIMebase:SCALe 2e-8");
    scpi.set("MATH:DUAL:SOURce1 REF1;:MATH:DUAL:SOURce2 REF2;:MATH:DISPlay ON");
    int thin = 0;
    EXPECT_TRUE(Eventually([&] {
        const Picture screen = scope.screenshot();
        thin = 0;
        for (int x = 60; x < 640; x += 3) thin += MiddleRow(screen, x, FullWindow, IsMathColour).has_value();
        return thin > 150;
    })) << thin
        << " of 194 columns hold a thin math trace";
}

TEST(Fft, SineOnABinCentrePeaksAtZeroDecibelsForEveryWindowAndLength) {
    Instrument scope;
    Click(scope, "vertscale1", -3);  // 1 V a division
    scope.scpi().set("MATH:DISP ON");
    scope.scpi().set("MATH:TYP FFT");
    const std::vector<std::pair<int, const char*>> lengths{{1, "1k"}, {2, "10k"}, {3, "100k"}, {4, "1M"}};
    double rate = 0;
    for (const auto& [key, name] : lengths) {
        scope.texts();
        scope.press("clearmenu acquire bmenu5 rmenu" + std::to_string(key));
        const double points = std::stod(name) * (std::string(name).back() == 'M' ? 1e6 : 1e3);
        rate = SampleRateAt(scope, name, rate);
        ASSERT_GT(rate, 0) << name;
        // A hundredth of the sample rate, well inside the front end's bandwidth, is bin N / 100, which lies on
        // column 15 at the widest span.
        const std::string frequency = std::to_string(rate / 100);
        for (const char* window : {"HANNING", "RECTANGULAR", "HAMMING", "BLACKMAN"}) {
            scope.scpi().set(std::string("MATH:FFT:WIND ") + window);
            // Half the voltage first, 6 dB down, so that the picture at 0 dB is surely this window's.
            for (const auto& [vpp, code] : {std::pair{"1.4142136", 128 - 7.5}, std::pair{"2.8284271", 128.0}}) {
                scope.sim("signal CH1 sine freq=" + frequency + " vpp=" + vpp);
                std::optional<double> peak, beside;
                const auto atLevel = [&] {
                    const Picture screen = scope.screenshot();
                    peak = PeakCode(screen, 24 + 15);
                    beside = PeakCode(screen, 24 + 8);
                    return peak && std::fabs(*peak - code) <= 2 && (!beside || *beside < *peak - 15);
                };
                EXPECT_TRUE(Eventually(atLevel, 20s))
                    << name << " points, " << window << ", " << vpp << " Vpp: peak " << peak.value_or(-1)
                    << ", half way " << beside.value_or(-1) << " (" << points << " points at " << rate << " Sa/s)";
            }
        }
    }
}

// The column of the highest point of the FFT's trace between two rows, or -1 without one.
int PeakColumn(const Picture& screen, int firstRow, int lastRow) {
    for (int y = firstRow; y <= lastRow; ++y)
        for (int x = 25; x < 774; ++x)
            if (IsDimMathColour(screen.at(x, y)) && IsDimMathColour(screen.at(x, y + 1))) return x;
    return -1;
}

// Stopped, a new FFT source is transformed from its own stopped record, also when the remote command changes it: the
// peak moves to the new source's tone. The view keeps the last transform's bins for other changes while stopped.
TEST(Fft, WhileStoppedANewSourceIsTransformedFromItsRecord) {
    Instrument scope({.script = {"signal CH1 sine freq=1e7 vpp=0.5", "signal CH2 sine freq=2e7 vpp=0.5"}});
    ScpiClient& scpi = scope.scpi();
    scpi.set("CHANnel2:DISPlay ON;:MATH:TYPe FFT;FFT:SOURce CH1;:MATH:DISPlay ON");
    // 100 MSa/s: the view spans 50 MHz over the 750 columns.
    constexpr int TenMegahertzColumn = 24 + 750 * 10 / 50, TwentyMegahertzColumn = 24 + 750 * 20 / 50;
    int peak = -1;
    const auto peaksAt = [&](int column) {
        return Eventually(
            [&] {
                peak = PeakColumn(scope.screenshot(), 115, 396);
                return std::abs(peak - column) <= 2;
            },
            30s);
    };
    ASSERT_TRUE(peaksAt(TenMegahertzColumn)) << peak;
    scpi.set("STOP");
    scpi.set("MATH:FFT:SOURce CH2");
    EXPECT_TRUE(peaksAt(TwentyMegahertzColumn)) << peak;
    scpi.set("MATH:FFT:SCALe 10");
    EXPECT_TRUE(peaksAt(TwentyMegahertzColumn)) << peak;
}

// The zoom view halves the readout of a 1M record, and at this time base thins it to every other sample; its FFT
// transforms the whole record as the main view does: the same peak, the same span, and the zoom window a tenth of it
// about the middle. The record length stays 1M when the FFT is shown again in the zoom view.
TEST(Fft, OfAMillionPointsInTheZoomViewTransformsTheWholeRecord) {
    Instrument scope({.script = {"signal CH1 sine freq=1e7 vpp=2.8284271"}});
    ScpiClient& scpi = scope.scpi();
    scpi.set("ACQuire:POINts 1000000;:MATH:TYPe FFT;DISPlay ON;:TIMebase:SCALe 1e-4;:CHANnel1:SCALe 1");
    // 1 GSa/s and 500 kHz a display point: 10 MHz lies on point 20 of the whole span.
    constexpr int TenMegahertzColumn = 24 + 20 * 3 / 4;
    int main = -1;
    ASSERT_TRUE(Eventually(
        [&] {
            main = PeakColumn(scope.screenshot(), 115, 396);
            return std::abs(main - TenMegahertzColumn) <= 1;
        },
        60s))
        << "main view peak at column " << main;
    scope.texts();
    scpi.set("TIMebase:MODe WINDow");
    int zoomed = -1;
    EXPECT_TRUE(Eventually(
        [&] {
            zoomed = PeakColumn(scope.screenshot(), 30, 95);
            return zoomed == main;
        },
        60s))
        << "zoom view peak at column " << zoomed << ", main view at " << main;
    EXPECT_TRUE(scope.shows("+225.0MHz"))
        << "the zoom window's band starts where a tenth of the span about its middle does";
    EXPECT_TRUE(scope.shows("+275.0MHz"));
    EXPECT_EQ(scpi.number("ACQuire:POINts?"), 1e6);
    scpi.set("MATH:DISPlay OFF;DISPlay ON");
    EXPECT_EQ(scpi.number("ACQuire:POINts?"), 1e6) << "the zoom view caps the FFT's record at 1M, not 100k";
}

// The FFT of the edit function reads its two channels' whole records in the zoom view too: the sine's peak stands
// where the main view shows it, not on the noise of a transform of the halved readout.
TEST(Fft, OfTheEditFunctionOfAMillionPointsInTheZoomViewShowsThePeak) {
    Instrument scope({.script = {"signal CH1 sine freq=1e7 vpp=2.8284271"}});
    ScpiClient& scpi = scope.scpi();
    scpi.set("CHANnel2:DISPlay ON;:ACQuire:POINts 1000000;:TIMebase:SCALe 1e-4;:CHANnel1:SCALe 1");
    scpi.set("MATH:TYPe FFT;FFT:SOURce FUNCtion;:MATH:DISPlay ON");
    constexpr int TenMegahertzColumn = 24 + 20 * 3 / 4;
    int main = -1;
    ASSERT_TRUE(Eventually(
        [&] {
            main = PeakColumn(scope.screenshot(), 115, 396);
            return std::abs(main - TenMegahertzColumn) <= 1;
        },
        60s))
        << "main view peak at column " << main;
    scpi.set("TIMebase:MODe WINDow");
    int zoomed = -1;
    EXPECT_TRUE(Eventually(
        [&] {
            zoomed = PeakColumn(scope.screenshot(), 30, 95);
            return zoomed == main;
        },
        60s))
        << "zoom view peak at column " << zoomed << ", main view at " << main;
    EXPECT_EQ(scpi.number("ACQuire:POINts?"), 1e6);
}

// The columns about a peak that hold the FFT's trace between two rows.
int PeakWidth(const Picture& screen, int peak, int firstRow, int lastRow) {
    int width = 0;
    for (int x = peak - 60; x <= peak + 60; ++x) {
        bool lit = false;
        for (int y = firstRow; y <= lastRow && !lit; ++y) lit = IsDimMathColour(screen.at(x, y));
        width += lit;
    }
    return width;
}

constexpr int CentreColumn = 24 + 500 * 3 / 4;

// A stopped instrument transforms its stopped record again for a new band, as the next record would show it: moved
// off the 100 kHz sine the peak leaves the centre, and at a wider span it narrows.
TEST(Fft, AStoppedRecordFollowsANewPositionAndSpan) {
    Instrument scope({.script = {"signal CH1 sine freq=1e5 vpp=1"}});
    ScpiClient& scpi = scope.scpi();
    scpi.set("MATH:DISP ON;:MATH:TYP FFT;:MATH:FFT:HOR:SCAL 5");
    const auto peak = [&] { return PeakColumn(scope.screenshot(), 115, 396); };
    const auto centred = [&] {
        scpi.set("MATH:HOR:POS 100000");              // in hertz once a record has given the FFT its hertz
        return std::abs(peak() - CentreColumn) <= 5;  // either top of a peak some columns wide
    };
    ASSERT_TRUE(Eventually(centred)) << "peak at column " << peak();
    const int wide = PeakWidth(scope.screenshot(), CentreColumn, 115, 396);
    scope.press("runstop");
    ASSERT_TRUE(scope.shows("Stop"));

    scpi.set("MATH:FFT:HOR:POS 100");
    ASSERT_TRUE(scope.shows("CF:25.20MHz"));
    EXPECT_TRUE(Eventually([&] { return std::abs(peak() - CentreColumn) > 50; }, 10s))
        << "the peak of the old band stays at column " << peak();

    ASSERT_TRUE(Eventually(centred, 10s)) << "peak at column " << peak();
    scope.press("math bmenu2 rmenu5");
    scope.turn("variable", -1);
    ASSERT_TRUE(scope.shows("500.0kHz/div"));
    int narrow = 0;
    EXPECT_TRUE(Eventually(
        [&] {
            narrow = PeakWidth(scope.screenshot(), CentreColumn, 115, 396);
            return narrow > 0 && narrow * 2 <= wide;
        },
        10s))
        << "the peak keeps " << narrow << " of its " << wide << " columns at 2.5 times the span";
}

// Stopped in the zoom view, a new centre frequency moves the main view over the stopped record, and the zoom window
// follows it: the 10 MHz peak comes to the middle of each.
TEST(Fft, StoppedInTheZoomViewBothWindowsFollowANewCentre) {
    Instrument scope({.script = {"signal CH1 sine freq=1e7 vpp=2.8284271"}});
    ScpiClient& scpi = scope.scpi();
    scpi.set("ACQuire:POINts 1000000;:MATH:TYPe FFT;DISPlay ON;:TIMebase:SCALe 1e-4;:CHANnel1:SCALe 1");
    scpi.set("TIMebase:MODe WINDow");
    constexpr int TenMegahertzColumn = 24 + 20 * 3 / 4;
    const auto mainPeak = [&] { return PeakColumn(scope.screenshot(), 30, 95); };
    ASSERT_TRUE(Eventually([&] { return std::abs(mainPeak() - TenMegahertzColumn) <= 1; }, 60s))
        << "main view peak at column " << mainPeak();
    scope.press("runstop");
    ASSERT_TRUE(scope.shows("Stop"));

    scpi.set("MATH:HOR:POS 10E6");
    EXPECT_TRUE(Eventually([&] { return std::abs(mainPeak() - CentreColumn) <= 2; }, 20s))
        << "main view peak at column " << mainPeak();
    const auto zoomPeak = [&] { return PeakColumn(scope.screenshot(), 115, 396); };
    EXPECT_TRUE(Eventually([&] { return std::abs(zoomPeak() - CentreColumn) <= 8; }, 20s))
        << "zoom window peak at column " << zoomPeak();
}

// At 10 MSa/s the first band of the 1000-point transform spans 5 MHz about its centre of 2.5 MHz: its edges read
// DC and 5 MHz, not a display point further on.
TEST(Fft, TheEdgeLabelsLieHalfTheSpanEitherSideOfTheCentre) {
    Instrument scope({.script = {"signal CH1 sine freq=1e6 vpp=2"}});
    scope.scpi().set("ACQuire:POINts 1000;:CHANnel1:SCALe 0.5;:TIMebase:SCALe 1e-5;:MATH:TYPe FFT;DISPlay ON");
    EXPECT_TRUE(scope.shows("CF:2.500MHz"));
    EXPECT_TRUE(scope.shows("0.000mHz"));  // zero takes the prefix below the start, as every mantissa does
    EXPECT_TRUE(scope.shows("+5.000MHz"));
}

// In the zoom view the zoom window magnifies the band under its box in the main view, wherever the box stands. The
// 10,000-point FFT spans 50 kHz a point about 100 kHz; the zoom window, at twice the main time base's speed, covers
// half of it: centred, -12.40 to +12.60 MHz; a quarter of the main window (25 us) to the right, 12.5 MHz higher; and
// with its centre on the main window's left edge, about the main band's start of -24.90 MHz.
TEST(Fft, TheZoomWindowsBandFollowsItsBoxOverTheMainView) {
    Instrument scope({.script = {"signal CH1 sine freq=100000 vpp=1"}});
    ScpiClient& scpi = scope.scpi();
    scpi.set("MATH:DISPlay ON;:MATH:TYPe FFT");
    scpi.set("MATH:HORizontal:POSition 100000");
    ASSERT_TRUE(scope.shows("-24.90MHz"));
    scpi.set("ZOOm:STATE ON");
    const std::vector<std::pair<double, std::vector<const char*>>> bands{
        {0, {"-12.40MHz", "+12.60MHz"}}, {25e-6, {"+100.0kHz", "+25.10MHz"}}, {-50e-6, {"-37.40MHz", "-12.40MHz"}}};
    for (const auto& [position, edges] : bands) {
        scpi.set(Format(":TIMebase:WINDow:POSition %g", position));
        for (const char* edge : edges) EXPECT_TRUE(scope.shows(edge)) << position << ": " << edge;
    }
}

// An FFT of a long record that the settings backup brings back at power-on reads its band as before the restart.
TEST(Fft, ALongRecordsBandComesBackAfterARestart) {
    Instrument scope;
    const auto backup = [&] {
        std::ifstream file(scope.path("/fram.bin"), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(file), {});
    };
    const std::string before = backup();
    scope.scpi().set("MATH:TYPe FFT;DISPlay ON");  // of the 10,000-point record
    ASSERT_TRUE(scope.shows("CF:25.00MHz"));
    ASSERT_TRUE(Eventually([&] { return backup() != before; }));

    scope.stop();
    scope.start();
    ASSERT_TRUE(scope.shows("FFT("));
    EXPECT_FALSE(scope.shows("CF:0.000mHz", 5s));
    EXPECT_TRUE(scope.shows("CF:25.00MHz"));
    EXPECT_TRUE(scope.shows("+50.00MHz"));
}

TEST(Fft, TheLowestGridLabelStaysClearOfThePanelsUnderIt) {
    Instrument scope({.script = {"signal CH1 sine freq=1e5 vpp=1"}});
    scope.scpi().set("AUTOSet");
    scope.scpi().set("MATH:TYPe FFT;DISPlay ON");
    // The light pixels of the label of the lowest labelled grid line, above the panels stacked over the foot of the
    // grid: they stand at row 401, and at row 380 while a menu is open.
    const auto labelPixels = [&](int panelsTop) {
        const Picture picture = scope.screenshot();
        int light = 0;
        for (int y = 330; y < panelsTop; ++y) {
            for (int x = 34; x < 90; ++x) {
                const Rgb pixel = picture.at(x, y);
                light += std::min({pixel.red, pixel.green, pixel.blue}) > 120;
            }
        }
        return light;
    };
    ASSERT_TRUE(Eventually([&] { return labelPixels(401) > 100; }));
    const int whole = labelPixels(401);
    scope.press("math");
    EXPECT_TRUE(Eventually([&] { return labelPixels(380) == whole; }, 5s)) << labelPixels(380) << " of " << whole;
    scope.press("clearmenu");
    EXPECT_TRUE(Eventually([&] { return labelPixels(401) == whole; }, 5s)) << "left behind";
}

// The Vertical and Horizontal keys of the FFT menu show both of their texts, whichever the knob changes.
TEST(Fft, KnobKeysShowScaleAndPositionTogether) {
    Instrument scope;
    scope.scpi().set("MATH:TYPe FFT;DISPlay ON");
    EXPECT_TRUE(scope.shows("FFT("));
    scope.press("math bmenu2");
    for (const char* text : {"20dB", "0.00Div", "MHz/div", "+25.00MHz"}) EXPECT_TRUE(scope.shows(text)) << text;
    scope.texts();
    scope.press("rmenu4 rmenu4");  // the key has the knob: it turns it to the position and back
    for (const char* text : {"20dB", "0.00Div"}) EXPECT_TRUE(scope.shows(text)) << text;
}

// The FFT type opens its view while math is still hidden; showing math then draws the spectrum there, and hiding it
// leaves the view.
TEST(Fft, TheTypeOpensItsViewBeforeMathIsShown) {
    Instrument scope;
    ScpiClient& scpi = scope.scpi();
    ASSERT_EQ(scpi.query("MATH:DISPlay?"), "OFF");
    scpi.set("MATH:TYPe FFT");
    EXPECT_EQ(scpi.query("DISPlay:FORMat?"), "FD");
    scpi.set("MATH:DISPlay ON");
    EXPECT_TRUE(scope.shows("FFT("));
    EXPECT_EQ(scpi.query("DISPlay:FORMat?"), "FD");
    scpi.set("MATH:DISPlay OFF");
    EXPECT_EQ(scpi.query("DISPlay:FORMat?"), "YT");
}

// Each of the FFT's knob keys turns its scale first and, pressed again, its position.
TEST(Fft, KnobKeysTurnScaleThenPosition) {
    Instrument scope;
    ScpiClient& scpi = scope.scpi();
    scpi.set("MATH:TYPe FFT;DISPlay ON");
    scpi.set("MATH:FFT:SCAL 5;:MATH:FFT:HOR:SCAL 2");  // inside both tables, so that a step either way moves
    scope.press("math bmenu2");
    struct Key {
        const char* press;
        const char* scale;
        const char* position;
        bool hasKnob;  // the page opens with the knob on its fourth key, the Vertical key
    };
    for (const Key& key : {Key{"rmenu4", "MATH:FFT:SCAL?", "MATH:FFT:POS?", true},
                           Key{"rmenu5", "MATH:FFT:HOR:SCAL?", "MATH:FFT:HOR:POS?", false}}) {
        const double scale = scpi.number(key.scale);
        if (!key.hasKnob) scope.press(key.press);
        scope.turn("variable", -1);
        ASSERT_TRUE(Eventually([&] { return scpi.number(key.scale) != scale; }, 10s)) << key.press;
        // A new span may move the centre with it; the scale stays while the position turns.
        const double turned = scpi.number(key.scale), position = scpi.number(key.position);
        scope.press(key.press);
        scope.turn("variable", 3);
        ASSERT_TRUE(Eventually([&] { return scpi.number(key.position) != position; }, 10s)) << key.press;
        EXPECT_EQ(scpi.number(key.scale), turned) << key.press;
    }
}

TEST(Fft, RemoteSettingsReadBack) {
    Instrument scope;
    ScpiClient& scpi = scope.scpi();
    for (int index : {0, 3, 0, 2}) {  // before any transform has run, and so before the span has a length
        scpi.set("MATH:FFT:HOR:SCAL " + std::to_string(index));
        EXPECT_EQ(scpi.number("MATH:FFT:HOR:SCAL?"), index);
    }
    const double dualScale = scpi.number("MATH:DUAL:SCAL?");
    scpi.set("MATH:FFT:SCAL 10");  // while the dual math is in force: the FFT's own scale, not the dual one
    EXPECT_EQ(scpi.number("MATH:DUAL:SCAL?"), dualScale);
    EXPECT_NEAR(scpi.number("MATH:FFT:SCAL?"), 10, 1e-9);
    scpi.set("MATH:TYP FFT");
    EXPECT_EQ(scpi.number("MATH:FFT:HOR:SCAL?"), 2) << "the span chosen before lost when the FFT starts";
    scpi.set("MATH:FFT:WIND HAMMING");
    scpi.set("MATH:FFT:WIND BLACKMANHARRIS");  // the other name of the same window
    EXPECT_EQ(scpi.query("MATH:FFT:WIND?"), "BLACKMAN");
    scpi.set("MATH:FFT:MAG LINEAR");
    scpi.set("MATH:FFT:SCAL 0.5");
    EXPECT_NEAR(scpi.number("MATH:FFT:SCAL?"), 0.5, 1e-9);
    scpi.set("MATH:FFT:MAG DB");
    scpi.set("MATH:FFT:SCAL 7");
    EXPECT_NEAR(scpi.number("MATH:FFT:SCAL?"), 5, 1e-9);
    scpi.set("MATH:FFT:SOUR FUNC");
    EXPECT_EQ(scpi.query("MATH:FFT:SOUR?"), "FUNCTION");
    scpi.set("MATH:FFT:POS 2");
    EXPECT_NEAR(scpi.number("MATH:FFT:POS?"), 2, 1e-9);
    EXPECT_NE(scpi.errorOf("MATH:TYP SPECTRUM"), 0);
}

// Other instruments' commands: positions in divisions kept in points, scales to the nearest step of the kind in force,
// and the horizontal ones in seconds, or in hertz for the FFT.
TEST(MathAlternative, PositionsAndScalesOfEveryKind) {
    Instrument scope;
    ScpiClient& scpi = scope.scpi();
    scpi.set("MATH:DISP ON");
    for (const auto& [value, stored] :
         std::vector<std::pair<const char*, double>>{{"20", 12}, {"-2000", -12}, {"1.5", 1.48}}) {
        scpi.set(std::string("MATH:VERT:POS ") + value);
        EXPECT_NEAR(scpi.number("MATH:VERT:POS?"), stored, 1e-9) << value;
        EXPECT_NEAR(scpi.number("MATH:DUAL:POS?"), stored, 1e-9) << value;
    }
    scpi.set("MATH:VERT:SCA 0.6");
    EXPECT_NEAR(scpi.number("MATH:VERT:SCA?"), 0.5, 1e-9);
    EXPECT_NEAR(scpi.number("MATH:DUAL:SCAL?"), 0.5, 1e-9);
    scpi.set("MATH:HOR:SCA 3E-3");
    EXPECT_NEAR(scpi.number("MATH:HOR:SCA?"), 2e-3, 1e-12);
    scpi.set("MATH:HOR:SCA 4E-3");
    EXPECT_NEAR(scpi.number("HOR:SCAL?"), 5e-3, 1e-12);

    scpi.set("MATH:TYP FFT");
    scpi.set("MATH:FFT:MAG LINEAR");
    scpi.set("MATH:VERT:SCA 1E9");
    EXPECT_NEAR(scpi.number("MATH:VERT:SCA?"), 1000, 1e-6);
    scpi.set("MATH:VERT:POS -1");
    EXPECT_NEAR(scpi.number("MATH:FFT:POS?"), -1, 1e-9);
    // The FFT's hertz follow the record on show, which catches up with the timebase set above a moment later.
    EXPECT_TRUE(Eventually([&] {
        const double perDivision = scpi.number("MATH:HOR:SCA?");
        scpi.set("MATH:HOR:POS " + std::to_string(perDivision * 3));
        return perDivision > 0 && std::fabs(scpi.number("MATH:HOR:POS?") - perDivision * 3) <= perDivision / 50;
    }));

    scpi.set("MATH:TYP ADV");
    EXPECT_EQ(scpi.errorOf("MATH:VERT:SCA 3"), 0);
    EXPECT_NEAR(scpi.number("MATH:VERT:SCA?"), 2, 1e-9);
}

// A horizontal position far beyond any record stops at the limit and leaves the instrument answering.
TEST(MathCommands, AHugeHorizontalPositionStopsAtTheLimit) {
    Instrument scope;
    auto& scpi = scope.scpi();
    scpi.set("MATH:HORizontal:POSition 1E300");
    scpi.set("MATH:HORizontal:POSition -1E300");
    EXPECT_EQ(scpi.query("*OPC?"), "1");
    EXPECT_TRUE(ValueOf(scpi.query("MATH:HORizontal:POSition?")).has_value());
}

// A square root has no value where its source is below zero: the trace leaves a gap there, with no lines down to the
// foot of the screen.
TEST(MathDisplay, ASquareRootLeavesAGapWhereItsSourceIsNegative) {
    Instrument scope({.script = {"signal CH1 sine freq=25e3 vpp=2"}});
    scope.scpi().set("DISPlay:WAVEform VECTor;:MATH:TYPe ADVanced;:MATH:ADVanced:SOURce CH1");
    scope.scpi().set("MATH:ADVanced:OPERator SQRT;:MATH:DISPlay ON");
    const auto redIn = [&](int first, int last) {
        const Picture screen = scope.screenshot();
        int count = 0;
        for (int y = first; y <= last; ++y)
            for (int x = 30; x < 770; ++x) count += IsDimMathColour(screen.at(x, y));
        return count;
    };
    const int zeroRow = static_cast<int>(FullWindow.centreRow);
    ASSERT_TRUE(Eventually([&] { return redIn(FullWindow.first, zeroRow - 10) > 200; }, 10s))
        << "the root of the positive half-periods";
    EXPECT_TRUE(Eventually([&] { return redIn(zeroRow + 10, FullWindow.last) == 0; }, 10s))
        << redIn(zeroRow + 10, FullWindow.last);
}

}  // namespace
