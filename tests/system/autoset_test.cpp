// Autoset from a stopped instrument, whose record is drawn again for every scale that the search tries.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "system/instrument.h"

namespace {

// A 1 kHz, 1 V peak-to-peak sine from a scale at which it clips or hardly shows, with the trigger point off the
// centre: autoset finds its scale and its frequency from new acquisitions, centres the trigger point and leaves the
// instrument running.
TEST(Autoset, FitsAChannelThatStartsFarFromTheScreenWhileStopped) {
    for (const char* scale : {"0.005", "0.05", "5"}) {
        Instrument scope({.script = {"signal CH1 sine freq=1e3 vpp=1"}});
        ScpiClient& scpi = scope.scpi();
        scpi.set(std::string("CHANnel1:SCALe ") + scale + ";:TIMebase:POSition 2E-5;:STOP");
        ASSERT_TRUE(Eventually([&] { return scpi.query("TRIGger:STATe?") == "STOP"; })) << scale;
        scope.texts();
        scope.press("autoset");
        ASSERT_TRUE(scope.shows("Autoset completed.")) << scale;
        EXPECT_EQ(scpi.query("CHANnel1:SCALe?"), "2.000E-01") << scale;
        // Two to five periods across the screen.
        EXPECT_EQ(scpi.query("TIMebase:SCALe?"), "5.000E-04") << scale;
        EXPECT_EQ(scpi.query("TIMebase:POSition?"), "0.000E+00") << scale << ": the trigger point is centred";
        EXPECT_TRUE(Eventually([&] { return scpi.query("TRIGger:STATe?") != "STOP"; })) << scale;
    }
}

// With every channel off, autoset switches them all on and searches them. The trigger goes to the channel of the
// lowest frequency above 9 Hz, and the timebase shows a little more than two of its periods.
TEST(Autoset, SwitchesEveryChannelOnAndTriggersOnTheSlowestSignal) {
    Instrument scope({.script = {"signal CH1 sine freq=2e4 vpp=1", "signal CH2 sine freq=1e3 vpp=1",
                                 "signal CH3 square freq=5e4 vpp=1", "signal CH4 off"}});
    ScpiClient& scpi = scope.scpi();
    for (int channel = 1; channel <= 4; ++channel) scpi.set("CHANnel" + std::to_string(channel) + ":DISPlay OFF");
    ASSERT_EQ(scpi.query("CHANnel2:DISPlay?"), "OFF");
    scope.texts();
    scope.press("autoset");
    ASSERT_TRUE(scope.shows("Autoset completed.", 30s));
    for (int channel = 1; channel <= 4; ++channel)
        EXPECT_EQ(scpi.query("CHANnel" + std::to_string(channel) + ":DISPlay?"), "ON") << channel;
    EXPECT_EQ(scpi.query("TRIGger:SOURce?"), "CH2");
    EXPECT_EQ(scpi.query("TIMebase:SCALe?"), "5.000E-04");
}

// Undo after an autoset that started a stopped instrument stops it again, with the setup of before.
TEST(Autoset, UndoOfARunStartedWhileStoppedStopsAgain) {
    Instrument scope({.script = {"signal CH1 sine freq=1e3 vpp=1"}});
    ScpiClient& scpi = scope.scpi();
    scpi.set("CHANnel1:SCALe 5;:STOP");
    ASSERT_TRUE(Eventually([&] { return scpi.query("TRIGger:STATe?") == "STOP"; }));
    scope.texts();
    scope.press("autoset");
    ASSERT_TRUE(scope.shows("Autoset completed."));
    ASSERT_TRUE(Eventually([&] { return scpi.query("TRIGger:STATe?") != "STOP"; }));
    scope.press("bmenu7");  // Undo Autoset
    EXPECT_TRUE(Eventually([&] { return scpi.query("CHANnel1:SCALe?") == "5.000E+00"; }));
    EXPECT_TRUE(Eventually([&] { return scpi.query("TRIGger:STATe?") == "STOP"; }));
}

// The snapshot stays until the next run: changes by hand after the run are lost to Undo too.
TEST(Autoset, UndoOutlivesChangesByHand) {
    Instrument scope({.script = {"signal CH1 sine freq=1e3 vpp=1"}});
    ScpiClient& scpi = scope.scpi();
    const std::string before = scpi.query("CHANnel1:SCALe?") + " " + scpi.query("TIMebase:SCALe?");
    scope.texts();
    scope.press("autoset");
    ASSERT_TRUE(scope.shows("Autoset completed."));
    scpi.query("*OPC?");
    // The knobs leave the autoset menu on the screen, with its Undo key.
    scope.sim("turn vertscale1 3");
    scope.sim("turn horzscale 3");
    scope.press("bmenu7");  // Undo Autoset
    EXPECT_TRUE(
        Eventually([&] { return scpi.query("CHANnel1:SCALe?") + " " + scpi.query("TIMebase:SCALe?") == before; }));
}

// A channel recalled with counted fine steps is searched on plain 1-2-5 scales, and is left on them.
TEST(Autoset, SearchesAChannelWithCountedFineStepsOnPlainScales) {
    Instrument scope({.script = {"signal CH1 sine freq=1e3 vpp=1"}});
    ScpiClient& scpi = scope.scpi();
    scpi.set("SAVe:SETUp \"Disk:/fine.SET\"");
    const std::string path = scope.path("/home/dso/Disk/fine.SET");
    std::string image = [&] {
        std::ifstream file(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(file), {});
    }();
    // CH1's record is the first block, behind the 12-byte header: its scale mode at +2, its fine steps at +9.
    constexpr std::size_t Ch1 = 12;
    image[Ch1 + 2] = 1;  // counted fine steps
    image[Ch1 + 9] = 2;
    std::uint32_t sum = 0;
    for (std::size_t at = 8; at < image.size(); ++at) sum += static_cast<unsigned char>(image[at]);
    const std::uint32_t checksum = 0u - sum;
    for (int byte = 0; byte < 4; ++byte)
        image[static_cast<std::size_t>(byte)] = static_cast<char>(checksum >> 8 * byte);
    std::ofstream(path, std::ios::binary) << image;
    ASSERT_EQ(scpi.errorOf("RECAll:SETUp \"Disk:/fine.SET\""), 0);

    scope.texts();
    scope.press("autoset");
    ASSERT_TRUE(scope.shows("Autoset completed."));
    scpi.query("*OPC?");
    EXPECT_EQ(scpi.query("CHANnel1:SCALe?"), "2.000E-01");
    // The scale knob steps along the 1-2-5 series again.
    scope.turn("vertscale1", -1);
    EXPECT_TRUE(Eventually([&] { return scpi.query("CHANnel1:SCALe?") == "5.000E-01"; }))
        << scpi.query("CHANnel1:SCALe?");
}

// The search starts from a plain edge trigger: alternate triggering is off afterwards, and the holdoff is the
// shortest.
TEST(Autoset, LeavesAnEdgeTriggerWithoutAlternateTriggering) {
    Instrument scope({.script = {"signal CH1 sine freq=1e3 vpp=1"}});
    ScpiClient& scpi = scope.scpi();
    scpi.set("TRIGger:ALTernate ON;:TRIGger:HOLDoff 1E-3");
    ASSERT_EQ(scpi.query("TRIGger:ALTernate?"), "ON");
    scope.texts();
    scope.press("autoset");
    ASSERT_TRUE(scope.shows("Autoset completed."));
    EXPECT_EQ(scpi.query("TRIGger:ALTernate?"), "OFF");
    EXPECT_EQ(scpi.query("TRIGger:TYPe?"), "EDGE");
    EXPECT_EQ(std::stod(scpi.query("TRIGger:HOLDoff?")), 4e-9);
}

// With fine scales the signal is made seven divisions high: half its span on 87.5 codes, from the 1-2-5 scale that
// fitted it. With AC priority a signal with a DC level is centred by the fine scale's own volts per division.
TEST(Autoset, FineScalesMakeTheSignalSevenDivisionsHigh) {
    Instrument scope({.script = {"signal CH1 sine freq=1e3 vpp=1"}});
    ScpiClient& scpi = scope.scpi();
    const auto value = [&](std::string_view query) { return std::stod(scpi.query(query)); };
    scope.texts();
    scope.press("autoset");
    ASSERT_TRUE(scope.shows("Autoset completed."));
    // The autoset key drops the keys pressed until its work ends, which the next command waits for.
    scope.scpi().query("*OPC?");
    scope.press("bmenu5");  // Scale: Fine
    ASSERT_TRUE(scope.shows("Fine"));
    scope.texts();
    scope.press("autoset");
    ASSERT_TRUE(scope.shows("Autoset completed."));
    EXPECT_NEAR(value("CHANnel1:SCALe?"), 0.5 / 3.5, 0.006);
    EXPECT_NEAR(value("CHANnel1:POSition?"), 0, 0.01);

    scope.sim("signal CH1 sine freq=1e3 vpp=1 offset=0.3");
    scope.press("bmenu6");  // Mode: AC Priority
    scope.texts();
    scope.press("autoset");
    ASSERT_TRUE(scope.shows("Autoset completed."));
    EXPECT_NEAR(value("CHANnel1:SCALe?"), 1.0 / 7, 0.006);
    EXPECT_NEAR(value("CHANnel1:POSition?"), -0.3, 0.02) << "the signal is centred";
}

// Autoset in the zoom view searches in the main window and returns to the zoom: the main window gets the timebase
// of the found frequency, the zoom window the next one below it, and both are centred on the trigger point.
TEST(Autoset, ReturnsToTheZoomWithTheZoomWindowAtTheNewTimebase) {
    Instrument scope({.script = {"signal CH1 sine freq=1e3 vpp=1"}});
    ScpiClient& scpi = scope.scpi();
    scpi.set("TIMebase:SCALe 1E-3;:TIMebase:MODe WINDow");
    ASSERT_EQ(scpi.query("TIMebase:MODe?"), "WINDOW");
    scpi.set("TIMebase:WINDow:SCALe 1E-5;:TIMebase:WINDow:POSition 1E-4");
    scope.texts();
    scope.press("autoset");
    ASSERT_TRUE(scope.shows("Autoset completed."));
    scpi.query("*OPC?");
    EXPECT_EQ(scpi.query("TIMebase:MODe?"), "WINDOW");
    EXPECT_EQ(scpi.query("TIMebase:SCALe?"), "5.000E-04");
    EXPECT_EQ(scpi.query("TIMebase:WINDow:SCALe?"), "2.000E-04");
    EXPECT_EQ(scpi.query("TIMebase:WINDow:POSition?"), "0.000E+00");
    EXPECT_EQ(scpi.query("TIMebase:POSition?"), "0.000E+00");
}

// While autoranging, the trigger keeps its level inside a signal whose levels move.
TEST(Autoset, AutorangingKeepsTheTriggerLevelInsideTheSignal) {
    Instrument scope({.script = {"signal CH1 square freq=1e3 vpp=2"}});
    ScpiClient& scpi = scope.scpi();
    scope.texts();
    scope.press("autoset");
    ASSERT_TRUE(scope.shows("Autoset completed."));
    // The autoset key drops the keys pressed until its work ends, which the next command waits for.
    scope.scpi().query("*OPC?");
    scope.press("bmenu1 bmenu1");  // the autoranging menu, and autoranging on
    ASSERT_TRUE(Eventually([&] { return scope.sim("leds").find("11") != std::string::npos; })) << "its light";
    EXPECT_EQ(scpi.query("TRIGger:LEVel?"), "0.000E+00");
    scope.sim("signal CH1 square freq=1e3 vpp=1 offset=1");
    EXPECT_TRUE(Eventually([&] { return scpi.query("TRIGger:LEVel?") == "1.000E+00"; }, 10s))
        << scpi.query("TRIGger:LEVel?");
}

// Starting autoranging shows the trigger level's line, as the autoset key does.
TEST(Autoset, StartingAutorangingShowsTheTriggerLevelLine) {
    Instrument scope({.script = {"signal CH1 square freq=1e3 vpp=2"}});
    scope.press("autoset");
    ASSERT_TRUE(scope.shows("Autoset completed."));
    scope.scpi().query("*OPC?");
    ASSERT_TRUE(Eventually([&] { return !ShowsTriggerLevelLine(scope.screenshot()); }, 15s));
    scope.press("bmenu1 bmenu1");  // the autoranging menu, and autoranging on
    ASSERT_TRUE(Eventually([&] { return scope.sim("leds").find("11") != std::string::npos; })) << "its light";
    EXPECT_TRUE(Eventually([&] { return ShowsTriggerLevelLine(scope.screenshot()); }));
}

// The box that tells of the run is closed when the run ends, and is not drawn again afterwards.
TEST(Autoset, TheProcessingBoxIsGoneOnceAutorangingHasStarted) {
    Instrument scope({.script = {"signal CH1 sine freq=1e3 vpp=1"}});
    ScpiClient& scpi = scope.scpi();
    scope.press("autoset");
    ASSERT_TRUE(scope.shows("Autoset completed."));
    scpi.query("*OPC?");
    scope.texts();
    scope.press("bmenu1 bmenu1");  // the autoranging menu, and autoranging on
    ASSERT_TRUE(Eventually([&] { return scope.sim("leds").find("11") != std::string::npos; })) << "its light";
    // Two commands: the second is taken only after the turn that served the first has redrawn the screen.
    scpi.query("*OPC?");
    scpi.query("*OPC?");
    const std::vector<std::string> drawn = scope.texts();
    EXPECT_EQ(std::ranges::count(drawn, std::string("Autorange processing...")), 1);
}

// Autoranging that is on when the split windows are chosen goes on in them: the window that triggers on a channel
// follows that channel's frequency, and the other window keeps its own.
TEST(Autoset, AutorangingInTheSplitWindowsStepsTheWindowOfEachChannel) {
    Instrument scope({.script = {"signal CH1 sine freq=1e3 vpp=0.4", "signal CH2 sine freq=1e3 vpp=0.4"}});
    ScpiClient& scpi = scope.scpi();
    scpi.set("CHANnel2:DISPlay ON");
    scope.texts();
    scope.press("autoset");
    ASSERT_TRUE(scope.shows("Autoset completed."));
    scope.scpi().query("*OPC?");
    scope.press("bmenu1 bmenu1");  // the autoranging menu, and autoranging on
    ASSERT_TRUE(Eventually([&] { return scope.sim("leds").find("11") != std::string::npos; })) << "its light";
    scpi.set("TIMebase:MODe SPLit");
    ASSERT_TRUE(scope.shows("200us"));
    // Two periods of 20 kHz at 10 us/div in the lower window; the upper one stays with its 1 kHz.
    scope.sim("signal CH2 sine freq=2e4 vpp=0.4");
    EXPECT_TRUE(scope.shows("10us"));
    // Closing the menu lays the screen out anew, and the box bars of both windows are drawn again.
    scope.texts();
    scope.press("clearmenu");
    EXPECT_TRUE(scope.shows("200us"));
    EXPECT_NE(scope.sim("leds").find("11"), std::string::npos) << "autoranging goes on";
}

// Two windows that show their channels out of channel order show them so again after autoset: CH3 above CH2, with
// the lower window still the picked one.
TEST(Autoset, TwoWindowsKeepTheirChannelsInPlace) {
    Instrument scope({.script = {"signal CH2 sine freq=1e3 vpp=1", "signal CH3 triangle freq=2e3 vpp=2"}});
    ScpiClient& scpi = scope.scpi();
    scpi.set("CHANnel2:DISPlay ON");
    scpi.set("TIMebase:MODe SPLit");
    // CH1 leaves the upper window, which CH3 then takes.
    scpi.set("CHANnel1:DISPlay OFF");
    scpi.set("CHANnel3:DISPlay ON");
    scpi.query("*OPC?");
    const auto traceIn = [](const Picture& picture, int top, int bottom) {
        int magenta = 0, cyan = 0;
        for (int y = top; y < bottom; ++y) {
            for (int x = 30; x < 770; x += 2) {
                const Rgb pixel = picture.at(x, y);
                magenta += pixel.red > 180 && pixel.blue > 180 && pixel.green < 100;
                cyan += pixel.green > 150 && pixel.blue > 150 && pixel.red < 100;
            }
        }
        return magenta > 4 * cyan ? "CH3" : cyan > 4 * magenta ? "CH2" : "?";
    };
    constexpr int UpperTop = 20, UpperBottom = 250, LowerTop = 290, LowerBottom = 420;
    const auto inPlace = [&] {
        const Picture picture = scope.screenshot();
        return std::string(traceIn(picture, UpperTop, UpperBottom)) == "CH3" &&
               std::string(traceIn(picture, LowerTop, LowerBottom)) == "CH2";
    };
    ASSERT_TRUE(Eventually(inPlace)) << "before the run";
    scope.texts();
    scope.press("autoset");
    ASSERT_TRUE(scope.shows("Autoset completed."));
    scpi.query("*OPC?");
    EXPECT_TRUE(Eventually(inPlace)) << "after the run";
    EXPECT_EQ(scpi.query("WINDow:SOURce?"), "WIN2");
}

// Undo puts back the menu of before the run with the setup, and the layout is made anew for it: with the channel
// menu open before, that menu comes back and the information strip stands above it; with no menu before, the undo
// closes the autoset menu and the strip goes back to the foot of the screen.
TEST(Autoset, UndoBringsBackTheMenuOfBefore) {
    // The badge of CH1 in the strip, which stands over the foot of the grid while a menu is open.
    const auto badgeAt = [](const Picture& picture, int top) {
        int yellow = 0;
        for (int y = top; y < top + 17; ++y) {
            for (int x = 24; x < 45; ++x) {
                const Rgb pixel = picture.at(x, y);
                yellow += pixel.red > 200 && pixel.green > 150 && pixel.blue < 100;
            }
        }
        return yellow > 20;
    };
    constexpr int StripOverMenu = 403, StripAtFoot = 425;
    for (const bool menuBefore : {true, false}) {
        Instrument scope({.script = {"signal CH1 square freq=1e3 vpp=2"}});
        if (menuBefore) {
            scope.press("ch1");
            ASSERT_TRUE(scope.shows("Coupling"));
        }
        scope.texts();
        scope.press("autoset");
        ASSERT_TRUE(scope.shows("Autoset completed.")) << menuBefore;
        // Once its message has gone, autoset has settled.
        const auto messageShown = [&] {
            const Rgb pixel = scope.screenshot().at(330, 180);
            return pixel.red > 200 && pixel.green > 100 && pixel.blue < 80;
        };
        ASSERT_TRUE(Eventually([&] { return !messageShown(); })) << menuBefore;
        scope.texts();
        scope.press("bmenu7");  // Undo Autoset, back to 10 us/div; no remote command, which would repaint the panels
        ASSERT_TRUE(scope.shows("10us")) << menuBefore;
        const int row = menuBefore ? StripOverMenu : StripAtFoot;
        EXPECT_TRUE(Eventually([&] { return badgeAt(scope.screenshot(), row); }, 5s)) << menuBefore;
    }
}

// A small slow signal on the most sensitive scale triggers through HF reject: with the wide search it is sampled and
// gets that coupling at the end; without it, it is counted again through HF reject first.
TEST(Autoset, TriggersOnASmallSlowSignalThroughHfReject) {
    for (const bool wide : {true, false}) {
        Instrument scope({.script = {"signal CH1 sine freq=1e3 vpp=0.004"}});
        if (!wide) {
            std::ofstream(scope.path("/home/dso/FunModuleInfo.txt")) << "49 Autoset fine scale\n";
            scope.stop();
            scope.start();
        }
        ScpiClient& scpi = scope.scpi();
        scope.texts();
        scope.press("autoset");
        ASSERT_TRUE(scope.shows("Autoset completed.")) << wide;
        scpi.query("*OPC?");
        EXPECT_EQ(scpi.query("TRIGger:REJect?"), "HF") << wide;
        EXPECT_EQ(scpi.query("TIMebase:SCALe?"), "5.000E-04") << wide << ": its frequency counted";
    }
}

// The wide search counts a small signal with its channel's counter at short records; the other channels are still
// looked at over the search's long records, and a slow one keeps its whole swing.
TEST(Autoset, ASlowSignalBesideACountedSmallOneKeepsItsScale) {
    Instrument scope({.script = {"signal CH1 sine freq=1e6 vpp=0.004", "signal CH2 sine freq=50 vpp=1"}});
    ScpiClient& scpi = scope.scpi();
    scpi.set("CHANnel2:DISPlay ON");
    scope.texts();
    scope.press("autoset");
    ASSERT_TRUE(scope.shows("Autoset completed."));
    scpi.query("*OPC?");
    EXPECT_EQ(scpi.query("CHANnel2:SCALe?"), "5.000E-01");
}

// The search takes records without waiting long for a trigger; once it is done, auto sweep waits for a slow
// signal's trigger again, and the records are triggered.
TEST(Autoset, AutoSweepWaitsForASlowTriggerAfterTheSearch) {
    Instrument scope({.script = {"signal CH1 square freq=50 vpp=1"}});
    ScpiClient& scpi = scope.scpi();
    scope.texts();
    scope.press("autoset");
    ASSERT_TRUE(scope.shows("Autoset completed."));
    scpi.query("*OPC?");
    ASSERT_EQ(scpi.query("TRIGger:MODe?"), "AUTO");
    ASSERT_TRUE(Eventually([&] { return scpi.query("TRIGger:STATe?") == "TRIGGER"; }));
    int untriggered = 0;
    for (int look = 0; look < 20; ++look) {
        untriggered += scpi.query("TRIGger:STATe?") == "AUTO" ? 1 : 0;
        std::this_thread::sleep_for(50ms);
    }
    EXPECT_LE(untriggered, 2);
}

// Autoset's trial captures, taken at scales and time bases that it leaves at once, are not measured: a reading taken
// right after it is one of the settings in force, never one of a trial's (at 100 ns a division a 1 kHz square wave
// is no frequency; a trial at a faster time base than the result reads tens of kilohertz).
TEST(Autoset, AReadingRightAfterItIsNoneOfItsTrials) {
    Instrument scope({.script = {"signal CH1 square freq=1e3 vpp=2"}});
    ScpiClient& scpi = scope.scpi();
    scpi.set("CHANnel1:SCALe 0.01;:TIMebase:SCALe 1E-7");
    ASSERT_TRUE(Eventually([&] { return scpi.query(":MEASure:FREQuency?") == "?"; }));
    scpi.set("AUTOSet");
    const std::string frequency = scpi.query(":MEASure:FREQuency?");
    EXPECT_TRUE(frequency == "?" || frequency.starts_with("1.000kHz")) << frequency;
    EXPECT_TRUE(Eventually([&] { return scpi.query(":MEASure:FREQuency?").starts_with("1.000kHz"); }));
}

}  // namespace
