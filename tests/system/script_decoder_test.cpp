// The external CAN FD decoder's commands, and the decoder itself started from the launcher on frames from the bench.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "system/instrument.h"
#include "system/process.h"

namespace {

using namespace std::chrono_literals;

constexpr int HardwareError = -240, SuffixOutOfRange = -114, DeviceSpecificError = -300;

TEST(ScriptDecoderCommands, KeepTheStateAndBus2sCanFdSettingsWithinTheirBounds) {
    Instrument scope;
    ScpiClient& scpi = scope.scpi();
    EXPECT_EQ(scpi.query("UPYDFlag?"), "PYDCLOSE");
    scpi.set("UPYDFlag PYDSTandby");
    scpi.set("UPYDFlag PYDSTandby");
    EXPECT_EQ(scpi.query("UPYDFlag?"), "PYDSTANDBY");

    EXPECT_EQ(scpi.query("PYDEcode:CANFD:SOURce?"), "CH1");
    EXPECT_EQ(scpi.query("PYDEcode:CANFD:PROBe?"), "CANH");
    EXPECT_EQ(scpi.query("PYDEcode:CANFD:BITRate?"), "125000");
    struct Case {
        const char* set;
        const char* query;
        const char* reply;
    };
    for (const Case& c : std::vector<Case>{
             {"PYDEcode:CANFD:SOURce CH3", "PYDEcode:CANFD:SOURce?", "CH3"},
             {"PYDEcode:CANFD:PROBe RX", "PYDEcode:CANFD:PROBe?", "RX"},
             {"PYDEcode:CANFD:BITRate 5000000", "PYDEcode:CANFD:BITRate?", "1000000"},
             {"PYDEcode:CANFD:BITRate 500", "PYDEcode:CANFD:BITRate?", "800"},
             {"PYDEcode:CANFD:BITRate 800", "PYDEcode:CANFD:BITRate?", "800"},
             {"PYDEcode:CANFD:FASTBITRate 20000000", "PYDEcode:CANFD:FASTBITRate?", "10000000"},
             {"PYDEcode:CANFD:FASTBITRate 10", "PYDEcode:CANFD:FASTBITRate?", "800"},
             {"PYDEcode:CANFD:SAMPLEpoint 200", "PYDEcode:CANFD:SAMPLEpoint?", "-56"},
             {"PYDEcode:CANFD:SAMPLEpoint 70", "PYDEcode:CANFD:SAMPLEpoint?", "70"},
             {"PYDEcode:CANFD:SAMPLEpoint 99999999999", "PYDEcode:CANFD:SAMPLEpoint?", "-1"},
         }) {
        scpi.set(c.set);
        EXPECT_EQ(scpi.query(c.query), c.reply) << c.set;
    }
    // A digital line needs the logic probe.
    EXPECT_EQ(scpi.errorOf("PYDEcode:CANFD:SOURce D3"), HardwareError);
    EXPECT_EQ(scpi.query("PYDEcode:CANFD:SOURce?"), "CH3");
    scpi.set("PYDEcode:TYPe CANFD");
}

TEST(ScriptDecoderCommands, RefuseLinesTheInstrumentDoesNotHave) {
    Instrument twoChannels({.channels = 2, .script = {"probe insert 8"}});
    ScpiClient& scpi = twoChannels.scpi();
    EXPECT_EQ(scpi.errorOf("PYDEcode:CANFD:SOURce CH4"), DeviceSpecificError);
    EXPECT_TRUE(Eventually([&] { return scpi.errorOf("PYDEcode:CANFD:SOURce D7") == 0; }));
    EXPECT_EQ(scpi.query("PYDEcode:CANFD:SOURce?"), "D7");
    EXPECT_EQ(scpi.errorOf("PYDEcode:CANFD:SOURce D8"), SuffixOutOfRange);
    EXPECT_EQ(scpi.query("PYDEcode:CANFD:SOURce?"), "D7");
}

// The service state, entered by its key sequence on the CH1 menu.
void EnterServiceState(Instrument& scope) {
    scope.press("ch1 clearmenu ch1 rmenu5 rmenu4 rmenu3 rmenu2 rmenu1 rmenu2 rmenu3");
    ASSERT_TRUE(Eventually([&] { return scope.sim("leds").find('6') == std::string::npos; }));
}

TEST(CanFdDecoderApplication, StartedFromTheLauncherFillsBus2sRowsWithTheBenchsFrames) {
    // Rates other than the decoder's own defaults: it must take them from the instrument.
    Instrument scope({.script = {"signal CH1 canfd rate=250000 datarate=1000000 frames=123:11,22,33;7FFn:AA,55"}});
    ScpiClient& scpi = scope.scpi();
    scpi.set("CHANnel1:SCALe 0.5;:CHANnel1:POSition -3;:TIMebase:SCALe 5E-5;:ACQuire:POINts 100000");
    scpi.set("PYDEcode:CANFD:BITRate 250000;:PYDEcode:CANFD:FASTBITRate 1000000");
    EnterServiceState(scope);
    scope.press("app bmenu1");
    ASSERT_TRUE(scope.shows("- 1/1 -"));
    ASSERT_TRUE(Eventually([&] {
        scope.turn("variable", -1);
        return scope.shows("CAN-FD Application:", 1s);
    }));
    scope.press("select select");
    EXPECT_EQ(scpi.query("PYDEcode:TYPe?"), "CANFD");
    // The identifiers of both frames and the data of the one without the rate switch, wide enough at this time base
    // for the rows to write them, over the next captures.
    const std::vector<std::string> fields{"0x123", "0x7FF", "0xAA", "0x55"};
    std::set<std::string> drawn;
    const auto allDrawn = [&] {
        for (const std::string& text : scope.texts()) drawn.insert(text);
        return std::ranges::all_of(fields, [&](const std::string& field) { return drawn.contains(field); });
    };
    EXPECT_TRUE(Eventually(allDrawn, 60s)) << testing::PrintToString(drawn);

    // The decoder keeps its bus menu: the panel's keys leave it running, and Go Back ends it for the launcher.
    const std::string decoder = scope.path("/home/dso/pd_main.py");
    ASSERT_FALSE(ProcessesWith(decoder).empty());
    EXPECT_TRUE(drawn.contains("Go Back"));
    scope.press("select");
    EXPECT_FALSE(Eventually([&] { return ProcessesWith(decoder).empty(); }, 1s));
    scope.texts();
    scope.press("bmenu7");
    EXPECT_TRUE(Eventually([&] { return ProcessesWith(decoder).empty(); }));
    EXPECT_TRUE(scope.shows("- 1/1 -"));
    // Its bus key, pressed again as the start pressed it, has switched bus B2 off: its rows are gone.
    scope.texts();
    EXPECT_FALSE(scope.shows("0x123", 3s));
}

}  // namespace
