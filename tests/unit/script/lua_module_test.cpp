// The script runtime without the rest of the instrument: the confined libraries, the argument checks of the module
// and the paths of its commands.
#include <gtest/gtest.h>

#include <fstream>
#include <lua.hpp>
#include <string>

#include "scope/remote/commands/command_table.h"
#include "scope/script/lua_functions.h"
#include "scope/script/lua_state.h"
#include "unit/temporary_root.h"

namespace {

class LuaTest : public testing::Test {
protected:
    LuaTest() : state_(Lua_NewState()) { platform::MakeFolders("/home/dso/lua"); }
    ~LuaTest() override { lua_close(state_); }

    // The error text of a chunk, empty when it ran.
    std::string run(const std::string& text) { return Lua_RunText(state_, text, "=test"); }
    std::string global(const char* name) {
        lua_getglobal(state_, name);
        std::string value = lua_isstring(state_, -1) ? lua_tostring(state_, -1) : "(none)";
        lua_pop(state_, 1);
        return value;
    }
    void writeOutside(const std::string& instrumentPath, const std::string& text) {
        std::ofstream(root_.path(instrumentPath)) << text;
    }

    TemporaryRoot root_;
    lua_State* state_;
};

TEST_F(LuaTest, FilesStayInTheStorage) {
    EXPECT_EQ(run(R"(local f = assert(io.open("/home/dso/lua/note.txt", "w")) f:write("kept") f:close()
                    for line in io.lines("/home/dso/lua/note.txt") do read = line end)"),
              "");
    EXPECT_EQ(global("read"), "kept");
    std::ifstream written(root_.path("/home/dso/lua/note.txt"));
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(written), {}), "kept");

    // Out of the root by "..", and the PC's own files, are refused.
    EXPECT_EQ(run(R"(escaped = tostring(io.open("/home/dso/../../../../outside.txt", "w") == nil))"), "");
    EXPECT_EQ(global("escaped"), "true");
    EXPECT_FALSE(std::ifstream(root_.outside() + "/outside.txt").good());
    EXPECT_EQ(run(R"(a, b = os.rename("/home/dso/lua/note.txt", "/../moved.txt"))"), "");
    EXPECT_TRUE(std::ifstream(root_.path("/home/dso/lua/note.txt")).good());
}

TEST_F(LuaTest, ProcessesAndNativeCodeAreRefused) {
    for (const char* call : {"os.execute('touch /tmp/x')", "io.popen('ls')", "os.exit(1)",
                             "package.loadlib('/lib/x.so', 'f')", "lfs.chdir('/')", "os.tmpname()"}) {
        EXPECT_NE(run(call).find("is not available on the instrument"), std::string::npos) << call;
    }
}

TEST_F(LuaTest, RequireAndLoadfileReadTheStorageAndNameTheFile) {
    writeOutside("/home/dso/lua/helper.lua", "return { answer = 42 }\n");
    EXPECT_EQ(run("answer = require('helper').answer"), "");
    EXPECT_EQ(global("answer"), "42");

    writeOutside("/home/dso/lua/broken.lua", "\n\nlocal x = nil + 1\n");
    const std::string error = Lua_RunFile(state_, "/home/dso/lua/broken.lua");
    EXPECT_EQ(error.rfind("/home/dso/lua/broken.lua:3:", 0), 0u) << error;
    EXPECT_EQ(Lua_ErrorForDisplay(error).rfind("broken.dat:3:", 0), 0u);

    EXPECT_EQ(run("f, message = loadfile('/home/dso/nothing.lua')"), "");
    EXPECT_NE(global("message").find("cannot open /home/dso/nothing.lua"), std::string::npos);
    EXPECT_NE(run("require('nothing')").find("no file '/home/dso/lua/nothing.lua'"), std::string::npos);
}

TEST_F(LuaTest, FileSystemLibraryListsTheStorage) {
    writeOutside("/home/dso/lua/a.lua", "");
    EXPECT_EQ(run(R"(names = "" for name in lfs.dir("/home/dso/lua") do names = names .. name .. " " end
                    mode = lfs.attributes("/home/dso/lua", "mode")
                    made = lfs.mkdir("/home/dso/new"))"),
              "");
    EXPECT_EQ(global("names"), ". .. a.lua ");
    EXPECT_EQ(global("mode"), "directory");
    EXPECT_TRUE(platform::IsFolder("/home/dso/new"));
}

TEST_F(LuaTest, NetworkLibrariesAreOpen) {
    EXPECT_EQ(run("clock = type(socket.gettime()) .. type(require('socket.core').tcp) .. type(mime.b64)"), "");
    EXPECT_EQ(global("clock"), "numberfunctionfunction");
}

TEST(LuaErrorDisplay, KeepsTheFileBelowTheStorageOnly) {
    const std::pair<const char*, const char*> cases[] = {
        {"/home/dso/app/main.lua:12: attempt to call a nil value", "main.dat:12: attempt to call a nil value"},
        {"/home/dso/app/main.lua:3: 50% done", "main.dat:3: 50% done"},
        {"line2:1: no engine", "line2:1: no engine"},
        {"/home/dso/app/data.txt:1: bad", "data.txt:1: bad"},
    };
    for (const auto& [error, shown] : cases) EXPECT_EQ(Lua_ErrorForDisplay(error), shown);
}

TEST_F(LuaTest, ArgumentFaultsRaiseTheirTextsBeforeAnyCommand) {
    const std::pair<const char*, const char*> cases[] = {
        {"dsodevice.channelscale(5, '?')", "[error]:dso.channel.scale() first parameter not define !"},
        {"dsodevice.channelscale(1, 'fast')", "[error]:dso.channel.scale() fast parameter type error !"},
        {"dsodevice.channelscale('1', true)", "[error]:dso.channel.scale() second parameter type error !"},
        {"dsodevice.channelcoupling(1, 'ac')", "[error]:dso.channel.coupling() ac parameter not define !"},
        {"dsodevice.acquireaverage(257)", "[error]:dso.acquire.average() the parameter not define !"},
        {"dsodevice.acquiremode('%s%d')", "[error]:dso.acquire.mode() %s%d parameter not define !"},
        {"dsodevice.name()", "[error]:dso.name() the parameter type error !"},
        {"dsodevice.name('x')", "[error]:dso.name() the parameter not define !"},
        {"dsodevice.acquiresingle(32769)", "[error]:dso.acquire.single() the parameter not define !"},
        {"dsodevice.triggerholdoff(10.5)", "[error]:dso.trigger.holdoff() the parameter not define !"},
        {"dsodevice.triggertype('edge')", "[error]:dso.trigger.type() edge parameter not define !"},
        {"dsodevice.triggerhlevelmode('?')", "[error]:dso.trigger.hlevel.mode() the parameter not define !"},
        {"dsodevice.triggerstate('x')", "[error]:dso.trigger.state() the parameter type error !"},
        {"dsodevice.triggerfrequency()", "[error]:dso.trigger.frequency() the parameter type error !"},
        {"dsodevice.triggerexternalproberatio('x')", "[error]:dso.trigger.ext_probe.ratio() x parameter not define !"},
        {"dsodevice.triggerdelayevent(0.9)", "[error]:dso.trigger.delay.event() the parameter not define !"},
        {"dsodevice.cursorh1position('1e-3')", "[error]:dso.cursor.h1position() 1e-3 parameter type error !"},
        {"dsodevice.cursorxyrectangularxposition(3, '?')",
         "[error]:dso.cursor.xyrectangular.xposition() first parameter not define !"},
        {"dsodevice.cursorxypolarradiusposition(1, 0.5)",
         "[error]:dso.cursor.xypolarradius.position() second parameter type error !"},
        {"dsodevice.cursorhuse('?')", "[error]:dso.cursor.huse() the parameter type error !"},
        {"dsodevice.cursorddt('x')", "[error]:dso.cursor.ddt() the parameter type error !"},
        {"dsodevice.measurefrequency(1)", "[error]:dso.measure.frequency() the parameter type error !"},
        {"dsodevice.measurefrequency('freq')", "[error]:dso.measure.frequency() freq parameter type error !"},
        {"dsodevice.measuremethod('auto')", "[error]:dso.measure.method() auto parameter not define !"},
        {"dsodevice.measuresource(3, '?')", "[error]:dso.measure.source() first parameter not define !"},
        {"dsodevice.mathfunctiontype('ADVANCED')", "[error]:dso.mathfunc.type() ADVANCED parameter not define !"},
        {"dsodevice.mathfunctiondualsource(3, 'CH1')",
         "[error]:dso.mathfunc.dual.source() first parameter not define !"},
        {"dsodevice.mathfunctionfftscale('big')", "[error]:dso.mathfunc.fft.scale() big parameter type error !"},
        {"dsodevice.displaypersistence('infinite')",
         "[error]:dso.display.persistence() infinite parameter type error !"},
        {"dsodevice.displayintensitygraticule(5)",
         "[error]:dso.display.intensity.graticule() the parameter not define !"},
        {"dsodevice.hardcopystart()", "[error]:dso.hardcopy.start() the parameter type error !"},
        {"dsodevice.automeasure()", "[error]:dso.automeasure() the parameter type error !"},
        {"dsodevice.acquirech1single(101)", "[error]:dso.acquire.ch1single() the parameter not define !"},
        {"dsodevice.acquirech2single(5)", "[error]:dso.acquire.ch2single()   Not supported under SINGAL mode!"},
        {"dsodevice.channellabelname(1, true)", "[error]:dso.channel.label.name() second parameter type error !"},
        {"dsodevice.reflabelname(5, 'x')", "[error]:dso.ref.label.name() first parameter not define !"},
        {"dsodevice.setlabelename(21, '?')", "[error]:dso.set.label.name() first parameter not define !"},
        {"dsodevice.buzzer('on')", "[error]:dso.buzzer() on parameter not define !"},
        {"dsodevice.scriptexecute('RUN')", "[error]:dso.script.execute() RUN parameter not define !"},
        {"dsodevice.refscale(9, '?')", "[error]:dso.ref.scale() first parameter not define !"},
        {"dsodevice.searchstate('on')", "[error]:dso.search.state() on parameter not define !"},
        {"dsodevice.searchcopy('?')", "[error]:dso.search.copy() ? parameter not define !"},
        {"dsodevice.setsearchtotal('TOTAL')", "[error]:dso.search.total() TOTAL parameter not define !"},
        {"dsodevice.searchtriggertype('FFTPEAK')", "[error]:dso.search.trigger.type() FFTPEAK parameter not define !"},
        {"dsodevice.searchtriggersource('D16')", "[error]:dso.search.trigger.source() D16 parameter not define !"},
        {"dsodevice.searchtriggersource('D3')", "Please use the Korim-D8/D16 Card, enable the option!"},
        {"dsodevice.measuresource(1, 'REF1')", "[error]:dso.measure.source() REF1 parameter not define !"},
    };
    for (const auto& [call, message] : cases) {
        EXPECT_EQ(run(std::string("ok, message = pcall(function() return ") + call + " end)"), "");
        EXPECT_EQ(global("message"), message) << call;
    }
}

TEST_F(LuaTest, ArrayChecksWhatItIsGiven) {
    double* items = LuaDso_NewArray(state_, 3);
    for (int i = 0; i < 3; ++i) items[i] = 10 + i;
    lua_setglobal(state_, "array");
    EXPECT_EQ(run("count, last = #array, array[3]"), "");
    EXPECT_EQ(global("count"), "3");
    EXPECT_EQ(global("last"), "12");
    EXPECT_NE(run("return array[4]").find("index out of range"), std::string::npos);
    EXPECT_NE(run("return array[0]").find("index out of range"), std::string::npos);
    EXPECT_NE(run("return array.x").find("number expected"), std::string::npos);
    // The metamethods refuse another userdata rather than read it as an array.
    EXPECT_NE(run("return getmetatable(array).__index(io.stdout, 1)").find("LuaBook.array expected"),
              std::string::npos);
    EXPECT_NE(run("return getmetatable(array).__len(io.stdout)").find("LuaBook.array expected"), std::string::npos);
}

TEST(LuaFunctionTables, EveryPathNamesACommand) {
    for (const auto family : {LuaDso_CoreFunctions(), LuaDso_TriggerFunctions(), LuaDso_CursorMeasureFunctions()}) {
        for (const LuaFunction& row : family) {
            const int suffix = row.selector == SelectorShape::None ? -1 : 1;
            ScpiCommand command{.isQuery = row.queryable};
            EXPECT_EQ(Scpi_CommandTree().find(LuaDso_HeaderWords(row.path, suffix), CommandFamily::Native, command),
                      ScpiError::None)
                << row.lua << " " << row.path;
        }
    }
}

}  // namespace
