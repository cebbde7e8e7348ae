// The frequency-response and impedance sweeps on the running instrument, against devices under test on the bench
// whose responses are worked out here.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <random>
#include <sstream>

#include "base/text.h"
#include "system/instrument.h"
#include "system/plot_cursors.h"

namespace {

namespace fs = std::filesystem;
using Complex = std::complex<double>;
constexpr double Pi = std::numbers::pi;
constexpr int DefaultPoints = 53;
constexpr auto SweepLimit = 240s;

struct Point {
    double frequency, amplitude, gain, phase;
};

double Db(Complex h) { return 20 * std::log10(std::abs(h)); }
double Degrees(Complex h) { return std::arg(h) * 180 / Pi; }

// Opens an application from the launcher of the APP key, by the title of its help text, with two presses of Select.
void OpenApplication(Instrument& scope, std::string_view title) {
    scope.press("clearmenu app bmenu1");
    ASSERT_TRUE(scope.shows("- 1/1 -"));
    // The list keeps its last choice: back to the first, then on, one at a time.
    scope.turn("variable", 12);
    // The help of the choice kept from before does not count.
    scope.texts();
    bool shown = false;
    for (int turn = 0; turn < 12 && !shown; ++turn) {
        scope.turn("variable", -1);
        shown = scope.shows(title, 500ms);
    }
    ASSERT_TRUE(shown);
    scope.press("select select");
    ASSERT_TRUE(scope.shows("Sweep"));
}

std::vector<Point> ParseRows(const std::string& block) {
    std::vector<Point> points;
    std::istringstream lines(block);
    for (std::string line; std::getline(lines, line);) {
        if (line.empty()) continue;
        const auto fields = Split(line, ',');
        if (fields.size() < 4) throw std::runtime_error("a short row: " + line);
        const auto number = [&](std::size_t i) { return std::stod(std::string(fields[i])); };
        points.push_back({number(0), number(1), number(2), number(3)});
    }
    return points;
}

std::vector<Point> Sweep(Instrument& scope) {
    ScpiClient& scpi = scope.scpi();
    scpi.set("FRA:RUN");
    // Meanwhile a set is skipped without an error, and a query is answered.
    scpi.set("CHANnel3:DISPlay ON");
    EXPECT_EQ(scpi.query("CHANnel3:DISPlay?"), "OFF");
    EXPECT_TRUE(Eventually([&] { return scpi.query("FRA:RUN?") == "STOP"; }, SweepLimit));
    scpi.write("FRA:DATA?");
    std::string header;
    const std::string rows = scpi.readBlock(&header);
    EXPECT_NE(header.find("APP Name,FRA APP;"), std::string::npos) << header;
    return ParseRows(rows);
}

// Gain and phase agree where the response is above `floorDb` below its largest value, and the sweep is inside.
void ExpectResponse(const std::vector<Point>& points, const std::function<Complex(double)>& h, double from, double to,
                    double floorDb, const std::string& what) {
    double peak = -1e9;
    for (const Point& p : points) peak = std::max(peak, Db(h(p.frequency)));
    int compared = 0;
    for (const Point& p : points) {
        const Complex expected = h(p.frequency);
        if (p.frequency < from || p.frequency > to || Db(expected) < peak - floorDb) continue;
        ++compared;
        EXPECT_NEAR(p.gain, Db(expected), 0.2) << what << " at " << p.frequency << " Hz";
        EXPECT_NEAR(p.phase, Degrees(expected), 2) << what << " at " << p.frequency << " Hz";
    }
    EXPECT_GT(compared, 10) << what;
}

// Where a value crosses a level between two neighbouring points, interpolated in f or in log f.
double Crossing(const std::vector<Point>& points, double Point::*value, double level, bool logarithmic) {
    for (std::size_t i = 1; i < points.size(); ++i) {
        const double a = points[i - 1].*value, b = points[i].*value;
        if ((a - level) * (b - level) > 0 || a == b) continue;
        const double share = (level - a) / (b - a);
        const double f0 = points[i - 1].frequency, f1 = points[i].frequency;
        return logarithmic ? std::exp(std::log(f0) + share * (std::log(f1) - std::log(f0))) : f0 + share * (f1 - f0);
    }
    return 0;
}

TEST(FrequencyResponse, FiltersMatchTheirResponsesAndTheResultIsKeptThroughFiles) {
    std::mt19937 random(std::random_device{}());
    const double corner = std::uniform_real_distribution<double>(10e3, 250e3)(random);
    const double r = 1000, c = 1 / (2 * Pi * r * corner);
    Instrument scope;
    ScpiClient& scpi = scope.scpi();
    scpi.set("CHANnel2:DISPlay ON");
    const std::string rc = Format("r=%g c=%.6e", r, c);
    const std::string what = "corner " + std::to_string(corner) + " Hz";

    scope.sim("dut lowpass " + rc);
    OpenApplication(scope, "FRA Application:");
    scope.texts();
    const auto lowpass = Sweep(scope);
    ASSERT_EQ(lowpass.size(), static_cast<std::size_t>(DefaultPoints));
    // The frequency axis, drawn from 100 mHz when the application opened, is scaled to the sweep and drawn again.
    EXPECT_TRUE(scope.shows("100Hz", 5s));
    ExpectResponse(
        lowpass, [&](double f) { return 1.0 / (1.0 + Complex(0, 2 * Pi * f * r * c)); }, corner / 100, 1e9, 40,
        "low-pass, " + what);
    EXPECT_NEAR(Crossing(lowpass, &Point::gain, -10 * std::log10(2.0), false), corner, corner * 0.02) << what;
    EXPECT_NEAR(Crossing(lowpass, &Point::phase, -45, true), corner, corner * 0.02) << what;

    // The record file, a copy cut short, and the CSV export.
    EXPECT_EQ(scpi.query("FRA:SAVe"), "Disk:/");
    const std::string saved = scope.path("/home/dso/Disk/FRA0001.FRD");
    ASSERT_EQ(fs::file_size(saved), 25'636u);
    fs::copy_file(saved, scope.path("/home/dso/Disk/CUT.FRD"));
    fs::resize_file(scope.path("/home/dso/Disk/CUT.FRD"), 20'000);
    scpi.set("FRA:SAVETOCsv");
    EXPECT_TRUE(fs::exists(scope.path("/home/dso/Disk/FRA0001.CSV")));

    scope.sim("dut highpass " + rc);
    const auto highpass = Sweep(scope);
    ExpectResponse(
        highpass,
        [&](double f) {
            const Complex x(0, 2 * Pi * f * r * c);
            return x / (1.0 + x);
        },
        0, corner * 100, 40, "high-pass, " + what);
    EXPECT_NEAR(Crossing(highpass, &Point::phase, 45, true), corner, corner * 0.02) << what;

    // The file of the low-pass comes back; the cut copy is refused and leaves the high-pass result.
    EXPECT_EQ(scpi.errorOf("FRA:RECAll \"Disk:/CUT.FRD\""), -221);
    EXPECT_EQ(scpi.errorOf("FRA:RECAll \"Disk:/../CUT.FRD\""), -257);
    EXPECT_EQ(scpi.errorOf("FRA:RECAll \"Disk:/CUT.TXT\""), -221);
    scpi.write("FRA:DATA?");
    EXPECT_EQ(ParseRows(scpi.readBlock())[10].gain, highpass[10].gain);
    scpi.set("FRA:RECAll \"Disk:/FRA0001.FRD\"");
    scpi.write("FRA:DATA?");
    EXPECT_EQ(ParseRows(scpi.readBlock())[10].gain, lowpass[10].gain);
    // A recall opens the analysis page, and one made while the page is open keeps it. With the menus switched off,
    // the bare full-screen plot gives the page back at its first soft key.
    EXPECT_TRUE(scope.shows("Record"));
    scope.texts();
    scpi.set("FRA:RECAll \"Disk:/FRA0001.FRD\"");
    EXPECT_TRUE(scope.shows("Record"));
    scope.press("clearmenu");
    scope.texts();
    scope.press("bmenu6");
    EXPECT_TRUE(scope.shows("Record"));
    // The CSV export of the record menu says where the data go, in its progress box and once they are there.
    scope.press("bmenu6 rmenu4");
    EXPECT_TRUE(scope.shows("Record data"));
    EXPECT_TRUE(Eventually([&] { return fs::exists(scope.path("/home/dso/Disk/FRA0002.CSV")); }));

    // A series resonance, across its resistor.
    std::uniform_real_distribution<double> logF(std::log(1e3), std::log(1e6));
    const double f0 = std::exp(logF(random)), q = std::uniform_real_distribution<double>(3, 10)(random);
    const double l = q * r / (2 * Pi * f0), cr = 1 / (2 * Pi * f0 * q * r);
    scope.sim(Format("dut rlc r=%g l=%.6e c=%.6e", r, l, cr));
    const auto rlc = Sweep(scope);
    ExpectResponse(
        rlc,
        [&](double f) {
            const Complex jw(0, 2 * Pi * f);
            return r / (r + jw * l + 1.0 / (jw * cr));
        },
        0, 1e9, 40, Format("RLC f0 %.0f Hz Q %.2f", f0, q));

    // Its peak, at 90 points a decade around it: a parabola through the three highest points in log f.
    scpi.set(Format("FRA:POINt 90;:FRA:FREQuency:STARt %.3f;:FRA:FREQuency:STOP %.3f", f0 / 2, f0 * 2));
    const auto fine = Sweep(scope);
    ASSERT_GE(fine.size(), 3u);
    const long top = std::ranges::max_element(fine, {}, &Point::gain) - fine.begin();
    ASSERT_GT(top, 0);
    ASSERT_LT(top, static_cast<long>(fine.size()) - 1);
    const auto at = [&](long i) { return std::pair{std::log(fine[i].frequency), fine[i].gain}; };
    const auto [x0, y0] = at(top - 1);
    const auto [x1, y1] = at(top);
    const auto [x2, y2] = at(top + 1);
    const double vertex = x1 - 0.5 * ((x1 - x0) * (x1 - x0) * (y1 - y2) - (x1 - x2) * (x1 - x2) * (y1 - y0)) /
                                   ((x1 - x0) * (y1 - y2) - (x1 - x2) * (y1 - y0));
    EXPECT_NEAR(std::exp(vertex), f0, f0 * 0.02) << Format("Q %.2f", q);
}

// A cursor of the full-screen Bode plot that moves is taken away where it was drawn, its line and its handles on the
// gain and on the phase, and drawn where it is now: the picture is the one that a whole re-plot gives.
TEST(FrequencyResponse, AMovedCursorLeavesThePictureOfAWholeReplot) {
    Instrument scope;
    scope.scpi().set("CHANnel2:DISPlay ON");
    scope.sim("dut lowpass r=1000 c=3.3e-9");
    OpenApplication(scope, "FRA Application:");
    ASSERT_EQ(Sweep(scope).size(), static_cast<std::size_t>(DefaultPoints));
    scope.press("bmenu2");
    ASSERT_TRUE(scope.shows("Cursor"));
    scope.press("bmenu1");
    ASSERT_TRUE(scope.shows("Readout"));
    scope.press("rmenu2");
    const auto plot = [&] { return scope.screenshot().crop(24, 16, 751, 321); };
    ExpectAMovedCursorToLeaveAReplotsPicture(scope, plot, 8, "rmenu3");
}

TEST(FrequencyResponse, StartChecksNameTheirReason) {
    Instrument scope;
    ScpiClient& scpi = scope.scpi();
    // The start key of the application, opened from the list; a set command closes the menus.
    const auto start = [&] {
        OpenApplication(scope, "FRA Application:");
        scope.texts();
        scope.press("bmenu1");
    };
    // Opening the application switches its two sources on; a remote start with the output channel off is refused.
    EXPECT_EQ(scpi.errorOf("FRA:RUN"), -221);
    scpi.set("CHANnel2:DISPlay ON");
    scpi.set("FRA:SOURce:OUTPut CH1");
    start();
    EXPECT_TRUE(scope.shows("Input Source and Output Source are the same!"));
    scpi.set("FRA:SOURce:OUTPut CH2");
    // The output switched off after the application opened: the strip view's start key names it.
    OpenApplication(scope, "FRA Application:");
    scpi.set("CHANnel2:DISPlay OFF");
    scope.texts();
    scope.press("bmenu1");
    EXPECT_TRUE(scope.shows("Please turn on CH2 first."));
    scpi.set("ACQuire:POINts 100000");
    start();
    EXPECT_TRUE(scope.shows("Only supports 10k memory length!"));
    // The start frequency of 100 Hz in its entry window, the hundreds highlighted; one step of that digit down would
    // leave the range: it stays.
    scope.texts();
    scope.press("bmenu3 rmenu3 rmenu1");
    EXPECT_TRUE(scope.shows(" 00,000,100.0 Hz"));
    scope.texts();
    scope.turn("variable", -1);
    EXPECT_TRUE(scope.shows("value clipped to lower limit"));
    EXPECT_EQ(scpi.query("FRA:FREQuency:STARt?"), "1.00000e+02");
    EXPECT_EQ(scpi.query("FRA:RUN?"), "STOP");

    EXPECT_EQ(scpi.query("FRA:FREQuency:STARt 1;:FRA:FREQuency:STARt?"), "2.00000e+01");
    scpi.set("FRA:POINt 29");
    EXPECT_EQ(scpi.query("FRA:POINt?"), "15");
    // Counts beyond any integer are held at the ends of the range.
    scpi.set("FRA:POINt -4.8E9");
    EXPECT_EQ(scpi.query("FRA:POINt?"), "10");
    scpi.set("FRA:POINt 1E12");
    EXPECT_EQ(scpi.query("FRA:POINt?"), "90");
    scpi.set("FRA:AWG:AMPlitude 10");
    EXPECT_EQ(scpi.query("FRA:AWG:AMPlitude?"), "2.50000e+00");
    EXPECT_EQ(scpi.errorOf("FRA:AWG:AMPlitude:INTERPolation ON,F10KHZ"), -221);
    // The load switches as its key does, the amplitude doubling into high impedance; the load in force changes nothing.
    for (int again = 0; again < 2; ++again) {
        scpi.set("FRA:AWG:LOAd HIGHZ");
        EXPECT_EQ(scpi.query("FRA:AWG:AMPlitude?"), "5.00000e+00");
    }
    scpi.set("FRA:AWG:LOAd FIFty");
    EXPECT_EQ(scpi.query("FRA:AWG:AMPlitude?"), "2.50000e+00");
    EXPECT_EQ(scpi.errorOf("FRA:DATA?"), -221);  // no result yet

    // The impedance application's start of 50 Hz: from its default of 100 Hz, five steps down on the tens.
    OpenApplication(scope, "Impedance Application:");
    scope.press("bmenu3 rmenu3 rmenu1 rmenu4 rmenu2");
    for (int step = 0; step < 5; ++step) scope.turn("variable", -1);
    EXPECT_TRUE(scope.shows(" 00,000,050.0 Hz"));
    scope.texts();
    scope.press("bmenu1");
    EXPECT_TRUE(scope.shows("Start frequency cannot be less than 100Hz!"));
}

// The impedance result of the newest record file, by quantity: primary value, ESR, Q or D, |Z|, theta.
struct ImpedancePoint {
    float frequency;
    std::array<float, 5> values;
};

std::vector<ImpedancePoint> ReadImpedanceRecord(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(file)), {});
    if (bytes.size() != 30'668) throw std::runtime_error("an impedance record of " + std::to_string(bytes.size()));
    constexpr std::size_t CountAt = 268 + 240 + 48, ValuesAt = 668, Capacity = 1000;
    std::int32_t count = 0;
    std::memcpy(&count, bytes.data() + CountAt, sizeof count);
    const auto value = [&](std::size_t array, std::size_t point) {
        float v = 0;
        std::memcpy(&v, bytes.data() + ValuesAt + 4 * (array * Capacity + point), sizeof v);
        return v;
    };
    std::vector<ImpedancePoint> points;
    for (std::size_t k = 0; k < static_cast<std::size_t>(count); ++k) {
        points.push_back({value(0, k), {value(1, k), value(2, k), value(3, k), value(4, k), value(5, k)}});
    }
    return points;
}

// The full-screen impedance plot's cursors too: a moved one leaves the picture of a whole re-plot, its dashed lines
// gone from where they were, and the grid and traces back where the boxes of the differences stood before they moved.
TEST(Impedance, AMovedCursorLeavesThePictureOfAWholeReplot) {
    Instrument scope;
    OpenApplication(scope, "Impedance Application:");
    scope.press("bmenu3 rmenu4");
    for (int step = 0; step < 3; ++step) scope.turn("variable", -1);
    scope.press("rmenu3 rmenu2 rmenu4 rmenu5 rmenu5");
    scope.sim("dut impedance rref=1000 part=c value=1e-6");
    scope.texts();
    scope.press("bmenu1");
    ASSERT_TRUE(scope.shows("Datalog saved to", SweepLimit));
    scope.press("bmenu2");
    ASSERT_TRUE(scope.shows("Cursor"));
    scope.press("bmenu1");
    ASSERT_TRUE(scope.shows("Select"));
    scope.press("rmenu1");
    scope.turn("variable", -1);
    scope.press("rmenu1");
    // The whole plot, with the boxes of the differences at its edges, which move with the cursor.
    const auto plot = [&] { return scope.screenshot().crop(24, 16, 751, 323); };
    ExpectAMovedCursorToLeaveAReplotsPicture(scope, plot, 3, "rmenu2");
}

TEST(Impedance, PartsAgainstTheReferenceResistor) {
    Instrument scope;
    std::mt19937 random(std::random_device{}());
    const auto logUniform = [&](double low, double high) {
        return std::exp(std::uniform_real_distribution<double>(std::log(low), std::log(high))(random));
    };
    // From the application list; the start stays 100 Hz and the stop becomes 1 kHz by its default, at 10 a decade.
    OpenApplication(scope, "Impedance Application:");
    scope.press("bmenu3 rmenu4");
    for (int step = 0; step < 3; ++step) scope.turn("variable", -1);
    scope.press("rmenu3 rmenu2 rmenu4 rmenu5 rmenu5");

    struct Part {
        const char* name;
        int listRow;  // of the DUT list
        double value;
        std::function<Complex(double)> z;
        double rref = 1000;
    };
    const double c = logUniform(0.16e-6, 1.6e-6), l = logUniform(0.16, 1.6), resistance = logUniform(100, 10e3);
    const double large = logUniform(1e3, 100e3);
    const std::vector<Part> parts{
        {"c", 2, c, [&](double f) { return 1.0 / Complex(0, 2 * Pi * f * c); }},
        {"l", 1, l, [&](double f) { return Complex(0, 2 * Pi * f * l); }},
        {"r", 0, resistance, [&](double) { return Complex(resistance, 0); }},
        {"r", 0, large, [&](double) { return Complex(large, 0); }, 10e3},
    };
    double rref = 1000;
    int file = 0;
    for (const Part& part : parts) {
        // The DUT list is on side key 1 of the setup; its rows are resistor, inductor, capacitor.
        scope.press("bmenu3 rmenu1");
        for (int step = 0; step < 2; ++step) scope.turn("variable", 1);
        for (int step = 0; step < part.listRow; ++step) scope.turn("variable", -1);
        scope.press("rmenu1");
        if (part.rref != rref) {
            // Rref on the axes page of the part, from 1 kohm: one up on the ten-thousands (11 kohm), one down on
            // the thousands.
            ASSERT_EQ(part.rref, 10e3);
            scope.press("rmenu2 rmenu3");
            scope.turn("variable", 1);
            scope.press("rmenu2");
            scope.turn("variable", -1);
            EXPECT_TRUE(scope.shows("  00,010,000 Ohm"));
            scope.press("rmenu5 rmenu5");
            rref = part.rref;
        }
        scope.sim(Format("dut impedance rref=%g part=%s value=%.6e", part.rref, part.name, part.value));
        scope.texts();
        scope.press("bmenu1");
        ++file;
        const std::string record = scope.path(Format("/home/dso/Disk/IMPED%04d.ACP", file));
        ASSERT_TRUE(scope.shows("Datalog saved to", SweepLimit)) << part.name;
        ASSERT_TRUE(Eventually([&] { return fs::exists(record); }));
        const auto points = ReadImpedanceRecord(record);
        ASSERT_EQ(points.size(), 11u) << part.name;
        int compared = 0;
        for (const ImpedancePoint& p : points) {
            const Complex z = part.z(p.frequency);
            if (std::abs(z) < part.rref / 10 || std::abs(z) > part.rref * 10) continue;
            ++compared;
            const std::string at = Format("%s %.4g at %.0f Hz", part.name, part.value, double{p.frequency});
            EXPECT_NEAR(p.values[3], std::abs(z), std::abs(z) * 0.02) << at;
            EXPECT_NEAR(p.values[4], std::arg(z) * 180 / Pi, 2) << at;
            EXPECT_NEAR(p.values[0], part.value, part.value * 0.02) << at;
        }
        EXPECT_GT(compared, 0) << part.name;
    }
    // The cursors of the full-screen plot, a quarter and three quarters into the last run (280 and 820 Hz): their
    // frequencies tag the frequency axis, and a box beside it gives their difference.
    scope.texts();
    scope.press("bmenu2 bmenu1 rmenu1");
    scope.turn("variable", -1);
    scope.press("rmenu1");
    EXPECT_TRUE(scope.shows("820.0"));
    EXPECT_TRUE(
        scope.shows("\u0394"
                    "540.0"));
    // With the side menu closed the knob still moves the selected cursor, one point (to 190 or 370 Hz).
    scope.press("clearmenu");
    scope.texts();
    scope.turn("variable", 1);
    const bool moved = scope.shows(
                           "\u0394"
                           "630.0",
                           2s) ||
                       scope.shows(
                           "\u0394"
                           "450.0",
                           1s);
    EXPECT_TRUE(moved);

    // The axis from 1 kHz leaves only the last point on the plot: after the re-plot both cursors stand on it.
    scope.press("bmenu2");
    ASSERT_TRUE(scope.shows("Horizontal"));
    scope.press("rmenu5");
    for (int step = 0; step < 4; ++step) scope.turn("variable", 1);
    EXPECT_TRUE(
        scope.shows("\u0394"
                    "0.000"));
}

}  // namespace
