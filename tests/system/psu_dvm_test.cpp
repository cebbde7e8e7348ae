// The power supply and the voltmeter on the running program.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <vector>

#include "system/instrument.h"

namespace {

// Text that does not start with a number gives 0, which lies outside the tolerance of every
// comparison made with it below, so an error text or dashes cannot pass as a reading.
double Number(const std::string& text) { return std::strtod(text.c_str(), nullptr); }

TEST(PowerSupply, SetsTheRegulatorAndAProbeSeesTheOutput) {
    Instrument scope;
    scope.sim("wire PWR1 CH1");
    EXPECT_EQ(scope.scpi().errorOf("POWERSupply:CONFigure ON"), -221);  // the start-up has configured it
    scope.scpi().set("POWERSupply:OUTPut1:VOLTage 3.35");
    EXPECT_EQ(scope.scpi().query("POWERSupply:OUTPut1:VOLTage?"), "3.300000");
    // Output 2 is held to its range: 0.5 V is raised to 1 V and 12 V lowered to 5 V, without an
    // error being expected.
    for (const auto& [volts, reply] : {std::pair{"0.5", "1.000000"}, std::pair{"12", "5.000000"}}) {
        scope.scpi().set(std::string("POWERSupply:OUTPut2:VOLTage ") + volts);
        EXPECT_EQ(scope.scpi().query("POWERSupply:OUTPut2:VOLTage?"), reply);
    }
    scope.scpi().set("POWERSupply:OUTPut1 ON");
    // The simulated regulator's code is a hundred times the voltage here: 3.3 V gives 330.
    EXPECT_NE(scope.sim("supply").find("PWR1 code=330 on"), std::string::npos) << scope.sim("supply");
    scope.scpi().set("CHANnel1:SCALe 1");
    EXPECT_TRUE(Eventually([&] { return std::abs(Number(scope.scpi().query("MEASure:MEAN?")) - 3.3) < 0.05; }));
}

TEST(PowerSupply, AnOverCurrentTripsTheOutputUntilReconfigured) {
    Instrument scope;
    scope.scpi().set("POWERSupply:OUTPut1 ON");
    // Takes the texts drawn so far, so that the checks below look at what the fault brings.
    scope.texts();
    scope.sim("fault PWR1 overcurrent");
    EXPECT_TRUE(scope.shows("overcurrent protection"));
    EXPECT_TRUE(Eventually([&] { return scope.scpi().query("POWERSupply:OUTPut1:OCP?") == "ON"; }));
    EXPECT_EQ(scope.scpi().query("POWERSupply:OUTPut1?"), "OFF");
    EXPECT_TRUE(scope.shows("OCP"));
    // Switching on is refused while the trip lasts; only the reconfiguration below clears it.
    EXPECT_EQ(scope.scpi().errorOf("POWERSupply:OUTPut1 ON"), -221);
    // Once: the message is not shown again while the trip lasts.
    scope.texts();
    scope.sim("fault PWR1 ok");
    scope.scpi().set("POWERSupply:OUTPut1:RECONFigure ON");
    EXPECT_EQ(scope.scpi().query("POWERSupply:OUTPut1:OCP?"), "OFF");
    // Reconfiguring clears the trip but leaves the output off, so it needs its own ON afterwards.
    EXPECT_EQ(scope.scpi().query("POWERSupply:OUTPut1?"), "OFF");
    scope.scpi().set("POWERSupply:OUTPut1 ON");
    EXPECT_EQ(scope.scpi().query("POWERSupply:OUTPut1?"), "ON");
    for (const std::string& text : scope.texts()) EXPECT_EQ(text.find("overcurrent protection"), std::string::npos);
}

TEST(PowerSupply, IsRefusedWithoutTheOption) {
    Instrument scope({.script = {"option supply absent"}});
    EXPECT_EQ(scope.scpi().errorOf("POWERSupply:OUTPut1 ON"), -240);
}

struct DvmCase {
    const char* mode;
    double expected, tolerance;
};

TEST(Voltmeter, ReadsEachModeAsTheMeasurementsDo) {
    Instrument scope;
    scope.sim("signal CH1 sine freq=1000 vpp=2 offset=0.5");
    EXPECT_EQ(scope.scpi().errorOf("DVM:VALue?"), -221);
    scope.scpi().set("CHANnel1:SCALe 1;:TIMebase:SCALe 0.0005;:DVM:STATe ON");
    // The sine has an amplitude of 1 V around 0.5 V. Its AC part is 1/√2 = 0.7071, and with the
    // offset the RMS is √(0.5² + 0.7071²) = 0.866. The tolerance is in the unit of the mode, so 2
    // means two percent for the duty cycle and 5 means 5 Hz for the frequency.
    const DvmCase cases[] = {
        {"DC", 0.5, 0.02}, {"ACRMS", 0.7071, 0.02}, {"DCRMS", 0.866, 0.02}, {"DUTY", 50, 2}, {"FREQuency", 1000, 5}};
    for (const DvmCase& c : cases) {
        scope.scpi().set(std::string("DVM:MODe ") + c.mode);
        EXPECT_TRUE(Eventually([&] {
            return std::abs(Number(scope.scpi().query("DVM:VALue?")) - c.expected) <= c.tolerance;
        })) << c.mode
            << " read " << scope.scpi().query("DVM:VALue?");
    }
    // A channel that is off shows three dashes and no number.
    scope.scpi().set("DVM:SOURce CH2;:CHANnel2:DISPlay OFF");
    const auto dashes = [&] {
        // The first dash, filled in one colour, on the window's black.
        const Picture window = scope.screenshot().crop(51 + 45, 31 + 40, 18, 12);
        const Rgb ink = window.at(0, 6);
        for (int x = 0; x < 18; ++x)
            if (window.at(x, 6) != ink) return false;
        // Both tests are needed: an empty black window has one colour along the row too, and a
        // window filled with another colour would differ from black at the dash but also above it.
        return ink != Rgb{0, 0, 0} && window.at(9, 0) == Rgb{0, 0, 0};
    };
    EXPECT_TRUE(Eventually(dashes));
}

TEST(Voltmeter, AndTheMeterAreNeverOnTogether) {
    Instrument scope;
    scope.scpi().set("DVM:STATe ON");
    scope.scpi().set("DMM:STATe ON");
    EXPECT_EQ(scope.scpi().query("DVM:STATe?"), "OFF");
    scope.scpi().set("DVM:STATe ON");
    EXPECT_EQ(scope.scpi().query("DMM:STATe?"), "OFF");
}

}  // namespace

namespace {

// Reads the 41 factors of one output, counted from 0. The file holds two blocks of 184 bytes, each
// with 20 bytes before its floats: 20 + 41 * 4 = 184. For output 1 the first factor is at byte 204
// and the last ends at 368, the end of the file. A missing file or one of another size gives an
// empty list.
std::vector<float> Factors(const std::string& file, int output) {
    std::ifstream in(file, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), {});
    std::vector<float> factors;
    if (bytes.size() != 368) return factors;
    for (int k = 0; k < 41; ++k) {
        float f;
        // Copied bytewise, as the buffer is one of chars and not of floats.
        std::memcpy(&f, &bytes[static_cast<std::size_t>(output * 184 + 20 + 4 * k)], 4);
        factors.push_back(f);
    }
    return factors;
}

// The supply's calibration page, at the service level.
void OpenSupplyCalibration(Instrument& scope) {
    scope.press("ch1 clearmenu ch1 rmenu5 rmenu4 rmenu3 rmenu2 rmenu1 rmenu2 rmenu3");
    // The key sequence must have taken effect before the next keys are sent, or they could land in
    // another state.
    ASSERT_TRUE(Eventually([&] { return scope.sim("leds").find('6') == std::string::npos; }));
    scope.press("utility bmenu2 rmenu5 rmenu5 rmenu5 rmenu5 rmenu4");
}

TEST(PowerSupplyCalibration, MeasuresEachSettingAndWritesTheFactors) {
    // Only output 1 is given a gain error, so its factors must come out as 1 / 1.02, about 0.980,
    // and those of output 2 as 1.
    Instrument scope({.speed = 8, .script = {"fault PWR1 gain=1.02", "serial meter model=ZMLT715 leads=PWR1"}});
    OpenSupplyCalibration(scope);
    scope.texts();
    scope.press("rmenu1");
    ASSERT_TRUE(scope.shows("Please press F1 key"));
    scope.press("rmenu1");
    ASSERT_TRUE(scope.shows("Please connect to output2", 120s));
    // The meter's leads have to move before the key that goes on, or output 2 would be judged by
    // the voltage of output 1.
    scope.sim("serial meter leads=PWR2");
    scope.press("rmenu2");
    ASSERT_TRUE(scope.shows("PWR calibration success", 120s));
    scope.press("rmenu2");
    const std::string file = scope.path("/home/dso/PWRCAL.dat");
    const std::vector<float> first = Factors(file, 0), second = Factors(file, 1);
    // The size check in Factors covers the whole file, so this one assertion also vouches for the
    // second list.
    ASSERT_EQ(first.size(), 41u);
    for (const float f : first) EXPECT_NEAR(f, 1 / 1.02, 0.002);
    for (const float f : second) EXPECT_NEAR(f, 1.0, 0.002);

    // The factors are in force after a restart: 3.3 V on output 1 asks the regulator for code 323.
    scope.stop();
    scope.start();
    scope.scpi().set("POWERSupply:OUTPut1:VOLTage 3.3;:POWERSupply:OUTPut1 ON");
    // 330 / 1.02 is about 323.5, against the 330 of an uncalibrated output.
    EXPECT_NE(scope.sim("supply").find("PWR1 code=323"), std::string::npos) << scope.sim("supply");
}

TEST(PowerSupplyCalibration, WithoutAPortSaysSoAndWritesNothing) {
    Instrument scope({.speed = 8, .script = {"serial none"}});
    OpenSupplyCalibration(scope);
    scope.press("rmenu1");
    ASSERT_TRUE(scope.shows("Please press F1 key"));
    scope.texts();
    scope.press("rmenu1");
    EXPECT_TRUE(scope.shows("Can't open device"));
    // The same key that precedes reading the file in the successful run, so the file is looked for
    // only after that step.
    scope.press("rmenu2");
    EXPECT_FALSE(std::ifstream(scope.path("/home/dso/PWRCAL.dat")).good());
}

}  // namespace
