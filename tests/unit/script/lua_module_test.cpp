// The script runtime without the rest of the instrument: the confined libraries, the argument checks of the module
// and the paths of its commands.
#include <gtest/gtest.h>

#include <fstream>
#include <lua.hpp>
#include <string>

#include "scope/display/display_settings.h"
#include "scope/horizontal/run_state.h"
#include "scope/remote/commands/command_table.h"
#include "scope/script/lua_functions.h"
#include "scope/script/lua_state.h"
#include "unit/temporary_root.h"

namespace {

// Exercises the script runtime from both sides: chunks run in a fresh Lua state, and their effects
// are checked through Lua globals, through files below a temporary root, and through the C++
// interfaces. The fixture makes the script folder, run() returns a chunk's error text and global()
// fetches what the chunk stored. Faults in arguments are caught inside Lua with pcall, so that
// their exact text can be compared. The tests of the error display and of the function tables work
// without a state. Some tests change settings shared by the whole program and put them back before
// they end.
class LuaTest : public testing::Test {
protected:
    // The members are set up before this body runs, so the root is already there when the folder
    // is made. The folder must exist before any test writes into it, since opening a file for
    // writing does not create its folder.
    LuaTest() : state_(Lua_NewState()) { platform::MakeFolders("/home/dso/lua"); }
    ~LuaTest() override { lua_close(state_); }

    // The error text of a chunk, empty when it ran.
    std::string run(const std::string& text) { return Lua_RunText(state_, text, "=test"); }
    // Reads a global as text: numbers are converted, while nil, booleans and tables give "(none)".
    // A test that compares a boolean therefore stores it through tostring first, as the one for
    // "escaped" does.
    std::string global(const char* name) {
        lua_getglobal(state_, name);
        std::string value = lua_isstring(state_, -1) ? lua_tostring(state_, -1) : "(none)";
        lua_pop(state_, 1);
        return value;
    }
    // Puts a file in the storage without going through Lua, at the place on the PC that the root
    // gives for an instrument path. The stream is a temporary, so the file is written out and
    // closed by the end of the statement, before a script can read it.
    void writeOutside(const std::string& instrumentPath, const std::string& text) {
        std::ofstream(root_.path(instrumentPath)) << text;
    }

    // The order of these two members matters: the root comes first, so it exists before the state
    // is created and goes only after lua_close has closed the files that scripts left open.
    TemporaryRoot root_;
    lua_State* state_;
};

TEST_F(LuaTest, FilesStayInTheStorage) {
    // io.open returns nil and a message on failure instead of raising, so assert turns a refused
    // open into an error that run() reports. The file is closed before it is read again, which
    // writes out the buffered text.
    EXPECT_EQ(run(R"(local f = assert(io.open("/home/dso/lua/note.txt", "w")) f:write("kept") f:close()
                    for line in io.lines("/home/dso/lua/note.txt") do read = line end)"),
              "");
    EXPECT_EQ(global("read"), "kept");
    // Reading the same file with a C++ stream below the root shows that the script's absolute path
    // was mapped into the storage; Lua reading back its own writing would not show that.
    std::ifstream written(root_.path("/home/dso/lua/note.txt"));
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(written), {}), "kept");

    // Out of the root by "..", and the PC's own files, are refused.
    EXPECT_EQ(run(R"(escaped = tostring(io.open("/home/dso/../../../../outside.txt", "w") == nil))"), "");
    // The comparison with nil is stored as text because global() does not read booleans.
    EXPECT_EQ(global("escaped"), "true");
    EXPECT_FALSE(std::ifstream(root_.outside() + "/outside.txt").good());
    // os.rename reports a failure by its results and does not raise, so the chunk runs through.
    // The proof of the refusal is that the note is still at its old place.
    EXPECT_EQ(run(R"(a, b = os.rename("/home/dso/lua/note.txt", "/../moved.txt"))"), "");
    EXPECT_TRUE(std::ifstream(root_.path("/home/dso/lua/note.txt")).good());

    // The default files by name, and whatever the debug library finds behind them, keep to the storage too.
    const std::string leaked = root_.outside() + "/leaked.txt";
    // Functions may keep helpers as upvalues, and debug.getupvalue can reach them. The loop tries
    // the first five upvalues of the three functions and calls those that are functions with a
    // path outside the root. pcall swallows their errors, because what counts is that no file
    // appears there. The path is spliced into the chunk between two raw strings, whose ends supply
    // its quotes.
    EXPECT_EQ(run(R"(io.output("/home/dso/lua/out.txt") io.write("by default") io.close()
                    io.input("/home/dso/lua/out.txt") read = io.read("*l")
                    for _, f in ipairs({io.lines, io.input, io.output}) do
                        for i = 1, 5 do
                            local name, value = debug.getupvalue(f, i)
                            if type(value) == "function" then pcall(value, ")" +
                  leaked + R"(") end
                        end
                    end)"),
              "");
    EXPECT_EQ(global("read"), "by default");
    EXPECT_FALSE(std::ifstream(leaked).good());
    // Unlike io.open, io.output raises when it cannot open a file, so the refusal is seen in the
    // error text, which names the file.
    EXPECT_NE(run("io.output('/home/dso/../../../../leaked.txt')").find("leaked.txt"), std::string::npos);
}

TEST_F(LuaTest, ProcessesAndNativeCodeAreRefused) {
    // The calls must raise, not merely return nil, since run() would give an empty text otherwise.
    // The phrase is searched for anywhere in the error, because a position may stand before it.
    for (const char* call :
         {"os.execute('touch /tmp/x')", "io.popen('ls')", "os.exit(1)", "package.loadlib('/lib/x.so', 'f')",
          "lfs.chdir('/')", "os.tmpname()", "io.tmpfile()", "debug.sethook()"}) {
        EXPECT_NE(run(call).find("is not available on the instrument"), std::string::npos) << call;
    }
}

TEST_F(LuaTest, RequireAndLoadfileReadTheStorageAndNameTheFile) {
    // require gets the bare name "helper", so this also shows that the module search looks in
    // /home/dso/lua and adds the ".lua" ending.
    writeOutside("/home/dso/lua/helper.lua", "return { answer = 42 }\n");
    EXPECT_EQ(run("answer = require('helper').answer"), "");
    EXPECT_EQ(global("answer"), "42");

    writeOutside("/home/dso/lua/broken.lua", "\n\nlocal x = nil + 1\n");
    const std::string error = Lua_RunFile(state_, "/home/dso/lua/broken.lua");
    // rfind with position 0 can match only at the very start, so the comparison with 0 tests that
    // the error begins with the instrument's path, not the PC's path below the temporary root.
    EXPECT_EQ(error.rfind("/home/dso/lua/broken.lua:3:", 0), 0u) << error;
    // For the display the folder is dropped and "lua" becomes "dat", while the line number stays.
    EXPECT_EQ(Lua_ErrorForDisplay(error).rfind("broken.dat:3:", 0), 0u);

    // loadfile returns nil and a message for a missing file, so the chunk succeeds and the message
    // is read from a global. require raises instead, and its error lists the places it tried.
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
    // The listing includes the two dot entries, and each name is followed by a space, hence the
    // one at the end.
    EXPECT_EQ(global("names"), ". .. a.lua ");
    EXPECT_EQ(global("mode"), "directory");
    // Asked through the platform layer with the instrument's path, so the folder that the script
    // made is seen by the C++ side under the same name.
    EXPECT_TRUE(platform::IsFolder("/home/dso/new"));
}

TEST_F(LuaTest, NetworkLibrariesAreOpen) {
    // Three type names are joined into one text: "number" for the clock's value and "function"
    // twice. The clock is called, but the tcp and b64 functions are just looked up, so no
    // connection is needed.
    EXPECT_EQ(run("clock = type(socket.gettime()) .. type(require('socket.core').tcp) .. type(mime.b64)"), "");
    EXPECT_EQ(global("clock"), "numberfunctionfunction");
}

TEST(LuaErrorDisplay, KeepsTheFileBelowTheStorageOnly) {
    // The rows cover what must change and what must stay. A script below the storage loses its
    // folders and shows "dat" for "lua", a text file keeps its ending, and a chunk name without a
    // path is left alone. The "50%" must come through as it is, so the text must not be taken as a
    // format.
    const std::pair<const char*, const char*> cases[] = {
        {"/home/dso/app/main.lua:12: attempt to call a nil value", "main.dat:12: attempt to call a nil value"},
        {"/home/dso/app/main.lua:3: 50% done", "main.dat:3: 50% done"},
        {"line2:1: no engine", "line2:1: no engine"},
        {"/home/dso/app/data.txt:1: bad", "data.txt:1: bad"},
    };
    for (const auto& [error, shown] : cases) EXPECT_EQ(Lua_ErrorForDisplay(error), shown);
}

// The exact text matters down to its spacing, since some messages have two or three spaces before
// "Not supported". The texts use dotted names such as dso.channel.scale, not the names by which
// the scripts call the functions.
TEST_F(LuaTest, ArgumentFaultsRaiseTheirTextsBeforeAnyCommand) {
    // Several rows fix the order of the checks. channelscale(5, '?') faults the channel although
    // the query is valid. triggervideofield('FIELD3') is refused as a word, while the known
    // 'FIELD1' gets as far as the trigger mode. Likewise 'USB:/a.SET' passes the test of its
    // ending and then fails on the missing drive. Other rows count on the state at the start: edge
    // trigger, search off, a single window and no logic card. The word '%s%d' must appear
    // unchanged in its message.
    const std::pair<const char*, const char*> cases[] = {
        {"dsodevice.channelscale(5, '?')", "[error]:dso.channel.scale() first parameter not define !"},
        // NaN passes every range test and an infinity an open one: both are refused, never sent.
        {"dsodevice.channelscale(0/0, 0.5)", "[error]:dso.channel.scale() first parameter not define !"},
        {"dsodevice.channelscale(1, 0/0)", "[error]:dso.channel.scale() second parameter not define !"},
        {"dsodevice.cursorh1position(1/0)", "[error]:dso.cursor.h1position() the parameter not define !"},
        {"dsodevice.acquiresingle(0/0)", "[error]:dso.acquire.single() the parameter not define !"},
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
        {"dsodevice.acquireintpmode('sin')", "[error]:dso.acquire.intpmode() sin parameter not define !"},
        {"dsodevice.acquireintpmode(1)", "[error]:dso.acquire.intpmode() the parameter type error !"},
        {"dsodevice.channellabelname(1, true)", "[error]:dso.channel.label.name() second parameter type error !"},
        {"dsodevice.channellabelname('1', 5)", "[error]:dso.channel.label.name() second parameter type error !"},
        {"dsodevice.channelmodels()", "[error]:dso.channel.models() the parameter not define !"},
        {"dsodevice.channelmodels('all')", "[error]:dso.channel.models() all parameter not define !"},
        {"dsodevice.channelbwlimit(1, 'full')", "[error]:dso.channel.bwlimit() full parameter not define !"},
        {"dsodevice.channelbwlimit(1, 1.9e7)", "[error]:dso.channel.bwlimit() second parameter not define !"},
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
        {"dsodevice.recallset('S21')", "[error]:dso.recall.setup() subname must be .SET!!"},
        {"dsodevice.recallset('name.SET')", "[error]:dso.recall.setup() name.SET parameter not define !"},
        {"dsodevice.recallset(1)", "[error]:dso.recall.setup() the parameter type error !"},
        {"dsodevice.savesetup('Disk:/a.set')", "[error]:dso.save.savesetup() subname must be .SET !!"},
        {"dsodevice.savesetup('USB:/a.SET')", "[error]:dso.save.savesetup() USB not exist !!"},
        {"dsodevice.saveimage('Disk:/a.JPG')", "[error]:dso.save.image() subname must be .BMP or .PNG!!"},
        {"dsodevice.savewaveform('ALL', 'W3')",
         "[error]:dso.save.waveform() Save ALL only supported Disk or USB save parameter not define !"},
        {"dsodevice.savewaveform('CH1', 'Disk:/a.TXT')", "[error]:dso.save.waveform() subname must be .LSF or .CSV!!"},
        {"dsodevice.savewaveform(true, 'W1')", "[error]:dso.save.waveform() first parameter type error !"},
        {"dsodevice.recallwave('W2', 'REF5')", "[error]:dso.recall.waveform() REF5 parameter not define !"},
        {"dsodevice.recallwave('W21', 'REF1')", "[error]:dso.recall.waveform() subname must be .LSF!!"},
        {"dsodevice.savewaveformfileformat('LSF')", "[error]:dso.save.waveformformat() LSF parameter not define !"},
        {"dsodevice.saveimagefileformat('png')", "[error]:dso.save.imageformat() png parameter not define !"},
        {"dsodevice.triggervideofield('FIELD1')",
         "[error]:dso.trigger.video.field()  Not supported under Trigger EDGE mode!"},
        {"dsodevice.triggervideofield('FIELD3')", "[error]:dso.trigger.video.field() FIELD3 parameter not define !"},
        {"dsodevice.triggervideotype('?')",
         "[error]:dso.trigger.video.type()   Not supported under other trigger type mode!"},
        {"dsodevice.triggervideoline('x')", "[error]:dso.trigger.video.line() x parameter type error !"},
        {"dsodevice.countersectime(-0.5)", "[error]:dso.counter.sectime() the parameter not define !"},
        {"dsodevice.counterhourtime(65536)", "[error]:dso.counter.hourtime() the parameter not define !"},
        {"dsodevice.counterminutetime('START')", "[error]:dso.counter.minutetime() START parameter not define !"},
        {"dsodevice.countersectime(true)", "[error]:dso.counter.sectime() the parameter type error !"},
        {"dsodevice.triggerlogicinputclkedge('RISE')", "Please use the Korim-D8/D16 Card, enable the option!!"},
        {"dsodevice.triggerlogicinputclksource('D3')", "Please use the Korim-D8/D16 Card, enable the option!"},
        {"dsodevice.triggerlogicinputclkedge(1)",
         "[error]:dso.trigger.logic.input.clk.edge() the parameter type error !"},
        {"dsodevice.triggerlogicpaterninputd(3, 'Z')",
         "[error]:dso.trigger.logic.patern.input.d() Z parameter type error !"},
        {"dsodevice.searchtriggerlogicpaterninputd('3', 'HIGH')",
         "[error]:dso.search.trigger.logic.patern.input.d() first parameter type error !"},
        {"dsodevice.searchtriggerlogicpaterndeltatime(true)",
         "[error]:dso.search.trigger.logic.patern.deltatime() the parameter type error !"},
        {"dsodevice.searchtriggerlogicpaterndeltatime('?')", "Please use the Korim-D8/D16 Card, enable the option!!"},
        {"dsodevice.optionlamodel(12)", "[error]:dso.optionlamodel() the parameter not define !"},
        {"dsodevice.optionlamodel(8)", "[error]:dso.optionlamodel()   Not supported under no LA card!! mode!"},
        {"dsodevice.optionlamodel('x')", "[error]:dso.optionlamodel() x parameter type error !"},
        {"dsodevice.searchtriggerpulsepolarity('?')",
         "[error]:dso.search.trigger.pulse.polarity()   Not supported under SEARCH EDGE mode!"},
        {"dsodevice.searchtriggerrunttime(1e-6)",
         "[error]:dso.search.trigger.runt.time()   Not supported under SEARCH EDGE mode!"},
        {"dsodevice.searchtriggeredgeslope(1)", "[error]:dso.search.trigger.edge.slope() the parameter type error !"},
        {"dsodevice.searchtriggeredgeslope('rise')",
         "[error]:dso.search.trigger.edge.slope() rise parameter not define !"},
        {"dsodevice.searchtriggerlevel('TTL')", "[error]:dso.search.trigger.level() TTL parameter type error !"},
        {"dsodevice.searchtriggerhlevelmode('?')",
         "[error]:dso.search.trigger.hlevel.mode() the parameter not define !"},
        {"dsodevice.searchtriggerllevelmode('TTL')",
         "[error]:dso.search.trigger.llevel.mode() TTL Not supported under SEARCH EDGE mode!"},
        {"dsodevice.searchtriggerllevelmode('USER')",
         "[error]:dso.search.trigger.llevel.mode() USER parameter not define !"},
        {"dsodevice.channelscale(1e300, '?')", "[error]:dso.channel.scale() first parameter not define !"},
        {"dsodevice.drawmenukey(1e300, 1)", "[error]:dso.drawmenukey() second parameter not define !"},
        {"dsodevice.marknext(nil)", "[error]:dso.mark.next()   Not supported under Search Off mode!"},
        {"dsodevice.markcreate()", "[error]:dso.mark.create() the parameter not define !"},
        {"dsodevice.windowsource('WIN5')", "[error]:dso.window.source() WIN5 parameter not define !"},
        {"dsodevice.windowsource('WIN2')",
         "[error]:dso.window.source() WIN2 Not supported under not in Split Window mode!"},
    };
    for (const auto& [call, message] : cases) {
        // The call stands inside a function given to pcall, so an error in finding or calling it
        // is caught as well. The chunk ends normally, and "message" is set anew for each row; a
        // call that raised nothing would leave its first result there, or nil, which reads
        // "(none)".
        EXPECT_EQ(run(std::string("ok, message = pcall(function() return ") + call + " end)"), "");
        EXPECT_EQ(global("message"), message) << call;
    }
}

TEST_F(LuaTest, ArrayChecksWhatItIsGiven) {
    // The new array is left on top of the Lua stack, and the returned pointer leads to its items,
    // which C++ counts from 0. Lua owns the memory, so the items are filled while the stack still
    // holds the array.
    double* items = LuaDso_NewArray(state_, 3);
    for (int i = 0; i < 3; ++i) items[i] = 10 + i;
    // This takes the array off the stack, and from here on the global keeps it from being
    // collected.
    lua_setglobal(state_, "array");
    // Lua counts from 1, so array[3] is items[2], which holds 10 + 2 = 12.
    EXPECT_EQ(run("count, last = #array, array[3]"), "");
    EXPECT_EQ(global("count"), "3");
    EXPECT_EQ(global("last"), "12");
    // With three items the valid indices are 1 to 3; 4 and 0 are the nearest values beyond each
    // end.
    EXPECT_NE(run("return array[4]").find("index out of range"), std::string::npos);
    EXPECT_NE(run("return array[0]").find("index out of range"), std::string::npos);
    EXPECT_NE(run("return array.x").find("number expected"), std::string::npos);
    // The metamethods refuse another userdata rather than read it as an array, and so does an array's metatable on
    // a userdata too small for the count it would read.
    EXPECT_NE(run("return getmetatable(array).__index(io.stdout, 1)").find("'array' expected"), std::string::npos);
    // The two metamethods quote the name differently, 'array' from __index and `array' from __len,
    // so the expected texts are not interchangeable.
    EXPECT_NE(run("return getmetatable(array).__len(io.stdout)").find("`array' expected"), std::string::npos);
    // debug.setmetatable gives a file handle the array's own metatable, so a check of the
    // metatable alone would let it through. The length operator must still refuse it, with the
    // same text as for a foreign userdata.
    EXPECT_NE(run("local f = io.open('/home/dso/lua/small.txt', 'w') debug.setmetatable(f, getmetatable(array)) "
                  "return #f")
                  .find("`array' expected"),
              std::string::npos);
}

// A counter run out reads "TIMEUP" once and then its setting; the longest hour count neither wraps nor runs out.
TEST_F(LuaTest, CountersTellOnceThatTheirTimeIsUp) {
    // A count of 0 seconds is up as soon as it is switched on, so the first query tells "TIMEUP"
    // and the second gives the setting, 0. The hour count is a test of width: 65535 hours are
    // 235,926,000 seconds, which in milliseconds no longer fits 32 bits. The minute counter takes
    // -0.5 and is up at once, whereas the seconds counter refuses the same value, as the table of
    // faults shows.
    EXPECT_EQ(run("local d = dsodevice d.countersectime(0) d.countersectime('ON')\n"
                  "first, second = d.countersectime('?'), d.countersectime('?')\n"
                  "d.counterhourtime(65535) d.counterhourtime('ON') hours = d.counterhourtime('?')\n"
                  "d.counterminutetime(-0.5) d.counterminutetime('ON') minutes = d.counterminutetime('?')"),
              "");
    EXPECT_EQ(global("first"), "TIMEUP");
    EXPECT_EQ(global("second"), "0");
    // Asked straight after the start, the hour counter still gives its full setting; a wrapped
    // time could have read as already up.
    EXPECT_EQ(global("hours"), "65535");
    EXPECT_EQ(global("minutes"), "TIMEUP");
    // The hour counter is still running here, so it is switched off before the test ends.
    EXPECT_EQ(run("dsodevice.counterhourtime('OFF')"), "");
}

// In the split layout each channel takes its own single sequence, but not while its window is stopped.
TEST_F(LuaTest, AChannelSingleNamesItsStoppedWindow) {
    // The layout is what makes the difference: in the single layout the same call is refused with
    // "Not supported under SINGAL mode", as the table of faults expects. With the window bits at
    // 0b10 the message names CH2 as stopped.
    DisplaySettings.displayLayout = DisplayLayout::TwoWindows;
    WindowRunBits = 0b10;
    // The function is handed to pcall directly with its argument, so pcall's two results, false
    // and the text, go to "ok" and "message".
    EXPECT_EQ(run("ok, message = pcall(dsodevice.acquirech2single, 5)"), "");
    // Both settings are global and outlive the fixture, so they are put back as soon as the call
    // is done. The message is already held in the Lua state, and the check below does not depend
    // on them.
    DisplaySettings.displayLayout = DisplayLayout::Single;
    WindowRunBits = 0;
    EXPECT_EQ(global("message"), "[error]:dso.acquire.ch2single()   Not supported under CH2 STOP mode!");
}

TEST_F(LuaTest, ArrayItemsAreStoredWithinTheCount) {
    LuaDso_NewArray(state_, 2);
    // The -1 is the array's place on the stack, here the top, and 2 is the item counted from 1 as
    // in Lua. The array must still be on the stack, so the item is stored before lua_setglobal
    // takes it off.
    LuaDso_SetArrayItem(state_, -1, 2, -7);
    lua_setglobal(state_, "array");
    EXPECT_EQ(run("second = array[2]"), "");
    EXPECT_EQ(global("second"), "-7");
    // An index past the count raises a Lua error, which outside a protected call would end the
    // program through Lua's panic handler. The storing is therefore wrapped in a C function and
    // run by lua_pcall. The lambda captures nothing, as it must to be usable as a plain C
    // function.
    lua_pushcfunction(state_, [](lua_State* state) {
        LuaDso_NewArray(state, 2);
        // Item 3 of an array of 2 is the first place beyond the end, so a bound that is off by one
        // would be caught.
        LuaDso_SetArrayItem(state, -1, 3, 1);
        return 0;
    });
    EXPECT_EQ(lua_pcall(state_, 0, 0, 0), LUA_ERRRUN);
    EXPECT_NE(std::string(lua_tostring(state_, -1)).find("index out of range"), std::string::npos);
    // The failed call leaves its error text on the stack; the pop leaves the stack as it was
    // before the call.
    lua_pop(state_, 1);
}

TEST(LuaFunctionTables, EveryPathNamesACommand) {
    // The three tables are gone through without a Lua state, since a row carries its path and
    // flags as plain data.
    for (const auto family : {LuaDso_CoreFunctions(), LuaDso_TriggerFunctions(), LuaDso_CursorMeasureFunctions()}) {
        for (const LuaFunction& row : family) {
            // A path whose function takes a selector needs a number to form a complete header, so
            // 1 stands in for it; -1 means that the header has none.
            const int suffix = row.selector == SelectorShape::None ? -1 : 1;
            // A row that can be queried is looked up as a query, the others as settings, because
            // the lookup is given the kind of command as well as its words.
            ScpiCommand command{.isQuery = row.queryable};
            // Only the lookup is made and no command runs, so the test changes no settings. A
            // misspelt path would give another result than ScpiError::None, and the row's Lua name
            // and path are printed with the failure.
            EXPECT_EQ(Scpi_CommandTree().find(LuaDso_HeaderWords(row.path, suffix), CommandFamily::Native, command),
                      ScpiError::None)
                << row.lua << " " << row.path;
        }
    }
}

}  // namespace
