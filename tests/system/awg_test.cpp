// The waveform generator on the running instrument: its outputs wired to the inputs, set over SCPI, and measured by
// the instrument itself.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <random>
#include <thread>

#include "base/text.h"
#include "system/channel_trace.h"
#include "system/instrument.h"
#include "system/measurement_replies.h"

namespace {

// The smallest step of 1, 2 and 5 that is at least `value`.
double StepAbove(double value) {
    const double decade = std::pow(10, std::floor(std::log10(value)));
    for (const double step : {1., 2., 5., 10.}) {
        if (step * decade >= value * (1 - 1e-9)) return step * decade;
    }
    return 10 * decade;
}

// What the counter reads for a carrier set to `hertz`: the accumulator adds a whole number of 2^-32 points each
// clock, over a table of the points the instrument takes for that frequency.
double DdsFrequency(double hertz) {
    constexpr double Clock = 200e6, LargestTable = 16384;
    double samples = std::min(Clock / hertz, LargestTable);
    std::uint32_t points = static_cast<std::uint32_t>(samples), scale = 1;
    while (points > 9) {
        points /= 10;
        scale *= 10;
    }
    const double table = points * scale;
    const double increment = std::floor(hertz / (Clock / table) * 0x1p32);
    return increment * 0x1p-32 * Clock / table;
}

// The counter's readout among the strings drawn (six figures and a unit of hertz), the one nearest `hertz`.
std::optional<double> CounterReading(const std::vector<std::string>& drawn, double hertz) {
    std::optional<double> nearest;
    for (const std::string& text : drawn) {
        const auto digits = std::count_if(text.begin(), text.end(), [](char c) { return std::isdigit(c); });
        if (digits != 6 || !text.ends_with("Hz") || text.find(',') != std::string::npos) continue;
        const auto value = ValueOf(text);
        if (value && (!nearest || std::abs(*value - hertz) < std::abs(*nearest - hertz))) nearest = value;
    }
    return nearest;
}

// Both outputs take the same drawn settings but their phases, and each is wired to its input through a load that
// may not be the one its panel is set for: a 50 ohm output into an open input reads double, and the other way half.
TEST(Generator, TheInputMeasuresWhatThePanelSays) {
    Instrument scope;
    ScpiClient& scpi = scope.scpi();
    std::mt19937 random(1229);
    const auto uniform = [&](double low, double high) { return std::uniform_real_distribution(low, high)(random); };
    const auto chance = [&] { return std::bernoulli_distribution(0.5)(random); };
    constexpr const char* Waveforms[]{"SINE", "SQUAre", "RAMP", "PULSe"};
    for (const char* line : {":CHANnel2:DISPlay ON", ":MEASure:SOURce1 CH1", ":MEASure:SOURce2 CH2"}) scpi.set(line);
    for (int trial = 0; trial < 5; ++trial) {
        const char* waveform = Waveforms[std::uniform_int_distribution(0, 3)(random)];
        const bool panelFifty = chance(), wireFifty = chance();
        const double most = panelFifty ? 2.5 : 5;
        const double frequency = std::round(std::exp(uniform(std::log(1.0), std::log(200e3))) * 1000) / 1000;
        const double amplitude = std::round(uniform(0.2, 0.7) * most * 1000) / 1000;
        const double offset = std::round(uniform(-1, 1) * (most - amplitude) / 2 * 0.8 * 1000) / 1000;
        const double phases[]{std::round(uniform(-179, 179)), std::round(uniform(-179, 179))};
        const double duty = std::round(uniform(20, 80)), symmetry = std::round(uniform(0, 100));
        const double seen = panelFifty == wireFifty ? 1 : panelFifty ? 2 : 0.5;  // of the panel's volts
        const std::string what =
            Format("%s %.3f Hz %.3f Vpp %+.3f V, phases %g %g, duty %g, symmetry %g, panel %s, wire %s", waveform,
                   frequency, amplitude, offset, phases[0], phases[1], duty, symmetry, panelFifty ? "50" : "high",
                   wireFifty ? "50" : "high");

        for (int output = 1; output <= 2; ++output) {
            scope.sim(Format("wire GEN%d CH%d load=%s", output, output, wireFifty ? "50" : "high"));
            const std::string awg = Format("AWG%d:", output);
            for (const std::string& line :
                 {Format("OUTP:LOAD:IMPED %s", panelFifty ? "FIFTY" : "HIGHZ"), Format("FUNC %s", waveform),
                  Format("FREQ %.3f", frequency), Format("OFFS 0"), Format("AMPL %.3f", amplitude),
                  Format("OFFS %.3f", offset), Format("PULS:DUTY %g", duty), Format("RAMP:SYM %g", symmetry),
                  Format("FUNC %s", waveform), Format("PHA %g", phases[output - 1]), std::string("OUTP:STAT ON")}) {
                EXPECT_EQ(scpi.errorOf(awg + line), 0) << what << ": " << awg + line;
            }
        }
        const double scale = StepAbove(seen * (std::abs(offset) + amplitude / 2) / 3.6);
        for (const std::string& line : {Format("CHANnel1:SCALe %g", scale), Format("CHANnel2:SCALe %g", scale),
                                        std::string("TIMebase:SCALe 1E-3"), Format("TRIGger:LEVel %g", seen * offset),
                                        Format("TIMebase:SCALe %g", StepAbove(2 / frequency / 10))}) {
            EXPECT_EQ(scpi.errorOf(line), 0) << what << ": " << line;
        }
        scope.texts();
        const double volts = scale / 25;  // one code
        EXPECT_TRUE(
            MeasuresAll(scope, {{"MAXimum", seen * (offset + amplitude / 2), 0.01 * seen * amplitude + 2 * volts},
                                {"MINimum", seen * (offset - amplitude / 2), 0.01 * seen * amplitude + 2 * volts}}))
            << what;
        const double lead = std::remainder(phases[0] - phases[1], 360);
        EXPECT_TRUE(Eventually([&] {
            const auto phase = ValueOf(scpi.query(":MEASure:PHAse?"));
            return phase && std::abs(std::remainder(*phase - lead, 360)) <= 1;
        })) << what
            << ": phase " << scpi.query(":MEASure:PHAse?");

        // The counter's readout has six figures: within 1e-6 of the accumulator's frequency, or its last figure. Below
        // its range it says so.
        const double dds = DdsFrequency(frequency);
        if (dds < 2) {
            EXPECT_TRUE(scope.shows("<2Hz")) << what;
            continue;
        }
        const double figure = std::pow(10, std::floor(std::log10(dds)) - 5);
        std::optional<double> counted;
        EXPECT_TRUE(Eventually([&] {
            counted = CounterReading(scope.texts(), dds);
            return counted && std::abs(*counted - dds) <= std::max(1e-6 * dds, figure);
        })) << what
            << Format(": the accumulator plays %.7f Hz, the counter reads %.7f", dds, counted.value_or(0));
    }
    EXPECT_EQ(scpi.query("SYSTem:ERRor?"), "+0, \"No error.\"");
}

TEST(Generator, CommandsKeepTheirLimitsAndNameTheirOutput) {
    Instrument scope;
    ScpiClient& scpi = scope.scpi();
    scpi.set("AWG1:FREQ 30E6");
    EXPECT_EQ(scpi.query("AWG1:FREQ?"), "2.50000E+07");
    scpi.set("AWG1:FUNC RAMP");
    EXPECT_EQ(scpi.query("AWG1:FREQ?"), "1.00000E+06");
    EXPECT_EQ(scpi.errorOf("AWG:FREQ 1000"), -131);
    EXPECT_EQ(scpi.query("AWG1:FREQ?"), "1.00000E+06");

    // Into 50 ohms the second output reaches 2.5 V, whatever the first is set for.
    scpi.set("AWG1:OUTP:LOAD:IMPED HIGHZ");
    scpi.set("AWG2:OUTP:LOAD:IMPED FIFTY");
    scpi.set("AWG2:AMPL 10");
    EXPECT_EQ(scpi.query("AWG2:AMPL?"), "2.50000E+00");
    scpi.set("AWG2:AMPL 0");
    EXPECT_EQ(scpi.query("AWG2:AMPL?"), "1.00000E-02");
    scpi.set("AWG2:AMPL 1");
    scpi.set("AWG2:OFFS 5");
    EXPECT_EQ(scpi.query("AWG2:OFFS?"), "7.50000E-01");
    scpi.set("AWG2:OUTP:LOAD:IMPED HIGHZ");
    EXPECT_EQ(scpi.query("AWG2:AMPL?"), "2.00000E+00");
    EXPECT_EQ(scpi.query("AWG2:OFFS?"), "1.50000E+00");

    // A phase far out of range is limited, not wrapped.
    for (const auto& [sent, kept] :
         {std::pair{"4000", "1.80000E+02"}, {"-4000", "-1.80000E+02"}, {"12.34", "1.23000E+01"}}) {
        scpi.set(std::string("AWG1:PHA ") + sent);
        EXPECT_EQ(scpi.query("AWG1:PHA?"), kept) << sent;
    }
    scpi.set("AWG1:FUNC SINE");
    scpi.set("AWG1:FREQ 300E3");
    scpi.set("AWG1:PULS:DUTY 33.3");
    EXPECT_EQ(scpi.query("AWG1:PULS:DUTY?"), "3.30000E+01");
    EXPECT_EQ(scpi.query("AWG1:FUNC?"), "PULSE");
    scpi.set("AWG1:RAMP:SYM 120");
    EXPECT_EQ(scpi.query("AWG1:RAMP:SYM?"), "1.00000E+02");
    EXPECT_EQ(scpi.query("AWG1:FUNC?"), "RAMP");

    // Leaving DC with the offset at its limit keeps a swing: the least amplitude, and the offset gives way.
    scpi.set("AWG1:OUTP:LOAD:IMPED HIGHZ");
    scpi.set("AWG1:FUNC DC");
    scpi.set("AWG1:OFFS 10");
    EXPECT_EQ(scpi.query("AWG1:OFFS?"), "2.50000E+00");
    scpi.set("AWG1:FUNC SINE");
    EXPECT_EQ(scpi.query("AWG1:AMPL?"), "2.00000E-02");
    EXPECT_EQ(scpi.query("AWG1:OFFS?"), "2.49000E+00");

    // Frequency modulation is refused for a pulse, and no remote error is recorded.
    scpi.set("AWG1:FUNC PULSE");
    scpi.set("AWG1:MOD:TYP FM");
    // The type keys are grey while the modulation is off; the remote type is kept all the same.
    EXPECT_EQ(scpi.query("AWG1:MOD:TYP?"), "FM");
    scpi.set("AWG1:MOD:STAT ON");
    EXPECT_EQ(scpi.query("AWG1:MOD:STAT?"), "OFF");
    scpi.set("AWG1:MOD:AM:DEP 150");
    EXPECT_EQ(scpi.query("AWG1:MOD:AM:DEP?"), "1.20000E+02");
    EXPECT_EQ(scpi.query("SYSTem:ERRor?"), "+0, \"No error.\"");
}

// A remote phase is set on the output that it names, which the output setup then addresses; with DC, whose phase key
// is grey, it is kept within its half turn all the same.
TEST(Generator, ARemotePhaseAddressesTheOutputItNames) {
    Instrument scope;
    ScpiClient& scpi = scope.scpi();
    scpi.set("AWG2:PHA 45");
    scope.press("option bmenu2 bmenu1");  // the generator's Output Setup
    EXPECT_TRUE(scope.shows("45.0°"));
    scpi.set("AWG1:FUNC DC");
    scpi.set("AWG1:PHA 4000");
    EXPECT_EQ(scpi.query("AWG1:PHA?"), "1.80000E+02");
    EXPECT_EQ(scpi.query("SYSTem:ERRor?"), "+0, \"No error.\"");
}

// The remote preset presses the Preset key: the settings go back to their defaults with the utility page closed too.
TEST(Generator, TheRemotePresetRestoresTheDefaults) {
    Instrument scope;
    ScpiClient& scpi = scope.scpi();
    const std::string frequency = scpi.query("AWG1:FREQ?");
    scpi.set("AWG1:FREQ 1234");
    ASSERT_EQ(scpi.query("AWG1:FREQ?"), "1.23400E+03");
    scpi.set("AWG1:UTIL PRESet");
    EXPECT_EQ(scpi.query("AWG1:FREQ?"), frequency);
    EXPECT_EQ(scpi.query("SYSTem:ERRor?"), "+0, \"No error.\"");
}

// An output's setup menu: Waveform Edit opens the arbitrary editor while the output plays the arbitrary waveform,
// whose existing waveform is edited point by point or by a method; the built-in generator plays no bursts, so Burst
// opens nothing; a level key opens its digits.
TEST(Generator, TheSetupKeysLeadToTheEditorAndTheLevelDigits) {
    Instrument scope;
    scope.scpi().set("AWG1:FUNC ARB");
    scope.press("option bmenu2 bmenu2 bmenu6");  // GEN1 setup, Burst
    EXPECT_FALSE(scope.shows("N Cycle", 1s));
    scope.press("bmenu2");
    ASSERT_TRUE(scope.shows("Create New"));
    scope.press("bmenu1");
    EXPECT_TRUE(scope.shows("Normal Edit"));
    EXPECT_TRUE(scope.shows("Function Edit"));
    scope.press("bmenu7 bmenu1 rmenu2");  // back, Waveform, the sine's settings
    ASSERT_TRUE(scope.shows("Amplitude"));
    scope.texts();
    scope.press("rmenu2");
    EXPECT_TRUE(scope.shows("Press \"Go Back\" key to exit."));  // the number popup of the amplitude
    EXPECT_TRUE(scope.shows("Default"));
    // Its title row, on the popup's dark grey (66, 66, 66 as the panel's depth gives it); Go Back takes it down with
    // its page, and the key brings both back.
    const auto popupShown = [&] {
        const Picture row = scope.screenshot().crop(290, 55, 320, 10);
        const auto grey = [](Rgb p) { return p.red == 66 && p.green >= 64 && p.green <= 66 && p.blue == 66; };
        return std::ranges::count_if(row.pixels, grey) > 1000;
    };
    EXPECT_TRUE(Eventually(popupShown));
    scope.press("rmenu5");
    EXPECT_TRUE(Eventually([&] { return !popupShown(); }));
    scope.press("rmenu2");
    EXPECT_TRUE(Eventually(popupShown));
}

// The arbitrary editor's view covers the waveform area: with no side menu beside it no trace shows at its right, and
// a side menu that opens is drawn over that part.
TEST(Generator, TheArbitraryEditorCoversTheWholeWaveformArea) {
    Instrument scope;
    const auto traceBesideTheView = [&] {
        const Picture strip = scope.screenshot().crop(680, 30, 90, 360);
        return std::ranges::count_if(strip.pixels, [](Rgb p) { return p.red > 150 && p.green > 120 && p.blue < 80; });
    };
    ASSERT_TRUE(Eventually([&] { return traceBesideTheView() > 20; }));  // channel 1's trace, before
    scope.scpi().set("AWG1:FUNC ARB");                                   // the waveform that the editor is for
    scope.press("option bmenu2 bmenu2 bmenu2");                          // GEN1 setup, Waveform Edit
    ASSERT_TRUE(scope.shows("Create New"));
    EXPECT_TRUE(Eventually([&] { return traceBesideTheView() == 0; }));
    scope.press("bmenu1");
    EXPECT_TRUE(scope.shows("Normal Edit"));
    EXPECT_TRUE(Eventually([&] { return traceBesideTheView() == 0; }));
}

TEST(Generator, AKnobStepPastTheLimitKeepsTheValueAndSaysSo) {
    Instrument scope;
    scope.scpi().set("AWG1:FREQ 24.9995E6");
    scope.press("option bmenu2 bmenu2 bmenu1 rmenu2");  // GEN1 setup, Waveform, the sine's settings
    ASSERT_TRUE(scope.shows("24.99MHz"));               // the key cuts it to four digits
    scope.press("rmenu1 select");  // from the frequency's preset list to its own menu, with its number popup
    EXPECT_TRUE(scope.shows(" 24,999,500.0 Hz"));  // the digits grouped
    scope.turn("variable", -1);                    // down by the kilohertz digit
    EXPECT_TRUE(scope.shows(" 24,998,500.0 Hz"));
    EXPECT_EQ(scope.scpi().query("AWG1:FREQ?"), "2.49985E+07");
    scope.turn("variable", 1);
    scope.turn("variable", 1);
    EXPECT_TRUE(scope.shows("value clipped to upper limit"));
    EXPECT_EQ(scope.scpi().query("AWG1:FREQ?"), "2.49995E+07");
}

TEST(Generator, TheArbitraryWaveformIsEditedAndPlayed) {
    Instrument scope({.script = {"wire GEN1 CH1"}});
    ScpiClient& scpi = scope.scpi();
    for (const char* line :
         {"AWG1:FUNC ARB", "AWG1:FREQ 1000", "AWG1:AMPL 2", "AWG1:OUTP:STAT ON", "AWG1:ARB:EDIT:NUMP 100",
          "AWG1:ARB:EDIT:FUNC PULSe", "CHANnel1:SCALe 0.5", "TIMebase:SCALe 500E-6"}) {
        scpi.set(line);
    }
    EXPECT_EQ(scpi.query("AWG1:ARB:EDIT:NUMP?"), "100");
    EXPECT_TRUE(MeasuresAll(scope, {{"FREQuency", 1000, 2}, {"PDUTy", 20, 1.5}, {"HIGH", 1, 0.03}, {"LOW", -1, 0.03}}));
    // A line across the whole waveform makes a ramp from the low level to the high one.
    scpi.set("AWG1:ARB:EDIT:LINe 1,-1,100,1");
    EXPECT_TRUE(MeasuresAll(scope, {{"MAXimum", 1, 0.05}, {"MINimum", -1, 0.05}, {"MEAN", 0, 0.05}}));
    scpi.set("AWG1:ARB:EDIT:SCALe 0.5");
    EXPECT_TRUE(MeasuresAll(scope, {{"MAXimum", 0.5, 0.05}, {"MINimum", -0.5, 0.05}}));
    // Copying a range onto itself is refused and changes nothing; the first half copied over the second is a
    // rising ramp twice.
    scpi.set("AWG1:ARB:EDIT:COPY 40,20,50");
    EXPECT_TRUE(MeasuresAll(scope, {{"MAXimum", 0.5, 0.05}, {"MINimum", -0.5, 0.05}}));
    scpi.set("AWG1:ARB:EDIT:COPY 1,50,51");
    EXPECT_TRUE(MeasuresAll(scope, {{"FREQuency", 2000, 4}}));
    EXPECT_EQ(scpi.errorOf("AWG:ARB:EDIT:NUMP 10"), -131);
}

// A point count is taken only as an integer: written with a point or an exponent it leaves the count as it was, and
// the table is filled again at that count.
TEST(Generator, APointCountWrittenAsARealKeepsTheCount) {
    Instrument scope;
    ScpiClient& scpi = scope.scpi();
    const std::pair<const char*, const char*> cases[] = {{"200", "200"},    {"100.5", "200"}, {"3E2", "200"},
                                                         {"300.", "200"},   {"+300", "300"},  {"1", "2"},
                                                         {"20000", "16384"}};
    for (const auto& [count, stored] : cases) {
        scpi.set(std::string("AWG1:ARB:EDIT:NUMP ") + count);
        EXPECT_EQ(scpi.query("AWG1:ARB:EDIT:NUMP?"), stored) << count;
    }
    EXPECT_EQ(scpi.errorOf("AWG1:ARB:EDIT:NUMP 2.5"), 0);
}

// A channel's record becomes the arbitrary waveform while the channel is shown; a channel that is off is refused, and
// the refusal is shown whether it came from the menu or from a command.
// GEN1 plays an arbitrary waveform into CH1, and CH2 shows 20 periods of a square, to be loaded.
const Instrument::Options SquareToLoad{.script = {"wire GEN1 CH1", "signal CH2 square freq=10000 vpp=0.4"}};
void ShowTheSquareToLoad(ScpiClient& scpi) {
    for (const char* line :
         {"AWG1:FUNC ARB", "AWG1:FREQ 1000", "AWG1:AMPL 2", "AWG1:OUTP:STAT ON", "CHANnel1:SCALe 0.5",
          "CHANnel2:DISPlay ON", "CHANnel2:SCALe 0.1", "TIMebase:SCALe 200E-6"}) {
        scpi.set(line);
    }
}

TEST(Generator, AChannelShownIsLoadedIntoTheArbitraryWaveform) {
    Instrument scope(SquareToLoad);
    ScpiClient& scpi = scope.scpi();
    ShowTheSquareToLoad(scpi);
    scope.texts();
    EXPECT_EQ(scpi.errorOf("AWG1:ARB:LOAd:WAVEform CH3"), -221);
    // The command's message stays up for the user at the instrument, as the same load from the menu's does.
    EXPECT_TRUE(scope.shows("Please turn "));
    scope.texts();
    scope.press("option bmenu2 bmenu2 bmenu2 bmenu3 rmenu1");  // the editor's Load Waveform, its sources
    ASSERT_TRUE(scope.shows("Ref4"));
    for (int row = 0; row < 6; ++row) scope.turn("variable", -1);  // down to CH3
    ASSERT_TRUE(scope.shows("CH3"));
    scope.press("rmenu4");
    EXPECT_TRUE(scope.shows("Please turn "));
    EXPECT_EQ(scpi.query("AWG1:ARB:EDIT:NUMP?"), "1024");
    scope.turn("variable", 1);  // CH2
    scope.press("rmenu4");
    EXPECT_TRUE(scope.shows("Waveform recalled from "));
    EXPECT_EQ(scpi.query("AWG1:ARB:EDIT:NUMP?"), "10000");
    // The record held 20 periods of the square (2 ms of it), which the output now plays in each of its own.
    EXPECT_TRUE(MeasuresAll(scope, {{"FREQuency", 20000, 200}}));
}

// A load by command is played at once, as one from the menu.
TEST(Generator, AWaveformLoadedByCommandIsPlayed) {
    Instrument scope(SquareToLoad);
    ScpiClient& scpi = scope.scpi();
    ShowTheSquareToLoad(scpi);
    scpi.set("MEASure:SOURce CH2");
    ASSERT_TRUE(MeasuresAll(scope, {{"FREQuency", 10000, 100}})) << "the square's record, to be loaded";
    scpi.set("MEASure:SOURce CH1");
    EXPECT_EQ(scpi.errorOf("AWG1:ARB:LOAd:WAVEform CH2"), 0);
    EXPECT_EQ(scpi.query("AWG1:ARB:EDIT:NUMP?"), "10000");
    EXPECT_TRUE(MeasuresAll(scope, {{"FREQuency", 20000, 200}}));
}

std::vector<std::uint8_t> FileBytes(const Instrument& scope, std::string_view path) {
    std::ifstream file(scope.path(path), std::ios::binary);
    return {std::istreambuf_iterator<char>(file), {}};
}

// A waveform file named from outside: its kind is checked before its drive, and a file that cannot be written or
// read is a settings conflict.
TEST(Generator, TheWaveformFileCommandsCheckTheNameAndSayWhenTheFileFails) {
    Instrument scope;
    ScpiClient& scpi = scope.scpi();
    for (const auto& [line, error] :
         {std::pair{"AWG1:ARB:SAV:WAVE \"Disk:/wave1.UAW\"", 0},
          {"AWG1:ARB:SAV:WAVE \"Disk:/wave2.Uaw\"", -256},
          {"AWG1:ARB:SAV:WAVE \"C:/wave1.txt\"", -256},
          {"AWG1:ARB:SAV:WAVE \"C:/wave1.UAW\"", -257},
          {"AWG1:ARB:SAV:WAVE \"USB:/wave1.UAW\"", -241},
          {"AWG1:ARB:SAV:WAVE \"Disk:/nofolder/wave1.UAW\"", -221},
          {"AWG1:ARB:LOAD:WAVE \"Disk:/wave1.uaw\"", -221},  // no such file: the names differ in case
          {"AWG1:ARB:LOAD:WAVE \"Disk:/wave1.UAW\"", 0}}) {
        EXPECT_EQ(scpi.errorOf(line), error) << line;
    }
    EXPECT_EQ(FileBytes(scope, "/home/dso/Disk/wave1.UAW").size(), 104u + 2 * 1024);
    EXPECT_TRUE(FileBytes(scope, "/home/dso/Disk/wave2.Uaw").empty());

    // The filter belongs to the arbitrary waveform: with a sine the command changes nothing.
    scpi.set("AWG1:ARB:FILT OFF");
    EXPECT_EQ(scpi.query("AWG1:ARB:FILT?"), "ON");
    scpi.set("AWG1:FUNC ARB");
    scpi.set("AWG1:ARB:FILT OFF");
    EXPECT_EQ(scpi.query("AWG1:ARB:FILT?"), "OFF");
}

// Output 1 alone, from the service level's page of the instruments' calibrations.
void CalibrateOutput1(Instrument& scope) {
    scope.press("ch1 clearmenu ch1 rmenu5 rmenu4 rmenu3 rmenu2 rmenu1 rmenu2 rmenu3");
    ASSERT_TRUE(Eventually([&] { return scope.sim("leds").find('6') == std::string::npos; })) << "RUN is out";
    // The prompt of an earlier run does not count: F3 pressed before this run asks for it would go with the keys
    // that the run clears before it asks.
    scope.texts();
    scope.press("utility bmenu2 rmenu5 rmenu5 rmenu5 rmenu5 rmenu1 rmenu3");  // System, page 5, AWG Cal, output 1
    ASSERT_TRUE(scope.shows("Please press F3 key"));
    scope.press("rmenu3");
}

TEST(Generator, TheOutputCalibrationRemovesTheOutputsErrorsAndAnUnknownMeterChangesNothing) {
    Instrument scope(
        {.speed = 100,
         .script = {"serial meter model=T735 leads=GEN1", "fault GEN1 gain=1.02 offset=0.01", "wire GEN1 CH1"}});
    CalibrateOutput1(scope);
    ASSERT_TRUE(scope.shows("AWG calibration success", 240s));
    const auto calibrated = FileBytes(scope, "/home/dso/CalAwgInfo.dat");
    ASSERT_EQ(calibrated.size(), 10784u);
    EXPECT_EQ(std::string(calibrated.begin() + 40, calibrated.begin() + 49), "[Success]");
    EXPECT_NE(FileBytes(scope, "/home/dso/CalAwgInfo.csv").size(), 0u);
    scope.press("rmenu2");

    // Into an open input the calibrated output swings where it is set to, the errors of its stage taken out.
    for (const char* line : {"AWG1:FUNC SQUAre", "AWG1:FREQ 1000", "AWG1:AMPL 2", "AWG1:OFFS 0.5", "AWG1:OUTP:STAT ON",
                             "TIMebase:SCALe 500E-6", "CHANnel1:SCALe 0.5", ":RUN"}) {
        scope.scpi().set(line);
    }
    EXPECT_TRUE(MeasuresAll(scope, {{"HIGH", 1.5, 0.01}, {"LOW", -0.5, 0.01}}));

    // A T703 in its place does not take the set-up of the meter that was found before: the calibration stays.
    scope.sim("serial meter model=T703 leads=GEN1");
    // The option key reopens the generator that it last showed; the generator's Go Back leaves it for the option menu.
    scope.press("clearmenu option bmenu7 clearmenu");
    CalibrateOutput1(scope);
    EXPECT_TRUE(scope.shows("Config ZML-T7XX rate error!!", 60s));
    EXPECT_EQ(FileBytes(scope, "/home/dso/CalAwgInfo.dat"), calibrated);
}

// Nothing is reset before there is a meter to measure with.
TEST(Generator, WithTheT703TheCalibrationIsNotTouched) {
    Instrument scope({.speed = 100, .script = {"serial meter model=T703 leads=GEN1"}});
    CalibrateOutput1(scope);
    EXPECT_TRUE(scope.shows("ZML-T7XX is not exist on Com:9600,8,n,1,Please press F2 key", 60s));
    EXPECT_TRUE(FileBytes(scope, "/home/dso/CalAwgInfo.dat").empty());
}

// Polls a measurement whose frames fall at any moment of a slow modulation: it reads down to `low` and up to `high`
// (within `tolerance`), and once settled never further out than twice that. Frames from before the settings changed
// are let pass until one reads inside.
testing::AssertionResult ReadsFromTo(Instrument& scope, const char* query, double low, double high, double tolerance) {
    double least = INFINITY, most = -INFINITY;
    const auto inside = [&](double value, double margin) { return value >= low - margin && value <= high + margin; };
    const bool both = Eventually([&] {
        const auto value = ValueOf(scope.scpi().query(std::string(":MEASure:") + query + "?"));
        if (value && (std::isfinite(least) || inside(*value, tolerance))) {
            least = std::min(least, *value);
            most = std::max(most, *value);
        }
        return least <= low + tolerance && most >= high - tolerance;
    });
    if (both && inside(least, 2 * tolerance) && inside(most, 2 * tolerance)) return testing::AssertionSuccess();
    return testing::AssertionFailure() << query << " read from " << least << " to " << most;
}

TEST(Generator, AmplitudeModulationAndCouplingShowOnTheInputs) {
    Instrument scope({.script = {"wire GEN1 CH1", "wire GEN2 CH2"}});
    ScpiClient& scpi = scope.scpi();
    for (const char* line :
         {"AWG1:FREQ 100E3", "AWG1:AMPL 2", "AWG1:MOD:TYP AM", "AWG1:MOD:AM:FREQ 1000", "AWG1:MOD:AM:DEP 50",
          "AWG1:MOD:STAT ON", "AWG1:OUTP:STAT ON", "CHANnel1:SCALe 0.5", "TIMebase:SCALe 500E-6"}) {
        scpi.set(line);
    }
    // At 50 % the swing runs from 25 to 75 % of the amplitude; the badge row says that output 1 is modulated.
    EXPECT_TRUE(MeasuresAll(scope, {{"PK2Pk", 1.5, 0.04}}));
    EXPECT_TRUE(scope.shows("AM"));
    // Slowly modulated, a short frame shows the envelope where it is: down to 25 % of the amplitude and up to 75 %.
    scpi.set("AWG1:MOD:AM:FREQ 5");
    scpi.set("TIMebase:SCALe 20E-6");
    // The noise on both edges adds some 60 mV to every peak-to-peak reading, at the envelope's ends too.
    EXPECT_TRUE(ReadsFromTo(scope, "PK2Pk", 0.5, 1.5, 0.08));

    // FM by a square and FSK hop between two frequencies, which a short frame shows one at a time.
    for (const char* line : {"AWG1:FREQ 10E3", "AWG1:MOD:TYP FM", "AWG1:MOD:FM:DEV 2000", "AWG1:MOD:FM:FREQ 5",
                             "AWG1:MOD:FM:SHApe SQUAre", "TIMebase:SCALe 100E-6"}) {
        scpi.set(line);
    }
    EXPECT_TRUE(ReadsFromTo(scope, "FREQuency", 8000, 12000, 100));
    for (const char* line : {"AWG1:MOD:TYP FSK", "AWG1:MOD:FSK:FREQ 20E3", "AWG1:MOD:FSK:RATE 5"}) scpi.set(line);
    // The FM frames overlap the lower half of the hop, so the hop's upper frequency is waited for first.
    ASSERT_TRUE(Eventually([&] { return ValueOf(scpi.query(":MEASure:FREQuency?")).value_or(0) >= 19'800; }));
    EXPECT_TRUE(ReadsFromTo(scope, "FREQuency", 10000, 20000, 200));

    // Coupled by an offset, output 2 follows output 1 at 100 Hz more.
    scpi.set("AWG1:MOD:STAT OFF");
    scpi.set("AWG2:FUNC SINE");
    scpi.set("AWG:UTIL:FREQCpl OFFSet");
    scpi.set("AWG:UTIL:FREQCpl:OFFSet 100");
    scpi.set("AWG1:FREQ 1000");
    EXPECT_EQ(scpi.query("AWG2:FREQ?"), "1.10000E+03");
    scpi.set("AWG:UTIL:FREQCpl RATio");
    scpi.set("AWG:UTIL:FREQCpl:RATio 2");
    scpi.set("AWG1:FREQ 2000");
    EXPECT_EQ(scpi.query("AWG2:FREQ?"), "4.00000E+03");
    scpi.set("AWG:UTIL:AMPCpl ON");
    scpi.set("AWG1:AMPL 1.5");
    EXPECT_EQ(scpi.query("AWG2:AMPL?"), "1.50000E+00");
    for (const char* line : {"AWG2:OUTP:STAT ON", ":CHANnel2:DISPlay ON", "CHANnel2:SCALe 0.5", "TIMebase:SCALe 100E-6",
                             ":MEASure:SOURce1 CH2"}) {
        scpi.set(line);
    }
    EXPECT_TRUE(MeasuresAll(scope, {{"FREQuency", 4000, 8}, {"PK2Pk", 1.5, 0.05}}));

    // With tracking the second output takes the first one's waveform too.
    scpi.set("AWG:UTIL:TRACking ON");
    EXPECT_EQ(scpi.query("AWG:UTIL:FREQCpl?"), "OFF");
    scpi.set("AWG1:FUNC SQUAre");
    EXPECT_EQ(scpi.query("AWG2:FUNC?"), "SQUARE");
    EXPECT_TRUE(MeasuresAll(scope, {{"FREQuency", 2000, 4}, {"PDUTy", 50, 1}}));
}

}  // namespace

namespace {

// The modulation and sweep menus switch their modes from the keys, and the input shows what they set.
TEST(Generator, TheModeMenusSwitchModulationAndSweepFromTheKeys) {
    Instrument scope({.script = {"wire GEN1 CH1"}});
    ScpiClient& scpi = scope.scpi();
    for (const char* line :
         {"AWG1:FREQ 100E3", "AWG1:AMPL 2", "AWG1:OUTP:STAT ON", "CHANnel1:SCALe 0.5", "TIMebase:SCALe 500E-6"}) {
        scpi.set(line);
    }
    // A key takes effect after press() returns, so its state is waited for.
    const auto reads = [&](const char* query, const char* value) {
        return Eventually([&] { return scpi.query(query) == value; });
    };
    scope.press("option bmenu2 bmenu2 bmenu4");  // GEN1 setup, Modulation
    scope.press("rmenu2");                       // the types are grey while the modulation is off
    EXPECT_FALSE(scope.shows("Depth", 1s));
    scope.press("rmenu1");
    EXPECT_TRUE(reads("AWG1:MOD:STAT?", "ON")) << scpi.query("AWG1:MOD:STAT?");
    EXPECT_EQ(scpi.query("AWG1:MOD:TYP?"), "AM");
    scope.press("rmenu2");  // AM, and its menu
    ASSERT_TRUE(scope.shows("Depth"));
    scope.press("rmenu2");                    // AM Freq opens its digits
    ASSERT_TRUE(scope.shows(" 000,100 Hz"));  // the number popup of its digits
    scope.press("rmenu4");                    // Default
    scope.texts();
    scope.press("rmenu5 rmenu5");
    ASSERT_TRUE(scope.shows("Modulation"));
    // At 100 % depth the envelope reaches from nothing to the full swing.
    EXPECT_TRUE(MeasuresAll(scope, {{"PK2Pk", 2, 0.06}}));

    // The sweep switches the modulation off.
    scope.press("bmenu5 rmenu1");
    EXPECT_TRUE(reads("AWG1:SWE:STAT?", "ON")) << scpi.query("AWG1:SWE:STAT?");
    EXPECT_EQ(scpi.query("AWG1:MOD:STAT?"), "OFF");

    // A sweep of 100 Hz to 1 kHz in a second: short frames at any moment of it read frequencies across the span. The
    // linear one is below 316 Hz for a quarter of the time; the logarithmic one rises as 1023 to the power of the
    // time gone (its table's shape whatever the span), so for four fifths.
    constexpr std::chrono::milliseconds SweepTime = 1s;  // AWG1:SWE:TIM below
    for (const char* line : {"AWG1:SWE:START 100", "AWG1:SWE:STOP 1000", "AWG1:SWE:TIM 1", "TIMebase:SCALe 2E-3"}) {
        scpi.set(line);
    }
    for (const auto& [type, below] : {std::pair{"LINEAR", 0.24}, {"LOG", 0.79}}) {
        scpi.set(std::string("AWG1:SWE:TYP ") + type);
        scpi.set("TIMebase:SCALe 2E-3");
        // The first readings after leaving roll may still be of the roll record, which holds many sweeps.
        EXPECT_TRUE(Eventually([&] { return ValueOf(scpi.query(":MEASure:FREQuency?")).value_or(0) >= 90; }, 60s))
            << type;
        // A frame taken across the change holds the end of the old signal and the start of the new one, whose broken
        // period reads below the span; such frames are over once the new sweep has run through once.
        std::this_thread::sleep_for(SweepTime * 3 / 2);
        std::vector<double> read;
        EXPECT_TRUE(Eventually(
            [&] {
                const auto value = ValueOf(scpi.query(":MEASure:FREQuency?"));
                if (value && (read.empty() || *value != read.back())) read.push_back(*value);
                return read.size() >= 60;
            },
            120s))
            << type << ": " << read.size() << " readings";
        const auto low = std::ranges::count_if(read, [](double f) { return f < 316; });
        EXPECT_NEAR(static_cast<double>(low) / std::max<std::size_t>(read.size(), 1), below, 0.16) << type;
        EXPECT_GE(std::ranges::min(read), 90) << type;
        EXPECT_LE(std::ranges::max(read), 1100) << type;
        // In roll the screen holds the whole sweep.
        scpi.set("TIMebase:SCALe 100E-3");
        EXPECT_TRUE(TraceSpans(scope, {100, -100}, -300, 220)) << type;
    }
}

// The demonstration that needs no demo board: the spectrum of an FM signal on the generator.
TEST(Generator, TheDemoRunsItsSpectrumSignalsOnTheGenerator) {
    Instrument scope({.script = {"wire GEN1 CH1"}});
    ScpiClient& scpi = scope.scpi();
    scope.press("app bmenu3 rmenu1");
    for (int row = 0; row < 6; ++row) scope.turn("variable", -1);
    scope.press("rmenu1 rmenu2 rmenu3");  // SA Mode, preset 2
    ASSERT_TRUE(scope.shows("Span: 20.000MHz"));
    EXPECT_EQ(scpi.query("AWG1:FUNC?"), "SINE");
    EXPECT_EQ(scpi.query("AWG1:MOD:TYP?"), "FM");
    EXPECT_EQ(scpi.query("AWG1:FREQ?"), "1.50000E+07");
    EXPECT_EQ(scpi.query("AWG1:OUTP:STAT?"), "ON");
}

// The rear USB port's mode is told to an attached companion generator, which it may power.
TEST(Generator, TheCompanionHearsWhenTheUsbPortPowersIt) {
    Instrument scope({.speed = 1});
    scope.sim("companion plug generator");
    const auto heard = [&](std::string_view line, std::chrono::milliseconds within = 5s) {
        return Eventually([&] { return scope.sim("companion").find(line) != std::string::npos; }, within);
    };
    ASSERT_TRUE(heard("[*idn?] [*idn?]", 5s + 3s));  // the polls begin with the soft timers, 5 s after power-on
    scope.press("utility bmenu6 rmenu1 rmenu3");     // I/O, USB Device Port, Power Out
    EXPECT_TRUE(heard("[usbpower on]"));
    scope.press("rmenu1");  // Computer
    EXPECT_TRUE(heard("[usbpower off]"));
}

// A waveform file of the other form that holds no waveform the table can take is refused, and the user told.
TEST(Generator, ACsvWaveformTooLongForTheTableIsRefusedWithAMessage) {
    Instrument scope;
    {
        std::ofstream bad(scope.path("/home/dso/Disk/LONG.CSV"), std::ios::binary);
        bad << "Start:,0,\r\nLength:,100000,\r\nSample Rate:,4000,\r\n1,\r\n";
    }
    scope.scpi().set("AWG1:FUNC ARB");
    scope.press("option bmenu2 bmenu2 bmenu2 bmenu3 rmenu2");  // Load Waveform, From File, its kinds
    scope.turn("variable", -1);                                // Csv
    scope.press("rmenu2");
    ASSERT_TRUE(scope.shows("LONG.CSV"));
    scope.press("rmenu4");  // Recall Now
    EXPECT_TRUE(scope.shows("Not supported under this mode!"));
    EXPECT_EQ(scope.scpi().query("AWG1:ARB:EDIT:NUMP?"), "1024");
}

// A waveform file of the other form loaded from afar says where it came from, as the menu's load does.
TEST(Generator, ACsvWaveformLoadedRemotelySaysItWasRecalled) {
    Instrument scope;
    {
        std::ofstream file(scope.path("/home/dso/Disk/FOUR.CSV"), std::ios::binary);
        file << "Start:,0,\r\nLength:,4,\r\nSample Rate:,4000,\r\n0,\r\n32767,\r\n0,\r\n-32764,\r\n";
    }
    ScpiClient& scpi = scope.scpi();
    scpi.set("AWG1:FUNC ARB;:AWG1:ARB:LOAD:WAVE \"Disk:/FOUR.CSV\"");
    EXPECT_EQ(scpi.query("SYSTem:ERRor?"), "+0, \"No error.\"");
    EXPECT_EQ(scpi.query("AWG1:ARB:EDIT:NUMP?"), "4");
    EXPECT_TRUE(scope.shows("Waveform recalled from Disk:/FOUR.CSV"));
}

}  // namespace
