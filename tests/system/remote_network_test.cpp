// The LAN settings and the clock, set remotely on the running program.
#include <gmock/gmock.h>
#include <sys/stat.h>

#include <fstream>
#include <sstream>

#include "system/channel_trace.h"
#include "system/instrument.h"

namespace {

using testing::HasSubstr;
using testing::Not;

std::string ReadText(const std::string& path) {
    std::ifstream file(path);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

TEST(RemoteNetwork, StaticAddressesReachTheBoardAndTheFileThatKeepsThemIsTheOwnersAlone) {
    Instrument scope;
    ScpiClient& client = scope.scpi();
    EXPECT_EQ(client.query("ETHERnet:IPADDress?"), "192.0.2.10");  // from the bench's DHCP server
    client.set("ETHERnet:DHCP OFF;IPADDress \"10.0.0.5\";SUBNETMask 255.255.255.0;NAME bench-scope;PASSWord s3cret");
    EXPECT_EQ(client.query("ETHERnet:IPADDress?"), "10.0.0.5");
    EXPECT_EQ(client.query("ETHERnet:PASSWord?"), "********");
    EXPECT_THAT(scope.sim("network"), HasSubstr("static address=10.0.0.5 netmask=255.255.255.0 gateway= dns= "
                                                "host=bench-scope"));

    const std::pair<const char*, int> refusals[] = {
        {"ETHERnet:IPADDress 10.0.0.256", -221}, {"ETHERnet:GATEWay 10.0.0", -221},
        {"ETHERnet:NAME \"two words\"", -224},   {"ETHERnet:NAME \"a\tb\"", -224},
        {"ETHERnet:PASSWord \"x,y\"", -224},     {"ETHERnet:NAME sixteen-letters1", -222},
        {"ETHERnet:HOSTName other", -221},
    };
    for (const auto& [line, error] : refusals) EXPECT_EQ(client.errorOf(line), error) << line;
    EXPECT_EQ(client.query("ETHERnet:IPADDress?"), "10.0.0.5");
    EXPECT_EQ(client.query("ETHERnet:HOSTName?"), "bench-scope");

    struct stat info {};
    ASSERT_EQ(::stat(scope.path("/home/dso/netconf").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    EXPECT_THAT(ReadText(scope.path("/home/dso/netconf")), HasSubstr("NETWORKCONF_IPADDR=10.0.0.5\n"));
    EXPECT_THAT(scope.console(), Not(HasSubstr("s3cret")));

    // The settings outlast a power cycle.
    scope.stop();
    scope.start();
    EXPECT_EQ(scope.scpi().query("ETHERnet:IPADDress?"), "10.0.0.5");
    EXPECT_EQ(scope.scpi().query("ETHERnet:DHCP?"), "OFF");
}

TEST(RemoteNetwork, TheDateSetsTheClockAndBadDatesLeaveItAlone) {
    Instrument scope;
    ScpiClient& client = scope.scpi();
    client.set("DATE 20240229235950");
    EXPECT_TRUE(scope.shows("29 Feb 2024 23:59:5"));  // the command's seconds are kept
    client.set("DATE 20240100120000");                // day 0 is the last of the month before
    EXPECT_TRUE(scope.shows("31 Dec 2023 12:0"));

    for (const char* date : {"DATE 2024022923", "DATE 20241301000000", "DATE 20240132000000", "DATE 20240101240000",
                             "DATE 2024010112x000", "DATE 2024-1-1 12:00:00", "DATE?"})
        EXPECT_EQ(client.errorOf(date), -222) << date;
    scope.texts();
    EXPECT_FALSE(scope.shows("2024", 2s));
}

TEST(RemoteNetwork, TheSocketPortIsHeldInRangeAndKept) {
    Instrument scope;
    scope.scpi().write("SOCKETServer:PORT 80.7");
    EXPECT_TRUE(Eventually(
        [&] { return ReadText(scope.path("/home/dso/netconf")).find("SocketPort=1024\n") != std::string::npos; }));
    ScpiClient again(scope.scpiPort());  // the port of the command line stays in force until power-off
    EXPECT_EQ(again.query("SOCKETServer:PORT?"), "1024");
}

TEST(RemoteNetwork, TheEthernetPageShowsTheSettingsAndSwitchesDhcp) {
    Instrument scope;
    scope.press("utility bmenu6 rmenu2");
    EXPECT_TRUE(scope.shows("192.0.2.10"));
    scope.press("rmenu1");
    EXPECT_TRUE(Eventually([&] { return scope.sim("network").starts_with("static"); }));
    EXPECT_EQ(scope.scpi().query("ETHERnet:DHCP?"), "OFF");
    scope.press("rmenu5 rmenu2");
    EXPECT_TRUE(scope.shows("Socket Server"));
}

// With DHCP off the page edits the static addresses a number at a time: the knob changes the amber number (never
// past 0 or 255), Select moves to the next, the Address key to the next address; nothing is used before Apply.
TEST(RemoteNetwork, TheEthernetPageEditsTheStaticAddressesNumberByNumber) {
    Instrument scope;
    ScpiClient& client = scope.scpi();
    scope.press("utility bmenu6 rmenu2");
    EXPECT_TRUE(scope.shows("192.0.2.10"));
    scope.turn("variable", 1);  // DHCP is on: the addresses are the server's, and the knob leaves them alone
    scope.press("rmenu1");      // DHCP off: no static address yet
    EXPECT_TRUE(Eventually([&] { return scope.sim("network").starts_with("static"); }));

    Click(scope, "variable", 10);
    scope.press("select select select");  // to the last number
    Click(scope, "variable", -1);         // 0 stays 0
    Click(scope, "variable", 5);
    EXPECT_TRUE(scope.shows("10.0.0.5"));
    EXPECT_EQ(client.query("ETHERnet:IPADDress?"), "");

    scope.press("rmenu2");  // the mask, from its first number
    Click(scope, "variable", 300);
    Click(scope, "variable", -1);
    EXPECT_TRUE(scope.shows("254.0.0.0"));
    scope.press("rmenu3");  // Apply
    EXPECT_TRUE(Eventually([&] { return client.query("ETHERnet:IPADDress?") == "10.0.0.5"; }));
    EXPECT_EQ(client.query("ETHERnet:SUBNETMask?"), "254.0.0.0");
    EXPECT_THAT(scope.sim("network"), HasSubstr("static address=10.0.0.5 netmask=254.0.0.0"));
}

}  // namespace

TEST(RemoteNetwork, TheShareMountsFromTheEnteredTextsAndIsKeptWithoutItsPassword) {
    Instrument scope;
    ScpiClient& client = scope.scpi();
    const std::string settings = scope.path("/home/dso/VDUserInfo.net");
    EXPECT_EQ(client.errorOf("REMOTEDisk:MOUNT ON"), -221);  // no server in either set

    const std::pair<const char*, int> refusals[] = {
        {"REMOTEDisk:IPADDress \"192.168.100.1001\"", -222},
        {"REMOTEDisk:PATHName \"a\tb\"", -224},
        {"REMOTEDisk:USERName \"bob]\"", -224},
        {"REMOTEDisk:PASSWord \"se\tcret\"", -224},
    };
    for (const auto& [line, error] : refusals) EXPECT_EQ(client.errorOf(line), error) << line;

    client.set("REMOTEDisk:IPADDress \"10.0.0.7\";PATHName scope;USERName bob;PASSWord \"Secret99\"");
    EXPECT_EQ(client.query("REMOTEDisk:IPADDress?"), "");  // entered, not yet kept
    client.set("REMOTEDisk:MOUNT ON");
    EXPECT_EQ(client.query("REMOTEDisk:MOUNT?"), "ON");
    EXPECT_EQ(client.query("REMOTEDisk:IPADDress?"), "10.0.0.7");
    EXPECT_EQ(client.query("REMOTEDisk:USERName?"), "bob");
    EXPECT_EQ(client.errorOf("REMOTEDisk:PASSWord?"), -113);  // a password cannot be read
    client.set("REMOTEDisk:MOUNT OFF");
    EXPECT_EQ(client.query("REMOTEDisk:MOUNT?"), "OFF");

    // Texts left empty keep the stored ones.
    client.set("REMOTEDisk:PATHName \"\";USERName \"\";AUTOMount ON");
    EXPECT_EQ(client.query("REMOTEDisk:AUTOMount?"), "ON");
    EXPECT_EQ(client.query("REMOTEDisk:PATHName?"), "scope");
    const std::string stored = ReadText(settings);
    EXPECT_EQ(stored, "[1]\n[10.0.0.7]\n[scope]\n[bob]\n");
    struct stat info {};
    ASSERT_EQ(::stat(settings.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    EXPECT_THAT(scope.console(), Not(HasSubstr("Secret99")));

    // The switch mounts the kept share at power-on.
    scope.stop();
    scope.start();
    EXPECT_TRUE(Eventually([&] { return scope.scpi().query("REMOTEDisk:MOUNT?") == "ON"; }));
    EXPECT_EQ(scope.scpi().query("REMOTEDisk:IPADDress?"), "10.0.0.7");
}
