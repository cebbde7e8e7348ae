// Calibration on the running instrument: front-end errors put in by the bench, found and removed by the procedures.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "base/text.h"
#include "system/channel_trace.h"

namespace {

using Colour = bool (*)(Rgb);

bool IsCh3Colour(Rgb p) { return p.red > 60 && p.green < 30 && std::abs(p.red - p.blue) < 20; }
bool IsCh4Colour(Rgb p) { return p.green > 60 && p.red < 30 && p.blue < 30; }

// The middle of a flat trace, in rows above the centre line: the median over many columns of each column's middle.
std::optional<double> TraceLevel(const Picture& screen, Colour isTrace) {
    constexpr int CentreX = 399, CentreY = 218, Reach = 185;
    std::vector<double> middles;
    for (int column = -300; column <= 220; column += 3) {
        std::optional<int> top, bottom;
        for (int row = Reach; row >= -Reach; --row) {
            if (!isTrace(screen.at(CentreX + column, CentreY - row))) continue;
            if (!top) top = row;
            bottom = row;
        }
        if (top) middles.push_back((*top + *bottom) / 2.0);
    }
    if (middles.size() < 20) return std::nullopt;
    std::ranges::nth_element(middles, middles.begin() + std::ssize(middles) / 2);
    return middles[middles.size() / 2];
}

testing::AssertionResult LevelIs(Instrument& scope, double rows, double tolerance, Colour isTrace = IsCh1Colour,
                                 std::chrono::milliseconds deadline = 30s) {
    std::optional<double> seen;
    const auto near = [&] {
        seen = TraceLevel(scope.screenshot(), isTrace);
        return seen && std::abs(*seen - rows) <= tolerance;
    };
    if (Eventually(near, deadline)) return testing::AssertionSuccess();
    if (!seen) return testing::AssertionFailure() << "no flat trace";
    return testing::AssertionFailure() << "the trace is at " << *seen << ", not " << rows;
}

std::uintmax_t FileSize(const Instrument& scope, std::string_view path) {
    std::error_code error;
    const auto size = std::filesystem::file_size(scope.path(path), error);
    return error ? 0 : size;
}

std::vector<std::uint8_t> FileBytes(const Instrument& scope, std::string_view path) {
    std::ifstream file(scope.path(path), std::ios::binary);
    return {std::istreambuf_iterator<char>(file), {}};
}

// Waits for the end of a calibration that a remote command started, and shows that the instrument still answers its
// identity on another connection meanwhile.
void RunRemotely(Instrument& scope, std::string_view command) {
    scope.scpi().write(command);
    ScpiClient other(scope.scpiPort());
    const auto asked = std::chrono::steady_clock::now();
    EXPECT_NE(other.query("*IDN?").find(','), std::string::npos);
    EXPECT_LT(std::chrono::steady_clock::now() - asked, 2s) << "*IDN? waited for the calibration";
    EXPECT_EQ(scope.scpi().query("*OPC?"), "1");
}

constexpr std::array<Colour, 4> ChannelColours{IsCh1Colour, IsCh2Colour, IsCh3Colour, IsCh4Colour};

// From the channel that is shown alone to the next one.
void ShowInstead(Instrument& scope, int shown, int next) { scope.press(Format("ch%d ch%d ch%d", next, shown, shown)); }

TEST(Calibration, CompensationCentresEveryTraceAtEveryScale) {
    Instrument scope({.speed = 8,
                      .script = {"fault CH1 offset=0.03", "fault CH2 offset=-0.02", "fault CH3 offset=0.004",
                                 "signal CH1 off", "signal CH2 off", "signal CH3 off", "signal CH4 off"}});
    ASSERT_FALSE(LevelIs(scope, 0, 5, IsCh1Colour, 10s)) << "the offset error shows at first";
    RunRemotely(scope, ":CALibrate:INTERNal");
    EXPECT_EQ(FileSize(scope, "/home/dso/SPC.dat"), 456u);
    EXPECT_EQ(FileBytes(scope, "/home/dso/SPC.dat").at(0), 0x0F) << "every channel is compensated";

    const auto everyScaleCentred = [&](int channel) {
        if (channel > 1) ShowInstead(scope, channel - 1, channel);
        Click(scope, Format("vertscale%d", channel), -10);
        for (int scale = 0; scale < 12; ++scale) {
            EXPECT_TRUE(LevelIs(scope, 0, 2.5, ChannelColours[channel - 1])) << "CH" << channel << " scale " << scale;
            Click(scope, Format("vertscale%d", channel), 1);
        }
    };
    for (const int channel : {1, 2, 3, 4}) everyScaleCentred(channel);

    scope.stop();
    scope.start();
    // Whether CH1 comes back off, as it was last, depends on whether the settings backup came before the stop.
    scope.scpi().set("CHANnel1:DISPlay ON");
    Click(scope, "vertscale1", -5);
    EXPECT_TRUE(LevelIs(scope, 0, 2.5)) << "after a restart";
}

TEST(Calibration, AChannelThatCannotBeCompensatedKeepsItsCodes) {
    Instrument scope({.channels = 2,
                      .speed = 8,
                      .script = {"signal CH1 off", "signal CH2 sine freq=1e3 vpp=2", "fault CH1 offset=0.01"}});
    scope.press("utility bmenu2 rmenu2");
    ASSERT_TRUE(scope.shows("Start"));
    scope.press("rmenu1");
    ASSERT_TRUE(scope.shows("Calibration failed.", 120s)) << "CH2 cannot be compensated";
    EXPECT_EQ(FileBytes(scope, "/home/dso/SPC.dat").at(0), 0x01) << "CH1 alone is compensated";
    scope.press("rmenu1");
    EXPECT_TRUE(scope.shows("SPC"));
}

TEST(Calibration, ACancelledCompensationLeavesTheStoredCodes) {
    Instrument scope({.channels = 2, .speed = 2, .script = {"signal CH1 off", "signal CH2 off"}});
    scope.press("utility bmenu2 rmenu2");
    ASSERT_TRUE(scope.shows("Start"));
    scope.press("rmenu1");
    ASSERT_TRUE(scope.shows("Running"));
    scope.press("rmenu5");
    ASSERT_TRUE(scope.shows("System Info.", 60s)) << "back on the system page";
    EXPECT_EQ(FileSize(scope, "/home/dso/SPC.dat"), 0u);
}

// Opens the service calibration menu and starts the vertical calibration.
void StartVerticalCalibration(Instrument& scope) {
    scope.press("utility bmenu2 rmenu5 rmenu1");
    scope.texts();
    scope.press("rmenu1");
}

// Answers the prompt for each channel until the calibration ends.
void ConnectEachChannel(Instrument& scope, int channels) {
    for (int channel = 1; channel <= channels; ++channel) {
        ASSERT_TRUE(scope.shows("Connect the CAL output", 120s)) << "CH" << channel;
        scope.texts();
        scope.press("rmenu1");
    }
}

TEST(Calibration, VerticalCalibrationBringsTheGainBack) {
    Instrument scope(
        {.channels = 2, .speed = 8, .script = {"fault CH1 gain=1.1", "signal CH1 dc offset=0.3", "signal CH2 off"}});
    ASSERT_TRUE(LevelIs(scope, 165, 2)) << "the gain error shows at first";

    scope.sim("signal CH1 cal");
    scope.sim("signal CH2 cal");
    StartVerticalCalibration(scope);
    ConnectEachChannel(scope, 2);
    ASSERT_TRUE(Eventually([&] { return FileSize(scope, "/home/dso/CalVerticalInfo.DAT") == 6; }, 120s));
    EXPECT_EQ(FileSize(scope, "/home/dso/ap.dat"), 3272u);
    EXPECT_EQ(FileSize(scope, "/home/dso/VCal_T.dat"), 32u);

    scope.press("clearmenu clearmenu");
    // 1.5 rows of the 150 that 0.3 V make at 100 mV/div are 1 %.
    const auto amplitudeIsTrue = [&] {
        scope.sim("signal CH1 dc offset=0.3");
        EXPECT_TRUE(LevelIs(scope, 150, 1.5));
        scope.sim("signal CH1 dc offset=-0.3");
        EXPECT_TRUE(LevelIs(scope, -150, 1.5));
    };
    amplitudeIsTrue();
    scope.stop();
    scope.start();
    amplitudeIsTrue();
}

// The vertical calibration needs the acquisition running: pressed while stopped, it does nothing at all.
TEST(Calibration, TheVerticalCalibrationKeyDoesNothingWhileStopped) {
    Instrument scope({.channels = 2, .speed = 8, .script = {"signal CH1 cal", "signal CH2 cal"}});
    ScpiClient& scpi = scope.scpi();
    scpi.set("STOP");
    ASSERT_TRUE(Eventually([&] { return scpi.query("TRIGger:STATe?") == "STOP"; }));
    StartVerticalCalibration(scope);
    // The key's handler has run once a command after it is answered.
    EXPECT_EQ(scpi.query("*OPC?"), "1");
    const std::vector<std::string> drawn = scope.texts();
    EXPECT_TRUE(
        std::ranges::none_of(drawn, [](const std::string& text) { return text.find("vertical") != text.npos; }));
    EXPECT_EQ(scpi.query("TRIGger:STATe?"), "STOP");
    EXPECT_EQ(FileSize(scope, "/home/dso/CalVerticalInfo.DAT"), 0u);
}

TEST(Calibration, AChannelWithoutTheCalSignalKeepsItsCalibration) {
    Instrument scope({.channels = 2, .speed = 8, .script = {"signal CH1 off", "signal CH2 cal"}});
    StartVerticalCalibration(scope);
    ConnectEachChannel(scope, 1);
    ASSERT_TRUE(scope.shows("No CAL signal, press the Vertical key to continue.", 60s));
    scope.texts();
    scope.press("rmenu1");
    ConnectEachChannel(scope, 1);
    ASSERT_TRUE(Eventually([&] { return FileSize(scope, "/home/dso/ap.dat") == 3272; }, 120s)) << "CH2 goes on";
    EXPECT_EQ(FileSize(scope, "/home/dso/CalVerticalInfo.DAT"), 0u) << "no pass is recorded";
}

// The service level, from the CH1 menu with no side menu open. It stops the acquisition.
void EnterServiceLevel(Instrument& scope) {
    scope.press("ch1 clearmenu ch1 rmenu5 rmenu4 rmenu3 rmenu2 rmenu1 rmenu2 rmenu3");
    ASSERT_TRUE(Eventually([&] { return scope.sim("leds").find('6') == std::string::npos; })) << "RUN is out";
}

// The factory level; the acquisition is left running. The seventh key of the sequence stops it, and the keys may
// still be on their way when the last one has been read: the acquisition starts again once RUN has gone out.
void EnterFactoryLevel(Instrument& scope) {
    const auto runLit = [&] { return scope.sim("leds").find('6') != std::string::npos; };
    scope.press(
        "ch1 clearmenu ch1 rmenu5 rmenu5 rmenu4 rmenu4 rmenu3 rmenu3 rmenu2 rmenu2 rmenu1 rmenu1 rmenu5 rmenu1");
    ASSERT_TRUE(Eventually([&] { return !runLit(); })) << "the sequence stops the acquisition";
    scope.press("runstop");
    ASSERT_TRUE(Eventually(runLit)) << "RUN again";
}

// The peer on the serial adapter, the lines it has received, and the CAL output's volts.
struct SerialReport {
    std::string peer;
    int lines = 0;
    double volts = 0;
};
SerialReport Serial(Instrument& scope) {
    const std::string answer = scope.sim("serial");
    const auto words = SplitWords(answer);
    return {std::string(words.at(0)), std::stoi(std::string(words.at(1))), std::stod(std::string(words.at(2)))};
}

// Starts the CAL output calibration and confirms the prompt to connect the meter.
void StartCalOutputCalibration(Instrument& scope) {
    scope.press("utility bmenu2 rmenu5 rmenu1");
    ASSERT_TRUE(scope.shows("CAL Output"));
    scope.press("rmenu5");
    ASSERT_TRUE(Eventually([&] {
        scope.press("rmenu5");
        return Eventually([&] { return Serial(scope).lines > 0; }, 2s);
    }));
}

std::int16_t CalLevelCode(const std::vector<std::uint8_t>& file, int level) {
    return static_cast<std::int16_t>(file.at(2 * level) | file.at(2 * level + 1) << 8);
}

TEST(Calibration, TheCalOutputIsMeteredLevelByLevel) {
    Instrument scope({.channels = 2, .speed = 8});
    EnterServiceLevel(scope);
    StartCalOutputCalibration(scope);
    // The run takes minutes; its progress shows at the service level that started it.
    EXPECT_TRUE(scope.shows("ZML MODEL: 0", 20s));
    EXPECT_TRUE(scope.shows("Cal. Succeed, ", 60s));
    ASSERT_TRUE(scope.shows("Complete!", 120s));
    const auto file = FileBytes(scope, "/home/dso/CalLv.dat");
    ASSERT_EQ(file.size(), 38u);
    // The board's CAL output: (code - 115) / 10700 V, and (code - 140) / 109000 V in its low range.
    EXPECT_NEAR(CalLevelCode(file, 0), 2.0 * 10700 + 115, 1) << "2 V";
    EXPECT_NEAR(CalLevelCode(file, 9), -0.15 * 10700 + 115, 1) << "-150 mV";
    EXPECT_NEAR(CalLevelCode(file, 10), 0.06 * 109000 + 140, 1) << "60 mV";
    EXPECT_EQ(CalLevelCode(file, 18), 140) << "0 V";
    EXPECT_NEAR(Serial(scope).volts, 0, 5e-6) << "the CAL output ends at 0 V";
}

TEST(Calibration, WithASilentMeterTheCalLevelsStayAsTheyWere) {
    Instrument scope({.channels = 2, .speed = 8, .script = {"serial silent"}});
    const double before = Serial(scope).volts;
    EnterServiceLevel(scope);
    StartCalOutputCalibration(scope);
    ASSERT_TRUE(Eventually([&] { return Serial(scope).lines >= 2; })) << "asked for its identity";
    scope.press("rmenu5");
    EXPECT_EQ(FileSize(scope, "/home/dso/CalLv.dat"), 0u);
    EXPECT_EQ(Serial(scope).volts, before);
}

// A run that fails part way, after it started from the default codes, keeps none of its levels: the table comes back
// from its file, which is left as it was, and the CAL output returns to the stored idle level. The file is written
// again during the run, so that only a table read back from it gives that level.
TEST(Calibration, ARunThatFailsPartWayLeavesTheCalOutputAtTheStoredLevel) {
    constexpr std::int16_t StartIdleCode = 1147;  // about 9.2 mV in the low range, where the default gives 64 uV
    constexpr std::int16_t StoredIdleCode = 1256;
    constexpr double StartIdleVolts = (StartIdleCode - 140) / 109000.0,
                     StoredIdleVolts = (StoredIdleCode - 140) / 109000.0;
    Instrument scope({.channels = 2, .speed = 8});
    const auto storeTable = [&](std::int16_t idleCode) {
        const std::vector<std::int16_t> codes{21509, -21278, 16169, -15935, 6542, -6329, 3318, -3108, 1724,    -1508,
                                              6709,  -6448,  3432,  -3117,  1790, -1499, 793,  -517,  idleCode};
        std::ofstream file(scope.path("/home/dso/CalLv.dat"), std::ios::binary);
        for (const std::int16_t code : codes)
            file.put(static_cast<char>(code & 0xFF)).put(static_cast<char>(code >> 8));
    };
    scope.stop();
    storeTable(StartIdleCode);
    scope.start();
    ASSERT_TRUE(Eventually([&] { return std::abs(Serial(scope).volts - StartIdleVolts) < 5e-6; }));
    EnterServiceLevel(scope);
    StartCalOutputCalibration(scope);
    ASSERT_TRUE(scope.shows("Cal. Succeed, ", 60s)) << "the first level is metered";
    storeTable(StoredIdleCode);
    const auto stored = FileBytes(scope, "/home/dso/CalLv.dat");
    scope.sim("serial none");
    ASSERT_TRUE(scope.shows("press F5", 60s));
    scope.press("rmenu5");
    EXPECT_TRUE(Eventually([&] { return std::abs(Serial(scope).volts - StoredIdleVolts) < 5e-6; }))
        << Serial(scope).volts;
    EXPECT_EQ(FileBytes(scope, "/home/dso/CalLv.dat"), stored);
}

std::int16_t Word(const std::vector<std::uint8_t>& file, std::size_t offset) {
    return static_cast<std::int16_t>(file.at(offset) | file.at(offset + 1) << 8);
}

TEST(Calibration, TheExtLevelIsFoundWithTheGenerator) {
    Instrument scope({.channels = 2, .speed = 8, .script = {"serial generator"}});
    EnterFactoryLevel(scope);
    scope.press("utility bmenu2 rmenu5 rmenu1");
    ASSERT_TRUE(scope.shows("EXT Level"));
    scope.press("rmenu2");
    ASSERT_TRUE(Eventually([&] { return FileSize(scope, "/home/dso/trigK5.dat") == 304; }, 120s));
    const auto file = FileBytes(scope, "/home/dso/trigK5.dat");
    constexpr std::size_t ExtRow = 4 * 24, FallingTable = 144;
    // The board triggers at (code - 289) / 4920 V with DC coupling, and at (code - 2) / 4920 V with AC.
    for (const std::size_t table : {std::size_t{0}, FallingTable}) {
        EXPECT_NEAR(Word(file, table + ExtRow), 289, 10) << "DC, at " << table;
        EXPECT_NEAR(Word(file, table + ExtRow + 2), 2, 10) << "AC, at " << table;
    }
    const auto record = FileBytes(scope, "/home/dso/CALTRIGGERINFO.DAT");
    EXPECT_EQ(record.size(), 100u);
    EXPECT_EQ(record.at(0), '1') << "the last step finished";
    scope.press("rmenu2");
}

// At the service level the operator sets the generator by hand. With nothing on the EXT input no step can measure, and
// the failure is shown in the status line there too; the stored table stays as it was.
TEST(Calibration, AnExtLevelCalibrationWithoutSignalSaysItFailed) {
    // The key of the EXT level calibration is there at this level only with the generator module fitted.
    Instrument scope({.channels = 2, .speed = 8, .script = {"signal EXT off", "option fgen fitted"}});
    EnterServiceLevel(scope);
    scope.press("runstop");
    ASSERT_TRUE(Eventually([&] { return scope.sim("leds").find('6') != std::string::npos; })) << "RUN again";
    scope.press("utility bmenu2 rmenu5 rmenu1");
    ASSERT_TRUE(scope.shows("EXT Level"));
    scope.press("rmenu2");
    ASSERT_TRUE(scope.shows("Set CAL EXT please change the tool,then press Auto CAL STD Level key"));
    scope.press("rmenu5");
    ASSERT_TRUE(scope.shows("EXT ,function generator:triangle 50 kHz,1.2V,set completed then press Trigger Level key"));
    scope.press("rmenu2");
    EXPECT_TRUE(scope.shows("External CAL. Trigger Fail!!", 120s));
    EXPECT_EQ(FileSize(scope, "/home/dso/trigK5.dat"), 0u) << "no table is written";
    const auto record = FileBytes(scope, "/home/dso/CALTRIGGERINFO.DAT");
    ASSERT_EQ(record.size(), 100u);
    EXPECT_EQ(record.at(0), '0') << "the step that did not finish";
}

// How many pixels of the waveform area, left of the side menu and above the message line, `isTrace` picks.
int TracePixels(const Picture& screen, Colour isTrace) {
    int count = 0;
    for (int y = 20; y < 370; ++y) {
        for (int x = 26; x < 660; ++x) count += isTrace(screen.at(x, y));
    }
    return count;
}

// The topmost row of CH1's trace in a screen column of the waveform area, past the level lines that run across it.
std::optional<int> Ch1RowAt(const Picture& screen, int x) {
    constexpr int Across = 30;
    for (int y = 20; y < 400; ++y) {
        if (IsCh1Colour(screen.at(x, y)) && !IsCh1Colour(screen.at(x + Across, y))) return y;
    }
    return std::nullopt;
}

// At the service levels each capture of the EXT level calibration is shown alone: CH1's window around the trigger,
// a slow rise of the triangle across the whole screen, without the traces that the calibration interrupted.
TEST(Calibration, TheExtLevelCalibrationShowsItsCaptureAlone) {
    Instrument scope({.channels = 2, .speed = 8, .script = {"serial generator"}});
    scope.scpi().set("CHAN2:DISP ON");
    ASSERT_TRUE(Eventually([&] { return TracePixels(scope.screenshot(), IsCh2Colour) > 100; })) << "CH2 is drawn";
    EnterFactoryLevel(scope);
    scope.press("utility bmenu2 rmenu5 rmenu1");
    ASSERT_TRUE(scope.shows("EXT Level"));
    scope.press("rmenu2");
    std::optional<int> left, middle, right;
    int ch2 = 0;
    const auto showsCapture = [&] {
        const Picture screen = scope.screenshot();
        left = Ch1RowAt(screen, 60);
        middle = Ch1RowAt(screen, 340);
        right = Ch1RowAt(screen, 620);
        ch2 = TracePixels(screen, IsCh2Colour);
        return left && middle && right && *left > *middle && *middle > *right && ch2 == 0;
    };
    EXPECT_TRUE(Eventually(showsCapture, 120s))
        << "CH1 last at rows " << left.value_or(-1) << ", " << middle.value_or(-1) << ", " << right.value_or(-1) << "; "
        << ch2 << " pixels of CH2";
    ASSERT_TRUE(Eventually([&] { return FileSize(scope, "/home/dso/trigK5.dat") == 304; }, 120s));
}

TEST(Calibration, TheConverterPhaseIsTheMiddleOfItsCleanWindow) {
    Instrument scope({.speed = 8, .script = {"signal CH1 off", "signal CH2 off", "signal CH3 off", "signal CH4 off"}});
    EnterFactoryLevel(scope);
    scope.press("utility bmenu2 rmenu5 rmenu3 rmenu2 rmenu3");
    ASSERT_TRUE(scope.shows("then press Test."));
    scope.press("app");
    // Each step of the run shows in the message box.
    EXPECT_TRUE(scope.shows("phase 1G(boundary Hi)", 20s));
    EXPECT_TRUE(scope.shows("phase(STEP 1G,0)", 20s));
    ASSERT_TRUE(scope.shows("Complete!", 120s));
    const auto file = FileBytes(scope, "/home/dso/ADaPhase");
    ASSERT_EQ(file.size(), 25u);
    // The board samples cleanly at every phase, so each window closes when it is wide enough: 0 to 7.
    EXPECT_EQ(Word(file, 13), 3) << "2.5G";
    EXPECT_EQ(Word(file, 17), 3) << "1G";
    // The page again, once a key has closed the message.
    EXPECT_TRUE(Eventually([&] {
        scope.press("rmenu2");
        return scope.shows("     3", 2s);
    }));
}

// The phase page steps the selected phase by the chosen step, within 0..200, and its save key keeps them.
TEST(Calibration, ThePhasePageEditsAndSavesTheConverterPhases) {
    Instrument scope({.channels = 4});
    EnterFactoryLevel(scope);
    scope.press("utility bmenu2 rmenu5 rmenu3 rmenu2");
    ASSERT_TRUE(scope.shows("Phase 5G ="));
    scope.press("rmenu1 rmenu2");  // the knob edits, in steps of 10
    scope.turn("variable", 1);
    EXPECT_TRUE(scope.shows("    14"));
    for (int turn = 0; turn < 25; ++turn) scope.turn("variable", 1);
    EXPECT_TRUE(scope.shows("   200"));
    scope.press("rmenu4");
    ASSERT_TRUE(Eventually([&] { return FileSize(scope, "/home/dso/ADaPhase") == 25; }));
    EXPECT_EQ(Word(FileBytes(scope, "/home/dso/ADaPhase"), 9), 200) << "5G";
}

// The adjustment page is texts over the traces: the selected label white, the rest brown, and the trace between them.
TEST(Calibration, TheAdjustmentPageLetsTheTracesShowThrough) {
    Instrument scope({.channels = 4});
    EnterFactoryLevel(scope);
    scope.press("utility bmenu2 rmenu5 rmenu1 rmenu4");
    ASSERT_TRUE(scope.shows("ADJ_CAL ="));
    constexpr Rgb White{255, 255, 255};
    const auto isBrown = [](Rgb p) { return std::abs(p.red - 128) < 12 && std::abs(p.green - 64) < 12 && p.blue < 12; };
    const auto count = [](const Picture& screen, int x0, int x1, int y0, int y1, auto is) {
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) n += is(screen.at(x, y)) ? 1 : 0;
        return n;
    };
    EXPECT_TRUE(Eventually([&] {
        const Picture screen = scope.screenshot();
        // The first row of the page, whose line is 16 pixels below the top of the window: the label from x 30, the
        // value from x 150.
        const bool label = count(screen, 30, 150, 24, 56, [&](Rgb p) { return p == White; }) > 20;
        const bool value = count(screen, 150, 230, 24, 56, isBrown) > 10;
        const bool trace = count(screen, 100, 600, 80, 400, IsCh1Colour) > 100;
        return label && value && trace;
    }));
}

TEST(Calibration, TheTwoChannelModelNeedsNoPhaseCalibration) {
    Instrument scope({.channels = 2});
    EnterFactoryLevel(scope);
    scope.press("utility bmenu2 rmenu5 rmenu3 rmenu2 rmenu3");
    EXPECT_TRUE(scope.shows("It's not need calibration in this model."));
    EXPECT_EQ(FileSize(scope, "/home/dso/ADaPhase"), 0u);
}

TEST(Calibration, TheTemperatureRunRecordsTheDriftWhileTheInstrumentWarmsUp) {
    Instrument scope({.channels = 2, .speed = 50, .script = {"temperature 25", "signal CH1 off", "signal CH2 off"}});
    EnterFactoryLevel(scope);
    scope.press("utility bmenu2 rmenu5 rmenu3 rmenu3 rmenu1");
    ASSERT_TRUE(scope.shows("Press \"Select\" to continue to calibrate."));
    scope.press("select");
    ASSERT_TRUE(scope.shows("allow the oscilloscope to cool"));
    scope.stop(true);
    scope.start();

    // Twenty degrees in ten minutes, then the plateau that ends the run.
    scope.sim("temperature 45 rate=2");
    ASSERT_TRUE(scope.shows("TC cal. success.", 120s));
    const auto file = FileBytes(scope, "/home/dso/TCompensate.dat");
    ASSERT_EQ(file.size(), 808u);
    const int records = static_cast<std::int8_t>(file.at(807));
    // A record for each 35 codes of 1/32 degree, and one at the start.
    EXPECT_GE(records, 17);
    EXPECT_LE(records, 20);
    constexpr std::size_t TableB = 404, RecordSize = 10;
    const auto offset = [&](int record, int channel) {
        return Word(file, TableB + record * RecordSize + 2 + 2 * channel) / 256.0;
    };
    // CH1 drifts by 0.2 mV and CH2 by -0.15 mV a degree, 2.5 and -1.9 codes at 2 mV/div.
    const double degrees = (Word(file, TableB + (records - 1) * RecordSize) - Word(file, TableB)) / 32.0;
    EXPECT_NEAR(offset(records - 1, 0) - offset(0, 0), 2.5 * degrees, 2);
    EXPECT_NEAR(offset(records - 1, 1) - offset(0, 1), -1.875 * degrees, 2);
    scope.press("ch1");
    // Every outcome of a run leaves the acquisition running, as after the other calibrations.
    EXPECT_TRUE(Eventually([&] { return scope.scpi().query("TRIGger:STATe?") != "STOP"; }));
}

TEST(Calibration, TheServiceCommandsNeedTheAccessCodeAndCheckWhatTheyStore) {
    Instrument scope;
    { std::ofstream(scope.path("/home/dso/netconf")) << "DHCP=1\nMACADDR=00:11:22:33:44:55\nHOST=dso\n"; }
    ScpiClient& remote = scope.scpi();
    EXPECT_EQ(remote.query("ZCALib:PROG?"), "password error");
    EXPECT_EQ(remote.query("ZCALib:MAC?"), "password error");
    remote.set("ZCALib:APASS \"xxkxm947yy\"");
    EXPECT_EQ(remote.query("ZCALib:MAC?"), "001122334455");

    EXPECT_EQ(remote.errorOf("ZCALib:PROG \"K2M;reboot\""), -222) << "only letters, digits and dashes";
    EXPECT_EQ(remote.errorOf("ZCALib:MAC \"AABBCC\""), -222);
    remote.set("ZCALib:PROG \"K2M123456\"");
    remote.set("ZCALib:MAC \"aabbccddeeff\"");
    EXPECT_EQ(remote.query("ZCALib:PROG?"), "K2M123456");
    EXPECT_NE(remote.query("*IDN?").find("K2M123456"), std::string::npos);
    const auto netconf = FileBytes(scope, "/home/dso/netconf");
    // The new serial number makes a new host name, and the settings in force take the new address.
    EXPECT_THAT(std::string(netconf.begin(), netconf.end()),
                testing::AllOf(testing::HasSubstr("MACADDR=AA:BB:CC:DD:EE:FF\n"), testing::HasSubstr("23456\n")));
    EXPECT_EQ(remote.query("ETHERnet:ENET:ADDRess?"), "AA:BB:CC:DD:EE:FF");
    EXPECT_THAT(remote.query("ETHERnet:NAME?"), testing::EndsWith("23456"));
    const auto info = FileBytes(scope, "/home/dso/SYSINFO.FIX");
    EXPECT_EQ(std::string(info.begin() + 390, info.begin() + 399), "K2M123456");

    remote.set("ZCALib:APASS \"guess\"");
    EXPECT_EQ(remote.query("ZCALib:PROG?"), "password error");
    remote.set("ZCALib:PROG \"K2M999\"");
    EXPECT_NE(remote.query("*IDN?").find("K2M123456"), std::string::npos) << "locked again";
}

TEST(Calibration, TheInterpolationOffsetIsSavedWithItsCheckWord) {
    Instrument scope({.channels = 2});
    EnterServiceLevel(scope);
    scope.press("utility bmenu2 rmenu5 rmenu1");
    ASSERT_TRUE(scope.shows("Interp. Offset"));
    scope.texts();
    // The knob's own count is added: these seven detents, which lower a trigger level, raise the offset.
    Click(scope, "variable", -7);
    // The key's value is drawn as a text of its own; the clock's digits are drawn inside longer texts.
    ASSERT_TRUE(Eventually([&] { return std::ranges::count(scope.texts(), std::string("7")) > 0; }))
        << "the offset shows 7";
    scope.press("rmenu3");
    ASSERT_TRUE(Eventually([&] { return FileSize(scope, "/home/dso/intpconf") == 12; }));
    const auto file = FileBytes(scope, "/home/dso/intpconf");
    const auto word = [&](std::size_t at) {
        return file[at] | file[at + 1] << 8 | file[at + 2] << 16 | file[at + 3] << 24;
    };
    EXPECT_EQ(word(0), 1);
    EXPECT_EQ(word(4), 7);
    EXPECT_EQ(word(8), -8);
}

// The factory level shows only the CAL output's level and the interpolation trim on the adjustment page. The knob
// steps the level by the chosen multiple, as the offset key's knob does, and Save stores it.
TEST(Calibration, TheAdjustmentPageStepsTheCalLevelAndSavesIt) {
    Instrument scope({.channels = 2});
    EnterFactoryLevel(scope);
    scope.press("utility bmenu2 rmenu5 rmenu1");
    ASSERT_TRUE(scope.shows("FACTORY"));
    scope.texts();
    scope.press("rmenu4");
    ASSERT_TRUE(scope.shows("ADJ_CAL ="));
    EXPECT_TRUE(scope.shows("Interpolate ="));
    EXPECT_THAT(scope.texts(), testing::Not(testing::Contains(testing::HasSubstr("POS_CH1"))));
    scope.press("rmenu1 rmenu2 rmenu2 rmenu2");
    Click(scope, "variable", 1);
    ASSERT_TRUE(Eventually([&] { return std::ranges::count(scope.texts(), std::string("  1147")) > 0; }))
        << "147 and 1000";
    scope.press("rmenu4");
    ASSERT_TRUE(Eventually([&] {
        const auto file = FileBytes(scope, "/home/dso/CalLv.dat");
        return file.size() == 38 && static_cast<std::int16_t>(file[36] | file[37] << 8) == 1147;
    }));
    // Save leaves for the self-calibration page.
    EXPECT_TRUE(scope.shows("Vertical Cal"));
}

// The selected text of a row is white, the others brown; both stand on the see-through page, over the dark screen.
TEST(Calibration, TheSelectedPageItemIsDrawnWhite) {
    Instrument scope({.channels = 2});
    EnterFactoryLevel(scope);
    scope.press("utility bmenu2 rmenu5 rmenu1 rmenu4");
    ASSERT_TRUE(scope.shows("ADJ_CAL ="));
    // The texts of the first row, 16 pixels below the window's corner at (24, 24): the label, and the value from x 150.
    const auto inks = [&](int x, int width) {
        const Picture text = scope.screenshot().crop(x, 24 + 4, width, 16);
        const auto white = std::ranges::count(text.pixels, Rgb{255, 255, 255});
        // The ink colour (128, 64, 0), as the 16-bit screen gives it back.
        const auto brown = std::ranges::count_if(text.pixels, [](Rgb p) {
            return std::abs(p.red - 128) < 12 && std::abs(p.green - 64) < 12 && p.blue < 12;
        });
        return std::pair{white, brown};
    };
    const auto selected = [&](int x, int width) {
        const auto [white, brown] = inks(x, width);
        return white > 20 && brown == 0;
    };
    const auto plain = [&](int x, int width) {
        const auto [white, brown] = inks(x, width);
        return brown > 10 && white == 0;
    };
    constexpr int Label = 24 + 10, Value = 24 + 126;
    EXPECT_TRUE(Eventually([&] { return selected(Label, 100) && plain(Value, 50); }));
    scope.press("rmenu1");  // edit mode: the value is selected, and the label goes plain
    EXPECT_TRUE(Eventually([&] { return plain(Label, 100) && selected(Value, 50); }));
}

// The level key names the CAL output's level: from 0 V it steps round to the first, 2 V.
TEST(Calibration, TheAdjustmentPageNamesTheCalLevel) {
    Instrument scope({.channels = 2});
    EnterFactoryLevel(scope);
    scope.press("utility bmenu2 rmenu5 rmenu1 rmenu4");
    const auto drawsAlone = [&](const std::string& text) {
        return Eventually([&] { return std::ranges::count(scope.texts(), text) > 0; });
    };
    EXPECT_TRUE(drawsAlone("0V"));
    scope.press("rmenu3");
    EXPECT_TRUE(drawsAlone("2.0V"));
}

// The trigger compensation page shows the factor of the channel that triggers the single window, and none of a split
// window's channel.
TEST(Calibration, TheTriggerCompensationFactorIsThatOfTheSingleWindow) {
    Instrument scope({.channels = 2});
    EnterFactoryLevel(scope);
    // The texts drawn as the page opens, up to the label of its factor key.
    const auto page = [&] {
        scope.texts();
        scope.press("utility bmenu2 rmenu5 rmenu3 rmenu1");
        std::vector<std::string> drawn;
        EXPECT_TRUE(Eventually([&] {
            std::ranges::copy(scope.texts(), std::back_inserter(drawn));
            return std::ranges::count(drawn, std::string("Factor")) > 0;
        }));
        return drawn;
    };
    const auto hasFactor = [](const std::vector<std::string>& drawn) {
        return std::ranges::any_of(drawn, [](const std::string& text) {
            return text.size() == 5 && text[1] == '.' && std::isdigit(static_cast<unsigned char>(text[0]));
        });
    };
    EXPECT_TRUE(hasFactor(page()));
    scope.scpi().set(":CHANnel2:DISPlay ON;:TIMebase:MODe SPLit");
    EXPECT_FALSE(hasFactor(page()));
}

// The stored SPC codes are used from the start only when their file was read whole and names a channel; the
// service page of the SPC key says which.
TEST(Calibration, StoredSpcCodesAreUsedOnlyWhenTheirFileIsWhole) {
    const struct {
        std::size_t size;
        const char* shown;
    } cases[] = {{456, "ON(0x1)"}, {100, "OFF(0x0)"}};
    for (const auto& [size, shown] : cases) {
        Instrument scope({.channels = 2});
        scope.stop();
        std::vector<char> file(size, 0);
        file[0] = 0x01;  // CH1 has codes
        std::ofstream(scope.path("/home/dso/SPC.dat"), std::ios::binary).write(file.data(), std::ssize(file));
        scope.start();
        EnterServiceLevel(scope);
        scope.press("utility bmenu2");
        EXPECT_TRUE(scope.shows(shown)) << size << " bytes";
    }
}

// At the factory level the procedures prompt on the status line, and go on to their progress there.
TEST(Calibration, TheFactoryLevelPromptsOnTheStatusLine) {
    Instrument scope({.channels = 2});
    EnterFactoryLevel(scope);
    scope.press("utility bmenu2 rmenu5 rmenu1");
    ASSERT_TRUE(scope.shows("CAL Output"));
    scope.press("rmenu5");
    ASSERT_TRUE(scope.shows("AutoCAL:Set DMM on CAL output,press F5"));
    scope.press("rmenu5");
    EXPECT_TRUE(scope.shows("Start..."));
}

// At the factory level without the extended service the vertical calibration runs unattended: its box says what runs,
// the pass is written, and the end is "Complete!" until closed.
TEST(Calibration, TheUnattendedVerticalCalibrationShowsItsBoxAndEndsComplete) {
    Instrument scope({.channels = 2, .speed = 8, .script = {"signal CH1 cal", "signal CH2 cal"}});
    EnterFactoryLevel(scope);
    scope.press("utility bmenu2 rmenu5 rmenu1");
    ASSERT_TRUE(scope.shows("CAL Output"));
    scope.texts();
    scope.press("rmenu1");
    EXPECT_TRUE(scope.shows("Now performing vertical calibration"));
    EXPECT_TRUE(scope.shows("Complete!", 120s));
    EXPECT_EQ(FileSize(scope, "/home/dso/CalVerticalInfo.DAT"), 6u);
}

// The vertical calibration file goes out as it is stored, line feeds and zeros included; without it, nothing does.
TEST(Calibration, TheVerticalCalibrationFileIsReadBackRemotely) {
    Instrument scope;
    EXPECT_EQ(scope.scpi().query("FACBackup:VERTical?;*OPC?"), "1");
    std::string bytes;
    for (int i = 0; i < 600; ++i) bytes += static_cast<char>(i * 7 % 256);
    std::ofstream(scope.path("/home/dso/ap.dat"), std::ios::binary) << bytes;
    scope.scpi().write("FACBackup:VERTical?");
    EXPECT_EQ(scope.scpi().readBytes(bytes.size() + 1), bytes + "\n");
}

}  // namespace

// The factory page steps the model's bandwidth class, every channel back at full bandwidth, and stores it with the
// network settings of a new instrument.
TEST(Calibration, TheFactoryPageStepsAndStoresTheBandwidthClass) {
    Instrument scope({.channels = 2});
    EnterFactoryLevel(scope);
    scope.scpi().set("CHANnel1:BWLimit 20E6");
    ASSERT_NE(scope.scpi().query("CHANnel1:BWLimit?"), "FULL");
    scope.press("utility bmenu2 rmenu5 rmenu2");
    ASSERT_TRUE(scope.shows("70MHz"));
    scope.press("rmenu2");
    EXPECT_TRUE(scope.shows("100MHz"));
    EXPECT_EQ(scope.scpi().query("CHANnel1:BWLimit?"), "FULL");
    scope.scpi().set("ETHERnet:DHCP OFF");
    scope.press("utility bmenu2 rmenu5 rmenu2 rmenu4");  // Save Now also leaves the network as it was new
    EXPECT_TRUE(Eventually([&] { return FileBytes(scope, "/home/dso/bwconf") == std::vector<std::uint8_t>{1}; }));
    EXPECT_TRUE(Eventually([&] { return scope.scpi().query("ETHERnet:DHCP?") == "ON"; }));
}
