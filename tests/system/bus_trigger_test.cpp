// Each bus trigger, set up by remote commands over serial traffic from the bench: a single shot waits through a stream
// that just misses its condition, fires once the matching frame comes, and fires on that same frame every time.
#include <gtest/gtest.h>

#include <cstdlib>

#include "system/instrument.h"

namespace {

struct BusTriggerCase {
    const char* name;
    std::vector<std::string> setup;  // after the bus is on and the trigger type is bus
    std::string miss;
    std::string hit;
};

void PrintTo(const BusTriggerCase& c, std::ostream* out) { *out << c.name; }

// 0.3 V logic at 100 mV/div, sliced at its middle.
const std::string Logic = " high=0.3";
const std::vector<std::string> Uart{"BUS1:TYPe UART", "BUS1:UART:TX:SOURce CH1", "BUS1:UART:BITRate 9600",
                                    "BUS1:UART:POLARity INVerted", "TIMebase:SCALe 1e-3"};
const std::vector<std::string> I2c{"BUS1:TYPe I2C", "BUS1:I2C:SCLK:SOURce CH1", "BUS1:I2C:SDA:SOURce CH2",
                                   "TRIGger:BUS:THReshold:CH2 0.15", "TIMebase:SCALe 50e-6"};
const std::vector<std::string> Spi{"BUS1:TYPe SPI",
                                   "BUS1:SPI:SCLK:SOURce CH1",
                                   "BUS1:SPI:SS:SOURce CH2",
                                   "BUS1:SPI:MOSI:SOURce CH3",
                                   "BUS1:SPI:MISO:SOURce OFF",
                                   "BUS1:SPI:WORDSize 8",
                                   "BUS1:SPI:SCLK:POLARity RISe",
                                   "BUS1:SPI:SS:POLARity LOW",
                                   "TRIGger:BUS:THReshold:CH2 0.15",
                                   "TRIGger:BUS:THReshold:CH3 0.15",
                                   "TIMebase:SCALe 5e-6"};
const std::vector<std::string> Can{"BUS1:TYPe CAN",           "BUS1:CAN:SOURce CH1",     "BUS1:CAN:PROBe TX",
                                   "BUS1:CAN:BITRate 500000", "BUS1:CAN:SAMPLEpoint 75", "TIMebase:SCALe 50e-6"};
const std::vector<std::string> Lin{"BUS1:TYPe LIN",          "BUS1:LIN:SOURce CH1",
                                   "BUS1:LIN:BITRate 19200", "BUS1:LIN:POLARity NORMal",
                                   "BUS1:LIN:STANDard V2X",  "TIMebase:SCALe 1e-3"};

std::vector<std::string> With(std::vector<std::string> bus, std::initializer_list<std::string> more) {
    bus.insert(bus.end(), more);
    return bus;
}

const std::string I2cLines = "i2c rate=100000 sda=CH2" + Logic;
const std::string SpiLines = "spi rate=1000000 ss=CH2 mosi=CH3 width=8" + Logic;
const std::string CanLine = "can rate=500000 line=tx clock=+0.5%" + Logic;
const std::string LinLine = "lin rate=19200 clock=-1%" + Logic;

const BusTriggerCase Cases[] = {
    {"UartData",
     With(Uart, {"TRIGger:BUS:B1:UART:CONDition TXDATA", "TRIGger:BUS:B1:UART:TX:DATa:SIZe 2",
                 "TRIGger:BUS:B1:UART:TX:DATa:VALue \"0100001000001010\""}),
     "uart rate=9600 bytes=41,42,0B,43,0A clock=+1.5%" + Logic, "uart rate=9600 bytes=41,42,0A,43 clock=+1.5%" + Logic},
    {"I2cEepromAddress", With(I2c, {"TRIGger:BUS:B1:I2C:CONDition ADDRess", "TRIGger:BUS:B1:I2C:ADDRess:TYPe EEPROM"}),
     I2cLines + " frames=60w:00;48r:01", I2cLines + " frames=60w:00;53r:01"},
    {"I2cMaskedData",
     With(I2c, {"TRIGger:BUS:B1:I2C:CONDition DATa", "TRIGger:BUS:B1:I2C:DATa:SIZe 1",
                "TRIGger:BUS:B1:I2C:DATa:VALue \"1010XXXX\""}),
     I2cLines + " frames=50w:3A;50w:B7", I2cLines + " frames=50w:3A;50w:A7"},
    {"SpiPattern",
     With(Spi, {"TRIGger:BUS:B1:SPI:CONDition MOSI", "TRIGger:BUS:B1:SPI:DATa:SIZe 2",
                "TRIGger:BUS:B1:SPI:DATa:MOSI:VALue \"0001001000110100\""}),
     SpiLines + " words=12,35;34,56", SpiLines + " words=12,35;12,34"},
    {"CanIdentifier",
     With(Can, {"TRIGger:BUS:B1:CAN:CONDition IDentifier", "TRIGger:BUS:B1:CAN:IDentifier:VALue \"00100100011\""}),
     CanLine + " frames=122:01;124:01", CanLine + " frames=122:01;123:01"},
    {"CanData",
     With(Can, {"TRIGger:BUS:B1:CAN:CONDition DATA", "TRIGger:BUS:B1:CAN:DATa:SIZe 2",
                "TRIGger:BUS:B1:CAN:DATa:VALue \"0101010110101010\""}),
     CanLine + " frames=100:55,AB;101:55", CanLine + " frames=100:55,AB;101:55,AA"},
    {"CanRemoteFrame", With(Can, {"TRIGger:BUS:B1:CAN:CONDition FRAMEtype", "TRIGger:BUS:B1:CAN:FRAMEtype REMote"}),
     CanLine + " frames=100:01;101:02", CanLine + " frames=100:01;101r#2"},
    {"CanErrorFrame", With(Can, {"TRIGger:BUS:B1:CAN:CONDition FRAMEtype", "TRIGger:BUS:B1:CAN:FRAMEtype ERRor"}),
     CanLine + " frames=100:01;101:02", CanLine + " frames=100:01;101:02!crc"},
    {"LinIdentifier",
     With(Lin, {"TRIGger:BUS:B1:LIN:CONDition IDentifier", "TRIGger:BUS:B1:LIN:IDentifier:VALue \"010001\""}),
     LinLine + " frames=10:01;12:5A", LinLine + " frames=10:01;11:5A"},
    {"LinData",
     With(Lin, {"TRIGger:BUS:B1:LIN:CONDition DATA", "TRIGger:BUS:B1:LIN:DATa:SIZe 1",
                "TRIGger:BUS:B1:LIN:DATa:VALue \"01011010\""}),
     LinLine + " frames=10:01;11:5B", LinLine + " frames=10:01;11:5A"},
    {"LinWakeUp", With(Lin, {"TRIGger:BUS:B1:LIN:CONDition WAKEup"}), LinLine + " frames=10:01;11:5A",
     LinLine + " frames=10:01;wake;11:5A"},
};

// CH1's record, 16-bit words high byte first.
std::vector<int> Record(Instrument& scope) {
    scope.scpi().write("ACQuire1:MEMory?");
    const std::string block = scope.scpi().readBlock();
    std::vector<int> samples;
    for (std::size_t i = 0; i + 1 < block.size(); i += 2) {
        samples.push_back(static_cast<std::int16_t>(static_cast<std::uint8_t>(block[i]) << 8 |
                                                    static_cast<std::uint8_t>(block[i + 1])));
    }
    return samples;
}

// Two records of the same place of a repeating stream differ only where an edge falls between two samples, and by up
// to a sample of shift: the sample clock knows nothing of the trigger, so the first sample falls anywhere within a
// sample interval of it. A busy stream has an edge every few dozen samples, which a shift of one sample all changes.
bool SamePlace(const std::vector<int>& a, const std::vector<int>& b) {
    constexpr int Tolerance = 10;  // of 25 a division
    constexpr double MostAtEdges = 0.03;
    if (a.size() != b.size() || a.empty()) return false;
    const auto differing = [&](std::ptrdiff_t shift) {
        std::size_t differ = 0;
        for (std::size_t i = 1; i + 1 < a.size(); ++i)
            differ += std::abs(a[i] - b[static_cast<std::size_t>(static_cast<std::ptrdiff_t>(i) + shift)]) > Tolerance;
        return differ;
    };
    const std::size_t least = std::min({differing(-1), differing(0), differing(1)});
    return least <= MostAtEdges * static_cast<double>(a.size());
}

bool Busy(const std::vector<int>& record) {
    const auto [low, high] = std::ranges::minmax(record);
    return high - low > 25;
}

class BusTrigger : public testing::TestWithParam<BusTriggerCase> {};

TEST_P(BusTrigger, WaitsThroughANearMissAndHoldsTheMatchingFrameStill) {
    const BusTriggerCase& c = GetParam();
    Instrument scope({.script = {"signal CH1 " + c.miss}});
    for (const std::string& line : c.setup) scope.scpi().set(line);
    for (const char* line :
         {"BUS1:STATe ON", "TRIGger:TYPe BUS", "TRIGger:MODe NORMal", "TRIGger:BUS:THReshold:CH1 0.15"}) {
        scope.scpi().set(line);
    }

    scope.press("clearmenu clearmenu");
    scope.texts();
    scope.press("singleseq");
    // Asked, not read from the screen: in normal sweep "Trig?" may already stand there before the single is armed.
    ASSERT_TRUE(Eventually([&] {
        const std::string state = scope.scpi().query("TRIGger:STATe?");
        return state == "READY" || state == "ARMED";
    }));
    // The stream repeats every few milliseconds: a wrong match would have stopped it by the time these are answered.
    for (int i = 0; i < 5; ++i) ASSERT_NE(scope.scpi().query("TRIGger:STATe?"), "STOP") << "fired on the near miss";

    scope.texts();
    scope.sim("signal CH1 " + c.hit);
    ASSERT_TRUE(scope.shows("Stop"));
    const std::vector<int> first = Record(scope);
    ASSERT_TRUE(Busy(first));

    for (int shot = 0; shot < 2; ++shot) {
        scope.texts();
        scope.press("singleseq");
        ASSERT_TRUE(scope.shows("Stop"));
        // A stopped record does not change: reading it again only helps when the reply came before the new record.
        EXPECT_TRUE(Eventually([&] { return SamePlace(first, Record(scope)); }, 5s)) << "shot " << shot;
    }
}

INSTANTIATE_TEST_SUITE_P(, BusTrigger, testing::ValuesIn(Cases), testing::PrintToStringParamName());

TEST(BusTriggerCommands, RefuseWhatCannotBeStored) {
    Instrument scope(Instrument::Options{});
    ScpiClient& scpi = scope.scpi();
    scpi.set("BUS1:TYPe I2C");
    EXPECT_EQ(scpi.errorOf("TRIGger:BUS:B1:I2C:DATa:SIZe 6"), -220);
    EXPECT_EQ(scpi.errorOf("TRIGger:BUS:B1:I2C:DATa:SIZe 0"), -220);
    scpi.set("TRIGger:BUS:B1:I2C:DATa:SIZe 5");
    EXPECT_EQ(scpi.query("TRIGger:BUS:B1:I2C:DATa:SIZe?"), "5");
    scpi.set("TRIGger:BUS:B1:I2C:ADDRess:TYPe EEPROM");
    EXPECT_EQ(scpi.query("TRIGger:BUS:B1:I2C:ADDRess:VALue?"), "1010XXX");
    EXPECT_EQ(scpi.query("TRIGger:BUS:B1:I2C:ADDRess:DIRection?"), "NOCARE");
    EXPECT_EQ(scpi.errorOf("TRIGger:BUS:B1:I2C:ADDRess:VALue \"10X\""), -220);
    scpi.set("TRIGger:BUS:B1:I2C:ADDRess:MODe ADDR10");
    EXPECT_EQ(scpi.query("TRIGger:BUS:B1:I2C:ADDRess:MODe?"), "1");
    EXPECT_EQ(scpi.query("TRIGger:BUS:B1:I2C:ADDRess:VALue?"), "XXX1010XXX");
    EXPECT_EQ(scpi.errorOf("TRIGger:BUS:B1:I2C:ADDRess:MODe 2"), -222);
    // The decoder's address-mode command sets the same mode, by number.
    EXPECT_EQ(scpi.errorOf("BUS1:I2C:ADDRess:MODe 2"), -222);
    scpi.set("BUS1:I2C:ADDRess:MODe 0");
    EXPECT_EQ(scpi.query("BUS1:I2C:ADDRess:MODe?"), "0");
    EXPECT_EQ(scpi.query("TRIGger:BUS:B1:I2C:ADDRess:VALue?"), "1010XXX");
    scpi.set("BUS1:I2C:ADDRess:RWINClude ON");
    EXPECT_EQ(scpi.query("BUS1:I2C:ADDRess:RWINClude?"), "1");
    scpi.set("BUS1:I2C:ADDRess:RWINClude 0");
    EXPECT_EQ(scpi.query("BUS1:I2C:ADDRess:RWINClude?"), "0");
    EXPECT_EQ(scpi.errorOf("TRIGger:BUS:B1:I2C:ADDRess:MODe ADDR10"), 0);
    EXPECT_EQ(scpi.errorOf("TRIGger:BUS:TYPe I2C"), -220);
    scpi.set("TRIGger:BUS:B1:I2C:ADDRess:TYPe GENeralcall");
    EXPECT_EQ(scpi.query("TRIGger:BUS:B1:I2C:ADDRess:DIRection?"), "WRITE");
    EXPECT_EQ(scpi.query("TRIGger:BUS:B1:I2C:ADDRess:MODe?"), "0");
    scpi.set("TRIGger:BUS:B1:I2C:ADDRess:TYPe STARtbyte");
    EXPECT_EQ(scpi.query("TRIGger:BUS:B1:I2C:ADDRess:DIRection?"), "READ");
    EXPECT_EQ(scpi.errorOf("TRIGger:BUS:B1:LIN:DATa:HIVALue \"1X\""), 0);
    scpi.set("BUS1:SPI:WORDSize 32");
    EXPECT_EQ(scpi.errorOf("TRIGger:BUS:B1:SPI:DATa:SIZe 5"), -220);
    scpi.set("TRIGger:BUS:B1:SPI:DATa:SIZe 4");
    EXPECT_EQ(scpi.errorOf("TRIGger:BUS:SOUrce B2"), -221);
    EXPECT_EQ(scpi.errorOf("BUS1:INPut DIGital"), -240);
    EXPECT_EQ(scpi.errorOf("BUS1:UART:DATABits 4"), -222);
    EXPECT_EQ(scpi.errorOf("BUS2:TYPe UART"), -114);
    EXPECT_EQ(scpi.errorOf("BUS1:UART:EOFPAcket 5"), -222);
    scpi.set("BUS1:CAN:BITRate RATE250K");
    EXPECT_EQ(scpi.query("BUS1:CAN:BITRate?"), "250000");
    scpi.set("BUS1:CAN:BITRate 2e6");
    EXPECT_EQ(scpi.query("BUS1:CAN:BITRate?"), "1000000");
    scpi.set("STOP");
    EXPECT_EQ(scpi.errorOf("BUS1:TYPe UART"), -221);
}

// A line is one of the model's analog channels while the bus decodes those, one of the logic probe's lines while it
// decodes them; the CAN and LIN sample points keep to their ranges. Decoding a bus ends segmented memory.
TEST(BusSetupCommands, LinesFollowTheSourceKindAndTheModel) {
    Instrument scope({.channels = 2, .script = {"probe insert 16"}});
    ScpiClient& scpi = scope.scpi();
    EXPECT_EQ(scpi.query("BUS1?"), "I2C,SPI,UART,Parallel,CAN,LIN");
    scpi.set("SEGMents:STATe ON");
    scpi.set("BUS1:STATe ON");  // decoding ends segmented memory
    EXPECT_EQ(scpi.query("SEGMents:STATe?"), "OFF");
    EXPECT_EQ(scpi.errorOf("BUS1:CAN:SOURce CH3"), -300);
    EXPECT_EQ(scpi.errorOf("BUS1:UART:TX:SOURce D2"), -222);
    scpi.set("BUS1:CAN:SOURce CH2");
    EXPECT_EQ(scpi.query("BUS1:CAN:SOURce?"), "CH2");
    scpi.set("BUS1:CAN:SAMPLEpoint 99");
    EXPECT_EQ(scpi.query("BUS1:CAN:SAMPLEpoint?"), "95");
    scpi.set("BUS1:CAN:SAMPLEpoint -2147483648");  // the step to it does not overflow
    EXPECT_EQ(scpi.query("BUS1:CAN:SAMPLEpoint?"), "5");
    scpi.set("BUS1:LIN:SAMPLEpoint 5");
    EXPECT_EQ(scpi.query("BUS1:LIN:SAMPLEpoint?"), "10");

    ASSERT_TRUE(Eventually([&] { return scpi.errorOf("BUS1:INPut DIGital") == 0; }, 10s));
    EXPECT_EQ(scpi.query("BUS1:INPut?"), "DIGITAL");
    EXPECT_EQ(scpi.errorOf("BUS1:CAN:SOURce CH1"), -222);
    scpi.set("BUS1:CAN:SOURce D2");
    EXPECT_EQ(scpi.query("BUS1:CAN:SOURce?"), "D2");
    scpi.set("BUS1:INPut ANAlog");  // the analog lines come back
    EXPECT_EQ(scpi.query("BUS1:CAN:SOURce?"), "CH2");
}

// SPI needs four lines and the parallel bus the probe's channels: without them the type is taken with a message,
// and the keys that set the bus up stay grey.
TEST(BusSetupMenus, ATypeWithoutItsLinesIsTakenWithAMessage) {
    const struct {
        int channels;
        int steps;           // down the type list from UART
        const char* before;  // the type one step above
        const char* type;
    } cases[] = {{2, 2, "I2C", "SPI"}, {4, 3, "SPI", "PARALLEL"}};
    for (const auto& c : cases) {
        Instrument scope({.channels = c.channels});
        ScpiClient& scpi = scope.scpi();
        scope.press("b1 bmenu1 rmenu1");
        ASSERT_TRUE(scope.shows("Bus Type")) << c.type;
        for (int step = 1; step < c.steps; ++step) scope.turn("variable", -1);
        ASSERT_TRUE(Eventually([&] { return scpi.query("BUS1:TYPe?") == c.before; })) << c.type;
        scope.texts();
        scope.turn("variable", -1);
        EXPECT_TRUE(scope.shows("Not supported under this mode!")) << c.type;
        EXPECT_TRUE(Eventually([&] { return scpi.query("BUS1:TYPe?") == c.type; })) << scpi.query("BUS1:TYPe?");
    }
}

TEST(BusSetupMenus, SetTheBusThatTheRemoteCommandsRead) {
    Instrument scope(Instrument::Options{});
    ScpiClient& scpi = scope.scpi();
    scpi.set("TRIGger:BUS:THReshold:CH3 0.1");
    scope.texts();
    scope.press("b1");  // opens the bus's menu and decodes it
    ASSERT_TRUE(scope.shows("UART"));
    EXPECT_TRUE(Eventually([&] { return scpi.query("BUS1:STATe?") == "ON"; })) << "BUS1:STATe?";
    scope.press("bmenu1 rmenu1");  // the protocol, by the knob on its list
    ASSERT_TRUE(scope.shows("Bus Type"));
    scope.turn("variable", -1);
    ASSERT_TRUE(scope.shows("I2C"));
    EXPECT_TRUE(Eventually([&] { return scpi.query("BUS1:TYPe?") == "I2C"; })) << "BUS1:TYPe?";
    scope.press("bmenu2 rmenu2");  // SDA on the next channel, from the line's list
    scope.turn("variable", -1);
    scope.press("rmenu2");
    EXPECT_TRUE(Eventually([&] { return scpi.query("BUS1:I2C:SDA:SOURce?") == "CH3"; })) << "BUS1:I2C:SDA:SOURce?";

    // The threshold of the line chosen in the Select list, which the knob sets.
    scope.press("bmenu3 rmenu1");
    scope.turn("variable", -1);  // SDA
    scope.press("select");
    scope.turn("variable", 2);  // up
    EXPECT_TRUE(Eventually([&] { return scpi.number("TRIGger:BUS:THReshold:CH3?") > 0.1; }));

    scope.texts();
    scope.press("bmenu1 rmenu5");  // the logic probe's lines are not there
    EXPECT_TRUE(scope.shows("card to enable the option"));
    EXPECT_TRUE(Eventually([&] { return scpi.query("BUS1:INPut?") == "ANALOG"; })) << "BUS1:INPut?";
}

// The trigger's CAN menus by keys and knob: the condition from its list, then an identifier bit by bit in the editor
// of the identifier key, which the remote commands read back.
TEST(BusTriggerMenus, SetTheConditionAndEditTheIdentifierDigitByDigit) {
    Instrument scope(Instrument::Options{});
    ScpiClient& scpi = scope.scpi();
    for (const char* line : {"BUS1:TYPe CAN", "BUS1:STATe ON", "TRIGger:TYPe BUS"}) scpi.set(line);
    scope.texts();
    scope.press("trigger bmenu3");
    ASSERT_TRUE(scope.shows("Trigger On"));
    scope.turn("variable", -1);  // down the list: the frame type, which has a menu of its own
    EXPECT_TRUE(Eventually([&] { return scpi.query("TRIGger:BUS:B1:CAN:CONDition?") == "FRAMETYPE"; }))
        << "TRIGger:BUS:B1:CAN:CONDition?";
    scope.texts();
    scope.press("bmenu4");
    ASSERT_TRUE(scope.shows("Frame Type"));
    scope.press("rmenu2");
    EXPECT_TRUE(Eventually([&] { return scpi.query("TRIGger:BUS:B1:CAN:FRAMEtype?") == "REMOTE"; }))
        << "TRIGger:BUS:B1:CAN:FRAMEtype?";

    scope.press("bmenu3");
    scope.turn("variable", -1);  // the identifier
    EXPECT_TRUE(Eventually([&] { return scpi.query("TRIGger:BUS:B1:CAN:CONDition?") == "IDENTIFIER"; }))
        << "TRIGger:BUS:B1:CAN:CONDition?";
    scope.texts();
    scope.press("bmenu4 rmenu2");
    ASSERT_TRUE(scope.shows("Binary"));
    for (int digit = 0; digit < 10; ++digit) scope.turn("variable", 1);  // to the last binary digit
    scope.press("select");
    scope.turn("variable", 1);  // X to 0
    scope.turn("variable", 1);  // 0 to 1
    EXPECT_TRUE(Eventually([&] { return scpi.query("TRIGger:BUS:B1:CAN:IDentifier:VALue?") == "XXXXXXXXXX1"; }))
        << "TRIGger:BUS:B1:CAN:IDentifier:VALue?";
    scope.press("select");
    scope.turn("variable", -1);  // the cursor back one digit
    scope.press("select");
    scope.turn("variable", -1);  // X to 1
    EXPECT_TRUE(Eventually([&] { return scpi.query("TRIGger:BUS:B1:CAN:IDentifier:VALue?") == "XXXXXXXXX11"; }))
        << "TRIGger:BUS:B1:CAN:IDentifier:VALue?";
    // The search's identifier stays as it was.
    EXPECT_TRUE(Eventually([&] { return scpi.query("SEARCH:TRIGger:BUS:B1:CAN:IDentifier:VALue?") == "00000000000"; }))
        << "SEARCH:TRIGger:BUS:B1:CAN:IDentifier:VALue?";
}

TEST(BusSearchCommands, KeepTheirOwnConditionsAndCopyThemToTheTrigger) {
    Instrument scope(Instrument::Options{});
    ScpiClient& scpi = scope.scpi();
    scpi.set("BUS1:TYPe CAN");
    // The remote offers the bus search only with the logic probe plugged in.
    scope.sim("probe insert 16");
    ASSERT_TRUE(Eventually([&] { return scope.sim("probe").starts_with("16 on"); }));
    scpi.set("SEARCH:TRIGger:TYPe BUS");
    scpi.set("SEARCH:TRIGger:BUS:B1:CAN:CONDition IDentifier");
    scpi.set("SEARCH:TRIGger:BUS:B1:CAN:IDentifier:VALue \"0010010XX11\"");
    EXPECT_EQ(scpi.query("SEARCH:TRIGger:BUS:B1:CAN:IDentifier:VALue?"), "0010010XX11");
    EXPECT_EQ(scpi.query("TRIGger:BUS:B1:CAN:CONDition?"), "SOF");
    EXPECT_EQ(scpi.query("SEARCH:TRIGger:BUS:TYPe?"), "CAN");
    EXPECT_EQ(scpi.errorOf("SEARCH:TRIGger:BUS:B1:CAN:DATa:SIZe 0"), -220);
    for (const char* refused : {"SEARCH:TRIGger:BUS:THReshold:CH1 1", "SEARCH:TRIGger:BUS:THReshold:CH1 TTL",
                                "SEARCH:TRIGger:BUS:THReshold:CH1?"}) {
        EXPECT_EQ(scpi.errorOf(refused), -221) << refused;
    }
    // The trigger's threshold may be named by its logic family.
    scpi.set("CHANnel1:SCALe 1");
    EXPECT_EQ(scpi.errorOf("TRIGger:BUS:THReshold:CH1 TTL"), 0);
    EXPECT_NEAR(scpi.number("TRIGger:BUS:THReshold:CH1?"), 1.4, 0.05);

    scpi.set("SEARCH:COPY SEARCHtotrigger");
    EXPECT_EQ(scpi.query("TRIGger:TYPe?"), "BUS");
    EXPECT_EQ(scpi.query("TRIGger:BUS:B1:CAN:CONDition?"), "IDENTIFIER");
    EXPECT_EQ(scpi.query("TRIGger:BUS:B1:CAN:IDentifier:VALue?"), "0010010XX11");
    scpi.set("TRIGger:BUS:B1:CAN:CONDition EOF");
    scpi.set("SEARCH:COPY TRIGgertosearch");
    EXPECT_EQ(scpi.query("SEARCH:TRIGger:BUS:B1:CAN:CONDition?"), "EOF");
    EXPECT_EQ(scpi.errorOf("SEARCH:COPY?"), 0) << "its query form answers nothing, with no error";

    // The SEARCH key opens the menu of the searched bus's protocol, whose condition menu steps the search's own
    // condition by the knob, one entry a turn.
    scope.texts();
    scope.press("search");
    ASSERT_TRUE(scope.shows("End of Frame"));
    scope.press("bmenu4");
    ASSERT_TRUE(scope.shows("Search On"));
    scope.turn("variable", -1);
    EXPECT_TRUE(Eventually([&] { return scpi.query("SEARCH:TRIGger:BUS:B1:CAN:CONDition?") == "ACKMISS"; }))
        << "SEARCH:TRIGger:BUS:B1:CAN:CONDition?";
    EXPECT_TRUE(Eventually([&] { return scpi.query("TRIGger:BUS:B1:CAN:CONDition?") == "EOF"; }))
        << "TRIGger:BUS:B1:CAN:CONDition?";
}

}  // namespace

// The display format is the record's of the bus's type, and only a UART has characters to show.
TEST(BusSetupCommands, TheDisplayFormatBelongsToTheTypeAndTextIsAUartsOnly) {
    Instrument scope(Instrument::Options{});
    ScpiClient& scpi = scope.scpi();
    scpi.set("BUS1:DISPlay:FORMAt ASCII");
    EXPECT_EQ(scpi.query("BUS1:DISPlay:FORMAt?"), "ASCII");
    scpi.set("BUS1:TYPe I2C");
    EXPECT_EQ(scpi.query("BUS1:DISPlay:FORMAt?"), "HEXADECIMAL");
    EXPECT_EQ(scpi.errorOf("BUS1:DISPlay:FORMAt ASCII"), -221);
    scpi.set("BUS1:DISPlay:FORMAt BINary;:BUS1:I2C:ADDRess:RWINClude OFF");
    EXPECT_EQ(scpi.query("BUS1:DISPlay:FORMAt?"), "BINARY");
    EXPECT_EQ(scpi.query("BUS1:I2C:ADDRess:RWINClude?"), "0");
    scpi.set("BUS1:TYPe UART");
    EXPECT_EQ(scpi.query("BUS1:DISPlay:FORMAt?"), "ASCII");
    // The cursors read the bus that is switched on, and the selected trace once it is off.
    scpi.set("BUS1:STATe ON");
    EXPECT_EQ(scpi.query("CURSor:SOURce?"), "BUS1");
    scpi.set("BUS1:STATe OFF");
    EXPECT_EQ(scpi.query("CURSor:SOURce?"), "CH1");
}

// Each bus key opens its own bus's menu and decodes that bus; the key that closes the menu switches its bus off.
TEST(BusKeys, EachKeyDecodesItsOwnBusUntilItClosesItsMenu) {
    Instrument scope(Instrument::Options{});
    ScpiClient& scpi = scope.scpi();
    // B2's first row lies at the bottom of the waveform area, its idle bus two purple lines across it.
    const auto b2Shown = [&] {
        constexpr int IdleLine = 362 + 12;
        const Picture screen = scope.screenshot();
        int purple = 0;
        for (int x = 30; x < 770; ++x) {
            const Rgb pixel = screen.at(x, IdleLine);
            purple += pixel.red > 140 && pixel.red < 170 && pixel.green < 16 && pixel.blue > 140 && pixel.blue < 170;
        }
        return purple > 600;
    };
    ASSERT_FALSE(b2Shown());
    scope.press("b2");
    EXPECT_TRUE(Eventually(b2Shown));
    EXPECT_EQ(scpi.query("BUS1:STATe?"), "OFF");
    scope.press("b1");
    EXPECT_TRUE(Eventually([&] { return scpi.query("BUS1:STATe?") == "ON"; })) << "BUS1:STATe?";
    EXPECT_TRUE(b2Shown());
    scope.press("b1");
    EXPECT_TRUE(Eventually([&] { return scpi.query("BUS1:STATe?") == "OFF"; })) << "BUS1:STATe?";
    scope.press("b2 b2");  // opens its menu again, and closes it
    EXPECT_TRUE(Eventually([&] { return !b2Shown(); }));
}

// The bus key selects the bus it decodes, for the cursors too. Where the decode rows have no place it decodes nothing:
// the XY plot says so, the split windows ignore the key; segmented memory is left first.
TEST(BusKeys, SelectTheirBusAndDecodeOnlyWhereTheRowsHaveAPlace) {
    Instrument scope(Instrument::Options{});
    ScpiClient& scpi = scope.scpi();
    scope.press("b1");
    EXPECT_EQ(scpi.query("SELect:BUS1?"), "1");
    EXPECT_EQ(scpi.query("CURSor:SOURce?"), "BUS1");
    scope.press("b1");
    EXPECT_EQ(scpi.query("SELect:BUS1?"), "0");
    EXPECT_EQ(scpi.query("CURSor:SOURce?"), "CH1");

    scpi.set("SEGMents:STATe ON");
    ASSERT_EQ(scpi.query("SEGMents:STATe?"), "ON");
    scope.press("b1");
    EXPECT_EQ(scpi.query("SELect:BUS1?"), "1");
    EXPECT_EQ(scpi.query("SEGMents:STATe?"), "OFF");
    scope.press("b1");

    scpi.set("TIMebase:MODe XY");
    scope.texts();
    scope.press("b1");
    EXPECT_TRUE(scope.shows("Bus decode is NOT supported under the XY mode!"));
    EXPECT_EQ(scpi.query("SELect:BUS1?"), "0");
    scpi.set("TIMebase:MODe SPLit");
    scope.press("b1");
    EXPECT_EQ(scpi.query("SELect:BUS1?"), "0");
}

// The first key of a bus's menu leads to its event table, which lists the frames and whose cursor the knob moves.
TEST(BusKeys, TheEventTableKeyShowsTheFramesOfTheBus) {
    Instrument scope(Instrument::Options{});
    ScpiClient& scpi = scope.scpi();
    scope.sim("signal CH1 uart rate=9600 bytes=41,42,43 idle=20");
    for (const char* line : {"CHANnel1:SCALe 1", "TRIGger:LEVel 1.6", "TIMebase:SCALe 1E-3", "BUS1:UART:RX:SOURce OFF",
                             "BUS1:UART:POLARity INVerted", "BUS1:UART:BITRate 9600"})
        scpi.set(line);
    scope.press("b1");
    ASSERT_TRUE(Eventually([&] { return scpi.query("BUS1:STATe?") == "ON"; }));
    scope.texts();
    scope.press("bmenu6");
    ASSERT_TRUE(scope.shows("Save Event"));
    scope.press("rmenu1");
    EXPECT_TRUE(scope.shows("Errors"));  // the table's heading
    EXPECT_TRUE(scope.shows("42"));
    // The cursor's band lies on page row 0; a turn that moves a list's highlight down moves it to row 1, whichever
    // key of the menu was pressed last.
    const auto banded = [&](int row) {
        constexpr int BandX = 35 + 300, FirstBandY = 25 + 43 + 8, RowPitch = 17;
        const Rgb pixel = scope.screenshot().at(BandX, FirstBandY + row * RowPitch);
        return pixel.red > 0x4E && pixel.red < 0x60;
    };
    ASSERT_TRUE(Eventually([&] { return banded(0); }));
    EXPECT_FALSE(banded(1));
    scope.press("rmenu4 rmenu4");  // the byte view on and off again
    scope.turn("variable", -1);
    EXPECT_TRUE(Eventually([&] { return banded(1) && !banded(0); }));
}
