// The instrument's commands on the running program: a set reaches the screen and the samples, a refusal gets the
// standard error, and the record transfer holds up against slow clients.
#include <gmock/gmock.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "system/instrument.h"

namespace {

using testing::HasSubstr;
using testing::StartsWith;

// The samples of a block: signed 16-bit words, high byte first.
std::vector<int> Words(const std::string& block) {
    std::vector<int> words;
    for (std::size_t i = 0; i + 1 < block.size(); i += 2)
        words.push_back(static_cast<std::int16_t>((static_cast<std::uint8_t>(block[i]) << 8) |
                                                  static_cast<std::uint8_t>(block[i + 1])));
    return words;
}

int PeakToPeak(const std::vector<int>& words) {
    const auto [low, high] = std::ranges::minmax(words);
    return high - low;
}

bool IsStopped(Instrument& scope) { return scope.scpi().query("TRIGger:STATe?") == "STOP"; }

TEST(RemoteCommands, SetsReachTheScreenAndTheirQueriesReplyInTheStandardForms) {
    Instrument scope;
    ScpiClient& client = scope.scpi();
    client.set("TIMebase:SCALe 2.2E-3;:CHANnel2:DISPlay ON;SCALe 2;COUPling AC;:TRIGger:MODe NORMal");
    EXPECT_TRUE(scope.shows("2ms"));
    EXPECT_TRUE(scope.shows("2.00V"));

    const std::pair<const char*, const char*> replies[] = {
        {"TIMebase:SCALe?", "2.000E-03"},
        {"CHANnel2:SCALe?", "2.000E+00"},
        {"CHAN2:COUP?", "AC"},
        {"CHANnel2:DISPlay?", "ON"},
        {"TRIGger:MODe?", "NORMAL"},
        {"TRIGger:TYPe?", "EDGE"},
        {"ACQuire:POINts?", "10000"},
        {"TIMebase:MODe?", "MAIN"},
        {"DISPlay:GRATicule?", "FULL"},
        {"ACQuire:AVERage?", "4"},
        {"CHANnel1:PROBe:RATio?", "1.000E+00"},
    };
    for (const auto& [query, reply] : replies) EXPECT_EQ(client.query(query), reply) << query;

    // A choice replies the keyword that has its value, where the list has gaps too. Each view is left by its own key.
    for (const char* view : {"SPLIT", "MAIN", "WINDOW", "XY", "WINDOW", "SPLIT", "XY", "MAIN"}) {
        client.set(std::string("TIMebase:MODe ") + view);
        EXPECT_EQ(client.query("TIMebase:MODe?"), view);
    }
    // The FFT's full view is the main window, left for the zoom and back as without it.
    client.set("MATH:TYPe FFT;:MATH:DISPlay ON");
    for (const char* view : {"MAIN", "WINDOW", "MAIN"}) {
        EXPECT_EQ(client.errorOf(std::string("TIMebase:MODe ") + view), 0) << view;
        EXPECT_EQ(client.query("TIMebase:MODe?"), view);
    }
    client.set("MATH:DISPlay OFF");
    for (const char* type : {"DELAY", "EDGE", "PULSEWIDTH", "VIDEO", "RUNT", "RISEFALL", "EDGE"}) {
        client.set(std::string("TRIGger:TYPe ") + type);
        EXPECT_EQ(client.query("TRIGger:TYPe?"), type);
    }
    EXPECT_EQ(client.errorOf("TRIGger:TYPe LOGic"), -221);  // no logic analyzer module
    client.set("ACQuire:INTERpolation ET");
    EXPECT_EQ(client.query("ACQuire:INTERpolation?"), "ET");
    client.set("TIMebase:MODe WINDow");
    EXPECT_EQ(client.errorOf("ACQuire:INTERpolation SIN"), -221);  // the zoom window shows sinc only
    client.set("TIMebase:MODe MAIN;:TIMebase:SCALe 1E-4;POSition 2E-4");
    EXPECT_EQ(client.query("TIMebase:POSition?"), "2.000E-04");
    EXPECT_TRUE(scope.shows("200.000us"));
    client.set("TIMebase:MODe MAIN;:ACQuire:AVERage 5");
    EXPECT_EQ(client.query("ACQuire:AVERage?"), "4");
    client.set("ACQuire:AVERage 256");
    EXPECT_EQ(client.query("ACQ:AVER?"), "256");
    // A suffix left out is 1.
    client.set("MEASure:SOURce CH2");
    EXPECT_EQ(client.query("MEASure:SOURce1?"), "CH2");
    EXPECT_EQ(client.query("MEASure:SOURce?"), "CH2");
}

// Modes and types that no menu key of the command's own menu offers still get a reply, and high resolution is set.
TEST(RemoteCommands, HighResolutionIsTakenAndEveryTriggerTypeIsNamed) {
    Instrument scope;
    ScpiClient& client = scope.scpi();
    client.set("ACQuire:MODe HIRes");
    EXPECT_EQ(client.query("ACQuire:MODe?"), "HIRES");
    client.set("SYSTem:MODe ALT1;:HEADer OFF;:ACQuire:NUMAVg 16");
    EXPECT_EQ(client.query("ACQuire?"), "RUNSTOP;1;HIRES;16");
    client.set("TRIGger:A:TYPe TIMEOut;:SYSTem:MODe OSTRIVEL");
    EXPECT_EQ(client.query("TRIGger:TYPe?"), "TIMEOUT");
}

TEST(RemoteCommands, AChannelsLabelIsShownBesideItsTrace) {
    Instrument scope;
    std::filesystem::create_directories(scope.path("/home/dso/wave"));  // where the labels are kept
    ScpiClient& client = scope.scpi();
    client.set("CHANnel2:DISPlay ON;LABel \"PROBE2\"");
    EXPECT_EQ(client.query("CHANnel2:LABel:DISPlay?"), "OFF");
    scope.texts();
    client.set("CHANnel2:LABel:DISPlay ON");
    EXPECT_TRUE(scope.shows("PROBE2"));
    EXPECT_EQ(client.query("CHANnel2:LABel:DISPlay?"), "ON");
    // A new text replaces the shown one at once, and math's label is kept in the same file, as its last record.
    scope.texts();
    client.set("CHANnel2:LABel \"SDA\"");
    EXPECT_TRUE(scope.shows("SDA"));
    client.set("MATH:LABel \"SUM\"");
    EXPECT_EQ(client.query("MATH:LABel?"), "SUM");
    EXPECT_EQ(client.errorOf("MATH:LABel \"NINECHARS\""), -222);
    std::ifstream stream(scope.path("/home/dso/wave/LabelName.txt"), std::ios::binary);
    const std::string file((std::istreambuf_iterator<char>(stream)), std::istreambuf_iterator<char>());
    ASSERT_EQ(file.size(), 29u * 24u);
    EXPECT_EQ(file.substr(24, 4), std::string("SDA\0", 4));
    EXPECT_EQ(file.substr(28 * 24, 4), std::string("SUM\0", 4));
    EXPECT_EQ(file[28 * 24 + 20], 3);
    client.set("CHANnel2:LABel:DISPlay OFF");
    EXPECT_EQ(client.query("CHANnel2:LABel:DISPlay?"), "OFF");
}

TEST(RemoteCommands, RefusalsGetTheirStandardErrors) {
    Instrument scope({.channels = 2});
    ScpiClient& client = scope.scpi();
    const std::pair<const char*, int> cases[] = {
        {"CHANnel3:SCALe 1", -300},
        {"CHANnel3:SCALe?", -300},
        {"TRIGger:SOURce CH4", -300},
        {"TIMebase:WINDow:SCALe 1E-6", -221},  // no zoom window
        {"TRIGger:PULSe:TIMe 1E-6", -221},     // an edge trigger has no pulse time
        {"DISPlay:INTensity:GRATicule 5", -222},
        {"ACQuire:POINts 12345", -222},
        {"TRIGger:HOLDoff 11", -222},
        {"CHANnel1:LABel \"NINECHARS\"", -222},
        {"CHANnel1:COUPling SIDEWAYS", -224},
        {"ACQuire:MEMory?", -114},  // the channel must be named
        {"CHANnel5:SCALe 1", -114},
        {"SA:RBW 5e4", -222},            // above a thousandth of the 25 MHz span
        {"CHANnel1:BWLimit 1e8", -222},  // the 70 MHz model offers the 20 MHz limit only
        {"CHANnel1:BWLimit 1e7", -222},
    };
    for (const auto& [line, error] : cases) EXPECT_EQ(client.errorOf(line), error) << line;
    EXPECT_EQ(client.query("CHANnel1:SCALe?"), "1.000E-01");
    EXPECT_EQ(client.query("CHANnel1:BWLimit?"), "FULL");
    EXPECT_EQ(client.errorOf("CHANnel1:BWLimit 2e7"), 0);
    EXPECT_EQ(client.query("CHANnel1:BWLimit?"), "2.000E+07");
}

// The cut-offs of the filter menu's channel stay within 1 Hz, the other cut-off and 0.495 of the sample rate; a
// cut-off that the type does not use is refused and left as it was.
TEST(RemoteCommands, FilterCutOffsKeepTheirLimits) {
    Instrument scope({.channels = 2});
    ScpiClient& client = scope.scpi();
    EXPECT_EQ(client.errorOf("ACQuire:FILTer:SOURce CH3"), -310);
    client.set("ACQuire:FILTer:SOURce CH2;TYPe LOWPass;FREQuency:UPPER DEFault");
    EXPECT_EQ(client.query("ACQuire:FILTer:SOURce?"), "CH2");
    EXPECT_EQ(client.query("ACQuire:FILTer:FREQuency:UPPER?"), "4.950000E+07") << "at 100 MSa/s";
    client.set("ACQuire:FILTer:TYPe HIGHPass");
    EXPECT_EQ(client.errorOf("ACQuire:FILTer:FREQuency:UPPER 1E6"), -222);
    EXPECT_EQ(client.query("ACQuire:FILTer:FREQuency:UPPER?"), "4.950000E+07");
    client.set("ACQuire:FILTer:TYPe BANDPass;FREQuency:UPPER 2E7;LOWER 9E9");
    EXPECT_EQ(client.query("ACQuire:FILTer:FREQuency:LOWER?"), "2.000000E+07") << "not above the upper cut-off";
    client.set("ACQuire:FILTer:FREQuency:LOWER 1E-3");
    EXPECT_EQ(client.query("ACQuire:FILTer:FREQuency:LOWER?"), "1.000000E+00");
    // A band above what a slower sample rate allows: the upper limit wins where the two limits cross.
    client.set("ACQuire:FILTer:FREQuency:LOWER 2E7;:TIMebase:SCALe 1E-3");
    client.set("ACQuire:FILTer:FREQuency:UPPER 9E9");
    const auto upper = client.number("ACQuire:FILTer:FREQuency:UPPER?");
    EXPECT_LT(upper, 2e7);
    EXPECT_LE(client.number("ACQuire:FILTer:FREQuency:LOWER?"), upper);
    EXPECT_EQ(client.query("SYSTem:ERRor?"), "+0, \"No error.\"");
}

// A slower time base pulls every channel's cut-off under its new limit, also while the filter menu of another channel
// is open; and a filter that cannot be switched on says so.
TEST(RemoteCommands, EveryFilterFollowsTheSampleRate) {
    Instrument scope;
    ScpiClient& client = scope.scpi();
    client.set("ACQuire:FILTer:SOURce CH2;TYPe LOWPass;FREQuency:UPPER DEFault;:ACQuire:FILTer:SOURce CH1");
    constexpr int DigitalFilterEntry = 5;  // of the application list, as the panel reaches it
    scope.press("app bmenu1");
    for (int step = 0; step < DigitalFilterEntry; ++step) scope.turn("variable", -1);
    scope.press("select select");
    ASSERT_TRUE(scope.shows("Go Back"));
    scope.press("bmenu1");  // the filter menu of CH1
    client.set("TIMebase:SCALe 1E-3");
    client.set("ACQuire:FILTer:SOURce CH2");
    EXPECT_LT(client.number("ACQuire:FILTer:FREQuency:UPPER?"), 4.95e7);

    client.set("ACQuire:MODe AVERage");
    EXPECT_EQ(client.errorOf("ACQuire:FILTer ON"), -221);
    EXPECT_EQ(client.query("ACQuire:FILTer?"), "OFF");
}

// The zoom window at its finest scale, stepped further by a command that counts the main scale's steps.
TEST(RemoteCommands, AScaleCommandInTheZoomViewComesToAnEnd) {
    Instrument scope({.channels = 2});
    ScpiClient& client = scope.scpi();
    for (const char* line :
         {"ACQuire:POINts 10000000", "TIMebase:SCALe 1E-4", "ZOOm:STATE ON", "TIMebase:WINDow:SCALe 1E-9"})
        client.set(line);
    scope.press("bmenu1");  // a key, so that the horizontal knobs act on the zoom window
    client.set("MATH:HORizontal:SCAle 1E-6");
    EXPECT_EQ(client.query("TIMebase:WINDow:SCALe?"), "1.000E-09");
}

TEST(RemoteCommands, ARollingTraceRefusesANewTriggerLevelButTellsItsOwn) {
    Instrument scope;
    ScpiClient& client = scope.scpi();
    client.set("TRIGger:LEVel 0.05;:TIMebase:SCALe 0.1");
    ASSERT_TRUE(scope.shows("Roll"));
    EXPECT_EQ(client.errorOf("TRIGger:LEVel 0.1"), -221);
    EXPECT_EQ(client.query("TRIGger:LEVel?"), "5.000E-02");
    EXPECT_EQ(std::stoi(client.query("SYSTem:ERRor?")), 0);
}

// The trigger frequency query replies the counter's readout as the counter box shows it.
TEST(RemoteCommands, TheTriggerFrequencyIsTheCountersReadout) {
    Instrument scope({.script = {"signal CH1 sine freq=1e3 vpp=2"}});
    std::string reply;
    ASSERT_TRUE(Eventually([&] { return (reply = scope.scpi().query("TRIGger:FREQuency?")) == "1.00000kHz"; }))
        << reply;
    EXPECT_TRUE(scope.shows("1.00000kHz"));
    scope.sim("signal CH1 off");
    EXPECT_TRUE(Eventually([&] { return scope.scpi().query("TRIGger:FREQuency?") == "<2Hz"; }));
}

TEST(RemoteCommands, TheRecordCarriesTheSignalAndItsHeader) {
    Instrument scope({.script = {"signal CH1 square freq=1e4 vpp=1"}});
    ScpiClient& client = scope.scpi();
    client.set("CHANnel1:SCALe 0.2;:TIMebase:SCALe 1E-4;:TRIGger:MODe NORMal;:SINGle");
    ASSERT_TRUE(Eventually([&] { return IsStopped(scope); }));

    std::string header;
    client.write("*IDN?;:ACQuire1:MEMory?");
    const std::vector<int> words = Words(client.readBlock(&header));
    EXPECT_THAT(header, StartsWith("Ostrivel,"));
    EXPECT_THAT(header, HasSubstr(";Format,5.0K;Display,1;Memory Length,10000;"));
    EXPECT_THAT(header, HasSubstr("Source,CH1;"));
    EXPECT_THAT(header, HasSubstr("Vertical Scale,2.000E-01;"));
    EXPECT_THAT(header, HasSubstr("Sampling Period,1.000E-07;"));
    EXPECT_THAT(header, testing::EndsWith("Waveform Data;\n"));
    ASSERT_EQ(words.size(), 10000u);
    // 1 V at 0.2 V a division is five divisions of 25 codes, around 0 V.
    EXPECT_NEAR(PeakToPeak(words), 125, 6);
    EXPECT_NEAR(std::ranges::max(words) + std::ranges::min(words), 0, 6);

    client.set("HEADer OFF");
    client.write("ACQuire1:MEMory?");
    EXPECT_EQ(Words(client.readBlock(&header)), words);
    EXPECT_EQ(header, "");
    EXPECT_EQ(client.errorOf("ACQuire2:MEMory?"), -221);  // CH2 is off
}

// A query either replies or queues an error: one whose guard or state leaves it nothing to say queues -221, and one
// whose guard names another cause keeps that cause.
TEST(RemoteCommands, AQueryWithNothingToReplyQueuesAnErrorInsteadOfLeavingItsClientWaiting) {
    Instrument scope;
    ScpiClient& client = scope.scpi();
    const struct {
        const char* query;
        int error;
    } cases[] = {
        {"SEGMents:MEASure:STATe?", -221},  // a query with no value at all
        {"SEGMents:MEASure:MODe?", -221},   // its guard: segmented memory is off
        {"TEMPlate:MODe?", -221},           // the Go/No-Go application is not running
        {"LISTer:DISPlay?", -221},          // accepted and ignored
        {"D1:DISPlay?", -240},              // no logic probe: its guard's own error
        {"CH2:DISP?", -113},                // CH is no form of CHANnel
    };
    for (const auto& c : cases) {
        client.write("*CLS");
        client.write(c.query);
        EXPECT_EQ(client.query("*OPC?"), "1") << c.query << " replied";
        EXPECT_EQ(std::stoi(client.query("SYSTem:ERRor?")), c.error) << c.query;
    }
    client.set("SEGMents:STATe ON");
    client.write("*CLS");
    client.write("SEGMents:MEASure:MODe?");  // still running
    EXPECT_EQ(client.query("*OPC?"), "1");
    EXPECT_EQ(std::stoi(client.query("SYSTem:ERRor?")), -221);
}

TEST(RemoteCommands, TheLongestRecordStopsARunningScopeWhileItIsReadAndLeavesAStoppedOneStopped) {
    Instrument scope({.script = {"signal CH1 sine freq=1e3 vpp=2"}});
    ScpiClient& client = scope.scpi();
    client.set("CHANnel1:SCALe 0.5;:TIMebase:SCALe 1E-3;:ACQuire:POINts 10000000;:HEADer OFF");
    client.write("ACQuire1:MEMory?");
    const std::vector<int> running = Words(client.readBlock());
    ASSERT_EQ(running.size(), 10'000'000u);
    EXPECT_NEAR(PeakToPeak(running), 100, 6);
    // Its line ends once, as soon as the block is whole; the next command finds the scope running again.
    EXPECT_EQ(client.query("*OPC?"), "1");
    EXPECT_FALSE(IsStopped(scope));

    client.set("STOP");
    client.write("ACQuire1:MEMory?");
    const std::string first = client.readBlock();
    EXPECT_TRUE(IsStopped(scope));
    client.write("ACQuire1:MEMory?");
    EXPECT_EQ(client.readBlock(), first);

    // A block leaves while it is made; the replies after it in the same message still follow it on its line.
    client.write("ACQuire1:MEMory?;*IDN?");
    const std::string block = "#8" + std::to_string(first.size()) + first;
    EXPECT_EQ(client.readBytes(block.size()), block);
    EXPECT_THAT(client.readLine(), StartsWith(";Ostrivel,"));
}

TEST(RemoteCommands, AClientThatDoesNotReadItsRecordHoldsUpNobody) {
    Instrument scope({.script = {"signal CH1 sine freq=1e3 vpp=2"}});
    ScpiClient& slow = scope.scpi();
    slow.set("CHANnel1:SCALe 0.5;:TIMebase:SCALe 1E-3;:ACQuire:POINts 10000000;:HEADer OFF");
    slow.write("ACQuire1:MEMory?");  // waits for the first record of that length
    slow.readBlock();
    slow.set("STOP");
    slow.write("ACQuire1:MEMory?");

    ScpiClient other(scope.scpiPort());
    other.set("CHANnel1:SCALe 1");
    EXPECT_EQ(other.query("CHANnel1:SCALe?"), "1.000E+00");
    scope.press("runstop");
    EXPECT_TRUE(Eventually([&] { return other.query("TRIGger:STATe?") != "STOP"; }));

    // The reply arrives whole: the record as it was when the command ran, before the other client started the scope.
    const std::vector<int> record = Words(slow.readBlock());
    ASSERT_EQ(record.size(), 10'000'000u);
    EXPECT_NEAR(PeakToPeak(record), 100, 6);
    EXPECT_EQ(slow.query("SYSTem:ERRor?"), "+0, \"No error.\"");
}

}  // namespace

namespace {

// The settings that the learn string must bring back, as the queries that read them.
constexpr std::array LearntSettings{
    "CHANnel1:SCALe?",  "CHANnel2:DISPlay?", "CHANnel2:POSition?",    "TIMebase:SCALe?",    "TRIGger:EDGE:SLOPe?",
    "MEASure:SOURce1?", "MATH:DUAL:SCALe?",  "MATH:DUAL:OPERator?",   "DISPlay:GRATicule?", "ACQuire:POINts?",
    "AWG1:FUNCtion?",   "AWG2:FUNCtion?",    "AWG2:PULSe:DUTYcycle?",
};

std::vector<std::string> Replies(ScpiClient& client) {
    std::vector<std::string> replies;
    for (const char* query : LearntSettings) replies.push_back(client.query(query));
    return replies;
}

TEST(RemoteCommands, TheLearnStringSentBackAfterAResetBringsTheSetupAndTheScreenBack) {
    Instrument scope;
    ScpiClient& client = scope.scpi();
    client.set(
        ":CHANnel2:DISPlay ON;:CHANnel1:SCALe 0.2;:TIMebase:SCALe 1e-4;:TRIGger:EDGE:SLOPe FALL;"
        ":CHANnel2:POSition 1.5;:MEASure:SOURce1 CH2;:MATH:DUAL:OPERator MINUS;:MATH:DUAL:SCALe 0.5;"
        ":DISPlay:GRATicule GRID;:ACQuire:POINts 100000;:AWG1:FUNCtion RAMP;:AWG2:FUNCtion PULSe;"
        // the generator's default duty cycle lies below the least that its frequency allows: a set cannot give it
        ":AWG1:PULSe:DUTYcycle 20;:AWG2:PULSe:DUTYcycle 30");
    client.query("*OPC?");
    const std::vector<std::string> before = Replies(client);
    const std::string learnt = client.query("*LRN?");
    EXPECT_THAT(learnt, HasSubstr(":CHANNEL1:SCALE 2.000E-01;"));
    EXPECT_THAT(learnt, testing::Not(HasSubstr("ETHERNET")));  // neither the links nor their secrets

    const auto statusStrip = [&] { return scope.screenshot().crop(0, 440, 800, 40); };
    const Picture shown = statusStrip();
    client.set("*RST");
    client.query("*OPC?");
    EXPECT_NE(Replies(client), before);
    client.set(learnt);
    client.query("*OPC?");
    EXPECT_EQ(Replies(client), before);
    EXPECT_EQ(client.query("*LRN?"), learnt);
    EXPECT_TRUE(Eventually([&] { return statusStrip() == shown; }));
}

// With the options set away from their defaults the string still goes back whole: a digital row written "3.00 DIV",
// the rows of channels that are off, which no set moves, and the power-on duty cycle that the generator's frequency
// does not allow are no reason for an error that would drop the rest.
TEST(RemoteCommands, TheLearnStringOfEveryOptionGoesBackWhole) {
    Instrument scope({.script = {"probe insert 16"}});
    ScpiClient& client = scope.scpi();
    client.set(
        ":D0:DISPlay ON;:D3:DISPlay ON;:DISPlay:DIGital:HEIght LARGE;:D3:POSition 3;:DIGital:GROUP1:THReshold 2.5;"
        ":BUS1:STATe ON;:BUS1:TYPe UART;:BUS1:UART:BITRate 19200;:CURSor:SOURce LOGic;"
        ":AWG1:FUNCtion SQUAre;:AWG1:FREQuency 2500;:AWG1:OUTPut:STATe ON;:DMM:STATe ON;:DMM:MODe DCV;"
        ":DATALOG:INTerval 5;:MASK:VIOLation STOP");
    client.query("*OPC?");
    const std::string learnt = client.query("*LRN?");
    EXPECT_THAT(learnt, HasSubstr(":D3:POSITION 3.00 DIV;"));
    EXPECT_THAT(learnt, testing::Not(HasSubstr(":D5:POSITION")));
    client.set("*RST");
    client.query("*OPC?");
    EXPECT_NE(client.query("*LRN?"), learnt);
    client.set(learnt);
    EXPECT_EQ(client.query("SYSTem:ERRor?"), "+0, \"No error.\"");
    EXPECT_EQ(client.query("*LRN?"), learnt);
    EXPECT_EQ(client.query("D3:POSition?"), "3.00 DIV");
    EXPECT_EQ(client.query("BUS1:UART:BITRate?"), "19200");
}

}  // namespace

// The zoom view holds an average to a shorter record, except while the board reads the whole record beside the zoom
// window's readout and the acquisition runs; a stopped one is held.
TEST(RemoteCommands, TheZoomViewHoldsAnAverageToAShorterRecordOnlyWhenStopped) {
    struct Case {
        const char* run;
        double points;
    };
    for (const Case& c : {Case{"RUN", 1e6}, Case{"STOP", 1e5}}) {
        Instrument scope;
        ScpiClient& client = scope.scpi();
        client.set("ACQuire:MODe AVERage;POINts 1000000");
        client.set(c.run);
        client.set("TIMebase:MODe WINDow");
        EXPECT_EQ(client.query("TIMebase:MODe?"), "WINDOW") << c.run;
        EXPECT_EQ(client.number("ACQuire:POINts?"), c.points) << c.run;
    }
}

// A record length that the math, averaging, segmented memory or the zoom view rule out is taken and lowered to what
// they allow; a stopped record keeps its length.
TEST(RemoteCommands, ARecordLengthRuledOutIsTakenAndLowered) {
    struct Case {
        const char* setup;
        const char* points;
        double lowered;
    };
    const Case cases[] = {
        {"MATH:TYPe FFT;DISPlay ON", "10000000", 1e6},
        {"ACQuire:MODe AVERage", "10000000", 1e6},
        {"SEGMents:STATe ON", "10000000", 1e6},
        {"ACQuire:POINts 100000;:TIMebase:MODe WINDow", "1000", 1e4},
    };
    for (const Case& c : cases) {
        Instrument scope;
        ScpiClient& client = scope.scpi();
        client.set(c.setup);
        EXPECT_EQ(client.errorOf(std::string("ACQuire:POINts ") + c.points), 0) << c.setup;
        EXPECT_EQ(client.number("ACQuire:POINts?"), c.lowered) << c.setup;
    }
    Instrument scope;
    ScpiClient& client = scope.scpi();
    client.set("STOP");
    EXPECT_EQ(client.errorOf("ACQuire:POINts 100000"), -221) << "a stopped record keeps its length";
}
