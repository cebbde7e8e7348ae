// The Go/No-Go and template functions of the instrument module. Most run the GONogo and TEMPlate commands; the run of
// the test, the saves and the second template set call the engine, on the UI thread.
#include <array>
#include <cmath>
#include <cstdio>
#include <string>

#include "base/text.h"
#include "platform/clock.h"
#include "scope/acq/engine.h"
#include "scope/apps/limits/gng_engine.h"
#include "scope/horizontal/horizontal_settings.h"
#include "scope/horizontal/run_state.h"
#include "scope/script/lua_functions.h"
#include "scope/script/lua_module.h"
#include "scope/script/lua_thread.h"
#include "scope/script_apps/app_screen.h"
#include "scope/storage/reference/reference.h"
#include "scope/storage/save_settings.h"
#include "scope/storage/setup/bus_settings.h"
#include "scope/storage/waveform_record.h"
#include "scope/trigger/trigger_settings.h"
#include "scope/ui/message_box.h"

namespace {

constexpr std::string_view HoldingScript = GngHoldingScript;
// Limit that GoNoGoRemote cuts a text to before it goes into the mailbox.
constexpr std::size_t LongestRemoteText = 39;
constexpr double LeastTolerance = 0.4, MostTolerance = 40;
constexpr double MostDivisions = 12;
// Four channel bits: 15 is 1 + 2 + 4 + 8, CH1 to CH4 all chosen.
constexpr double MostTwoChannelMask = 15;
// Values of verticalUnitCode that IsUnusable looks for in a reference's record.
constexpr std::int32_t SquareRootUnit = 10, LogarithmUnit = 7;
// Template sources 1 to 20 are the stored waves; TemplateSourceCheck takes any other value as the
// set's own reference.
constexpr int MostWaveSource = 20;
constexpr platform::Duration KeyPollPause = 200us;

// ---- The state checks

// The name of the display state that refuses; the later of several that apply.
const char* DisplayStateName(bool withSpectrum) {
    // Null means that nothing refuses. Each test below may overwrite the name found before it, so
    // the order of the lines decides which state is reported.
    const char* name = nullptr;
    if (DisplayModeState == DisplayMode::Xy) name = "XY";
    if (withSpectrum && DisplayModeState == DisplayMode::Spectrum) name = "SP";
    if (DisplayModeState == DisplayMode::Zoom) name = "ZOOM";
    if (DisplayModeState == DisplayMode::Split) name = "SPLIT";
    // A display mode without a name here still has to refuse, so it gets an empty string and not
    // null. Under check B the spectrum view ends up here: withSpectrum is false, no name is set,
    // the mode is not Normal, and the refusal carries "".
    if (!name && DisplayModeState != DisplayMode::Normal) name = "";
    // Comes last and without a condition on the name, so an alternate trigger in the zoom view is
    // reported as "ALT" and not "ZOOM".
    if (Trigger.alternate) name = "ALT";
    return name;
}

// Check A: the normal view, no alternate or bus trigger, no bus shown.
const char* CheckA() {
    // Starts from the display state and lets the bus tests overwrite it: with a bus trigger and a
    // decoded bus shown together, the answer is "BUS".
    const char* name = DisplayStateName(true);
    if (Trigger.type == TriggerType::Bus) name = "Trigger BUS";
    if (BusDecodeSettings.on[0] || BusDecodeSettings.on[1]) name = "BUS";
    return name;
}

// Check B: the normal view and no alternate trigger.
const char* CheckB() { return DisplayStateName(false); }

// Turns the answer of a state check into a refusal. The pointer is tested, not the text: an empty
// name is still a refusal, and only null lets the call through.
std::optional<LuaRefusal> Refused(const char* state, std::string field = " ") {
    if (!state) return std::nullopt;
    return LuaRefusal{.mode = state, .field = std::move(field)};
}

// A refusal for the user rather than the script: the text travels in field, mode stays empty and
// onScreen is set. AdvFunction and AdvMode show that field as a message and return without a Lua
// error.
std::optional<LuaRefusal> OnScreen(std::string text) {
    return LuaRefusal{.mode = "", .field = std::move(text), .onScreen = true};
}

// A refusal whose whole text is in mode, without a field. AdvMode raises it as a Lua error just as
// it stands.
std::optional<LuaRefusal> Plain(const char* text) { return LuaRefusal{.mode = text, .plain = true}; }

// An automatic template cannot be built in roll mode, so the auto mode and the tolerance share
// this check.
std::optional<LuaRefusal> RollRefusal() {
    if (Hor_IsRolling()) return Plain("Roll mode is not supported Auto Template!!");
    return std::nullopt;
}

bool IsUnusable(int reference) {
    const std::int32_t unit = RefRecords[reference].verticalUnitCode;
    return unit == SquareRootUnit || unit == LogarithmUnit;
}

std::string PleaseSave(const std::string& name) { return "Please save " + name + " waveform first!"; }

// The sources of a set that are not stored, in maximum and minimum mode; nothing in auto mode.
std::optional<LuaRefusal> SourceCheck(GngSet set) {
    // The engine names the first set's or second set's missing source; an empty name means that
    // none is missing, which includes auto mode.
    const std::string missing = Gng_MissingTemplate(set);
    if (missing.empty()) return std::nullopt;
    return OnScreen(PleaseSave(missing));
}

// A template source of a mode: stored, and for a reference not a square root or logarithm.
std::optional<LuaRefusal> TemplateSourceCheck(GngSet set, GngBound bound) {
    const GngSettingsRecord& settings = Gng_Settings(set);
    const int source = bound == GngBound::Maximum ? settings.maximumSource : settings.minimumSource;
    // Index from 0 over both sets: the first set has 0 and 1, the second 2 and 3. For the second
    // set's minimum this gives 2 + 1 = 3, and the name made from it is "REF4".
    const int reference = (set == GngSet::First ? 0 : 2) + (bound == GngBound::Maximum ? 0 : 1);
    const std::string name = "REF" + std::to_string(reference + 1);
    // Sources count from 1 and the slots from 0, so source 20 looks at slot 19. A stored wave
    // returns here, before the tests that concern the reference.
    if (source >= 1 && source <= MostWaveSource) {
        if (SaveRecallSettings.waveformSlotSaved[source - 1] == 0)
            return OnScreen(PleaseSave("Wave" + std::to_string(source)));
        return std::nullopt;
    }
    // Saved is asked before the unit, so the unit code is read from a reference that holds a
    // record.
    if (!RefSaved(reference)) return OnScreen(PleaseSave(name));
    if (IsUnusable(reference)) return OnScreen(name + " can not be advanced math(sqrt,log)");
    return std::nullopt;
}

// Maximum and minimum need their source; every other word gets the check of auto mode, which needs
// no source but cannot work while rolling. AdvMode has matched the word against ModeWords before
// it comes here.
std::optional<LuaRefusal> ModeCheck(GngSet set, std::string_view word) {
    if (word == "MAXIMUM") return TemplateSourceCheck(set, GngBound::Maximum);
    if (word == "MINIMUM") return TemplateSourceCheck(set, GngBound::Minimum);
    return RollRefusal();
}

// ---- The guards of the command rows

std::optional<LuaRefusal> FunctionGuard(const LuaCall&) {
    // The display state is tested first, so in a refusing view the user does not hear of a missing
    // source until the view is right.
    if (auto refusal = Refused(CheckA())) return refusal;
    return SourceCheck(GngSet::First);
}

std::optional<LuaRefusal> ModeGuard(const LuaCall& call) {
    // A query changes nothing, so it is answered in any display state. The other guards that take
    // a query begin the same way.
    if (call.query) return std::nullopt;
    // The requested word goes along as the field, so that the refusal can name what was asked for.
    if (auto refusal = Refused(CheckB(), std::string(call.text))) return refusal;
    return ModeCheck(GngSet::First, call.text);
}

template <GngBound Bound>
std::optional<LuaRefusal> TemplateFileGuard(const LuaCall& call) {
    if (call.query) return std::nullopt;
    const int reference = Bound == GngBound::Maximum ? 0 : 1;
    // The reference looked at follows from Bound and not from the digit in the word: the maximum
    // looks at REF1, the minimum at REF2.
    if (call.text == "REF1" || call.text == "REF2") {
        if (!RefSaved(reference)) return OnScreen(PleaseSave("REF" + std::to_string(reference + 1)));
        return std::nullopt;
    }
    // Drops the leading W and counts from 1: "W12" gives 12 and looks at slot 11. The word lists
    // hold W1 to W20, which keeps the index within 0 to 19.
    const int slot = std::atoi(std::string(call.text.substr(1)).c_str());
    if (SaveRecallSettings.waveformSlotSaved[slot - 1] == 0) return OnScreen(PleaseSave("Wave" + std::to_string(slot)));
    return std::nullopt;
}

// Setting a tolerance builds an automatic template, hence the roll check after the display check.
std::optional<LuaRefusal> ToleranceGuard(const LuaCall& call) {
    if (call.query) return std::nullopt;
    if (auto refusal = Refused(CheckB())) return refusal;
    return RollRefusal();
}

template <GngBound Bound>
std::optional<LuaRefusal> PositionGuard(const LuaCall& call) {
    if (call.query) return std::nullopt;
    if (auto refusal = Refused(CheckB())) return refusal;
    // In auto mode the template is built around the live channel and has no position of its own to
    // move, so this is refused before the reference is looked at.
    if (GngSettings.templateMode == GngTemplateMode::Auto) return Plain("GO_NOGO type must in MAX or MIN");
    const int reference = Bound == GngBound::Maximum ? 0 : 1;
    if (!RefSaved(reference)) return OnScreen(PleaseSave("REF" + std::to_string(reference + 1)));
    return std::nullopt;
}

constexpr const char* DefineWords[] = {"EXITS", "ENTERS"};
constexpr const char* SourceWords[] = {"CH1", "CH2", "CH3", "CH4"};
constexpr const char* ViolationWords[] = {"STOP", "STOP_BEEP", "CONTINUE", "CONTINUE_BEEP"};
// The order is that of GngTemplateMode: AdvMode casts a word's index in this list to the mode. A
// word moved or inserted here would select another mode.
constexpr const char* ModeWords[] = {"MAXIMUM", "MINIMUM", "AUTO"};
// Index 0 is the reference and index n is Wn, the same numbering that a template source uses for
// the stored waves.
constexpr std::array<const char*, 21> TemplateWords(const char* reference) {
    return {reference, "W1",  "W2",  "W3",  "W4",  "W5",  "W6",  "W7",  "W8",  "W9", "W10",
            "W11",     "W12", "W13", "W14", "W15", "W16", "W17", "W18", "W19", "W20"};
}
constexpr auto MaximumWords = TemplateWords("REF1");
constexpr auto MinimumWords = TemplateWords("REF2");

// The functions that are carried out as remote commands: each row joins a Lua name to a command
// path, its kind of value and, where the state matters, a guard. Designated initialisers must
// follow the order in which LuaFunction declares its members, so a new entry in a row cannot go
// just anywhere.
const LuaFunction Rows[] = {
    {.lua = "gonogoclear",
     .message = "dso.gonogo.clear()",
     .path = "GONogo:CLEar",
     .value = ValueShape::Nil,
     .queryable = false},
    {.lua = "gonogofunction",
     .message = "dso.gonogo.init()",
     .path = "GONogo:FUNCtion",
     .value = ValueShape::Nil,
     .queryable = false,
     .guard = FunctionGuard},
    {.lua = "gonogocount",
     .message = "dso.gonogo.ngcount()",
     .path = "GONogo:NGCount",
     .value = ValueShape::QueryOnly,
     .otherTextNotDefined = true},
    {.lua = "gonogodefine",
     .message = "dso.gonogo.ngdefine()",
     .path = "GONogo:NGDefine",
     .value = ValueShape::Keyword,
     .words = DefineWords},
    {.lua = "gonogosource",
     .message = "dso.gonogo.source()",
     .path = "GONogo:SOURce",
     .value = ValueShape::Keyword,
     .words = SourceWords,
     .channelWords = true},
    {.lua = "gonogoviolation",
     .message = "dso.gonogo.violation()",
     .path = "GONogo:VIOLation",
     .value = ValueShape::Keyword,
     .words = ViolationWords},
    {.lua = "tempmode",
     .message = "dso.template.mode()",
     .path = "TEMPlate:MODe",
     .value = ValueShape::Keyword,
     .words = ModeWords,
     .guard = ModeGuard},
    {.lua = "tempmax",
     .message = "dso.template.maximum()",
     .path = "TEMPlate:MAXimum",
     .value = ValueShape::Keyword,
     .words = MaximumWords,
     .guard = TemplateFileGuard<GngBound::Maximum>},
    {.lua = "tempmin",
     .message = "dso.template.minimum()",
     .path = "TEMPlate:MINimum",
     .value = ValueShape::Keyword,
     .words = MinimumWords,
     .guard = TemplateFileGuard<GngBound::Minimum>},
    {.lua = "temptolerance",
     .message = "dso.template.tolerance()",
     .path = "TEMPlate:TOLerance",
     .lowest = LeastTolerance,
     .highest = MostTolerance,
     .guard = ToleranceGuard,
     .replyEnding = "%"},
    {.lua = "temppmax",
     .message = "dso.template.position.maximum()",
     .path = "TEMPlate:POSition:MAXimum",
     .lowest = -MostDivisions,
     .highest = MostDivisions,
     .guard = PositionGuard<GngBound::Maximum>,
     .replyEnding = "Div"},
    {.lua = "temppmin",
     .message = "dso.template.position.minimum()",
     .path = "TEMPlate:POSition:MINimum",
     .lowest = -MostDivisions,
     .highest = MostDivisions,
     .guard = PositionGuard<GngBound::Minimum>,
     .replyEnding = "Div"},
    {.lua = "gonogoshsource",
     .message = "dso.gonogo.shsource()",
     .path = "GONogo:SHSOURce",
     .value = ValueShape::Integer,
     .lowest = 0,
     .highest = MostTwoChannelMask},
};

// ---- The functions of their own

// Lua errors leave through longjmp, past every C++ frame: a function records its error here and returns, and its
// wrapper raises it once the function's own objects are gone.
std::array<char, 240> Fault{};

// Records the text for Raising and gives 0, so that a function can end with "return Fail(...)".
// The text passes through "%s" because it may hold a script's own words, where a percent sign must
// not act as a format. Anything beyond 239 characters is cut. An empty text would not count as an
// error, since Raising tests the first character.
int Fail(lua_State*, const std::string& text) {
    std::snprintf(Fault.data(), Fault.size(), "%s", text.c_str());
    return 0;
}

// Makes a plain Lua function out of Body. Body is a template parameter because Lua takes a bare
// function pointer, which has no room for a captured one.
template <int (*Body)(lua_State*)>
int Raising(lua_State* state) {
    // Without this, the error of an earlier call would be raised again after a call that went
    // well.
    Fault[0] = 0;
    // When Body returns, its strings and other objects have been destroyed, so the jump out of the
    // next line skips no destructor.
    const int results = Body(state);
    if (Fault[0] != 0) return LuaDso_RaiseError(state, Fault.data());
    return results;
}

// The type is tested first because lua_tostring turns a number on the stack into a string in
// place, which would spoil later type tests of that argument.
bool IsText(lua_State* state, int index, std::string_view text) {
    return lua_type(state, index) == LUA_TSTRING && std::string_view(lua_tostring(state, index)) == text;
}

// The one argument that must be "?": a type error for anything but a string, not-define for another string.
bool RequireQuestion(lua_State* state, const char* name) {
    // The comma records the fault and then yields false; the caller has to return at once, as
    // SaveAuto does.
    if (lua_type(state, 1) != LUA_TSTRING) return Fail(state, LuaDso_TypeError(name, "the")), false;
    if (!IsText(state, 1, "?")) return Fail(state, LuaDso_NotDefined(name, lua_tostring(state, 1))), false;
    return true;
}

// Text for a run that could not take place. Done leaves the switch and gives an empty string,
// which GoNoGoExecute reads as nothing to show.
std::string RunMessage(GngRun run) {
    switch (run) {
    case GngRun::Done: break;
    case GngRun::Ref1Missing: return PleaseSave("REF1");
    case GngRun::Ref2Missing: return PleaseSave("REF2");
    case GngRun::Ref3Missing: return PleaseSave("REF3");
    case GngRun::Ref4Missing: return PleaseSave("REF4");
    case GngRun::Ref1Unusable: return "REF1 can not be advanced math(sqrt)";
    case GngRun::Ref2Unusable: return "REF2 can not be advanced math(sqrt)";
    case GngRun::Ref3Unusable: return "REF3 can not be advanced math(sqrt)";
    case GngRun::Ref4Unusable: return "REF4 can not be advanced math(sqrt)";
    }
    return {};
}

int GoNoGoExecute(lua_State* state) {
    constexpr const char* Name = "dso.gonogo.execute()";
    if (lua_type(state, 1) != LUA_TSTRING) return Fail(state, LuaDso_TypeError(Name, "the"));
    const std::string word = lua_tostring(state, 1);
    if (word == "?") {
        const bool running = GngSettings.running == 1;
        // A script that asks while the test is stopped also drops a pending interruption, so its
        // next "ON" runs.
        if (!running) GngInterrupted = false;
        lua_pushstring(state, running ? "ON" : "OFF");
        return 1;
    }
    if (word == "OFF") {
        GngSettings.running = 0;
        GngInterrupted = false;
        // Nothing has been pushed, so the one result is the top of the stack: the argument itself,
        // when it is the only one.
        return 1;
    }
    // Marks the test as running without a run. A following "ON" then finds running at 1, which
    // matters to the output test of the holding script below.
    if (word == "SFLAG") {
        GngSettings.running = 1;
        return 1;
    }
    if (word != "ON") return Fail(state, LuaDso_NotDefined(Name, word));
    // The run is one result; after a controller's change it is none, and nothing runs.
    if (GngInterrupted.exchange(false)) return 0;
    std::string message;
    // Capturing by reference is sound because the call returns after the UI thread has run it;
    // message is therefore filled in when it is read below.
    Gng_CallOnUiThread([&] {
        const std::string path = Lua_ScriptPath();
        // Keeps what follows the last slash. Without a slash, rfind gives npos, npos + 1 wraps to
        // 0 and the whole path is the name.
        GngScriptName = path.substr(path.rfind('/') + 1);
        const bool holding = GngScriptName == HoldingScript;
        // Has to stand before running is set to 1. Under Stop the output is raised at every "ON";
        // under Continue just at the one that starts from a stopped test, so later runs leave the
        // output as it is.
        if (holding && (GngSettings.violationAction == GngAction::Stop ||
                        (GngSettings.violationAction == GngAction::Continue && GngSettings.running == 0))) {
            Acq_SetPassFailOutput(true);
        }
        GngSettings.running = 1;
        GngRun run = GngRun::Done;
        if (GngScriptName == GngTwoChannelScript) {
            run = Gng_TestFirstChannel();
            // The second run builds on the first one's result for CH1, so it is left out when the
            // first could not run, and the first one's reason is reported.
            if (run == GngRun::Done) run = Gng_RunTwoChannelTest();
        } else {
            run = Gng_RunTest();
        }
        // A test that could not run counts as stopped: the next "?" answers "OFF". A waveform that
        // fails the test is not this case, as the codes other than Done concern the references.
        if (run != GngRun::Done) {
            GngSettings.running = 0;
            message = RunMessage(run);
        }
    });
    if (!message.empty()) LuaDso_ShowMessage(message);
    return 1;
}

int GoNoGoRemote(lua_State* state) {
    constexpr const char* Name = "dso.gonogo.remote()";
    std::string text;
    if (lua_type(state, 1) == LUA_TNUMBER) {
        // Cuts toward zero: 3.9 is sent as "3" and -3.9 as "-3".
        const double number = std::trunc(lua_tonumber(state, 1));
        // Infinity and NaN have no whole number to write, and casting them to long would be
        // undefined.
        if (!std::isfinite(number)) return Fail(state, LuaDso_NotDefined(Name, "the"));
        // A whole number beyond a long's range is written out in full all the same.
        constexpr double LongRange = 9.2e18;
        // The limit lies just under 2^63, about 9.22e18, so the cast to a 64-bit long stays in
        // range. 1e19 goes the other way and becomes a 1 with nineteen zeros.
        text = std::fabs(number) < LongRange ? std::to_string(static_cast<long>(number)) : Format("%.0f", number);
    } else if (lua_type(state, 1) == LUA_TSTRING && !IsText(state, 1, "?")) {
        text = lua_tostring(state, 1);
    } else if (lua_type(state, 1) == LUA_TSTRING) {
        return Fail(state, LuaDso_NotDefined(Name, "?"));
    } else {
        return Fail(state, LuaDso_TypeError(Name, "the"));
    }
    // The mailbox holds 39 characters; what is longer is cut.
    Gng_SetRemoteText(std::string_view(text).substr(0, LongestRemoteText));
    return 0;
}

int TwoChannelSources(lua_State* state) {
    constexpr const char* Name = "dso.sh_source()";
    if (!IsText(state, 1, "?")) {
        if (lua_type(state, 1) != LUA_TSTRING) return Fail(state, LuaDso_TypeError(Name, "the"));
        return Fail(state, LuaDso_NotDefined(Name, "the"));
    }
    // Read once, so that the four results belong to one state of the mask even if it changes
    // meanwhile.
    const unsigned mask = GngTwoChannelMask;
    // Pushes CH1 first: a mask of 5 gives 1, 0, 1, 0.
    for (int bit = 0; bit < 4; ++bit) lua_pushnumber(state, (mask >> bit) & 1);
    return 4;
}

void SaveOnUiThread(GngSet set) {
    Gng_CallOnUiThread([set] { Gng_SaveTemplate(set); });
}

// Saving takes a set and no bound, so the maximum, minimum and, in the second set, auto names in
// the table below share one function per set.
template <GngSet Set>
int SaveTemplate(lua_State*) {
    SaveOnUiThread(Set);
    return 0;
}

// Unlike the other saves it insists on the argument "?" and on the normal view before it saves.
int SaveAuto(lua_State* state) {
    if (!RequireQuestion(state, "dso.template.save.auto()")) return 0;
    if (const char* refused = CheckB()) return Fail(state, LuaDso_Refusal("dso.template.save.auto()", " ", refused));
    SaveOnUiThread(GngSet::First);
    return 0;
}

int AdvFunction(lua_State* state) {
    constexpr const char* Name = "dso.gonogo.adv_init()";
    // An explicit nil is expected. A call with no argument has the type LUA_TNONE, which is not
    // LUA_TNIL, and is a type error.
    if (lua_type(state, 1) != LUA_TNIL) return Fail(state, LuaDso_TypeError(Name, "the"));
    if (const char* refused = CheckA()) return Fail(state, LuaDso_Refusal(Name, " ", refused));
    // A missing source is shown on the screen and the script goes on, whereas a refusing display
    // state above is raised as an error.
    if (const auto missing = SourceCheck(GngSet::Second)) {
        LuaDso_ShowMessage(missing->field);
        return 0;
    }
    Gng_CallOnUiThread([] { Gng_SelectTemplateModeAdv(); });
    return 0;
}

int AdvMode(lua_State* state) {
    constexpr const char* Name = "dso.template.adv_mode()";
    if (lua_type(state, 1) != LUA_TSTRING) return Fail(state, LuaDso_TypeError(Name, "the"));
    const std::string word = lua_tostring(state, 1);
    if (word == "?") {
        static constexpr std::array<const char*, 3> Names{"MAXIMUM", "MINIMUM", "AUTO"};
        const auto mode = static_cast<std::size_t>(GngSecondSet.templateMode);
        // The cast to an unsigned type turns a negative value into a huge one, so this single
        // comparison covers both ends before the array is read.
        if (mode >= Names.size()) {
            LuaDso_ShowMessage("Query Err!");
            return 1;
        }
        lua_pushstring(state, Names[mode]);
        return 1;
    }
    const auto found = std::ranges::find(ModeWords, word);
    if (found == std::end(ModeWords)) return Fail(state, LuaDso_NotDefined(Name, word));
    if (const char* refused = CheckB()) return Fail(state, LuaDso_Refusal(Name, word, refused));
    if (const auto refusal = ModeCheck(GngSet::Second, word)) {
        // Roll mode ends in a Lua error, a source that is missing or unusable in a message.
        if (!refusal->onScreen) return Fail(state, refusal->mode);
        LuaDso_ShowMessage(refusal->field);
        return 0;
    }
    // Stored before the UI call, since Gng_SelectTemplateModeAdv is given no mode. Both sets share
    // the running flag of GngSettings, so changing the second set's mode stops the test as a
    // whole.
    GngSecondSet.templateMode = static_cast<GngTemplateMode>(found - std::begin(ModeWords));
    GngSettings.running = 0;
    Gng_CallOnUiThread([] { Gng_SelectTemplateModeAdv(); });
    return 0;
}

// A number within its range, or "?"; a fault is recorded.
enum class NumberArgument { Question, Number, Fault };
// Reads argument 1 for the second set's tolerance and positions. value is meaningful when Number
// is returned; on Fault the error is already recorded and the caller just returns 0.
NumberArgument ReadNumber(lua_State* state, const char* name, double lowest, double highest, double& value) {
    if (IsText(state, 1, "?")) return NumberArgument::Question;
    // Numbers written as strings, such as "5", are refused too; Lua would otherwise convert them
    // silently.
    if (lua_type(state, 1) == LUA_TSTRING)
        return Fail(state, LuaDso_TypeError(name, lua_tostring(state, 1))), NumberArgument::Fault;
    if (lua_type(state, 1) != LUA_TNUMBER) return Fail(state, LuaDso_TypeError(name, "the")), NumberArgument::Fault;
    value = lua_tonumber(state, 1);
    // Written as a negated range test so that NaN, for which both comparisons are false, is
    // refused as well. Both ends of the range are allowed.
    if (!(value >= lowest && value <= highest))
        return Fail(state, LuaDso_NotDefined(name, "the")), NumberArgument::Fault;
    return NumberArgument::Number;
}

int AdvTolerance(lua_State* state) {
    constexpr const char* Name = "dso.template.adv_tolerance()";
    double value = 0;
    const NumberArgument argument = ReadNumber(state, Name, LeastTolerance, MostTolerance, value);
    if (argument == NumberArgument::Fault) return 0;
    if (argument == NumberArgument::Question) {
        // The stored tolerance counts 2.5 to the percent: 100 is answered as 40 and 1 as 0.4, the
        // two ends of the allowed range.
        lua_pushnumber(state, GngSecondSet.tolerance / 2.5);
        return 1;
    }
    if (const char* refused = CheckB()) return Fail(state, LuaDso_Refusal(Name, " ", refused));
    if (Hor_IsRolling()) return Fail(state, "Roll mode is not supported Auto Template!!");
    // The template is about to change under the test, so the test is stopped before the UI thread
    // rebuilds it.
    GngSettings.running = 0;
    const auto percent = static_cast<float>(value);
    Gng_CallOnUiThread([percent] { Gng_BuildAutoTemplateAdv(percent); });
    return 0;
}

template <GngBound Bound>
int AdvPosition(lua_State* state) {
    constexpr bool maximum = Bound == GngBound::Maximum;
    const char* name = maximum ? "dso.settemp_adv_pmax()" : "dso.settemp_adv_pmin()";
    double value = 0;
    const NumberArgument argument = ReadNumber(state, name, -MostDivisions, MostDivisions, value);
    if (argument == NumberArgument::Fault) return 0;
    if (argument == NumberArgument::Question) {
        // Answered before the display and mode checks, so the position can be read in any state.
        lua_pushnumber(state, Gng_TemplatePosition(Bound, GngSet::Second));
        return 1;
    }
    if (const char* refused = CheckB()) return Fail(state, LuaDso_Refusal(name, " ", refused));
    const int reference = maximum ? 2 : 3;
    const GngTemplateMode needed = maximum ? GngTemplateMode::Maximum : GngTemplateMode::Minimum;
    // The move needs the saved reference and the matching mode together. When either is lacking,
    // the lines below find out which and choose the answer.
    if (RefSaved(reference) && GngSecondSet.templateMode == needed) {
        GngSettings.running = 0;
        const auto divisions = static_cast<float>(value);
        Gng_CallOnUiThread([divisions] { Gng_TemplatePositionStepAdv(divisions, Bound); });
        return 0;
    }
    if (GngSecondSet.templateMode == GngTemplateMode::Auto) return Fail(state, "GO_NOGO type must in MAX or MIN");
    if (GngSecondSet.templateMode != needed) {
        return Fail(state, maximum ? "Must be template maximun mode!!" : "Must be template minimun mode!!");
    }
    // Reached when the mode is right, so the reference is what is lacking. This is a message and
    // not an error, because the user can save the reference and try again.
    LuaDso_ShowMessage(PleaseSave(maximum ? "REF3" : "REF4"));
    return 0;
}

// Every entry goes through Raising; a function entered bare would record its fault and never raise
// it. The table has no closing null entry, because it is handed out as a span that carries its
// length.
const luaL_Reg Own[] = {
    {"gonogoexecute", Raising<GoNoGoExecute>},
    {"gonogoremote", Raising<GoNoGoRemote>},
    {"tempsaveauto", Raising<SaveAuto>},
    {"tempsmax", Raising<SaveTemplate<GngSet::First>>},
    {"tempsmin", Raising<SaveTemplate<GngSet::First>>},
    {"sh_source", Raising<TwoChannelSources>},
    {"gonogo_adv_function", Raising<AdvFunction>},
    {"temp_adv_mode", Raising<AdvMode>},
    {"temp_adv_tolerance", Raising<AdvTolerance>},
    {"temp_adv_pmax", Raising<AdvPosition<GngBound::Maximum>>},
    {"temp_adv_pmin", Raising<AdvPosition<GngBound::Minimum>>},
    {"temp_adv_saveauto", Raising<SaveTemplate<GngSet::Second>>},
    {"temp_adv_smax", Raising<SaveTemplate<GngSet::Second>>},
    {"temp_adv_smin", Raising<SaveTemplate<GngSet::Second>>},
};

}  // namespace

// Both spans refer to tables that last as long as the program, so the receiver may keep them.
std::span<const LuaFunction> LuaDso_GoNoGoFunctions() { return Rows; }
std::span<const luaL_Reg> LuaDso_GoNoGoOwnFunctions() { return Own; }
