// Lua scripts on the running instrument: written into its storage, started by name over the remote interface.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "system/instrument.h"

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
    ScriptTest() { std::filesystem::create_directories(scope_.path("/home/dso/out")); }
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
    EXPECT_FALSE(results["readout"].empty());
    EXPECT_EQ(scope_.scpi().query("TRIGger:TYPe?"), "EDGE");
}

TEST_F(ScriptTest, AFailureShowsTheFileAndLine) {
    std::string text;
    for (int line = 1; line < 12; ++line)
        text += "local x" + std::to_string(line) + " = " + std::to_string(line) + "\n";
    text += "undefined_function()\n";
    WriteScript(scope_, "app", "main", text);
    scope_.texts();
    // Not polled over the remote interface: a command clears the message box of the turn.
    scope_.scpi().set("SCRipt:NAME main");
    EXPECT_TRUE(scope_.shows("main.dat:12"));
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

TEST_F(ScriptTest, AnEndlessLoopEndsOnTheSecondLeaveAndAtPowerOff) {
    WriteScript(scope_, "loop", "loop", "while true do end\n");
    scope_.scpi().set("SCRipt:NAME loop");
    ASSERT_TRUE(Eventually([&] { return Runs(scope_); }));
    // The script never takes the first leave key, so a second one ends it.
    scope_.scpi().set("SCRipt:STOP ON");
    scope_.scpi().set("SCRipt:STOP ON");
    EXPECT_TRUE(Eventually([&] { return !Runs(scope_); }));
    EXPECT_EQ(scope_.scpi().errorOf("SCRipt:STOP ON"), -284);

    WriteScript(scope_, "wait", "wait", "while true do dsodevice.acquiresingle(0) end\n");
    scope_.sim("signal CH1 off");
    scope_.scpi().set("TRIGger:MODe NORMAL");
    scope_.scpi().set("SCRipt:NAME wait");
    ASSERT_TRUE(Eventually([&] { return Runs(scope_); }));
    EXPECT_EQ(scope_.stop(), 0);
}

}  // namespace
