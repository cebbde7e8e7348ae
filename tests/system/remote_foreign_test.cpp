// Other instruments' commands, which programs written for them send, on the running program.
#include <gmock/gmock.h>

#include <fstream>

#include "system/instrument.h"

namespace {

// Each test has an instrument of its own and a client on its remote port, which picks its command set first.
class RemoteForeignCommands : public testing::Test {
protected:
    Instrument scope;
    ScpiClient& client = scope.scpi();
};

TEST_F(RemoteForeignCommands, MapTheirValuesOntoTheInstrumentsSteps) {
    client.set("SYSTem:MODe ALT1");
    const std::pair<const char*, const char*> cases[][2] = {
        {{"ACQuire:NUMAVg 3", "4"}, {"ACQuire:NUMAVg 1", "2"}},
        {{"ACQuire:NUMAVg 5", "4"}, {"ACQuire:NUMAVg 1000", "256"}},
        {{"HORizontal:SECdiv 4.5E-6", "5.000000e-06"}, {"HORizontal:MAIn:SCAle 3E-6", "2.000000e-06"}},
        {{"CHannel1:VOLts 0.3", "5.000E-01"}, {"CHannel1:VOLts 0.15", "1.000E-01"}},
        {{"CHannel1:VOLTs 0.2", "2.000E-01"}, {"CHannel1:SCAle 20", "1.000E+01"}},
        {{"CHannel2:POSition 1.5", "1.480e+00"}, {"CHannel2:POSition -0.01", "0.000e+00"}},
    };
    const auto queryOf = [](std::string command) { return command.substr(0, command.find(' ')) + "?"; };
    for (const auto& pair : cases) {
        for (const auto& [command, reply] : pair) {
            client.set(command);
            EXPECT_EQ(client.query(queryOf(command)), reply) << command;
        }
    }
    EXPECT_EQ(client.query("CHANnel1:SCALe?"), "1.000E+01");  // the same setting, in the instrument's own words
    EXPECT_TRUE(scope.shows("10.0V"));
    // The value is at the probe's tip, and a channel that is off comes on for it, stepped there from a far scale.
    client.set("CHANnel3:DISPlay OFF;:CHANnel3:PROBe:RATio 10;:CHANnel3:SCALe 0.005;:CHannel3:VOLts 5");
    EXPECT_EQ(client.query("CHANnel3:DISPlay?"), "ON");
    EXPECT_EQ(client.query("CHannel3:VOLts?"), "5.000E+00");
    // The position in divisions does not depend on the scale that it is read at.
    client.set("CHannel3:POSition -2.5");
    EXPECT_EQ(client.query("CHannel3:POSition?"), "-2.480e+00");
    client.set("CHannel3:VOLts 20");
    EXPECT_EQ(client.query("CHannel3:POSition?"), "-2.480e+00");

    client.set("HORizontal:SECdiv 1E-3;:TRIGger:MAIn:HOLDOff:VALue 1");
    EXPECT_EQ(client.query("TRIGger:HOLDoff?"), "1.000E-01");
    EXPECT_EQ(client.query("TRIGger:MAIn:HOLDOff:VALue?"), "1.000e+00");
    EXPECT_EQ(client.errorOf("TRIGger:MAIn:HOLDOff:VALue 101"), -222);
    EXPECT_EQ(client.query("ACQuire1:NUMAVg?;*OPC?"), "1");  // with a suffix it is not theirs and does nothing

    // In the split layout the timebase is the picked window's, as the knob's.
    client.set("TIMebase:MODe SPLIT;:HORizontal:SECdiv 2E-3");
    EXPECT_EQ(client.query("HORizontal:SECdiv?"), "2.000000e-03");
    EXPECT_EQ(client.query("MATH:HORizontal:SCAle?"), "2.000000E-03");  // the math of that window's time base
    client.set("MATH:HORizontal:SCAle 5E-3");
    EXPECT_EQ(client.query("HORizontal:SECdiv?"), "5.000000e-03");
    client.set("TIMebase:MODe MAIN");
    EXPECT_EQ(client.query("HORizontal:SECdiv?"), "1.000000e-03");
    // The nearer step of the TIME/DIV knob's, the slower one of two as near, taken a knob step at a time.
    const std::pair<const char*, const char*> nearest[] = {
        {"3E-3", "2.000000E-03"}, {"4E-3", "5.000000E-03"}, {"1E-5", "1.000000E-05"}, {"1E-3", "1.000000E-03"}};
    for (const auto& [value, reply] : nearest) {
        client.set(std::string("MATH:HORizontal:SCAle ") + value);
        EXPECT_EQ(client.query("MATH:HORizontal:SCAle?"), reply) << value;
    }

    // A step that the view does not allow is not taken at all, and is refused: the XY display goes no faster than
    // 200 ns.
    EXPECT_EQ(client.errorOf("DISPlay:FORMat XY;:HORizontal:SECdiv 1E-9"), -221);
    EXPECT_EQ(client.query("HORizontal:SECdiv?"), "1.000000e-03");
    client.set("HORizontal:SECdiv 2E-7");
    EXPECT_EQ(client.query("HORizontal:SECdiv?"), "2.000000e-07");
    client.set("HORizontal:SECdiv 1E-3;:DISPlay:FORMat YT");

    client.set("SELect:CHannel3 ON");
    EXPECT_EQ(client.query("CHANnel3:DISPlay?"), "ON");
    client.set("SELect:CHannel3 OFF");
    EXPECT_EQ(client.query("CHANnel3:DISPlay?"), "OFF");

    // 100 hundreds of divisions of 1 s ask for 10^4 s: the trigger holds off 10 s at the most.
    client.set("HORizontal:SECdiv 1;:TRIGger:MAIn:HOLDOff:VALue 100");
    EXPECT_EQ(client.query("TRIGger:HOLDoff?"), "1.000E+01");
}

TEST_F(RemoteForeignCommands, TheBandwidthRepliesInTheWordsOfTheCommandSetInForce) {
    client.set("SYSTem:MODe ALT1;:CHannel1:BANdwidth TWEnty");
    EXPECT_EQ(client.query("CHannel1:BANdwidth?"), "Twenty");
    client.set("HEADer ON");
    EXPECT_EQ(client.query("CHannel1:BANdwidth?"), "CH1:BANDWIDTH TWENTY");
    client.set("VERBose OFF");
    EXPECT_EQ(client.query("CHannel1:BANdwidth?"), "CH1:BAN TWENTY");
    client.set("VERBose ON;:HEADer OFF;:SYSTem:MODe ALT2;:CHannel1:BANdwidth FULl");
    EXPECT_EQ(client.query("CHannel1:BANdwidth?"), "OFF");
    client.set("SYSTem:MODe OSTRIVEL");
    EXPECT_EQ(client.errorOf("CHannel1:BANdwidth?"), -100);
    EXPECT_EQ(Instrument({.channels = 2}).scpi().errorOf("CHannel3:BANdwidth?"), -300);
}

TEST_F(RemoteForeignCommands, TheViewSingleSequenceAndPanelKeysWorkAsTheKeysDo) {
    client.set("SYSTem:MODe ALT2;:HEADer OFF;:DISPlay:FORMat XY");
    EXPECT_EQ(client.query("TIMebase:MODe?"), "XY");
    EXPECT_EQ(client.query("DISPlay:XY?"), "TRIGGER");
    client.set("ZOOm:STATE ON");
    EXPECT_EQ(client.query("TIMebase:MODe?"), "WINDOW");
    client.set("ZOOm:STATE OFF");
    EXPECT_EQ(client.query("DISPlay:FORMat?"), "YT");
    EXPECT_EQ(client.errorOf("DISPlay:FORMat SPLit"), -114);

    // The normal sweep is remembered beside the armed single sequence; neither hides the other.
    client.set("TRIGger:MODe NORMal");
    EXPECT_EQ(client.query("ACQuire:STOPAfter?"), "RUNSTOP");
    client.set("ACQuire:STOPAfter SEQuence");
    EXPECT_EQ(client.query("ACQuire:STOPAfter?"), "SEQUENCE");
    client.set("VERBose OFF");
    EXPECT_EQ(client.query("ACQuire:STOPAfter?"), "SEQ");
    client.set("VERBose ON;:ACQuire:STOPAfter RUNSTop");
    EXPECT_EQ(client.query("ACQuire:STOPAfter?"), "RUNSTOP");
    EXPECT_TRUE(Eventually([&] { return client.query("TRIGger:STATe?") != "STOP"; }));

    client.set("FPAnel:PRESS CH2");
    EXPECT_EQ(client.query("CHANnel2:DISPlay?"), "ON");
    client.set("TRIGger:A:TYPe RUNT");
    EXPECT_EQ(client.query("TRIGger:TYPe?"), "RUNT");
    EXPECT_EQ(client.errorOf("TRIGger:A:TYPe SETHold"), -221);
    EXPECT_EQ(client.errorOf("TRIGger:A:TYPe LOGIc"), -240);  // no logic analyzer module
    // The delayed trigger is refused while a digital channel is on, whichever command asks for it.
    Instrument withProbe({.script = {"probe insert 8"}});
    ScpiClient& probed = withProbe.scpi();
    ASSERT_TRUE(Eventually([&] { return probed.query("OPTION:LA?").starts_with("Mivra,8"); }));
    probed.set("SYSTem:MODe ALT2;:D0:DISPlay ON");
    EXPECT_EQ(probed.errorOf("TRIGger:A:TYPe DELay"), -221);
    EXPECT_EQ(probed.errorOf("TRIGger:B:STATE ON"), -221);
    probed.set("D0:DISPlay OFF;:TRIGger:B:STATE ON");
    EXPECT_EQ(probed.query("TRIGger:A:TYPe?"), "DELAY");
    // A digital source has no level: a set leaves it so, and the query replies an empty text.
    probed.set("TRIGger:A:TYPe EDGe;:TRIGger:SOURce D0");
    EXPECT_EQ(probed.errorOf("TRIGger:B:LEVel 0.5"), 0);
    EXPECT_EQ(probed.query("TRIGger:B:LEVel?"), "");
    EXPECT_EQ(std::stoi(probed.query(":SYSTem:ERRor?")), 0);
    EXPECT_EQ(probed.query("TRIGger:SOURce?"), "D0");
    EXPECT_EQ(Instrument({.channels = 2}).scpi().errorOf("FPAnel:PRESS CH3"), -300);
}

// VERBose OFF shortens the choice replies of the second set as it does their headers.
TEST_F(RemoteForeignCommands, ChoiceRepliesAndHeadersTakeTheirLanguagesForms) {
    client.set("SYSTem:MODe ALT2;:HEADer OFF;:CURSor:FUNCtion HBArs;:CURSor:VBArs:UNIts Hz");
    client.set("TRIGger:A:PULse:CLAss SLEWRate;:MEASUrement:METHod HIStogram");
    const std::pair<const char*, const char*> replies[][2] = {
        {{"MEASUrement:METHod?", "HISTOGRAM"}, {"MEASUrement:METHod?", "HIS"}},
        {{"CURSor:FUNCtion?", "HBARS"}, {"CURSor:FUNCtion?", "HBA"}},
        {{"CURSor:VBArs:UNIts?", "HERTZ"}, {"CURSor:VBArs:UNIts?", "HER"}},
        {{"TRIGger:A:PULse:CLAss?", "RISEFALL"}, {"TRIGger:A:PULse:CLAss?", "RISEF"}},
        {{"TRIGger:A:TYPe?", "RISEFALL"}, {"TRIGger:A:TYPe?", "RISEF"}},
    };
    for (const auto& [longForm, shortForm] : replies) {
        client.set("VERBose ON");
        EXPECT_EQ(client.query(longForm.first), longForm.second);
        client.set("VERBose OFF");
        EXPECT_EQ(client.query(shortForm.first), shortForm.second);
    }
    // The delayed trigger's switch reports what stops it, and OFF leaves another type alone.
    client.set("VERBose ON;:TRIGger:B:STATE OFF");
    EXPECT_EQ(client.query("TRIGger:A:TYPe?"), "RISEFALL");
    client.set("TRIGger:A:TYPe EDGe;:TRIGger:B:STATE ON");
    EXPECT_EQ(client.query("TRIGger:B:STATE?"), "1");
    // From any other type too, through an edge trigger.
    for (const char* from : {"RISEFall", "PULSe"}) {
        client.set(std::string("TRIGger:A:TYPe ") + from);
        EXPECT_EQ(client.errorOf("TRIGger:B:STATE ON"), 0) << from;
        EXPECT_EQ(client.query("TRIGger:A:TYPe?"), "DELAY") << from;
    }
    client.set("TRIGger:A:TYPe PULSe");
    EXPECT_EQ(client.errorOf("TRIGger:A:TYPe DELay"), 0);
    EXPECT_EQ(client.query("TRIGger:B:STATE?"), "1");
    client.set("TRIGger:B:STATE OFF");
    EXPECT_EQ(client.query("TRIGger:A:TYPe?"), "EDGE");
    // Both levels of the runt trigger at once to a logic family's input thresholds.
    client.set("CHANnel1:SCALe 1;:TRIGger:TYPe RUNT;:TRIGger:A:PULse:RUNt:THReshold:BOTh TTL");
    EXPECT_EQ(client.query("TRIGger:HLEVel?") + " " + client.query("TRIGger:LLEVel?"), "2.000E+00 8.000E-01");
    client.set("TRIGger:A:PULse:SLEWRate:THReshold:BOTh ECL");
    EXPECT_EQ(client.query("TRIGger:HLEVel?") + " " + client.query("TRIGger:LLEVel?"), "-1.100E+00 -1.500E+00");
    // Their query forms exist and do nothing at all: no reply, and no error.
    for (const char* query : {"TRIGger:A:PULse:RUNt:THReshold:BOTh?", "TRIGger:A:PULse:SLEWRate:THReshold:BOTh?",
                              "DISPlay:PERSistence:CLEAR?", "FPAnel:PRESS?"}) {
        EXPECT_EQ(client.errorOf(query), 0) << query;
        EXPECT_EQ(client.query("TRIGger:HLEVel?"), "-1.100E+00") << query;
    }
    // Headers: their channel is "CH1", and the statistics of a slot name no slot.
    client.set("HEADer ON");
    EXPECT_EQ(client.query("CHannel1:VOLts?"), "CH1:VOLTS 1.000E+00");
    EXPECT_EQ(client.query("MEASUrement:MEAS3:MEAN?"), ":MEASUREMENT:MEAS:MEAN 9.9E+37");
    EXPECT_EQ(client.query("SELect:BUS1?"), ":SELECT:BUS1 0");
    // Decoding switched on here ends a trigger of each channel on its own.
    client.set("HEADer OFF;:TRIGger:A:TYPe EDGe;:TRIGger:ALTernate ON");
    ASSERT_EQ(client.query("TRIGger:ALTernate?"), "ON");
    client.set("SELect:BUS1 ON");
    EXPECT_EQ(client.query("BUS1:STATe?"), "ON");
    EXPECT_EQ(client.query("TRIGger:ALTernate?"), "OFF");
    // The switch takes one parameter: none, or more than one, is a parameter error that changes nothing.
    for (const char* wrong : {"SELect:BUS1", "SELect:BUS1 OFF,OFF", "SELect:BUS1 OFF,1,\"x\""}) {
        EXPECT_EQ(client.errorOf(wrong), -220) << wrong;
        EXPECT_EQ(client.query("BUS1:STATe?"), "ON") << wrong;
    }
}

// A unit is a keyword, matched as keywords are, or a unit text as the readouts write it, matched exactly.
TEST_F(RemoteForeignCommands, TheBarsTakeTheirUnitsAndPlacesInTheirLanguagesTerms) {
    client.set("SYSTem:MODe ALT2;:HEADer OFF;:CURSor:FUNCtion VBArs");
    const std::pair<const char*, const char*> units[] = {
        {"VBArs:UNIts HZ", "SECONDS"},      {"VBArs:UNIts Hz", "HERTZ"},  {"VBArs:UNIts seconds", "SECONDS"},
        {"VBArs:UNIts hz", "SECONDS"},      {"VBArs:UNIts HER", "HERTZ"}, {"VBArs:UNIts ms", "HERTZ"},
        {"VBArs:UNIts degrees", "DEGREES"}, {"HBArs:UNIts %", "PERCENT"}, {"HBArs:UNIts vv", "PERCENT"},
        {"HBArs:UNIts VV", "BASE"},
    };
    for (const auto& [command, unit] : units) {
        client.set(std::string("CURSor:") + command);
        const std::string bars = std::string(command).substr(0, 5);
        EXPECT_EQ(client.query("CURSor:" + bars + ":UNIts?"), unit) << command;
    }
    EXPECT_EQ(client.query("SYSTem:ERRor?"), "+0, \"No error.\"");

    // A time goes to the nearest point: 100 us a point, from the trigger point.
    client.set("CURSor:VBArs:UNIts SEConds;:TIMebase:SCALe 1E-2;:CURSor:VBArs:POSition1 1E-3");
    EXPECT_EQ(client.query("CURSor:VBArs:POSition1?"), "1.000E-03");
    client.set("CURSor:VBArs:POSition2 -2.06E-3");
    EXPECT_EQ(client.query("CURSor:VBArs:POSition2?"), "-2.100E-03");
    // A frequency of the FFT goes to the point at or below it: 5 kHz a point here.
    client.set("TIMebase:SCALe 1E-4;:MATH:DISPlay ON;:MATH:TYPe FFT;:MATH:FFT:SOURce CH1;:CURSor:SOURce MATH");
    client.set("CURSor:VBArs:POSition1 1.09E5");
    EXPECT_EQ(client.query("CURSor:VBArs:POSition1?"), "1.050E+05");
}

// Statistics switched on remotely show their table, in the measurement menu, as the front panel's key does.
TEST_F(RemoteForeignCommands, StatisticsComeUpWithTheirTable) {
    client.set("SYSTem:MODe ALT1");
    // Nothing is measured yet: the switch stays off, and the client is told so.
    EXPECT_EQ(client.errorOf("MEASUrement:STATIstics:MODe ON"), -221);
    EXPECT_EQ(client.query("MEASUrement:STATIstics:MODe?"), "OFF");
    client.set("MEASUrement:MEAS1:TYPe FREQuency;:MEASUrement:MEAS1:STATe ON;:MEASUrement:STATIstics:MODe ON");
    EXPECT_EQ(client.query("MEASUrement:STATIstics:MODe?"), "ON");
    EXPECT_TRUE(scope.shows("Std Dev"));
    client.set("MEASUrement:STATIstics:WEIghting 1");
    EXPECT_EQ(client.query("MEASUrement:STATIstics:WEIghting?"), "2");
}

// The ink saver is that of the screens the hardcopy key saves; the printer's stays as it was.
TEST_F(RemoteForeignCommands, TheInkSaverIsAFlagOfTheSavedScreen) {
    client.set("SYSTem:MODe ALT1");
    EXPECT_EQ(client.query("HARDCopy:INKSaver?"), "0");
    client.set("HARDcopy:INKSaver ON");
    EXPECT_EQ(client.query("HARDCopy:INKSaver?"), "1");
    client.set("SYSTem:MODe OSTRIVEL");
    EXPECT_EQ(client.query("HARDcopy:SAVEINKSaver?"), "ON");
    client.set("HARDcopy:PRINTINKSaver OFF");
    client.set("SYSTem:MODe ALT1");
    EXPECT_EQ(client.query("HARDCopy:INKSaver?"), "1");
}

// The DHCP switch starts from the file that keeps the LAN settings: static addresses written into it since it was
// read are the ones that switching DHCP off applies.
TEST_F(RemoteForeignCommands, TheDhcpSwitchStartsFromTheFileThatKeepsTheSettings) {
    client.set("SYSTem:MODe ALT1");
    std::ofstream(scope.path("/home/dso/netconf"), std::ios::app)
        << "NETWORKCONF_IPADDR=10.0.0.7\nNETWORKCONF_NETMASK=255.255.255.0\nNETWORKCONF_DHCP=0\n";
    client.set("ETHERnet:DHCPBOOTP ON");  // the file's own switch gives way to the command's
    EXPECT_EQ(client.query("ETHERnet:DHCPBOOTP?"), "1");
    client.set("ETHERnet:DHCPBOOTP OFF");
    EXPECT_EQ(client.query("ETHERnet:DHCPBOOTP?"), "0");
    EXPECT_THAT(scope.sim("network"), testing::HasSubstr("static address=10.0.0.7 netmask=255.255.255.0"));
}

// The math waveform's time position is the horizontal knob's: while the zoom window is shown it moves that window,
// and the main window stays.
TEST_F(RemoteForeignCommands, TheMathPositionMovesTheZoomWindowWhileItIsShown) {
    client.set("SYSTem:MODe ALT1;:HORizontal:SECdiv 1E-4;:ZOOm:STATE ON");
    client.set("MATH:HORizontal:POSition 2E-5");
    EXPECT_EQ(client.query("TIMebase:WINDow:POSition?"), "2.000E-05");
    EXPECT_EQ(client.query("MATH:HORizontal:POSition?"), "0.000E+00");  // the main window's
    client.set("ZOOm:STATE OFF;:MATH:HORizontal:POSition 1E-4");
    EXPECT_EQ(client.query("MATH:HORizontal:POSition?"), "1.000E-04");
}

TEST_F(RemoteForeignCommands, SelectShowsMathAndRefusesAnEmptyReference) {
    client.set("SYSTem:MODe ALT1;:SELect:MATH ON");
    EXPECT_EQ(client.query("SELect:MATH?"), "1");
    EXPECT_EQ(client.query("MATH:DISPlay?").back(), 'N');  // the own command set's view of the same flag: ON
    client.set("SELect:MATH OFF");
    EXPECT_EQ(client.query("SELect:MATH?"), "0");
    EXPECT_EQ(client.errorOf("SELect:REF2 ON"), -221);  // nothing saved in it
}

TEST_F(RemoteForeignCommands, LearnStringsTakeTheHeaderAndKeywordFormInForce) {
    client.set("SYSTem:MODe ALT1;:HEADer OFF;:ACQuire:MODe AVERage;AVERage 16;:STOP;:ACQuire:STOPAfter SEQuence");
    client.set("CHANnel1:SCALe 0.5;PROBe:RATio 10;:CHANnel1:INVert ON");
    // The single record that the sequence takes ends the run.
    EXPECT_TRUE(Eventually([&] { return client.query("ACQuire?") == "SEQUENCE;0;AVERAGE;16"; }));
    EXPECT_EQ(client.query("CHannel1?"), "5.000E+00;0.000E+00;DC;FULL;0.000E+00;MEG;1.000E+01;\"V\";1");
    client.set("HEADer ON;:VERBose OFF");
    EXPECT_EQ(client.query("ACQuire?"), ":ACQ:STOPA SEQ;STATE 0;MOD AVER;NUMAV 16");
    EXPECT_EQ(client.query("CHannel1?"),
              ":CH1:SCA 5.000E+00;POS 0.000E+00;COUP DC;BAN FUL;DESK 0.000E+00;IMP MEG;PRO "
              "1.000E+01;YUN \"V\";INV 1");
    EXPECT_EQ(client.errorOf("TRIGger:B:LEVel 0.5"), 0);
    EXPECT_EQ(client.query("TRIGger:B:LEVel?"), ":TRIG:B:LEV 5.000E-01");
    // Their set forms are accepted and do nothing.
    for (const char* set : {"ACQuire", "CHannel1", "CHannel1:IMPedance", "SA:LIST"}) {
        EXPECT_EQ(client.errorOf(set), 0) << set;
        EXPECT_EQ(client.query("ACQuire?"), ":ACQ:STOPA SEQ;STATE 0;MOD AVER;NUMAV 16") << set;
    }
}

// Their INVert turns the trace over and leaves the channel's trigger level as it was, unlike the channel menu's key.
TEST_F(RemoteForeignCommands, InvertLeavesTheTriggerLevel) {
    client.set("SYSTem:MODe ALT2;:HEADer OFF;:CHANnel1:SCALe 1;:TRIGger:B:LEVel 0.5");
    for (const auto& [set, level] : std::initializer_list<std::pair<const char*, const char*>>{
             {"CHannel1:INVert ON", "1"}, {"CHannel1:INVert ON", "1"}, {"CHannel1:INVert OFF", "0"}}) {
        client.set(set);
        EXPECT_EQ(client.query("CHannel1:INVert?"), level) << set;
        EXPECT_EQ(client.query("TRIGger:B:LEVel?"), "5.000E-01") << set;
    }
}

// A type they set is where the Others key starts: the edge type takes it back to the top of its list.
TEST_F(RemoteForeignCommands, TheOthersKeyFollowsTheTypeThatTheySet) {
    client.set("SYSTem:MODe ALT2;:HEADer OFF");
    scope.press("trigger bmenu1 rmenu5");  // the first of the Others list, runt
    scope.turn("variable", -1);            // down to the next, rise and fall
    ASSERT_TRUE(Eventually([&] { return client.query("TRIGger:A:TYPe?") == "RISEFALL"; }));
    client.set("TRIGger:A:TYPe EDGe");
    scope.press("trigger bmenu1 rmenu5");
    EXPECT_EQ(client.query("TRIGger:A:TYPe?"), "RUNT");
}

// Their type change is not the menu's: the alternate trigger stays on, and the delayed type follows any type, whose
// record comes back when the delay is left.
TEST_F(RemoteForeignCommands, TheirTypeChangeLeavesTheAlternateTrigger) {
    client.set("TRIGger:ALTernate ON;:SYSTem:MODe ALT2;:HEADer OFF");
    for (const auto& [set, type] :
         std::initializer_list<std::pair<const char*, const char*>>{{"TRIGger:A:TYPe TIMEOut", "TIMEOUT"},
                                                                    {"TRIGger:A:TYPe PULSe", "PULSE"},
                                                                    {"TRIGger:B:STATE ON", "DELAY"},
                                                                    {"TRIGger:A:TYPe RUNT", "RUNT"}}) {
        client.set(set);
        EXPECT_EQ(client.query("TRIGger:A:TYPe?"), type) << set;
    }
    client.set("SYSTem:MODe OSTRIVEL");
    EXPECT_EQ(client.query("TRIGger:ALTernate?"), "ON");
}

// DISPlay:XY knows only the XY display, and the XY readouts have no set form.
TEST_F(RemoteForeignCommands, DisplayXyOffLeavesOnlyTheXyDisplay) {
    client.set("SYSTem:MODe ALT2;:HEADer OFF;:ZOOm:STATE ON;:DISPlay:XY OFF");
    EXPECT_EQ(client.query("DISPlay:FORMat?"), "WINDOW");  // OFF leaves the XY display, and no other
    client.set("DISPlay:FORMat YT");
    EXPECT_EQ(client.query("DISPlay:FORMat?"), "YT");
    // The XY readouts have no set form: it is accepted, outside the XY display too.
    EXPECT_EQ(client.errorOf("CURSor:XY:RADIUS1"), 0);
    EXPECT_EQ(client.errorOf("CURSor:XY:RADIUS1?"), -221);
}

}  // namespace
