// The application launcher and the installer, on the running instrument: the shipped list, starting an application,
// installing the sample package across restarts, and packages that try to write outside their folder.
#include <archive.h>
#include <archive_entry.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "system/instrument.h"
#include "system/process.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr int Next = -1;  // a negative count moves on in a list
constexpr const char* SamplePackage = "/home/dso/Disk/HELLO.gz";

void OpenLauncher(Instrument& scope) {
    scope.texts();
    scope.press("app bmenu1");
    ASSERT_TRUE(scope.shows("- 1/1 -"));
}

bool Drew(Instrument& scope, const std::string& text) {
    for (const std::string& drawn : scope.texts())
        if (drawn == text) return true;
    return false;
}

// The file manager on the internal disk, where Select opens the first file.
void SelectFirstFileOnDisk(Instrument& scope) {
    scope.texts();
    scope.press("utility bmenu5");
    ASSERT_TRUE(scope.shows("Free:"));
    scope.press("select");
}

std::string Replaced(std::string text, const std::string& from, const std::string& to) {
    return text.replace(text.find(from), from.size(), to);
}

struct Member {
    std::string name;
    std::string content;
    bool link = false;
};

// A gzip-compressed tar archive of these members.
void WritePackage(const std::string& path, const std::vector<Member>& members) {
    const std::unique_ptr<archive, int (*)(archive*)> writer(archive_write_new(), archive_write_free);
    archive_write_add_filter_gzip(writer.get());
    archive_write_set_format_pax_restricted(writer.get());
    ASSERT_EQ(archive_write_open_filename(writer.get(), path.c_str()), ARCHIVE_OK);
    for (const Member& member : members) {
        const std::unique_ptr<archive_entry, void (*)(archive_entry*)> entry(archive_entry_new(), archive_entry_free);
        archive_entry_set_pathname(entry.get(), member.name.c_str());
        archive_entry_set_filetype(entry.get(), member.link ? AE_IFLNK : AE_IFREG);
        archive_entry_set_perm(entry.get(), 0644);
        if (member.link) archive_entry_set_symlink(entry.get(), member.content.c_str());
        archive_entry_set_size(entry.get(), member.link ? 0 : static_cast<la_int64_t>(member.content.size()));
        ASSERT_EQ(archive_write_header(writer.get(), entry.get()), ARCHIVE_OK);
        if (!member.link) archive_write_data(writer.get(), member.content.data(), member.content.size());
    }
    ASSERT_EQ(archive_write_close(writer.get()), ARCHIVE_OK);
}

TEST(Launcher, ListsTheShippedApplicationsAndStartsOneWithTwoSelects) {
    Instrument scope;
    EXPECT_EQ(fs::file_size(scope.path("/home/dso/lua/LuaAPPInfo.txt")), 19'200u);
    OpenLauncher(scope);
    // The selected application is drawn without its name; the others with theirs, which may come after the page
    // number.
    const std::vector<std::string> names = {"DVM",           "DataLog", "DataLog2", "FRA",
                                            "DigitalFilter", "Mask",    "Course",   "Impedance"};
    std::vector<std::string> texts;
    const auto drew = [&](const std::string& name) { return std::ranges::find(texts, name) != texts.end(); };
    const auto drewAll = [&] {
        std::ranges::move(scope.texts(), std::back_inserter(texts));
        return std::ranges::all_of(names, drew);
    };
    EXPECT_TRUE(Eventually(drewAll));
    for (const std::string& name : names) EXPECT_TRUE(drew(name)) << name;
    EXPECT_TRUE(fs::exists(scope.path("/home/dso/GO_NOGO/GO_NOGO.png")));
    EXPECT_TRUE(fs::exists(scope.path("/home/dso/DVM/DVM.inf")));

    scope.turn("variable", Next);
    ASSERT_TRUE(scope.shows("DVM Application:"));
    scope.press("select");
    ASSERT_TRUE(scope.shows("again to confirm this process."));
    scope.press("b2 select");  // another key cancels, so this asks again
    ASSERT_TRUE(scope.shows("again to confirm this process."));
    scope.press("select");
    EXPECT_TRUE(scope.shows("AC RMS"));  // the voltmeter's menu
}

TEST(Installer, InstallsTheSamplePackageAndRemovesItAcrossRestarts) {
    Instrument scope;
    SelectFirstFileOnDisk(scope);
    ASSERT_TRUE(scope.shows("App module installed!"));
    EXPECT_TRUE(fs::exists(scope.path("/home/dso/HELLO/HELLO.lua")));  // restored from the package's form
    EXPECT_FALSE(fs::exists(scope.path("/home/dso/HELLO/HELLO.dll")));
    // The unpacked package goes once the message is up.
    EXPECT_TRUE(Eventually([&] { return !fs::exists(scope.path("/var/tmp/AppPackage")); }));
    ASSERT_TRUE(scope.shows("turn-off the oscilloscope"));

    scope.stop();
    scope.start();
    // Its cell may be drawn before the page number, so it is waited for by itself.
    scope.texts();
    scope.press("app bmenu1");
    EXPECT_TRUE(scope.shows("HELLO"));
    // The sample's script runs as its description says.
    scope.scpi().set("SCRipt:NAME HELLO");
    EXPECT_TRUE(Eventually([&] { return scope.scpi().query("CHANnel1:SCALe?") == "5.000E-01"; }));
    EXPECT_TRUE(Eventually([&] { return scope.scpi().query("SCRipt:NAME?") == "no APP runing"; }));
    SelectFirstFileOnDisk(scope);
    EXPECT_TRUE(scope.shows("App installation file already exists!"));

    scope.stop();
    scope.start();
    OpenLauncher(scope);
    // The last application; turns that come together count as one step, and the list ends there.
    bool last = false;
    for (int turn = 0; turn < 30 && !last; ++turn) {
        scope.turn("variable", Next);
        last = scope.shows("A small example of an installed application", 500ms);
    }
    ASSERT_TRUE(last);
    scope.press("rmenu1");
    ASSERT_TRUE(scope.shows("again to confirm this process."));
    scope.press("rmenu1");
    ASSERT_TRUE(scope.shows("App module uninstalled!"));
    EXPECT_FALSE(fs::exists(scope.path("/home/dso/HELLO")));

    scope.stop();
    scope.start();
    OpenLauncher(scope);
    EXPECT_FALSE(Drew(scope, "HELLO"));
    EXPECT_TRUE(fs::exists(scope.path(SamplePackage)));
}

TEST(Installer, RefusesPackagesThatReachOutsideTheirFolder) {
    const std::string description =
        "[0x4b353030]\n[0x41]\n[0x1]\n[/home/dso/"
        "BAD]\n[BAD.png]\n[BAD.lua]\n[BAD.txt]\n[BAD.log]\n[0x0]\n[0x1]\n[0x1]\n[V1.00]";
    const struct {
        const char* what;
        std::vector<Member> members;
    } cases[] = {
        {"a member above the folder", {{"BAD/BAD.inf", description}, {"../x", "x"}}},
        {"an absolute member", {{"BAD/BAD.inf", description}, {"/x", "x"}}},
        {"a link", {{"BAD/BAD.inf", description}, {"BAD/link", "/home/dso/lua", true}}},
        {"a description naming another folder",
         {{"BAD/BAD.inf", Replaced(description, "[/home/dso/BAD]", "[/home/dso/lua]")}}},
        {"an instrument folder",
         {{"lua/lua.inf",
           "[0x4b353030]\n[0x42]\n[0x1]\n[/home/dso/lua]\n[a.png]\n[a.lua]"
           "\n[a.txt]\n[a.log]\n[0x0]\n[0x1]\n[0x1]\n[V1.00]"}}},
        {"a field longer than its record",
         {{"BAD/BAD.inf", Replaced(description, "[BAD.lua]", "[" + std::string(30, 'S') + ".lua]")}}},
    };
    Instrument scope;
    fs::remove(scope.path(SamplePackage));
    bool browserOpen = false;
    for (const auto& [what, members] : cases) {
        SCOPED_TRACE(what);
        WritePackage(scope.path("/home/dso/Disk/BAD.gz"), members);
        // After a refusal the browser shows the folder again, with the same file under its cursor.
        if (!std::exchange(browserOpen, true)) {
            SelectFirstFileOnDisk(scope);
        } else {
            scope.texts();
            scope.press("select");
        }
        EXPECT_TRUE(scope.shows("App installation error!"));
        EXPECT_FALSE(fs::exists(scope.path("/var/tmp/x")));
        EXPECT_FALSE(fs::exists(scope.path("/x")));
        EXPECT_FALSE(fs::exists(scope.path("/home/dso/BAD")));
        EXPECT_FALSE(fs::exists(scope.path("/var/tmp/AppPackage")));
        EXPECT_FALSE(fs::exists(scope.path("/home/dso/lua/NewLuaAPPInfo.txt")));
    }
    EXPECT_TRUE(fs::exists(scope.path("/home/dso/lua/LuaAPPInfo.txt")));
}

TEST(QrPage, ShowsTheUsersCodeWhichReadsBackAsItsText) {
    Instrument scope;
    const std::string text = "Hello from the bench, 42 V/div";
    scope.scpi().set("QRcode \"" + text + "\"");
    scope.scpi().set("QRcode:TITle \"Bench notes\"");
    scope.texts();
    scope.press("utility bmenu2 rmenu5 rmenu5 rmenu2");  // System, two pages on, QR Code
    ASSERT_TRUE(scope.shows("Bench notes"));
    const std::string picture = scope.path("/qr.png");
    scope.sim("screenshot " + picture);
    const Outcome read = RunProgram({"zbarimg", "-q", "--raw", picture});
    // Its output may also hold what it says on standard error.
    EXPECT_NE(read.output.find(text + "\n"), std::string::npos) << read.output;

    // A text that begins with "Q" has no code.
    scope.scpi().set("QRcode \"QUIET\"");
    scope.press("rmenu5 rmenu2");
    ASSERT_TRUE(scope.shows("Page 1"));
    scope.sim("screenshot " + picture);
    EXPECT_NE(RunProgram({"zbarimg", "-q", "--raw", picture}).exitCode, 0);
}

bool Near(Rgb a, Rgb b) {
    const auto close = [](int x, int y) { return std::abs(x - y) <= 8; };
    return close(a.red, b.red) && close(a.green, b.green) && close(a.blue, b.blue);
}

TEST(PythonScripts, TheDrawingCommandsPaintTheirListAndCheckTheirFields) {
    Instrument scope;
    ScpiClient& scpi = scope.scpi();
    scpi.set("PYWID \"100,100,200,100,\"");  // drawing is not switched on yet
    scpi.set("PYFLag \"ONE\"");
    scpi.set("PYLIne \"0,0,10,10,\"");  // no window yet: nothing
    scpi.set("PYWID \"100,100,200,100,\"");
    const int window = std::stoi(scpi.query("PYWID?"));
    EXPECT_GT(window, 0);
    EXPECT_EQ(scpi.query("PYWID?"), "0");  // reported once
    scpi.set("PYSETColor \"256,-1,0,\"");  // green, each component modulo 256
    scpi.set("PYFILLREct \"0,0,100,100,\"");
    scpi.set("PYSETColor \"255,0,0,\"");
    scpi.set("PYFILLREct \"100,0,100,50,\"");
    scpi.set("PYFILLREct \"100,50,100,50,\"");  // keeps the colour
    scpi.set("PYBUTTon \"150,60,40,30,OK\"");
    const std::string button = scpi.query("PYBUTTon?");
    EXPECT_GT(std::stoi(button), window);
    EXPECT_EQ(scpi.errorOf("PYBUTTon \"0,0,10,10,SIXTEEN_LETTERSX\""), -222);
    scpi.set("PYDraw");
    scpi.query("*OPC?");
    ASSERT_TRUE(Eventually([&] {
        const Picture screen = scope.screenshot();
        return Near(screen.at(150, 150), {0, 255, 0}) && Near(screen.at(250, 120), {255, 0, 0}) &&
               Near(screen.at(220, 180), {255, 0, 0});
    }));
    scope.sim("click 260 170");  // on the button, which the window holds at (150, 60)
    EXPECT_TRUE(Eventually([&] { return scpi.query("PYBUTTon?") == "OK"; }));
    EXPECT_EQ(scpi.query("PYBUTTon?"), button);  // reported once
    scpi.set("PYDELBUTTon \"" + button + "\"");
    EXPECT_EQ(scpi.query("PYBUTTon?"), "ERROR");
    scpi.set("PYDELALLWid");
    ASSERT_TRUE(Eventually([&] { return !Near(scope.screenshot().at(150, 150), {0, 255, 0}); }));
    scpi.set("PYFLag \"OF\"");           // changes nothing
    scpi.set("PYWID \"0,0,900,100,\"");  // wider than the screen: no window
    EXPECT_EQ(scpi.query("PYWID?"), "0");
}

TEST(PythonScripts, ASampleScriptDrawsUntilAPanelKeyEndsItAndOnlyIt) {
    Instrument scope;
    const pid_t other = ::fork();  // a program of the PC that the instrument must leave alone
    if (other == 0) {
        ::execlp("sleep", "sleep", "60", nullptr);
        ::_exit(127);
    }
    scope.texts();
    scope.press("utility bmenu5");
    ASSERT_TRUE(scope.shows("draw_demo.py"));
    scope.turn("variable", Next);
    scope.press("select");
    const Rgb panel{40, 60, 90};
    ASSERT_TRUE(Eventually([&] { return Near(scope.screenshot().at(200, 120), panel); }));
    EXPECT_EQ(ProcessesWith(scope.path("/home/dso/Disk/draw_demo.py")).size(), 1u);

    scope.press("b2");
    EXPECT_TRUE(Eventually([&] { return ProcessesWith(scope.path("/home/dso/Disk/draw_demo.py")).empty(); }));
    EXPECT_TRUE(Eventually([&] { return !Near(scope.screenshot().at(200, 120), panel); }));
    EXPECT_EQ(::kill(other, 0), 0);
    ::kill(other, SIGKILL);
    ::waitpid(other, nullptr, 0);

    // A client of the socket that goes away ends the script that may have talked through it.
    scope.press("utility bmenu5");
    scope.turn("variable", Next);
    scope.press("select");
    ASSERT_TRUE(Eventually([&] { return ProcessesWith(scope.path("/home/dso/Disk/draw_demo.py")).size() == 1; }));
    {
        ScpiClient passing(scope.scpiPort());
        passing.write("*IDN?");
        EXPECT_FALSE(passing.readLine().empty());
    }
    EXPECT_TRUE(Eventually([&] { return ProcessesWith(scope.path("/home/dso/Disk/draw_demo.py")).empty(); }));
}

// The instrument's CAN FD decoder, run as the launcher runs it, on frames from the bench: it reads CH1's record and
// writes the fields that the bus decoder imports.
TEST(PythonScripts, TheCanFdDecoderReadsTheBenchsFramesFromTheRecord) {
    Instrument scope({.script = {"signal CH1 canfd rate=250000 datarate=1000000 "
                                 "frames=123:11,22,33,44,55,66,77,88,99;1ABCDEx:01,02,03;7FFn:" +
                                 std::string("AA,55,AA,55,AA,55,AA,55,AA,55,AA,55,AA,55,AA,55,AA,55")}});
    ScpiClient& scpi = scope.scpi();
    scpi.set("CHANnel1:SCALe 0.5");
    scpi.set("CHANnel1:POSition -3");   // CAN_H's 2.5 V to 3.5 V about the centre line
    scpi.set("TIMebase:SCALe 5E-4");    // every frame at least once whole
    scpi.set("ACQuire:POINts 100000");  // 20 samples to a bit of the data phase
    // The decoder takes the bus's rates and sample point from the instrument.
    scpi.set("PYDEcode:CANFD:BITRate 250000;:PYDEcode:CANFD:FASTBITRate 1000000;:PYDEcode:CANFD:SAMPLEpoint 60");
    scpi.query("*OPC?");
    const std::vector<std::string> interpreter = RunProgram({"micropython", "-c", "pass"}).exitCode == 0
                                                     ? std::vector<std::string>{"micropython"}
                                                     : std::vector<std::string>{"python3", "-I"};
    std::vector<std::string> words{"env", "-C", scope.path()};
    words.insert(words.end(), interpreter.begin(), interpreter.end());
    words.insert(words.end(), {scope.path("/home/dso/pd_main.py"), std::to_string(scope.scpiPort()), "once"});
    const Outcome run = RunProgram(words);
    ASSERT_EQ(run.exitCode, 0) << run.output;
    std::ifstream file(scope.path("/home/dso/Disk/decode.json"));
    const std::string results((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    for (const char* field :
         {"\"ID: 0x123\"", "\"DLC: 9\"", "\"DB 8: 0x99\"", "\"DB 11: 0x00\"", "\"Extended ID: 0x1ABCDE\"",
          "\"DB 2: 0x03\"", "\"ID: 0x7FF\"", "\"DB 19: 0x00\"", "CRC-17", "CRC-21", "SOF", "EOF"})
        EXPECT_NE(results.find(field), std::string::npos) << field << " in " << results;
    EXPECT_EQ(results.find("CRC is invalid"), std::string::npos) << results;
    EXPECT_EQ(scpi.query("UPYDFlag?"), "PYDSTANDBY");
}

}  // namespace
