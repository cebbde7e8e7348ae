// The external CAN FD decoder's commands, and the decoder itself started from the launcher on frames from the bench.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "system/instrument.h"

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

}  // namespace
