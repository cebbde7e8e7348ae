// Lua scripts on the running instrument: written into its storage, started by name over the remote interface.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "system/instrument.h"
#include "system/listed_scripts.h"

namespace {

// Writes /home/dso/NAME/FILE.lua, a script application.
void WriteScript(Instrument& scope, const std::string& folder, const std::string& name, const std::string& text) {
    std::filesystem::create_directories(scope.path("/home/dso/" + folder));
    std::ofstream(scope.path("/home/dso/" + folder + "/" + name + ".lua")) << text;
}

bool Runs(Instrument& scope) { return scope.scpi().query("SCRipt:NAME?") != "no APP runing"; }

// Starts the application by name and waits until it has ended.
void RunScript(Instrument& scope, const std::string& name) {
    scope.scpi().set("SCRipt:NAME " + name);
    ASSERT_TRUE(Eventually([&] { return !Runs(scope); }));
}

// The lines "key=value" that a script wrote to /home/dso/out/result.txt.
std::map<std::string, std::string> Results(Instrument& scope) {
    std::map<std::string, std::string> results;
    std::ifstream file(scope.path("/home/dso/out/result.txt"));
    for (std::string line; std::getline(file, line);) {
        const auto at = line.find('=');
        if (at != std::string::npos) results[line.substr(0, at)] = line.substr(at + 1);
    }
    return results;
}

// A script body that writes `key=value` lines for each of its `put(key, value)`.
std::string Reporting(const std::string& body) {
    return "local out = assert(io.open('/home/dso/out/result.txt', 'w'))\n"
           "local function put(key, value) out:write(key, '=', tostring(value), '\\n') out:flush() end\n"
           "local function fault(f, ...) local ok, message = pcall(f, ...) return message end\n"
           "local d = dsodevice\n" +
           body + "\nout:close()\n";
}

class ScriptTest : public testing::Test {
protected:
    ScriptTest() {
        std::filesystem::create_directories(scope_.path("/home/dso/out"));
        ListScripts(scope_, {{"talk", "talk"},
                             {"scale", "scale"},
                             {"capture", "capture"},
                             {"state", "state"},
                             {"refused", "refused"},
                             {"func", "func"},
                             {"window", "window"},
                             {"store", "store"},
                             {"cases", "cases"},
                             {"app", "main"},
                             {"escape", "escape"},
                             {"keys", "keys"},
                             {"pictures", "pictures"},
                             {"loop", "loop"},
                             {"wait", "wait"}});
    }
    Instrument scope_;
};

TEST_F(ScriptTest, ChannelScaleSetsTheChannelAndFaultsRaiseTheirTexts) {
    WriteScript(scope_, "scale", "scale", Reporting(R"(
put("set", d.channelscale(1, 0.5))
put("query", d.channelscale(1, "?"))
put("absent", fault(d.channelscale, 5, "?"))
put("name", d.name("?"))
)"));
    RunScript(scope_, "scale");
    auto results = Results(scope_);
    EXPECT_EQ(results["set"], "0.5");
    EXPECT_EQ(results["query"], "5.000E-01");
    EXPECT_EQ(results["absent"], "[error]:dso.channel.scale() first parameter not define !");
    EXPECT_EQ(results["name"], scope_.scpi().query("*IDN?"));
    EXPECT_DOUBLE_EQ(scope_.scpi().number("CHANnel1:SCALe?"), 0.5);
    EXPECT_TRUE(scope_.shows("500mV"));
}

TEST_F(ScriptTest, SingleCaptureAndTheChannelsRecord) {
    scope_.sim("signal CH1 dc offset=0.3");
    WriteScript(scope_, "capture", "capture", Reporting(R"(
put("single", d.acquiresingle(40))
local samples = d.acquirememory("CH1")
put("count", #samples)
put("first", samples[1])
put("last", samples[#samples])
put("off", fault(d.acquirememory, "CH2"))
put("bad", fault(d.acquirememory, "CH5"))
)"));
    RunScript(scope_, "capture");
    auto results = Results(scope_);
    EXPECT_EQ(results["single"], "1");
    EXPECT_EQ(results["off"], "Please turn  on CH2 first");
    EXPECT_EQ(results["bad"], "[error]:dso.acquire.memory() CH5 parameter not define !");

    // The same level over the remote interface: its words are 0 at 0 V, the records' codes 128 plus the position.
    scope_.scpi().set("HEADer OFF");
    ScpiClient& scpi = scope_.scpi();
    scpi.write("ACQuire1:MEMory?");
    const std::string block = scpi.readBlock();
    const std::size_t words = block.size() / 2;
    ASSERT_GT(words, 0u);
    const auto word = [&](std::size_t i) {
        return static_cast<std::int16_t>(static_cast<std::uint8_t>(block[2 * i]) << 8 |
                                         static_cast<std::uint8_t>(block[2 * i + 1]));
    };
    const double position = scpi.number("CHANnel1:POSition?") / scpi.number("CHANnel1:SCALe?") * 25;
    EXPECT_EQ(results["count"], std::to_string(words));
    // A later capture of the same level, with the front end's noise.
    constexpr double Noise = 4;
    EXPECT_NEAR(std::stod(results["first"]), word(0) + 128 + position, Noise);
    EXPECT_NEAR(std::stod(results["last"]), word(words - 1) + 128 + position, Noise);
}

// The counters start from their own times; the logic trigger and search take the module that is fitted.
TEST_F(ScriptTest, CountersStartFromTheirOwnTimesAndTheLogicTypesTakeTheModule) {
    ScpiClient& scpi = scope_.scpi();
    scope_.sim("probe insert 16");
    ASSERT_TRUE(Eventually([&] { return scpi.errorOf("TRIGger:TYPe LOGIC") == 0; }));
    scpi.set("TRIGger:TYPe EDGE");
    WriteScript(scope_, "state", "state", Reporting(R"(
put("seconds", d.countersectime("?"))
put("minutes", d.counterminutetime("?"))
put("hours", d.counterhourtime("?"))
d.triggertype("BUS")
put("bus", fault(d.triggerlogicpaternwhen, "TRUE"))
put("logic", d.triggertype("LOGIC"))
put("search", d.searchtriggertype("LOGIC"))
)"));
    RunScript(scope_, "state");
    auto results = Results(scope_);
    EXPECT_EQ(results["seconds"], "15");
    EXPECT_EQ(results["minutes"], "1");
    EXPECT_EQ(results["hours"], "1");
    EXPECT_EQ(results["bus"], "[error]:dso.trigger.logic.patern.when()   Not supported under TRIGGER BUS mode!");
    EXPECT_EQ(results["logic"], "LOGIC");
    EXPECT_EQ(scpi.query("TRIGger:TYPe?"), "LOGIC");
    EXPECT_EQ(scpi.query("SEARCH:TRIGger:TYPe?"), "LOGIC");
}

// A single capture is refused, naming the state, where it cannot run; nothing is captured then.
TEST_F(ScriptTest, SingleCaptureIsRefusedWhereItCannotRun) {
    ScpiClient& scpi = scope_.scpi();
    scpi.set("STOP");
    WriteScript(scope_, "refused", "refused", Reporting(R"(
put("stopped", fault(d.acquiresingle, 1))
put("interpolation", d.acquireintpmode("?"))
)"));
    RunScript(scope_, "refused");
    auto results = Results(scope_);
    EXPECT_EQ(results["stopped"], "[error]:dso.acquire.single()   Not supported under STOP mode!");
    EXPECT_EQ(results["interpolation"], scpi.query("ACQuire:INTERpolation?"));
    EXPECT_EQ(scpi.query("TRIGger:STATe?"), "STOP");
}

// Advanced math of the edit function, which then follows the function's changes; the split layout's window choice.
TEST_F(ScriptTest, AdvancedMathOfTheEditFunctionAndTheSplitWindowChoice) {
    ScpiClient& scpi = scope_.scpi();
    scpi.set("CHANnel2:DISPlay ON;:MATH:ADVanced:EDIT:SOURce1 CH1;:MATH:ADVanced:EDIT:SOURce2 CH2");
    scpi.set("MATH:ADVanced:EDIT:OPERator PLUS;:MATH:ADVanced:OPERator INTG");
    WriteScript(scope_, "func", "func", Reporting(R"(
d.mathfunctionadvancedsource("FUNC")
put("source", d.mathfunctionadvancedsource("?"))
put("single", fault(d.windowsource, "WIN2"))
)"));
    RunScript(scope_, "func");
    auto results = Results(scope_);
    EXPECT_EQ(results["source"], "FUNCTION");
    EXPECT_EQ(scpi.query("MATH:ADVanced:EXPRession?"), "Intg(CH1+CH2)");
    scpi.set("MATH:ADVanced:EDIT:OPERator MINUS");
    EXPECT_EQ(scpi.query("MATH:ADVanced:EXPRession?"), "Intg(CH1-CH2)");
    scpi.set("MATH:ADVanced:SOURce CH2");
    EXPECT_EQ(scpi.query("MATH:ADVanced:SOURce?"), "CH2");
    EXPECT_EQ(scpi.query("MATH:ADVanced:EXPRession?"), "Intg(CH2)");
    EXPECT_EQ(results["single"], "[error]:dso.window.source() WIN2 Not supported under not in Split Window mode!");

    scpi.set("TIMebase:MODE SPLit");
    WriteScript(scope_, "window", "window", Reporting(R"(
d.windowsource("WIN2")
put("picked", d.windowsource("?"))
)"));
    RunScript(scope_, "window");
    results = Results(scope_);
    EXPECT_EQ(results["picked"], "WIN2");
    EXPECT_EQ(scpi.query("WINDow:SOURce?"), "WIN2");
    // The upper window's bar under its frame is no longer the selected window's orange one, over its whole width.
    scope_.press("clearmenu");  // the launcher, back after the script
    const auto orangeInUpperBar = [&] {
        return std::ranges::count_if(scope_.screenshot().crop(30, 259, 740, 16).pixels,
                                     [](Rgb p) { return p.red > 200 && p.green > 60 && p.green < 150 && p.blue < 60; });
    };
    EXPECT_TRUE(Eventually([&] { return orangeInUpperBar() == 0; }, 5s));
    scpi.set("WINDow:SOURce WIN1");
    EXPECT_EQ(scpi.query("WINDow:SOURce?"), "WIN1");
    EXPECT_EQ(scpi.errorOf("WINDow:SOURce WIN4"), -222);  // two windows only
    EXPECT_EQ(scpi.query("WINDow:SOURce?"), "WIN1");
    scpi.set("TIMebase:MODE MAIN");
    EXPECT_EQ(scpi.errorOf("WINDow:SOURce WIN2"), -221);
}

// Setups, images and waveforms go into slots and into files of the storage; the script's format words choose the
// command's formats, and "USER" kinds of words send nothing.
TEST_F(ScriptTest, SavesAndRecallsThroughSlotsAndFiles) {
    ScpiClient& scpi = scope_.scpi();
    WriteScript(scope_, "store", "store", Reporting(R"(
d.channelscale(1, 2)
d.savesetup("Disk:/lua.SET")
d.savesetup("S3")
d.channelscale(1, 0.1)
d.recallset("Disk:/lua.SET")
put("recalled", d.channelscale(1, "?"))
d.saveimage("Disk:/shot.PNG")
d.savewaveformfileformat("SPREADSHEET")
put("format", d.savewaveformfileformat("?"))
d.savewaveform("CH1", "Disk:/wave.CSV")
d.savewaveformfileformat("INTERNAL")
)"));
    RunScript(scope_, "store");
    auto results = Results(scope_);
    EXPECT_EQ(results["recalled"], "2.000E+00");
    EXPECT_EQ(results["format"], "DCSV");
    EXPECT_EQ(scpi.query("SAVe:WAVEform:FILEFormat?"), "LSF");
    for (const char* file : {"lua.SET", "shot.PNG", "wave.CSV"})
        EXPECT_TRUE(std::filesystem::exists(scope_.path(std::string("/home/dso/Disk/") + file))) << file;
}

// Each function sets what its front-panel setting sets, as the remote query reads it back.
TEST_F(ScriptTest, FunctionsActAsTheirSettings) {
    struct Case {
        const char* call;
        const char* query;
        const char* reply;  // null: the number 1e-6; no query: the setting reads back only in another state
    };
    // Math first: showing it makes it the cursors' source.
    const Case cases[] = {
        {"d.mathfunctiondisplay('ON')", "MATH:DISPlay?", "ON"},
        {"d.mathfunctionadvancedoperator('SQRT')", "MATH:ADVanced:OPERator?", "SQRT"},
        {"d.mathfunctionadvancedsource('CH2')", "MATH:ADVanced:EXPRession?", "Sqrt(CH2)"},
        {"d.mathfunctionadvancedposition(1e-6)", nullptr, nullptr},
        {"d.triggermode('NORMAL')", "TRIGger:MODe?", "NORMAL"},
        {"d.triggercouple('AC')", "TRIGger:COUPle?", "AC"},
        {"d.triggeredgeslop('FALL')", "TRIGger:EDGe:SLOP?", "FALL"},
        {"d.triggerholdoff(1e-6)", "TRIGger:HOLDoff?", nullptr},
        {"d.triggertype('PULSEWIDTH')", nullptr, nullptr},
        {"d.triggerpulsewhen('LESSTHAN')", nullptr, nullptr},
        {"d.cursormode('HV')", "CURSor:MODe?", "HV"},
        {"d.cursorsource('CH2')", "CURSor:SOURce?", "CH2"},
        {"d.measuregating('SCREEN')", "MEASure:GATing?", "SCREEN"},
        {"d.measuresource(2, 'CH3')", "MEASure:SOURce2?", "CH3"},
        {"d.measuremethod('MINMAX')", "MEASure:METHod?", "MINMAX"},
        {"d.searchtriggertype('RUNT')", "SEARCH:TRIGger:TYPe?", "RUNT"},
        {"d.searchtriggerruntpolarity('EITHER')", "SEARCH:TRIGger:RUNT:POLarity?", "EIT"},
        {"d.searchtriggerrunttime(1e-6)", "SEARCH:TRIGger:RUNT:TIMe?", nullptr},
        {"d.searchstate('ON')", "SEARCH:STATe?", "ON"},
        {"d.acquireintpmode('ET')", "ACQuire:INTERpolation?", "ET"},
        {"d.acquireaverage(16)", "ACQuire:AVERage?", "16"},
        {"d.channellabelname(2, 'PUMP')", "CHANnel2:LABel?", "PUMP"},
        {"d.channellabeldisplay(2, 'ON')", "CHANnel2:LABel:DISPlay?", "ON"},
    };
    std::string body;
    for (const Case& c : cases) body += std::string("put([[") + c.call + "]], " + c.call + ")\n";
    // Under the pulse-width type the edge slope is refused, naming the type.
    body += "put('refused', fault(d.triggeredgeslop, 'RISE'))\n";
    // The video trigger's settings read back only under its type, so the script reads them itself.
    body +=
        "d.triggertype('VIDEO') d.triggervideotype('PAL') d.triggervideopolarity('POSITIVE')\n"
        "d.triggervideofield('FIELD2') d.triggervideoline(7)\n"
        "put('video', d.triggervideotype('?') .. ',' .. d.triggervideopolarity('?') .. ',' .. "
        "d.triggervideofield('?') .. ',' .. d.triggervideoline('?'))\n";
    body += "d.triggervideofield('ALLLINES')\nput('allLines', fault(d.triggervideoline, 3))\n";
    body += "d.triggervideotype('HDTV720P')\nput('progressive', fault(d.triggervideofield, 'FIELD2'))\n";
    body += "d.automeasure(nil)\nput('readout', d.measurefrequency('?'))\n";
    // The edge trigger's own settings read back only under its type.
    body += "put('type', d.triggertype('EDGE'))\n";
    WriteScript(scope_, "cases", "cases", Reporting(body));
    RunScript(scope_, "cases");
    auto results = Results(scope_);
    for (const Case& c : cases) {
        EXPECT_FALSE(results[c.call].empty()) << c.call;
        if (!c.query) continue;
        const std::string reply = scope_.scpi().query(c.query);
        if (c.reply) {
            EXPECT_NE(reply.find(c.reply), std::string::npos) << c.call << " " << reply;
        } else {
            EXPECT_DOUBLE_EQ(std::stod(reply), 1e-6) << c.call;
        }
    }
    EXPECT_EQ(results["refused"],
              "[error]:dso.trigger.edge.slope() RISE Not supported under Trigger PULSE WIDTH mode!");
    EXPECT_EQ(results["video"], "PAL,POSITIVE,FIELD2,7");
    EXPECT_EQ(results["allLines"], "[error]:dso.trigger.video.line()  Not supported under Trigger on All Lines mode!");
    EXPECT_EQ(results["progressive"],
              "[error]:dso.trigger.video.field() FIELD2 Not supported under video HDTV720P mode!");
    EXPECT_FALSE(results["readout"].empty());
    EXPECT_EQ(scope_.scpi().query("TRIGger:TYPe?"), "EDGE");
}

// The interpreter stops a script at its limit of nested calls, 200, with an error of the script; the thread's stack
// holds that many, each with the text buffer of a string function, so the limit is reached before the stack's end.
TEST_F(ScriptTest, CallsNestedToTheInterpretersLimitAreAnErrorOfTheScript) {
    WriteScript(scope_, "cases", "cases", Reporting(R"(
local function nest(n)
    if n == 0 then return 0 end
    return (string.gsub('a', 'a', function() return tostring(nest(n - 1)) end))
end
put('nested', fault(nest, 300))
put('after', 'running'))"));
    RunScript(scope_, "cases");
    const auto results = Results(scope_);
    EXPECT_NE(results.at("nested").find("C stack overflow"), std::string::npos) << results.at("nested");
    EXPECT_EQ(results.at("after"), "running");
    EXPECT_EQ(scope_.scpi().query("*OPC?"), "1");
}

TEST_F(ScriptTest, AFailureShowsTheFileAndLine) {
    std::string text;
    for (int line = 1; line < 12; ++line)
        text += "local x" + std::to_string(line) + " = " + std::to_string(line) + "\n";
    text += "undefined_function()\n";
    WriteScript(scope_, "app", "main", text);
    // The start-up's own message would take the place of the script's.
    ASSERT_TRUE(scope_.shows("Power on test all passed."));
    scope_.texts();
    // Not polled over the remote interface: a command clears the message box of the turn.
    scope_.scpi().set("SCRipt:NAME main");
    EXPECT_TRUE(scope_.shows("main.dat:12"));
}

// The file is named from the first 239 bytes of the error, so a slash further on in its text does not take its place.
TEST_F(ScriptTest, ALongFailureStillShowsTheFile) {
    WriteScript(scope_, "app", "main", "error(string.rep('x', 250) .. '/tail')\n");
    ASSERT_TRUE(scope_.shows("Power on test all passed."));
    scope_.texts();
    scope_.scpi().set("SCRipt:NAME main");
    EXPECT_TRUE(scope_.shows("main.dat:1: xxxx"));
}

// A script that no installation listed does not start by its name, wherever it lies, nor does a name too long.
TEST_F(ScriptTest, OnlyAListedApplicationStartsByItsName) {
    const std::string stray = "local f = io.open('/home/dso/out/stray.txt', 'w') f:write('ran') f:close()\n";
    WriteScript(scope_, "stray", "stray", stray);
    WriteScript(scope_, "scale", "stray",
                stray);  // a listed application's folder, with a script the list does not name
    ScpiClient& scpi = scope_.scpi();
    for (const std::string& name : std::vector<std::string>{"stray", "../stray", std::string(36, 'a')})
        EXPECT_EQ(scpi.errorOf("SCRipt:NAME " + name), -150) << name;
    EXPECT_EQ(scpi.query("SCRipt:NAME?"), "no APP runing");
    EXPECT_FALSE(std::filesystem::exists(scope_.path("/home/dso/out/stray.txt")));
}

TEST_F(ScriptTest, NoScriptReachesThePcOrStartsAProgram) {
    const std::string outside = scope_.path("/../escaped.txt");
    WriteScript(scope_, "escape", "escape", Reporting(R"(
io.open("/home/dso/../../escaped.txt", "w")
put("execute", fault(os.execute, "touch /tmp/dso-script-shell"))
put("popen", fault(io.popen, "ls"))
put("exit", fault(os.exit, 1))
)"));
    RunScript(scope_, "escape");
    auto results = Results(scope_);
    EXPECT_NE(results["execute"].find("not available"), std::string::npos);
    EXPECT_NE(results["popen"].find("not available"), std::string::npos);
    EXPECT_NE(results["exit"].find("not available"), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(outside));
    EXPECT_FALSE(std::filesystem::exists("/tmp/dso-script-shell"));
    // The instrument is still there.
    EXPECT_FALSE(scope_.scpi().query("*IDN?").empty());
}

// The menu keys count through the values that the script gives them; the leave key, at scriptstop, ends the script
// with its message, and the function keys are locked while it runs.
TEST_F(ScriptTest, MenuKeysCycleAndTheLeaveKeyStopsTheScript) {
    WriteScript(scope_, "keys", "keys", Reporting(R"(
d.menub3maxvalueset(3)
for press = 1, 4 do
    local key, value
    repeat key, value = d.keyget() until key ~= 0
    put("press" .. press, key .. "," .. value)
end
d.showmsg("keys counted")
while true do d.scriptstop() end
)"));
    scope_.texts();
    scope_.scpi().set("SCRipt:NAME keys");
    ASSERT_TRUE(Eventually([&] { return Runs(scope_); }));
    const char* expected[] = {"2,1", "2,2", "2,3", "2,1"};
    for (int press = 1; press <= 4; ++press) {
        scope_.press("bmenu3");
        const std::string key = "press" + std::to_string(press);
        EXPECT_TRUE(Eventually([&] { return Results(scope_)[key] == expected[press - 1]; })) << key;
    }
    EXPECT_TRUE(scope_.shows("keys counted"));
    scope_.press("math");
    EXPECT_TRUE(scope_.shows("Warning!"));
    EXPECT_TRUE(Runs(scope_));
    scope_.press("bmenu7");
    EXPECT_TRUE(Eventually([&] { return !Runs(scope_); }));
    EXPECT_TRUE(scope_.shows("SCRIPT STOP"));
}

// A menu key's pictures come from the application's own folder; a name that is missing or climbs out is refused,
// and a value beyond the key's count is not defined.
TEST_F(ScriptTest, MenuKeyPicturesComeFromTheApplicationsFolder) {
    std::filesystem::create_directories(scope_.path("/home/dso/pictures"));
    std::filesystem::copy_file(scope_.path("/home/dso/GO_NOGO/run.bmp"), scope_.path("/home/dso/pictures/run.bmp"));
    std::ofstream(scope_.path("/home/dso/secret.bmp")) << "BM";
    WriteScript(scope_, "pictures", "pictures", Reporting(R"(
d.menub2maxvalueset(2)
put("shown", tostring(pcall(d.menub2imgset, 1, "run.bmp")))
put("missing", fault(d.menub2imgset, 2, "gone.bmp"))
put("outside", fault(d.menub2imgset, 2, "../secret.bmp"))
put("range", fault(d.drawmenukey, 1, 3))
d.drawmenu()
d.drawmenukey(1, 1)
d.resetmenu()
put("reset", fault(d.drawmenukey, 1, 1))
)"));
    RunScript(scope_, "pictures");
    auto results = Results(scope_);
    EXPECT_EQ(results["shown"], "true");
    EXPECT_EQ(results["missing"], "gone.bmp: no such file");
    EXPECT_EQ(results["outside"], "../secret.bmp: no such file");
    EXPECT_EQ(results["range"], "[error]:dso.drawmenukey() second parameter not define !");
    EXPECT_EQ(results["reset"], "[error]:dso.drawmenukey() second parameter not define !");
}

// A default setup that a remote client asks for while a script application runs leaves the run as it is: the script
// still has the panel's keys, and ends as it would have.
TEST_F(ScriptTest, ADefaultSetupLeavesARunningScriptItsKeys) {
    WriteScript(scope_, "loop", "loop", Reporting(R"(
put("started", 1)
while d.keyget() ~= 3 do end
put("key", 3)
)"));
    scope_.scpi().set("SCRipt:NAME loop");
    ASSERT_TRUE(Eventually([&] { return Results(scope_)["started"] == "1"; }));
    scope_.scpi().set("*RST");
    EXPECT_EQ(scope_.scpi().query("*OPC?"), "1");
    EXPECT_TRUE(Runs(scope_));
    scope_.press("bmenu4");
    ASSERT_TRUE(Eventually([&] { return !Runs(scope_); }));
    EXPECT_EQ(Results(scope_)["key"], "3");
}

TEST_F(ScriptTest, AnEndlessLoopEndsOnTheSecondLeaveAndAtPowerOff) {
    WriteScript(scope_, "loop", "loop", "while true do end\n");
    scope_.scpi().set("SCRipt:NAME loop");
    ASSERT_TRUE(Eventually([&] { return Runs(scope_); }));
    // The script never takes the first leave key, so a second one ends it.
    scope_.scpi().set("SCRipt:STOP ON");
    scope_.scpi().set("SCRipt:STOP ON");
    EXPECT_TRUE(Eventually([&] { return !Runs(scope_); }));
    EXPECT_EQ(scope_.scpi().errorOf("SCRipt:STOP ON"), -284);

    // A single acquisition that waits without a time-out for a trigger that never comes ends with the script too.
    WriteScript(scope_, "wait", "wait", "while true do dsodevice.acquiresingle(0) end\n");
    scope_.sim("signal CH1 off");
    scope_.scpi().set("TRIGger:MODe NORMAL");
    scope_.scpi().set("SCRipt:NAME wait");
    ASSERT_TRUE(Eventually([&] { return Runs(scope_); }));
    scope_.scpi().set("SCRipt:STOP ON");
    scope_.scpi().set("SCRipt:STOP ON");
    EXPECT_TRUE(Eventually([&] { return !Runs(scope_); }));

    scope_.scpi().set("SCRipt:NAME wait");
    ASSERT_TRUE(Eventually([&] { return Runs(scope_); }));
    EXPECT_EQ(scope_.stop(), 0);
}

}  // namespace

namespace {

// The message line keeps the newest message and the one before; after the run the launcher comes back with it, and
// leaving the launcher's menus gives the line up. Printed text runs together for runstring.
TEST_F(ScriptTest, TheMessageLineOutlivesTheRunUntilTheLauncherIsLeft) {
    WriteScript(scope_, "talk", "talk", Reporting(R"(
print("a", 1)
put("printed", d.runstring())
put("again", d.runstring())
d.showmsg("first words")
while d.keyget() ~= 3 do end
d.showmsg("last words")
while true do d.scriptstop() end
)"));
    scope_.texts();
    scope_.scpi().set("SCRipt:NAME talk");
    ASSERT_TRUE(scope_.shows("first words"));
    EXPECT_TRUE(scope_.shows("talk"));  // the icon key names an application that has no icon
    EXPECT_EQ(Results(scope_)["printed"], "a1");
    EXPECT_EQ(Results(scope_)["again"], "");
    scope_.press("bmenu4");
    ASSERT_TRUE(scope_.shows("last words"));
    scope_.texts();
    scope_.press("bmenu7");
    ASSERT_TRUE(Eventually([&] { return !Runs(scope_); }));
    // The stop message takes the second line and the last words move up.
    EXPECT_TRUE(scope_.shows("SCRIPT STOP"));
    EXPECT_TRUE(scope_.shows("- 1/"));  // the launcher's page mark
    // The window's white frame runs along its top row.
    const auto framed = [&] {
        const Picture top = scope_.screenshot().crop(40, 361, 700, 1);
        return std::ranges::count(top.pixels, Rgb{255, 255, 255}) > 600;
    };
    EXPECT_TRUE(framed());
    scope_.press("clearmenu");
    EXPECT_TRUE(Eventually([&] { return !framed(); }));
}

}  // namespace

namespace {

// The sound player gets the file of the application's folder as its one word, with no shell between; a name that
// climbs out of the folder, or a file that is not there, is reported to the script and starts nothing.
TEST(ScriptSound, ThePlayerGetsTheApplicationsFileAsItsWord) {
    const std::string folder = std::filesystem::temp_directory_path() / ("dso-player-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    const std::string player = folder + "/player", heard = folder + "/heard";
    std::ofstream(player) << "#!/usr/bin/python3\nimport sys\nopen('" << heard
                          << "', 'a').write('|'.join(sys.argv[1:]) + '\\n')\n";
    std::filesystem::permissions(player, std::filesystem::perms::owner_all);
    Instrument scope(Instrument::Options{.extra = {"--mp3-player", player}});
    ListScripts(scope, {{"sound", "sound"}});
    WriteScript(scope, "sound", "sound", R"(
dsodevice.playmp3("../tune.mp3")
dsodevice.playmp3("gone.mp3")
dsodevice.playmp3("tune.mp3; touch x")
dsodevice.playmp3("tune.mp3")
)");
    std::ofstream(scope.path("/home/dso/sound/tune.mp3")) << "ID3";
    std::ofstream(scope.path("/home/dso/tune.mp3")) << "ID3";
    scope.texts();
    scope.scpi().set("SCRipt:NAME sound");
    // Messages that come faster than the screen is painted leave only the newest.
    EXPECT_TRUE(scope.shows("tune.mp3; touch x file error!"));
    // The player's file exists before its line is written.
    const std::string expected = scope.path("/home/dso/sound/tune.mp3") + "\n";
    std::string all;
    EXPECT_TRUE(Eventually([&] {
        std::ifstream lines(heard);
        all.clear();
        for (std::string line; std::getline(lines, line);) all += line + "\n";
        return all == expected;
    }));
    EXPECT_EQ(all, expected);
    std::filesystem::remove_all(folder);
}

}  // namespace

namespace {

// A script from a PC runs with the debug files around it: a failing reader does not stop it, and the error script
// takes the script's error as printed text before the message line shows it.
TEST(ScriptDebugRun, TheErrorScriptReadsTheErrorAndTheRunGoesOnPastAFailingReader) {
    Instrument scope;
    scope.stop();
    std::filesystem::create_directories(scope.path("/home/dso/pc"));
    std::filesystem::create_directories(scope.path("/home/dso/PcDebug"));
    std::filesystem::create_directories(scope.path("/home/dso/out"));
    std::filesystem::copy_file(scope.path("/home/dso/GO_NOGO/run.bmp"), scope.path("/home/dso/pc/icon.bmp"));
    std::ofstream(scope.path("/home/dso/pc/PcDebug.lua")) << "local x = 1\nnot_there()\n";
    std::ofstream(scope.path("/home/dso/PcDebug/fileread.lua")) << "error('no reader')\n";
    std::ofstream(scope.path("/home/dso/PcDebug/error_msg.lua"))
        << "local f = io.open('/home/dso/out/error.txt', 'w') f:write(dsodevice.runstring()) f:close()\n";
    // One installed application, whose script is the one a PC sends.
    std::string record(192, '\0');
    const auto put = [&](std::size_t at, std::string_view text) { record.replace(at, text.size(), text); };
    put(0, "icon.bmp");
    put(20, "/home/dso/pc");
    put(120, "PcDebug.lua");
    record[181] = 1;    // enabled
    record[182] = 1;    // removable
    record[184] = 100;  // an application id of its own
    std::ofstream(scope.path("/home/dso/lua/NewLuaAPPInfo.txt"), std::ios::binary)
        << record << std::string(99 * 192, '\0');
    scope.start();

    scope.texts();
    scope.press("app bmenu1");
    ASSERT_TRUE(scope.shows("PcDebug"));
    // The knob steps one application a turn; this one is the tenth, after the nine built in.
    for (int step = 0; step < 8; ++step) scope.turn("variable", -1);
    ASSERT_TRUE(scope.shows("Impedance Application:"));
    scope.texts();
    scope.turn("variable", -1);
    // It has no help file, and so no help: not the text of the one selected before.
    EXPECT_FALSE(scope.shows("Impedance Application:", 1s));
    scope.texts();
    scope.press("select select");
    EXPECT_TRUE(scope.shows("PcDebug.dat:2"));
    std::ifstream error(scope.path("/home/dso/out/error.txt"));
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(error), {}),
              "/home/dso/pc/PcDebug.lua:2: attempt to call global 'not_there' (a nil value)");
}

}  // namespace
