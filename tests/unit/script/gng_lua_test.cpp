// The Go/No-Go and template functions of the instrument module, without the rest of the instrument: their argument
// checks, the two-channel mask and the paths of their commands.
#include <gtest/gtest.h>

#include <lua.hpp>
#include <string>

#include "scope/apps/limits/gng_engine.h"
#include "scope/remote/commands/command_table.h"
#include "scope/script/lua_functions.h"
#include "scope/script/lua_state.h"
#include "unit/temporary_root.h"

namespace {

// Runs small Lua chunks in a fresh interpreter and reads back the globals they leave. A chunk's
// failure comes back from run() as its text, and global() turns a result into a string to compare.
// The fault cases go through pcall so that the message lands in a global, while the mask and
// mailbox tests compare what a script sees or sends with the C++ side. The last test needs no
// interpreter: it looks up the function table's paths in the command tree.
class GngLuaTest : public testing::Test {
protected:
    GngLuaTest() : state_(Lua_NewState()) {}
    ~GngLuaTest() override { lua_close(state_); }

    std::string run(const std::string& text) { return Lua_RunText(state_, text, "=test"); }
    std::string global(const char* name) {
        lua_getglobal(state_, name);
        // lua_isstring also accepts numbers, which are converted to text; booleans and nil read
        // "(none)". The text is copied before the pop, because Lua's pointer is good only while
        // the value is on the stack.
        std::string value = lua_isstring(state_, -1) ? lua_tostring(state_, -1) : "(none)";
        lua_pop(state_, 1);
        return value;
    }

    // Declared before state_, so it is in place when Lua_NewState runs and is still there when the
    // destructor body closes the state.
    TemporaryRoot root_;
    lua_State* state_;
};

TEST_F(GngLuaTest, ArgumentFaultsRaiseTheirTexts) {
    // A refused word is quoted in the message, as in "exits parameter not define", whereas a
    // number out of range, such as 40.1, is not.
    const std::pair<const char*, const char*> cases[] = {
        {"dsodevice.gonogoclear()", "[error]:dso.gonogo.clear() the parameter type error !"},
        {"dsodevice.gonogofunction(1)", "[error]:dso.gonogo.init() the parameter type error !"},
        {"dsodevice.gonogocount('x')", "[error]:dso.gonogo.ngcount() x parameter not define !"},
        {"dsodevice.gonogodefine('exits')", "[error]:dso.gonogo.ngdefine() exits parameter not define !"},
        {"dsodevice.gonogoviolation('PAUSE')", "[error]:dso.gonogo.violation() PAUSE parameter not define !"},
        {"dsodevice.gonogoexecute(1)", "[error]:dso.gonogo.execute() the parameter type error !"},
        {"dsodevice.gonogoexecute('RUN')", "[error]:dso.gonogo.execute() RUN parameter not define !"},
        {"dsodevice.gonogoremote('?')", "[error]:dso.gonogo.remote() ? parameter not define !"},
        {"dsodevice.temptolerance(40.1)", "[error]:dso.template.tolerance() the parameter not define !"},
        {"dsodevice.temptolerance(0.3)", "[error]:dso.template.tolerance() the parameter not define !"},
        {"dsodevice.tempmax('W21')", "[error]:dso.template.maximum() W21 parameter not define !"},
        {"dsodevice.tempmin('REF1')", "[error]:dso.template.minimum() REF1 parameter not define !"},
        {"dsodevice.temppmax(12.5)", "[error]:dso.template.position.maximum() the parameter not define !"},
        {"dsodevice.gonogoshsource(16)", "[error]:dso.gonogo.shsource() the parameter not define !"},
        {"dsodevice.sh_source('x')", "[error]:dso.sh_source() the parameter not define !"},
        {"dsodevice.sh_source(1)", "[error]:dso.sh_source() the parameter type error !"},
        {"dsodevice.tempsaveauto('x')", "[error]:dso.template.save.auto() x parameter not define !"},
        {"dsodevice.temp_adv_mode('auto')", "[error]:dso.template.adv_mode() auto parameter not define !"},
        {"dsodevice.temp_adv_tolerance(41)", "[error]:dso.template.adv_tolerance() the parameter not define !"},
        {"dsodevice.temp_adv_pmin('low')", "[error]:dso.settemp_adv_pmin() low parameter type error !"},
        {"dsodevice.gonogo_adv_function(0)", "[error]:dso.gonogo.adv_init() the parameter type error !"},
    };
    for (const auto& [call, message] : cases) {
        // pcall keeps the raised text in the global "message", so the chunk itself succeeds and
        // run() returns an empty string.
        EXPECT_EQ(run(std::string("ok, message = pcall(function() return ") + call + " end)"), "");
        EXPECT_EQ(global("message"), message) << call;
    }
}

TEST_F(GngLuaTest, TheTwoChannelMaskReadsAsFourSwitches) {
    // 5 is 0b0101, and the switches come lowest bit first: a=1, b=0, c=1, d=0 give "1010". The
    // opposite order would give "0101".
    GngTwoChannelMask = 5;
    EXPECT_EQ(run("a, b, c, d = dsodevice.sh_source('?') mask = a .. b .. c .. d"), "");
    EXPECT_EQ(global("mask"), "1010");
}

TEST_F(GngLuaTest, TheRemoteTextIsCutToItsMailbox) {
    EXPECT_EQ(run("dsodevice.gonogoremote(string.rep('x', 60)) dsodevice.gonogoremote(-2.7)"), "");
    // The number sent second replaces the long text completely, with no x left behind it, and -2.7
    // loses its fraction towards zero.
    EXPECT_EQ(Gng_RemoteText(), "-2");
    EXPECT_EQ(run("dsodevice.gonogoremote(string.rep('y', 60))"), "");
    // Of the 60 characters 39 are kept.
    EXPECT_EQ(Gng_RemoteText(), std::string(39, 'y'));
}

TEST(GngLuaTable, EveryPathNamesACommand) {
    for (const LuaFunction& row : LuaDso_GoNoGoFunctions()) {
        ScpiCommand command{.isQuery = row.queryable};
        // The path is looked up without a number (-1) and is not run. A row that can be queried is
        // looked up as a query.
        EXPECT_EQ(Scpi_CommandTree().find(LuaDso_HeaderWords(row.path, -1), CommandFamily::Native, command),
                  ScpiError::None)
            << row.lua << " " << row.path;
    }
}

}  // namespace
