// The mask test on the running instrument: masks made by the MASK commands, glitches from the bench, the counts, the
// actions on a violation and the mask files.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>

#include "base/text.h"
#include "system/instrument.h"

namespace {

namespace fs = std::filesystem;

// A clean 1 kHz sine of 0.4 Vpp: at 100 mV and 10 us a division it crosses the screen as a gentle slope.
const std::vector<std::string> CleanSine{"signal CH1 sine freq=1000 vpp=0.4 noise=0"};

struct Ratio {
    long fails = 0;
    long total = 0;
};

Ratio RatioOf(ScpiClient& scpi) {
    const std::string reply = scpi.query("MASK:RATio?");
    const auto parts = Split(reply, ',');
    if (parts.size() != 2) throw std::runtime_error("MASK:RATio? replied " + reply);
    return {std::stol(std::string(parts[0])), std::stol(std::string(parts[1]))};
}

// Waits until the test has judged `more` acquisitions after this moment.
Ratio AfterAcquisitions(ScpiClient& scpi, long more) {
    const long from = RatioOf(scpi).total;
    Ratio now;
    EXPECT_TRUE(Eventually([&] {
        now = RatioOf(scpi);
        return now.total >= from + more;
    }));
    return now;
}

std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(MaskTest, CountsEveryAcquisitionAndExactlyTheGlitchesThatLeaveTheAutoMask) {
    Instrument scope({.script = CleanSine});
    ScpiClient& scpi = scope.scpi();
    scpi.set("MASK:VIOLation CONTinue");
    scpi.set("MASK:AUTo 0.5,0.4");
    EXPECT_EQ(scpi.query("MASK:AUTo?"), "0.50,0.40");
    scpi.set("MASK:RATio RESET");
    scpi.set("MASK:STATe ON");
    EXPECT_EQ(scpi.query("MASK:STATe?"), "ON");
    const Ratio clean = AfterAcquisitions(scpi, 20);
    EXPECT_EQ(clean.fails, 0);

    // The band is 0.4 div (40 mV) either side of the sine, and open 0.5 div at both ends of the screen.
    std::mt19937 random(2417);
    std::uniform_real_distribution<double> moment(-40e-6, 40e-6), width(0.3e-6, 3e-6);
    std::uniform_real_distribution<double> inside(-0.02, 0.02), outside(0.08, 0.2);
    long expected = 0;
    for (int glitch = 0; glitch < 16; ++glitch) {
        const bool leaves = random() % 2 == 0;
        const double height = leaves ? (random() % 2 ? 1 : -1) * outside(random) : inside(random);
        expected += leaves;
        scope.sim(Format("glitch CH1 width=%.9f height=%.4f at=%.9f", width(random), height, moment(random)));
        const Ratio ratio = AfterAcquisitions(scpi, 3);
        EXPECT_EQ(ratio.fails, expected) << "glitch " << glitch << " of " << height << " V";
    }

    // The count is every acquisition, which is every trace that the board was handed; only a record that was still
    // on its way when STOP came is drawn without being judged, since a stopped test counts nothing.
    scpi.set(":STOP");
    EXPECT_TRUE(Eventually([&] { return scpi.query("MASK:STATe?") == "OFF"; }));
    scpi.set("MASK:RATio RESET");
    const long tracesBefore = std::stol(scope.sim("traces"));
    scpi.set("MASK:STATe ON");
    AfterAcquisitions(scpi, 30);
    scpi.set(":STOP");
    EXPECT_TRUE(Eventually([&] { return scpi.query("MASK:STATe?") == "OFF"; }));
    const long drawn = std::stol(scope.sim("traces")) - tracesBefore;
    const long judged = RatioOf(scpi).total;
    EXPECT_LE(judged, drawn);
    EXPECT_GE(judged, drawn - 1);
}

TEST(MaskTest, StopOnViolationStopsOnTheFirstAndSaveFillsAMaskFolder) {
    Instrument scope({.script = CleanSine});
    ScpiClient& scpi = scope.scpi();
    scpi.set("MASK:AUTo 0.5,0.4");
    scpi.set("MASK:RATio RESET");
    scpi.set("MASK:STATe ON");
    AfterAcquisitions(scpi, 5);
    scope.sim("glitch CH1 width=2e-6 height=0.3 at=1e-5");
    scope.sim("glitch CH1 width=2e-6 height=0.3 at=-1e-5");
    EXPECT_TRUE(Eventually([&] { return scpi.query("MASK:STATe?") == "OFF"; }));
    EXPECT_TRUE(Eventually([&] { return scpi.query(":TRIGger:STATe?") == "STOP"; }));
    EXPECT_EQ(RatioOf(scpi).fails, 1);

    // Going on after each violation, a quick save of each goes into a folder of the test's own.
    scpi.set("MASK:VIOLation CONTinue");
    scpi.set("MASK:VIOLation:SAVe ON");
    scpi.set("MASK:AUTo 0.5,0.4");
    scpi.set("MASK:STATe ON");
    AfterAcquisitions(scpi, 5);
    scope.sim("glitch CH1 width=2e-6 height=-0.3 at=2e-5");
    const fs::path folder = scope.path("/home/dso/Disk/MSK0001");
    EXPECT_TRUE(Eventually([&] { return fs::is_directory(folder) && !fs::is_empty(folder); }));
    EXPECT_EQ(AfterAcquisitions(scpi, 3).fails, 2);
    EXPECT_EQ(scpi.query("MASK:STATe?"), "ON");
}

TEST(MaskTest, NeedsAMaskAndTheSourceChannel) {
    Instrument scope({.script = CleanSine});
    ScpiClient& scpi = scope.scpi();
    EXPECT_EQ(scpi.errorOf("MASK:STATe ON"), -221);
    scpi.set("MASK:RATio RESET");  // brings the mask menu up
    scope.texts();
    scope.press("bmenu1");
    EXPECT_TRUE(scope.shows("Please create mask first."));
    EXPECT_EQ(scpi.query("MASK:STATe?"), "OFF");
    // The stored choices close the menu, and with it take the mask away.
    scpi.set("MASK:AUTo 1,1");
    scpi.set("MASK:SOURce CH2");
    EXPECT_EQ(scpi.errorOf("MASK:STATe ON"), -221);
}

// A running test judges the key by the code that the panel sent: the four-channel panel's zoom key is refused, while
// the two-channel panel's, on the wires of the third channel's key, passes and zooms.
TEST(MaskTest, RefusesTheZoomKeyByTheCodeThatThePanelSent) {
    for (const int channels : {4, 2}) {
        SCOPED_TRACE(channels);
        Instrument scope({.channels = channels, .script = CleanSine});
        ScpiClient& scpi = scope.scpi();
        scpi.set("MASK:AUTo 0.5,0.4");
        scpi.set("MASK:STATe ON");
        ASSERT_EQ(scpi.query("MASK:STATe?"), "ON");
        scope.texts();
        scope.press(channels == 4 ? "zoom" : "119");
        if (channels == 4) {
            EXPECT_TRUE(scope.shows("Please turn off Mask first."));
            EXPECT_EQ(scpi.query("TIMebase:MODe?"), "MAIN");
        } else {
            EXPECT_TRUE(Eventually([&] { return scpi.query("TIMebase:MODe?") == "WINDOW"; }));
        }
    }
}

// The default setup takes the mask and the ratio of a running test off the screen with the settings that made them.
TEST(MaskTest, TheDefaultSetupTakesTheMaskOffTheScreen) {
    constexpr int X = 300, Y = 60;  // beside the band that the sine's mask leaves clear
    Instrument scope({.script = CleanSine});
    ScpiClient& scpi = scope.scpi();
    const Rgb unmasked = scope.screenshot().at(X, Y);
    scpi.set("MASK:AUTo 0.5,0.4");
    scpi.set("MASK:STATe ON");
    ASSERT_TRUE(Eventually([&] { return scope.screenshot().at(X, Y) != unmasked; }));
    const Rgb masked = scope.screenshot().at(X, Y);
    scope.press("default");
    EXPECT_EQ(scpi.query("MASK:STATe?"), "OFF");
    EXPECT_TRUE(Eventually([&] { return scope.screenshot().at(X, Y) != masked; }));
}

TEST(MaskTest, AUserMaskIsSavedAndLoadedBackAndADamagedFileIsRefused) {
    Instrument scope({.script = CleanSine});
    ScpiClient& scpi = scope.scpi();
    const std::vector<std::pair<std::string, std::string>> points{
        {"-2,1", "-2.00,1.00"}, {"0,2", "0.00,2.00"}, {"2,1", "2.00,1.00"}, {"0.29,3.5", "0.29,3.48"}};
    for (std::size_t p = 0; p < points.size(); ++p) {
        scpi.set(Format("MASK:USEr:AREa2:POINt%zu %s", p + 1, points[p].first.c_str()));
    }
    for (std::size_t p = 0; p < points.size(); ++p) {
        EXPECT_EQ(scpi.query(Format("MASK:USEr:AREa2:POINt%zu?", p + 1)), points[p].second);
    }
    scpi.set("MASK:USEr:CREATE ON");
    scpi.set("MASK:USEr:SAVe Disk:/DS0001.MSK");
    const fs::path file = scope.path("/home/dso/Disk/DS0001.MSK");
    const std::string saved = ReadFile(file);
    EXPECT_TRUE(saved.starts_with("Format,5.0K,\r\nTotal Area Number,1,\r\nArea Number,2,\r\nPoints Number,4,\r\n"))
        << saved;

    scpi.set("MASK:USEr:AREa2:POINt1 4,-3");
    scpi.set("MASK:USEr:AREa5:POINt1 1,1");
    scpi.set("MASK:USEr:LOAd Disk:/DS0001.MSK");
    for (std::size_t p = 0; p < points.size(); ++p) {
        EXPECT_EQ(scpi.query(Format("MASK:USEr:AREa2:POINt%zu?", p + 1)), points[p].second);
    }
    EXPECT_EQ(scpi.query("MASK:USEr:AREa5:POINt1:STATe?"), "OFF");
    scpi.set("MASK:STATe ON");

    std::ofstream(scope.path("/home/dso/Disk/CUT.MSK"), std::ios::binary) << saved.substr(0, saved.size() - 8);
    EXPECT_EQ(scpi.errorOf("MASK:USEr:LOAd Disk:/CUT.MSK"), -221);
    EXPECT_EQ(scpi.query("MASK:USEr:AREa2:POINt1?"), "-2.00,1.00");
    EXPECT_EQ(scpi.query("MASK:USEr:AREa2:POINt4?"), "0.29,3.48");

    EXPECT_EQ(scpi.errorOf("MASK:USEr:SAVe Disk:/m1.txt"), -256);
    EXPECT_EQ(scpi.errorOf("MASK:USEr:SAVe m1.msk"), -257);
    EXPECT_EQ(scpi.errorOf("MASK:USEr:SAVe Disk:/../m1.msk"), -257);
    EXPECT_EQ(scpi.errorOf("MASK:USEr:LOAd USB:/m1.msk"), -241);
    EXPECT_EQ(scpi.errorOf("MASK:USEr:LOAd Disk:/none.msk"), -221);
}

TEST(MaskTest, AUserMaskDrawnOnThePanelIsSavedUnderTheSuggestedName) {
    Instrument scope({.script = CleanSine});
    ScpiClient& scpi = scope.scpi();
    scpi.set("MASK:RATio RESET");  // brings the mask menu up
    scope.press("bmenu5 rmenu2 rmenu3");
    // Each vertex: switched on, then one step right or left and one up or down; then the next vertex.
    for (const auto& [x, y] : {std::pair{1, 1}, std::pair{-1, 1}, std::pair{-1, -1}}) {
        scope.press("rmenu2 rmenu3");
        scope.turn("variable", x);
        scope.press("rmenu4");
        scope.turn("variable", y);
        scope.press("rmenu1");
        scope.turn("variable", 1);
    }
    EXPECT_EQ(scpi.query("MASK:USEr:AREa1:POINt1?"), "0.01,0.04");
    EXPECT_EQ(scpi.query("MASK:USEr:AREa1:POINt3?"), "-0.01,-0.04");
    EXPECT_EQ(scpi.query("MASK:USEr:AREa1:POINt4:STATe?"), "OFF");
    scope.texts();
    scope.press("rmenu5 rmenu5 rmenu3 rmenu4");
    EXPECT_TRUE(scope.shows("Mask saved to"));
    EXPECT_EQ(ReadFile(scope.path("/home/dso/Disk/DS0001.MSK")),
              "Format,5.0K,\r\nTotal Area Number,1,\r\nArea Number,1,\r\nPoints Number,3,\r\n"
              "0.01,0.04,\r\n-0.01,0.04,\r\n-0.01,-0.04,\r\n");
    // The little area at the centre lies on the sine's crossing, so the first acquisition fails and stops the test.
    scpi.set("MASK:RATio RESET");
    scpi.set("MASK:USEr:CREATE ON");
    scpi.set("MASK:STATe ON");
    EXPECT_TRUE(Eventually([&] { return scpi.query("MASK:STATe?") == "OFF"; }));
    EXPECT_EQ(scpi.query("MASK:RATio?"), "1,1");
}

// The application list brings the mask menu up; its load key lists the mask files, and the file picked becomes the
// user mask, back in the user mask's menu.
TEST(MaskTest, TheApplicationListOpensTheMenuWhoseLoadKeyPicksAMaskFile) {
    Instrument scope({.script = CleanSine});
    ScpiClient& scpi = scope.scpi();
    for (const char* point : {"1 -2,1", "2 0,2", "3 2,1"}) scpi.set(std::string("MASK:USEr:AREa1:POINt") + point);
    scpi.set("MASK:USEr:SAVe Disk:/DS0001.MSK");
    scpi.set("MASK:USEr:AREa1:POINt1 4,-3");
    scope.press("clearmenu app bmenu1");
    ASSERT_TRUE(scope.shows("Mask"));
    constexpr int MaskEntry = 6;  // after GO_NOGO, DVM, DataLog, DataLog2, FRA and DigitalFilter
    for (int step = 0; step < MaskEntry; ++step) scope.turn("variable", -1);
    scope.texts();
    scope.press("select select");  // the first arms, the second starts
    ASSERT_TRUE(scope.shows("Reset Ratio"));
    scope.press("bmenu5 rmenu5");
    ASSERT_TRUE(scope.shows("DS0001.MSK"));
    scope.press("select");
    EXPECT_TRUE(scope.shows("Mask loaded from"));
    EXPECT_EQ(scpi.query("MASK:USEr:AREa1:POINt1?"), "-2.00,1.00");
    EXPECT_TRUE(scope.shows("Create Mask"));
    scpi.set("MASK:STATe ON");
    EXPECT_EQ(scpi.query("MASK:STATe?"), "ON");
}

// The tolerance keys take the knob, which rebuilds the band at once and stops at the ends of each range.
TEST(MaskTest, TheToleranceKnobStepsWithinItsRanges) {
    Instrument scope({.script = CleanSine});
    ScpiClient& scpi = scope.scpi();
    scpi.set("MASK:AUTo 3.99,3.96");
    EXPECT_EQ(scpi.query("MASK:AUTo?"), "3.99,3.96");
    scope.press("bmenu4 rmenu2 rmenu2");  // the tolerance menu, then its horizontal key takes the knob
    scope.turn("variable", 1);
    scope.turn("variable", 1);
    scope.press("rmenu3");
    scope.turn("variable", 1);
    scope.turn("variable", 1);
    EXPECT_TRUE(Eventually([&] { return scpi.query("MASK:AUTo?") == "4.00,4.00"; }));
    scpi.set("MASK:AUTo 0.01,0.08");
    scope.press("bmenu4 rmenu2 rmenu2");
    scope.turn("variable", -1);
    scope.press("rmenu3");
    scope.turn("variable", -1);
    scope.press("rmenu2");
    scope.turn("variable", 1);
    EXPECT_TRUE(Eventually([&] { return scpi.query("MASK:AUTo?") == "0.02,0.08"; }));
}

}  // namespace
