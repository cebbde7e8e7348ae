// The simple function generator module on the running instrument: set over SCPI, played into a wired input and
// measured there, with its calibration record kept in the module's flash.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "system/instrument.h"
#include "system/measurement_replies.h"

namespace {

TEST(FunctionModule, TheWiredInputMeasuresTheSettings) {
    Instrument scope({.script = {"option fgen fitted", "wire FGEN1 CH1"}});
    ScpiClient& scpi = scope.scpi();
    EXPECT_EQ(scpi.query("OPTION:FUNCtion1?"), "KV9-WTR,V1.0");
    scpi.set("FUNCtion1:FREQuency 1000");
    EXPECT_NE(scope.sim("fgen").find("FGEN1 sine tuning=13334 range=2"), std::string::npos);
    for (const char* line :
         {"FUNCtion1:AMPlitude 2", "FUNCtion1:OFFSet 0.2", "CHANnel1:SCALe 0.5", "TIMebase:SCALe 500E-6"}) {
        scpi.set(line);
    }
    EXPECT_EQ(scpi.query("FUNCtion1:AMPlitude?"), "1.98E+00");
    EXPECT_TRUE(MeasuresAll(scope, {{"FREQuency", 1000.05, 0.5}, {"PK2Pk", 1.98, 0.06}, {"MEAN", 0.2, 0.03}}));

    // The duty cycle belongs to the square; a value is truncated, then held to the frequency's band.
    EXPECT_EQ(scpi.errorOf("FUNCtion1:DUTYcycle?"), -221);
    scpi.set("FUNCtion1:MODe SQUAre");
    scpi.set("FUNCtion1:DUTYcycle 33.9");
    EXPECT_EQ(scpi.query("FUNCtion1:DUTYcycle?"), "3.300E+01");
    scpi.set("FUNCtion1:FREQuency 2.5E6");
    EXPECT_EQ(scpi.query("FUNCtion1:DUTYcycle?"), "3.300E+01");
    EXPECT_EQ(scpi.query("FUNCtion1:MODe?"), "SQUARE");
    // The frequency stays with the record when the waveform changes, and the triangle's range holds it.
    scpi.set("FUNCtion1:FREQuency 1E6");
    scpi.set("FUNCtion1:MODe TRIAngle");
    EXPECT_EQ(scpi.query("FUNCtion1:FREQuency?"), "5.00000E+05");
    // A small amplitude takes the one-tenth range.
    scpi.set("FUNCtion1:AMPlitude 0.1");
    EXPECT_EQ(scpi.query("FUNCtion1:AMPlitude?"), "1.02E-01");
    EXPECT_NE(scope.sim("fgen").find("low=1"), std::string::npos);
}

TEST(FunctionModule, AnAbsentOutputIsRefused) {
    Instrument scope({.script = {"option fgen fgen1"}});
    EXPECT_EQ(scope.scpi().errorOf("FUNCtion2:MODe SQUAre"), -240);
    EXPECT_EQ(scope.scpi().query("OPTION:FUNCtion2?"), "No Function generator option installed.");
    EXPECT_EQ(scope.scpi().query("FUNCtion1:MODe?"), "SINE");
}

TEST(FunctionModule, TheFlashKeepsItsRecordAndPassesTheSelfCheck) {
    Instrument scope({.script = {"option fgen fitted"}});
    std::ifstream flash(scope.path("/fgen-flash.bin"), std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(flash), {}};
    ASSERT_EQ(bytes.size(), 2u * 512 * 2);
    EXPECT_EQ(static_cast<unsigned char>(bytes[0]), 0xAA);
    EXPECT_EQ(static_cast<unsigned char>(bytes[1]), 0x55);
    EXPECT_EQ(static_cast<unsigned char>(bytes[582]), 0x55);  // the trailer after 290 words of record
    EXPECT_EQ(static_cast<unsigned char>(bytes[583]), 0xAA);
    EXPECT_EQ(scope.stop(), 0);
    scope.start();
    EXPECT_EQ(scope.scpi().query("OPTION:FUNCtion1?"), "KV9-WTR,V1.0");
}

// The knob steps the digit under the cursor; the pop-up shows the frequency in groups with that digit marked, and a
// step past the limit is refused.
TEST(FunctionModule, TheFrequencyIsEnteredDigitByDigit) {
    Instrument scope({.script = {"option fgen fitted"}});
    ScpiClient& scpi = scope.scpi();
    // A turn returns once the instrument has read it from the panel, which may be before it has acted on it.
    std::string frequency;
    const auto becomes = [&](const std::string& wanted) {
        return Eventually([&] { return (frequency = scpi.query("FUNCtion1:FREQuency?")) == wanted; });
    };
    scope.press("option bmenu7 bmenu1");  // FGEN1 plays its sine and shows its settings, the knob on the frequency
    scope.turn("variable", 1);            // up by the kilohertz digit
    EXPECT_TRUE(becomes("2.00000E+03")) << frequency;
    scope.press("rmenu1 select rmenu1");  // Select in the preset list: the pop-up; the cursor one digit to the left
    EXPECT_TRUE(scope.shows("0,002,000.0 Hz"));
    scope.turn("variable", 1);
    EXPECT_TRUE(becomes("1.20000E+04")) << frequency;
    for (int left = 0; left < 5; ++left) scope.press("rmenu1");  // the cursor stops at the megahertz digit
    scope.turn("variable", 1);
    EXPECT_TRUE(becomes("1.01200E+06")) << frequency;
    // 4.5 MHz and one more is beyond the sine's 5 MHz: refused, and the message says so.
    scpi.set("FUNCtion1:FREQuency 4.5E6");
    // A remote frequency puts the cursor back on kHz.
    scope.press("option bmenu7 bmenu1 rmenu1 select rmenu1 rmenu1 rmenu1");
    scope.turn("variable", 1);
    EXPECT_TRUE(scope.shows("Data out of range"));
    EXPECT_EQ(scpi.query("FUNCtion1:FREQuency?"), "4.50000E+06");
    EXPECT_TRUE(Eventually([&] { return scope.sim("fgen").find("freq=4500") != std::string::npos; }));
}

// A setup keeps each output's waveform, levels and frequency entry; the module plays them again on recall.
TEST(FunctionModule, ASetupKeepsTheModuleSettings) {
    Instrument scope({.script = {"option fgen fitted"}});
    ScpiClient& scpi = scope.scpi();
    for (const char* line : {"FUNCtion2:MODe SQUAre", "FUNCtion2:FREQuency 1234", "FUNCtion2:DUTYcycle 30",
                             "SAVe:SETUp S3", "FUNCtion2:MODe TRIAngle", "FUNCtion2:FREQuency 50"}) {
        scpi.set(line);
    }
    scpi.set("RECAll:SETUp S3");
    EXPECT_EQ(scpi.query("FUNCtion2:MODe?"), "SQUARE");
    EXPECT_EQ(scpi.query("FUNCtion2:FREQuency?"), "1.23400E+03");
    EXPECT_EQ(scpi.query("FUNCtion2:DUTYcycle?"), "3.000E+01");
    EXPECT_TRUE(Eventually([&] { return scope.sim("fgen").find("FGEN2 square") != std::string::npos; }));
}

// The level codes of full scale that the module's flash holds for output 1, sine and square.
std::pair<int, int> StoredFullScale(const Instrument& scope) {
    std::ifstream flash(scope.path("/fgen-flash.bin"), std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(flash), {}};
    const auto word = [&](int at) {
        return static_cast<unsigned char>(bytes[at]) | static_cast<unsigned char>(bytes[at + 1]) << 8;
    };
    constexpr int Record = 2;  // behind the leading mark
    return {word(Record + 10), word(Record + 12)};
}

void CalibrateAgainstChannel1(Instrument& scope) { scope.press("utility bmenu2 rmenu5 rmenu1 rmenu2"); }

// A level error of the output is found by channel 1 and kept in the flash: 5 % more swing means a full scale 5 %
// lower.
TEST(FunctionModule, TheLevelCalibrationAgainstChannel1IsStoredAndKept) {
    Instrument scope(
        {.speed = 50,
         .script = {"option fgen fitted", "wire FGEN1 CH1 load=50", "fault FGEN1 gain=1.05", "fault CH1 noise=0"}});
    CalibrateAgainstChannel1(scope);
    ASSERT_TRUE(scope.shows("Complete!", 120s));
    const auto [sine, square] = StoredFullScale(scope);
    EXPECT_NEAR(sine, 95, 1.5);
    EXPECT_NEAR(square, 95, 1.5);
    EXPECT_EQ(scope.stop(), 0);
    scope.start();
    EXPECT_EQ(StoredFullScale(scope), std::pair(sine, square));
    EXPECT_EQ(scope.scpi().query("OPTION:FUNCtion1?"), "KV9-WTR,V1.0");
}

TEST(FunctionModule, WithoutTheLoopTheCalibrationSaysSoAndKeepsTheRecord) {
    Instrument scope({.speed = 50, .script = {"option fgen fitted", "signal CH1 off"}});
    const auto stored = StoredFullScale(scope);
    CalibrateAgainstChannel1(scope);
    EXPECT_TRUE(scope.shows("Please check GEN connect with CH1.", 60s));
    EXPECT_EQ(StoredFullScale(scope), stored);
}

// The low range key is the -20 dB attenuator: the output becomes a tenth, offset and all, and a second press gives
// the levels back exactly.
TEST(FunctionModule, TheLowRangeKeyAttenuatesByTwentyDecibelsAndBack) {
    Instrument scope({.script = {"option fgen fitted"}});
    ScpiClient& scpi = scope.scpi();
    scpi.set("FUNCtion1:AMPlitude 1.5");
    scpi.set("FUNCtion1:OFFSet 0.2");
    const std::string amplitude = scpi.query("FUNCtion1:AMPlitude?"), offset = scpi.query("FUNCtion1:OFFSet?");
    scope.press("option bmenu7 bmenu1");  // the output's settings stay shown with the new level
    ASSERT_TRUE(scope.shows("1.50Vpp"));
    scope.press("bmenu5");
    EXPECT_TRUE(scope.shows("150mVpp"));
    EXPECT_TRUE(scope.shows("20.00mV"));
    EXPECT_TRUE(Eventually([&] { return scope.sim("fgen").find("low=1") != std::string::npos; }));
    EXPECT_NEAR(std::stod(scpi.query("FUNCtion1:AMPlitude?")), std::stod(amplitude) / 10, 1e-3);
    EXPECT_NEAR(std::stod(scpi.query("FUNCtion1:OFFSet?")), std::stod(offset) / 10, 1e-4);
    scope.press("bmenu5");
    EXPECT_TRUE(Eventually([&] { return scpi.query("FUNCtion1:AMPlitude?") == amplitude; }));
    EXPECT_EQ(scpi.query("FUNCtion1:OFFSet?"), offset);
}

// The option menu leads to the first output; its menu leads to the other one, and either back to the option menu.
TEST(FunctionModule, TheOutputMenusLeadToEachOtherAndBack) {
    Instrument scope({.script = {"option fgen fitted"}});
    scope.press("option bmenu7 bmenu6 bmenu2");  // FGEN1, then FGEN2 and its square
    EXPECT_TRUE(Eventually([&] { return scope.sim("fgen").find("FGEN2 square") != std::string::npos; }));
    EXPECT_NE(scope.sim("fgen").find("FGEN1 sine"), std::string::npos);
    scope.texts();
    scope.press("bmenu7");
    EXPECT_TRUE(scope.shows("Func Gen"));
}

// The last key of an output's settings gives it its default frequency, 1 kHz, and takes the low range off, the level
// coming back whole; the amplitude and the offset stay as they were.
TEST(FunctionModule, TheDefaultKeyResetsTheFrequencyAndTheRange) {
    Instrument scope({.script = {"option fgen fitted"}});
    ScpiClient& scpi = scope.scpi();
    for (const char* line : {"FUNCtion1:FREQuency 5000", "FUNCtion1:AMPlitude 1.5", "FUNCtion1:OFFSet 0.2"}) {
        scpi.set(line);
    }
    const std::string amplitude = scpi.query("FUNCtion1:AMPlitude?"), offset = scpi.query("FUNCtion1:OFFSet?");
    scope.press("option bmenu7 bmenu1 bmenu5");  // the low range on
    EXPECT_TRUE(Eventually([&] { return scope.sim("fgen").find("low=1") != std::string::npos; }));
    scope.press("rmenu5");
    EXPECT_TRUE(Eventually([&] { return scpi.query("FUNCtion1:FREQuency?") == "1.00000E+03"; }));
    EXPECT_EQ(scpi.query("FUNCtion1:AMPlitude?"), amplitude);
    EXPECT_EQ(scpi.query("FUNCtion1:OFFSet?"), offset);
    EXPECT_TRUE(Eventually([&] {
        const std::string state = scope.sim("fgen");
        return state.find("FGEN1 sine tuning=13334") != std::string::npos && state.find("low=1") == std::string::npos;
    }));
}

// The module's calibration page of the service level: a level code of the low range taken back into the normal
// range, the square's level reference trimmed by hand, played while it is trimmed, and stored in the module's flash
// by Save.
TEST(FunctionModule, TheCalibrationPageTrimsAReferenceAndStoresIt) {
    Instrument scope({.script = {"option fgen fitted"}});
    scope.scpi().set("FUNCtion1:AMPlitude 1.5");
    scope.press("option bmenu7 bmenu5");  // the low range: the level code 50 becomes -40
    scope.press("ch1 clearmenu ch1 rmenu5 rmenu4 rmenu3 rmenu2 rmenu1 rmenu2 rmenu3");  // the service level
    scope.press("utility bmenu2 rmenu5 rmenu5 rmenu5 rmenu5 rmenu2");                   // System, page 5, Func Gen
    ASSERT_TRUE(scope.shows("1.50V(50)"));
    scope.press("rmenu3 rmenu3");  // the references' key, then its second line: the square's
    EXPECT_TRUE(Eventually([&] { return scope.sim("fgen").find("FGEN1 square") != std::string::npos; }));
    scope.turn("variable", -2);  // anticlockwise lowers, by the steep curve
    EXPECT_TRUE(scope.shows("SQ: 1847mV"));
    scope.press("rmenu4");
    ASSERT_TRUE(scope.shows("Complete!"));
    std::ifstream flash(scope.path("/fgen-flash.bin"), std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(flash), {}};
    constexpr int SquareReference = 2 + 308;  // behind the leading mark
    ASSERT_GT(bytes.size(), SquareReference + 1u);
    EXPECT_EQ(static_cast<unsigned char>(bytes[SquareReference]) |
                  static_cast<unsigned char>(bytes[SquareReference + 1]) << 8,
              1847);
}

// In the extended service the last key of a square's settings trims the duty threshold: its slope by thousandths,
// its base by ten-thousandths, the one the second press chose.
TEST(FunctionModule, TheExtendedServiceTrimsTheDutyThreshold) {
    Instrument scope({.script = {"option fgen fitted"}});
    scope.press(
        "ch1 clearmenu ch1 rmenu5 rmenu5 rmenu4 rmenu4 rmenu3 rmenu3 rmenu2 rmenu2 rmenu1 rmenu1 rmenu5 rmenu5 "
        "rmenu1");  // the extended factory level
    scope.press("option bmenu7 bmenu2 rmenu5");
    ASSERT_TRUE(scope.shows("Dutycycle Cal"));
    scope.turn("variable", 2);
    EXPECT_TRUE(scope.shows("0.982"));
    scope.press("rmenu5");
    scope.turn("variable", 2);
    EXPECT_TRUE(scope.shows("0.0902"));
}

// A turn of two detents moves the offset by the second step of its curve, three units, not two.
TEST(FunctionModule, AFastTurnMovesTheOffsetFurther) {
    Instrument scope({.script = {"option fgen fitted"}});
    ScpiClient& scpi = scope.scpi();
    scope.press("option bmenu7 bmenu1 rmenu3");  // FGEN1, its settings, the knob on the offset
    scope.turn("variable", -2);                  // anticlockwise lowers
    // Three units of 1.333334 mV.
    EXPECT_TRUE(Eventually([&] { return scpi.query("FUNCtion1:OFFSet?") == "-4.0000E-03"; }))
        << scpi.query("FUNCtion1:OFFSet?");
}

}  // namespace
