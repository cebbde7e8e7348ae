// Start-up, the settings backup, the default setup and the key handler, on the running program.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <regex>

#include "base/text.h"
#include "channel_trace.h"
#include "instrument.h"

namespace {

// The lit LEDs: the channels are 0..3, RUN is 6 and STOP is 7. That of the VARIABLE knob, 4, is the menus' affair.
bool Lights(Instrument& scope, std::string_view leds) {
    return Eventually([&] { return std::regex_replace(FirstLeds(scope), std::regex(" 4"), "") == leds; });
}

// Returns once the keys pressed so far have been handled: the reader hands over one event at a time.
void Settle(Instrument& scope) { scope.press("90 90"); }

std::string Content(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), {}};
}

// CH2 on at 200 mV/div, stopped.
void ChangeSettings(Instrument& scope) {
    scope.press("ch2");
    scope.turn("vertscale2", -1);
    scope.press("runstop");
    ASSERT_TRUE(Lights(scope, "0 1 7"));
}

TEST(StartUp, BothModelsRunWithOneChannelAndReportTheirTest) {
    for (const int channels : {2, 4}) {
        Instrument scope({.channels = channels});
        EXPECT_TRUE(scope.shows("Power on test all passed."));
        EXPECT_TRUE(Lights(scope, "0 6"));
        const std::string model = channels == 2 ? "K2MD-072" : "K2MD-074";
        EXPECT_EQ(scope.scpi().query("*IDN?"), "Ostrivel," + model + ",K2M000001,V2.06");
    }
}

// The rows across the middle of the screen that the message box's orange fill crosses: the box's height.
// The orange is 255, 153, 0, as the screen's 16-bit pixels give it back.
int MessageBoxRows(const Picture& screen) {
    const auto orange = [](Rgb pixel) {
        return pixel.red == 255 && pixel.green >= 150 && pixel.green <= 156 && pixel.blue < 8;
    };
    int rows = 0;
    for (int y = 40; y < 400; ++y) {
        for (int x = 250; x < 550; ++x) {
            if (orange(screen.at(x, y))) {
                ++rows;
                break;
            }
        }
    }
    return rows;
}

TEST(StartUp, APowerOnReportOfOneMessageIsABoxOfOneLine) {
    Instrument scope;
    ASSERT_TRUE(scope.shows("Power on test all passed."));
    const int report = MessageBoxRows(scope.screenshot());
    scope.press("autoset");
    ASSERT_TRUE(scope.shows("Autoset completed."));
    EXPECT_GT(report, 0);
    EXPECT_EQ(report, MessageBoxRows(scope.screenshot()));
}

TEST(StartUp, ADamagedCalibrationFileIsReportedAndTheDefaultsServe) {
    Instrument scope;
    ASSERT_EQ(scope.stop(), 0);
    std::string noise(1000, '\0');  // shorter than the file's records
    for (std::uint32_t state = 16; char& byte : noise)
        byte = static_cast<char>((state = state * 1103515245 + 12345) >> 16);
    std::ofstream(scope.path("/home/dso/ap.dat"), std::ios::binary) << noise;
    // A bandwidth class that no key sets reads as the first one, and is no damage.
    std::ofstream(scope.path("/home/dso/bwconf"), std::ios::binary) << '\x07';
    scope.start();
    EXPECT_TRUE(scope.shows("ap.dat"));
    for (const std::string& text : scope.texts()) {
        EXPECT_EQ(text.find("all passed"), std::string::npos);
        EXPECT_EQ(text.find("bwconf"), std::string::npos);
    }
    // The defaults serve: the signal of CH1 is measured.
    EXPECT_TRUE(Eventually([&] {
        const std::string reply = scope.scpi().query(":MEASure:PK2Pk?");
        char* end = nullptr;
        std::strtod(reply.c_str(), &end);
        return end != reply.c_str();
    }));
}

TEST(StartUp, SettingsAndRunStateSurviveSwitchingOff) {
    Instrument scope;
    ChangeSettings(scope);
    ASSERT_EQ(scope.stop(), 0);
    scope.start();
    EXPECT_TRUE(Lights(scope, "0 1 7"));
    EXPECT_TRUE(scope.shows("200mV"));
}

// The zoom view comes back with both windows' scales.
TEST(StartUp, TheZoomViewSurvivesSwitchingOff) {
    Instrument scope;
    scope.scpi().set(":TIMebase:SCALe 1e-4;:TIMebase:MODe WINDow;:TIMebase:WINDow:SCALe 1e-6");
    ASSERT_EQ(scope.stop(), 0);
    scope.start();
    ScpiClient& scpi = scope.scpi();
    EXPECT_EQ(scpi.query(":TIMebase:MODe?"), "WINDOW");
    EXPECT_DOUBLE_EQ(scpi.number(":TIMebase:SCALe?"), 1e-4);
    EXPECT_DOUBLE_EQ(scpi.number(":TIMebase:WINDow:SCALe?"), 1e-6);
}

TEST(StartUp, AChangeIsSavedByItselfBeforeAPowerCut) {
    Instrument scope;
    const std::string blank = Content(scope.path("/fram.bin"));
    scope.press("ch2");
    ASSERT_TRUE(Eventually([&] { return Content(scope.path("/fram.bin")) != blank; }));
    scope.stop(true);
    scope.start();
    EXPECT_TRUE(Lights(scope, "0 1 6"));
}

TEST(StartUp, DamagedBackupAndIdentityGiveAWorkingDefaultInstrument) {
    Instrument scope;
    ChangeSettings(scope);
    scope.stop();
    std::fstream(scope.path("/fram.bin"), std::ios::in | std::ios::out | std::ios::binary).seekp(40) << "not a backup";
    std::filesystem::resize_file(scope.path("/home/dso/SYSINFO.FIX"), 100);
    scope.start();
    EXPECT_TRUE(Lights(scope, "0 6"));
    EXPECT_TRUE(scope.shows("10us"));
}

TEST(StartUp, OnlyAHeldDefaultKeyDropsTheSettings) {
    for (const auto& [readings, leds] : {std::pair{1, "0 1 7"}, std::pair{5, "0 6"}}) {
        Instrument scope({.script = std::vector<std::string>(readings, "press default")});
        ChangeSettings(scope);
        scope.stop();
        scope.start();
        EXPECT_TRUE(Lights(scope, leds)) << readings;
    }
}

// The main loop marks each second, and the clock at the top of the screen follows the system time by it.
TEST(StartUp, TheClockOnTheScreenMovesOnEverySecond) {
    Instrument scope;
    const std::regex timeOfDay(R"(\d\d:\d\d:\d\d)");
    std::vector<std::string> shown;
    EXPECT_TRUE(Eventually([&] {
        for (const std::string& text : scope.texts()) {
            if (std::regex_search(text, timeOfDay) && std::ranges::find(shown, text) == shown.end())
                shown.push_back(text);
        }
        return shown.size() >= 3;
    }));
}

TEST(DefaultSetup, ResetsAndRunsButKeepsTheRemoteConnection) {
    Instrument scope;
    ScpiClient& client = scope.scpi();
    scope.press("zoom");
    ChangeSettings(scope);
    scope.press("default");
    EXPECT_TRUE(Lights(scope, "0 6"));
    EXPECT_EQ(client.query("*OPC?"), "1");
    scope.texts();
    scope.press("ch2");
    scope.turn("vertscale2", 1);
    EXPECT_TRUE(scope.shows("50.0mV"));
}

TEST(Keys, TheZoomKeysLightGoesOutWithTheZoomView) {
    constexpr std::string_view ZoomLed = "28";
    Instrument scope;
    const auto lit = [&] {
        const std::string leds = scope.sim("leds");
        return std::ranges::count(SplitWords(leds), ZoomLed) > 0;
    };
    scope.press("zoom");
    ASSERT_TRUE(Eventually(lit));
    scope.press("zoom");  // with the zoom menu open the key leaves the view
    EXPECT_TRUE(Eventually([&] { return !lit(); }));
}

TEST(Keys, TheTwoChannelPanelHasItsZoomAndTimebaseOnTheThirdChannelsWires) {
    Instrument scope({.channels = 2});
    scope.turn("156", 9);
    EXPECT_TRUE(scope.shows("5us")) << "one step, however fast the turn";
    scope.press("120 119");
    EXPECT_TRUE(scope.shows("H Position"));
    EXPECT_TRUE(Lights(scope, "0 2 6"));
}

// The filters look at the key as the panel sent it, and only its action at what it stands for on the model: the
// full-screen spectrum refuses the zoom key, while the two-channel panel's zoom key, on the third channel's wires,
// passes and its zoom action leaves the spectrum view.
TEST(Keys, TheFiltersSeeTheKeyThePanelSent) {
    for (const int channels : {4, 2}) {
        Instrument scope({.channels = channels});
        ScpiClient& scpi = scope.scpi();
        scpi.set("SA:STAT ON");
        scope.texts();
        scope.press(channels == 4 ? "zoom" : "119");
        if (channels == 4) {
            EXPECT_TRUE(scope.shows("Not supported under this mode!"));
            EXPECT_EQ(scpi.query("SA:STAT?"), "ON");
            continue;
        }
        EXPECT_TRUE(Eventually([&] { return scpi.query("SA:STAT?") == "OFF"; }));
        EXPECT_TRUE(scope.shows("Zoom Position"));
    }
}

TEST(Keys, HelpKeepsKeysFromTheSettings) {
    Instrument scope;
    scope.press("help ch2 runstop help");
    Settle(scope);
    EXPECT_TRUE(Lights(scope, "0 6"));
    scope.press("ch2");
    EXPECT_TRUE(Lights(scope, "0 1 6"));
}

TEST(Keys, ZoomPlayStopsTheAcquisitionAndRefusesRun) {
    Instrument scope;
    scope.scpi().write(":KEYB:COD 103;:KEYB:COD 87");  // PLAY, and RUN/STOP long before the record's end
    EXPECT_TRUE(scope.shows("Please turn off play function!"));
    EXPECT_TRUE(Lights(scope, "0 7"));
}

// The test takes every key for itself; the hardcopy key leads through the colour bars, whose end lights every LED.
// Leaving it puts back the lights of the instrument's state, not all of them.
TEST(Keys, TheKeyTestKeepsItsKeysAndEndsWithTheInstrumentsLights) {
    Instrument scope;
    scope.press("utility bmenu2 rmenu5 rmenu5 rmenu3");
    scope.press("ch2 runstop");
    for (int press = 0; press < 7; ++press) scope.press("hardcopy");
    Settle(scope);
    EXPECT_EQ(SplitWords(scope.sim("leds")).size(), 32u) << "all lit";
    scope.press("hardcopy");
    EXPECT_TRUE(Lights(scope, "0 6")) << "CH2 and RUN/STOP were the test's";
}

// The service bench reads the named keys and the bars from standard output, so the test must pass with the
// instrument's standard error thrown away.
TEST(Keys, TheKeyTestNamesItsServiceLinesOnStandardOutput) {
    Instrument::Options options;
    options.wrapper = {"/bin/sh", "-c", "exec \"$0\" \"$@\" 2>/dev/null"};
    Instrument scope(options);
    scope.press("utility bmenu2 rmenu5 rmenu5 rmenu3");
    scope.press("measurement");
    for (int press = 0; press < 3; ++press) scope.press("hardcopy");
    const auto printed = [&](const char* line) {
        return Eventually([&] { return scope.console().find(line) != std::string::npos; });
    };
    EXPECT_TRUE(printed("\nkey_measure\n"));
    EXPECT_TRUE(printed("\nj=0\n")) << "the first of the 32 bars";
    EXPECT_TRUE(printed("\nj=775\n")) << "the last of the 32 bars";
}

// The picture of the VARIABLE knob in the key test: the first turn only notes its direction, the second draws a pie
// in that direction's colour.
TEST(Keys, TheKeyTestDrawsAKnobFromItsSecondTurn) {
    Instrument scope;
    scope.press("utility bmenu2 rmenu5 rmenu5 rmenu3");
    Settle(scope);
    const auto knobPixels = [&](bool (*isColour)(Rgb)) {
        const Picture screen = scope.screenshot();
        int count = 0;
        for (int y = 30; y < 90; ++y)
            for (int x = 18; x < 78; ++x) count += isColour(screen.at(x, y));
        return count;
    };
    scope.turn("variable", 1);
    Settle(scope);
    EXPECT_EQ(knobPixels(IsCh1Colour) + knobPixels(IsCh2Colour), 0);
    scope.turn("variable", -1);
    Settle(scope);
    // The pie runs counter-clockwise from the right to an end point 15 units below it: all of the disc but that slice.
    constexpr int KnobDisc = 2827;  // pixels in the VARIABLE knob's circle of radius 30
    EXPECT_GT(knobPixels(IsCh2Colour), KnobDisc / 2) << "the colour of the first turn";
    EXPECT_EQ(knobPixels(IsCh1Colour), 0);
}

// The instrument looks for a keyboard once a second; the keys wait in it until then.
void PlugKeyboard(Instrument& scope) {
    scope.sim("keyboard plug");
    scope.sim("keyboard press ctrl+2");
    ASSERT_TRUE(Lights(scope, "0 1 6"));
}

TEST(UsbKeyboard, TurnsTheKnobsOfTheChosenChannel) {
    Instrument scope;
    PlugKeyboard(scope);
    scope.sim("keyboard press alt+2 ctrl+down ctrl+down pause");
    EXPECT_TRUE(scope.shows("500mV"));
    EXPECT_TRUE(Lights(scope, "0 1 7"));
}

// On the two-channel model Alt with 3 chooses no channel, so the arrows stay with the one chosen before.
// Home zeroes the position of the channel that Alt chose, End the horizontal position.
TEST(UsbKeyboard, HomeAndEndZeroThePositions) {
    Instrument scope;
    ScpiClient& scpi = scope.scpi();
    PlugKeyboard(scope);
    scpi.set("CHANnel2:DISPlay ON");
    scpi.set("CHANnel2:POSition 1.5");
    scpi.set("TIMebase:POSition 2E-5");
    scope.sim("keyboard press alt+2 home end");
    EXPECT_TRUE(Eventually([&] { return std::stod(scpi.query("CHANnel2:POSition?")) == 0.0; }));
    EXPECT_TRUE(Eventually([&] { return std::stod(scpi.query("TIMebase:POSition?")) == 0.0; }));
}

TEST(UsbKeyboard, AltWithThreeKeepsTheChosenChannelOnTheTwoChannelModel) {
    Instrument scope({.channels = 2});
    PlugKeyboard(scope);
    const double ch1 = scope.scpi().number("CHAN1:SCAL?"), ch2 = scope.scpi().number("CHAN2:SCAL?");
    scope.sim("keyboard press alt+2 alt+3 ctrl+down");
    EXPECT_TRUE(Eventually([&] { return scope.scpi().number("CHAN2:SCAL?") != ch2; }));
    EXPECT_EQ(scope.scpi().number("CHAN1:SCAL?"), ch1);
}

// Shift and Caps Lock each turn the case of a letter; Caps Lock acts when let go, and drops the Esc that follows it,
// so the editor stays open for F10.
TEST(UsbKeyboard, CapsLockTurnsTheCaseAndDropsTheNextEsc) {
    Instrument scope;
    PlugKeyboard(scope);
    scope.sim("keyboard press ctrl+f1");
    ASSERT_TRUE(scope.shows("Project A"));
    scope.sim("keyboard press a shift+a capslock a shift+a esc f10");
    ASSERT_TRUE(scope.shows("Complete!"));
    scope.sim("keyboard press ctrl+esc");
    EXPECT_TRUE(scope.shows("aAAa"));
}

TEST(UsbKeyboard, NotesAreKeptByF10AndDroppedByEsc) {
    Instrument scope;
    PlugKeyboard(scope);
    scope.sim("keyboard press ctrl+f1");
    EXPECT_TRUE(scope.shows("Project A"));
    scope.sim("keyboard type Filter#2");
    scope.sim("keyboard press f10");
    EXPECT_TRUE(scope.shows("Complete!"));

    scope.sim("keyboard press ctrl+f1 x y esc");
    Settle(scope);
    scope.texts();
    scope.sim("keyboard press ctrl+f1");
    EXPECT_TRUE(scope.shows("Filter#2"));
}

// The saved notes go beside every picture that the hardcopy key saves, one line for each channel of the model.
TEST(UsbKeyboard, TheHardcopyWritesTheNotesBesideItsPicture) {
    Instrument scope({.channels = 2});
    PlugKeyboard(scope);
    scope.sim("keyboard press ctrl+f1");
    ASSERT_TRUE(scope.shows("Project A"));
    scope.sim("keyboard type Filter");
    scope.sim("keyboard press f10");
    ASSERT_TRUE(scope.shows("Complete!"));
    scope.press("hardcopy");
    const std::string notes = scope.path("/home/dso/Disk/DS0001.txt");
    ASSERT_TRUE(Eventually([&] { return std::filesystem::exists(notes); }));
    EXPECT_EQ(Content(notes), "Project : Filter\r\nCh1 : \r\nCh2 : \r\nNote : \r\n");

    // A notes file that cannot be written is told; the picture is saved all the same.
    std::filesystem::create_directory(scope.path("/home/dso/Disk/DS0002.txt"));
    scope.press("hardcopy");
    EXPECT_TRUE(scope.shows("Write file error."));
    EXPECT_TRUE(std::filesystem::exists(scope.path("/home/dso/Disk/DS0002.PNG")));
}

// The editing keys, seen in the file that a hardcopy writes: Tab skips the missing channels of the two-channel model, a
// full field takes no more characters, and Backspace at the start or Delete at the end changes nothing.
TEST(UsbKeyboard, TheNotesEditorKeepsToItsFieldsAndTheirLengths) {
    Instrument scope({.channels = 2});
    PlugKeyboard(scope);
    scope.sim("keyboard press ctrl+f1");
    ASSERT_TRUE(scope.shows("Project A"));
    scope.sim("keyboard press right backspace");  // out of the selection, then its last character
    scope.sim("keyboard press tab");
    scope.sim("keyboard type " + std::string(32, 'x'));
    scope.sim("keyboard press delete tab tab");  // nothing after the cursor; Ch2, then the note
    scope.sim("keyboard type N");
    scope.sim("keyboard press left left backspace up");  // nothing before the cursor; back to Ch2
    scope.sim("keyboard type C");
    scope.sim("keyboard press f10");
    ASSERT_TRUE(scope.shows("Complete!"));
    scope.press("hardcopy");
    const std::string notes = scope.path("/home/dso/Disk/DS0001.txt");
    ASSERT_TRUE(Eventually([&] { return std::filesystem::exists(notes); }));
    EXPECT_EQ(Content(notes), "Project : Project \r\nCh1 : " + std::string(30, 'x') + "\r\nCh2 : C\r\nNote : N\r\n");
}

// The notes stand beside the traces only while the picture is taken, also when the key saves no picture and so no
// notes file either.
TEST(UsbKeyboard, TheNotesLeaveTheTracesAfterEverySave) {
    Instrument scope;
    std::ofstream(scope.path("/home/dso/FunModuleInfo.txt")) << "7 USB keyboard and project notes\n16 Quick save\n";
    scope.stop();
    scope.start();
    PlugKeyboard(scope);
    scope.sim("keyboard press ctrl+f1");
    ASSERT_TRUE(scope.shows("Project A"));
    scope.sim("keyboard press tab");
    scope.sim("keyboard type Probe7");
    scope.sim("keyboard press f10");
    ASSERT_TRUE(scope.shows("Complete!"));
    scope.scpi().write(":HARDcopy:ASSIGN SETUp");
    scope.press("runstop");
    ASSERT_TRUE(Lights(scope, "0 1 7"));

    // The left part of the waveform area, where CH1's note goes.
    const auto besideTheTrace = [&] { return scope.screenshot().crop(20, 40, 90, 360); };
    ASSERT_TRUE(Eventually([&] { return !ShowsTriggerLevelLine(scope.screenshot()); }));
    const Picture before = besideTheTrace();
    scope.texts();
    scope.press("hardcopy");
    ASSERT_TRUE(scope.shows("Probe7"));
    EXPECT_TRUE(Eventually([&] { return besideTheTrace() == before; }, 10s));
}

}  // namespace
