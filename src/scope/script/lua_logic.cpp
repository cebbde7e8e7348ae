// The logic trigger and logic search functions, and the module's model: they need the logic-analyzer module, the
// logic type and, for some, a clock input set or cleared, before their own arguments count.
#include <array>
#include <cmath>
#include <cstdio>
#include <limits>
#include <lua.hpp>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/text.h"
#include "scope/remote/command_queue.h"
#include "scope/script/lua_functions.h"
#include "scope/seams/la_hooks.h"
#include "scope/search/search_settings.h"
#include "scope/trigger/trigger_settings.h"

namespace {

// The card's message ends in one or two marks, as each function has always written it.
constexpr const char* CardNeeded = "Please use the Korim-D8/D16 Card, enable the option!";
constexpr const char* CardNeededTwice = "Please use the Korim-D8/D16 Card, enable the option!!";
constexpr int Inputs = 16;

// Listed compares these words whole and with case, and the matched word is sent to the command as
// it stands, so a spelling changed here changes both what a script may write and what the command
// receives.
constexpr const char* Edges[] = {"RISE", "FALL", "EITHER"};
constexpr const char* Conditions[] = {"TRUE", "FALSE", "THAN", "LESSTHAN", "EQUAL", "UNEQUAL"};
constexpr const char* Levels[] = {"HIGH", "LOW", "X"};

// Builds each name from "D0" to "D15" and compares it whole, so "D16", "d3" and "D07" all fail.
// The clock source rows use it in place of a word list.
bool IsClockSource(std::string_view text) {
    if (text == "NONE") return true;
    for (int input = 0; input < Inputs; ++input) {
        if (text == Format("D%d", input)) return true;
    }
    return false;
}

// What StateFault asks of the clock input: Needed refuses while the pattern function of the row's
// side reports false, Cleared refuses while it reports true, and Any does not ask.
enum class Clock { Any, Needed, Cleared };
// Picks the check that Run applies. Input is the one shape with two arguments, the input's number
// and then its level.
enum class Shape { Keyword, Time, Input };

// One Lua function as data. The closures keep a bare pointer to their row, so a row must live as
// long as the Lua state does; `search` decides whether the search's or the trigger's state is
// tested.
struct LogicRow {
    const char* lua;
    const char* message;
    const char* path;
    Shape shape;
    bool search;
    const char* card;  // the card's message
    Clock clock = Clock::Any;
    std::span<const char* const> words = {};
    bool (*accepts)(std::string_view) = nullptr;  // in place of `words`
};

// The trigger's and the search's names of their types in refusals; the logic trigger writes the trigger's in
// capitals.
constexpr std::array<const char*, 10> TriggerTypeNames{
    "TRIGGER EDGE",       "TRIGGER DELAY",     "TRIGGER PULSE WIDTH", "TRIGGER VIDEO", "TRIGGER SETUP HOLD",
    "TRIGGER PULSE RUNT", "TRIGGER RISE FALL", "TRIGGER BUS",         "TRIGGER LOGIC", "TRIGGER TIMEOUT"};
// Indexed by the value of SearchSettings.type, so the order and length must follow that
// enumeration; TriggerTypeNames depends on the trigger's type in the same way.
constexpr std::array<const char*, 7> SearchTypeNames{"SEARCH EDGE",      "SEARCH PULSE WIDTH", "SEARCH PULSE RUNT",
                                                     "SEARCH RISE FALL", "SEARCH FFT PEAK",    "SEARCH LOGIC",
                                                     "SEARCH BUS"};

// The state's refusal, if any: the module, the logic type, then the clock input where the function asks.
std::string StateFault(const LogicRow& f, bool checkClock) {
    // The first fault ends the checks: without the module neither the type nor the clock is looked
    // at, and the row's own message is returned whole, without the "[error]:" form.
    if (!Hw_LaModulePresent()) return f.card;
    if (f.search && SearchSettings.type != SearchType::Logic)
        return LuaDso_Refusal(f.message, " ", SearchTypeNames[static_cast<std::size_t>(SearchSettings.type)]);
    if (!f.search && Trigger.type != TriggerType::Logic)
        return LuaDso_Refusal(f.message, " ", TriggerTypeNames[static_cast<std::size_t>(Trigger.type)]);
    if (!checkClock || f.clock == Clock::Any) return {};
    // Asked last, once the type is known to be Logic, and from the side that the row belongs to: a
    // search row never depends on the trigger's clock.
    const bool defined = f.search ? La_SearchPatternDefined() : La_TriggerPatternDefined();
    const char* side = f.search ? "search" : "trigger";
    if (f.clock == Clock::Needed && !defined) return Format("Please set %s input clock source first!!", side);
    if (f.clock == Clock::Cleared && defined) return Format("Please clear %s input clock source first!!", side);
    return {};
}

// A row with `accepts` never has its `words` read. A row with neither would accept no word at all;
// the time rows are such, and CheckTime does not come here.
bool Listed(const LogicRow& f, std::string_view text) {
    if (f.accepts) return f.accepts(text);
    for (const char* word : f.words) {
        if (text == word) return true;
    }
    return false;
}

// What a check hands to Run. A suffix of -1 means that the path has no number to fill in, and a
// query carries no tokens.
struct Request {
    bool query = false;
    int suffix = -1;
    std::vector<ScpiToken> tokens;
};

// The type is tested first, then the state, then the word. The state comes before "?" is
// recognised, so even a query is refused under another type or with the clock in the wrong state.
std::string CheckKeyword(lua_State* state, const LogicRow& f, Request& request) {
    if (lua_type(state, 1) != LUA_TSTRING) return LuaDso_TypeError(f.message, "the");
    if (std::string fault = StateFault(f, true); !fault.empty()) return fault;
    // This view borrows Lua's own string, which stays valid while the argument is on the stack;
    // the token takes a copy.
    const std::string_view text = lua_tostring(state, 1);
    if (text == "?") {
        request.query = true;
    } else if (Listed(f, text)) {
        request.tokens.push_back({.text = std::string(text)});
    } else {
        return LuaDso_NotDefined(f.message, std::string(text));
    }
    return {};
}

// A number sets the time and "?" asks for it. The two meet different conditions: a set passes the
// full state check, while a query needs the module alone.
std::string CheckTime(lua_State* state, const LogicRow& f, Request& request) {
    switch (lua_type(state, 1)) {
    case LUA_TNUMBER: {
        if (std::string fault = StateFault(f, true); !fault.empty()) return fault;
        const double given = lua_tonumber(state, 1);
        // Checked before it is narrowed: NaN and what a float cannot hold are no time.
        if (!(std::fabs(given) <= std::numeric_limits<float>::max())) return LuaDso_NotDefined(f.message, "the");
        // Rounded to float before the range test, and the shortest time is rounded likewise, so a
        // script that gives exactly that limit is not turned away by the rounding.
        const double seconds = static_cast<float>(given);
        if (!(seconds >= static_cast<float>(LuaShortestTime) && seconds <= LuaLongestTime))
            return LuaDso_NotDefined(f.message, "the");
        // Six decimals with an exponent: 0.0000025 is sent as "2.500000E-06".
        request.tokens.push_back({.text = Format("%E", seconds)});
        return {};
    }
    case LUA_TSTRING: {
        if (!Hw_LaModulePresent()) return f.card;
        const std::string_view text = lua_tostring(state, 1);
        if (text != "?") return LuaDso_TypeError(f.message, std::string(text));
        request.query = true;
        return {};
    }
    default: return LuaDso_TypeError(f.message, "the");
    }
}

// Both arguments are looked at; the second's fault is the one reported.
std::string CheckInput(lua_State* state, const LogicRow& f, Request& request) {
    // Held back instead of returned, because a fault of the second argument has to replace it.
    // With no module and an unlisted level, the script hears about the level.
    std::string fault;
    if (lua_type(state, 1) != LUA_TNUMBER) {
        fault = LuaDso_TypeError(f.message, "first");
    } else if (fault = StateFault(f, false); fault.empty()) {
        // The fraction is cut before the range test, so 7.9 means input 7 and 15.9 still means 15,
        // while 16 is refused.
        const double input = std::trunc(lua_tonumber(state, 1));
        // Written as a negated range so that NaN, which fails every comparison, is refused before
        // the cast to int.
        if (!(input >= 0 && input < Inputs)) {
            fault = LuaDso_NotDefined(f.message, "first");
        } else {
            request.suffix = static_cast<int>(input);
        }
    }
    if (lua_type(state, 2) != LUA_TSTRING) return LuaDso_TypeError(f.message, "second");
    const std::string_view text = lua_tostring(state, 2);
    if (text == "?") {
        request.query = true;
    } else if (Listed(f, text)) {
        request.tokens.push_back({.text = std::string(text)});
    } else {
        // An unlisted level is reported as a type error that quotes the text, unlike CheckKeyword,
        // which calls an unlisted word not defined.
        return LuaDso_TypeError(f.message, std::string(text));
    }
    // Reached with a good second argument, so this is the first one's fault or empty. The request
    // may already hold a token by now; Run drops it when there is a fault.
    return fault;
}

// Checks, then executes: the command is not run after a fault. `reply` is filled for a query
// alone, and stays without a value after a set.
std::string Run(lua_State* state, const LogicRow& f, std::optional<std::string>& reply) {
    Request request;
    std::string fault = f.shape == Shape::Keyword ? CheckKeyword(state, f, request)
                        : f.shape == Shape::Time  ? CheckTime(state, f, request)
                                                  : CheckInput(state, f, request);
    if (!fault.empty()) return fault;
    const InternalResult result =
        Scpi_ExecInternalPath(LuaDso_HeaderWords(f.path, request.suffix), request.query, request.tokens);
    // An empty answer still counts as a reply here, so CallLogic pushes an empty string instead of
    // handing back the script's "?".
    if (request.query) reply = result.reply;
    return {};
}

// Paths may mix cases, as LuaDso_HeaderWords puts them in capitals and replaces "<n>" with the
// input's number. Static storage keeps the rows' addresses valid for the closures.
constexpr LogicRow Functions[] = {
    {"triggerlogicinputclkedge", "dso.trigger.logic.input.clk.edge()", "TRIGger:LOGic:INPut:CLOCK:EDGe", Shape::Keyword,
     false, CardNeededTwice, Clock::Needed, Edges},
    {"triggerlogicinputclksource",
     "dso.trigger.logic.input.clk.source()",
     "TRIGger:LOGic:INPut:CLOCK:SOURce",
     Shape::Keyword,
     false,
     CardNeeded,
     Clock::Any,
     {},
     IsClockSource},
    {"triggerlogicpaterndeltatime", "dso.trigger.logic.patern.deltatime()", "TRIGger:LOGic:PATtern:DELTatime",
     Shape::Time, false, CardNeededTwice, Clock::Cleared},
    {"triggerlogicpaternwhen", "dso.trigger.logic.patern.when()", "TRIGger:LOGic:PATtern:WHEn", Shape::Keyword, false,
     CardNeededTwice, Clock::Cleared, Conditions},
    {"triggerlogicpaterninputd", "dso.trigger.logic.patern.input.d()", "TRIGger:LOGic:PATtern:INPut:D<n>", Shape::Input,
     false, CardNeeded, Clock::Any, Levels},
    {"searchtriggerlogicinputclkedge", "dso.search.trigger.logic.input.clk.edge()",
     "SEARCH:TRIGger:LOGic:INPut:CLOCK:EDGe", Shape::Keyword, true, CardNeededTwice, Clock::Needed, Edges},
    {"searchtriggerlogicinputclksource",
     "dso.search.trigger.logic.input.clk.source()",
     "SEARCH:TRIGger:LOGic:INPut:CLOCK:SOURce",
     Shape::Keyword,
     true,
     CardNeeded,
     Clock::Any,
     {},
     IsClockSource},
    {"searchtriggerlogicpaterndeltatime", "dso.search.trigger.logic.patern.deltatime()",
     "SEARCH:TRIGger:LOGic:PATtern:DELTatime", Shape::Time, true, CardNeededTwice, Clock::Cleared},
    {"searchtriggerlogicpaternwhen", "dso.search.trigger.logic.patern.when()", "SEARCH:TRIGger:LOGic:PATtern:WHEn",
     Shape::Keyword, true, CardNeededTwice, Clock::Cleared, Conditions},
    {"searchtriggerlogicpaterninputd", "dso.search.trigger.logic.patern.input.d()",
     "SEARCH:TRIGger:LOGic:PATtern:INPut:D<n>", Shape::Input, true, CardNeeded, Clock::Any, Levels},
};

// The function's row is the closure's upvalue. The error is raised once every object with a destructor is gone.
int CallLogic(lua_State* state) {
    const auto& f = *static_cast<const LogicRow*>(lua_touserdata(state, lua_upvalueindex(1)));
    // Plain storage that outlives the inner block, so the text survives when the strings are
    // destroyed. Longer messages are cut to 239 characters, and a zero first character means no
    // fault.
    std::array<char, 240> fault{};
    {
        std::optional<std::string> reply;
        const std::string error = Run(state, f, reply);
        std::snprintf(fault.data(), fault.size(), "%s", error.c_str());
        if (reply) lua_pushlstring(state, reply->data(), reply->size());
    }
    if (fault[0] != 0) return LuaDso_RaiseError(state, fault.data());
    // A set leaves its arguments, so the caller gets the last one.
    return 1;
}

// The model of the module: 8 or 16 inputs.
int OptionLaModel(lua_State* state) {
    constexpr const char* Name = "dso.optionlamodel()";
    constexpr int Narrow = 8, Wide = 16;
    std::array<char, 240> fault{};
    {
        std::string error;
        if (lua_type(state, 1) == LUA_TNUMBER) {
            // 16.9 counts as 16. NaN differs from both models and is refused by the next test, so
            // the later conversion to long sees 8 or 16.
            const double model = std::trunc(lua_tonumber(state, 1));
            if (model != Narrow && model != Wide) {
                error = LuaDso_NotDefined(Name, "the");
            } else if (!Hw_LaModulePresent()) {
                // Tested after the value, so a model of 12 is reported as not defined even when no
                // module is present.
                error = LuaDso_Refusal(Name, " ", "no LA card!!");
            } else {
                const std::vector<std::string> words{"OPTION", "LA", "MODEL"};
                Scpi_ExecInternalPath(words, false, std::vector<ScpiToken>{{.text = Format("%ld", long(model))}});
            }
        } else if (lua_type(state, 1) == LUA_TSTRING && std::string_view(lua_tostring(state, 1)) == "?") {
            // The query reads the model directly, without a command or a test for the module, and
            // returns a number, not text as the logic queries do.
            lua_pushnumber(state, La_ModuleModel());
            return 1;
        } else {
            // A text other than "?" is quoted in the message; anything else, a missing argument
            // included, is called "the".
            error = LuaDso_TypeError(Name, lua_type(state, 1) == LUA_TSTRING ? lua_tostring(state, 1) : "the");
        }
        std::snprintf(fault.data(), fault.size(), "%s", error.c_str());
    }
    if (fault[0] != 0) return LuaDso_RaiseError(state, fault.data());
    return 1;
}

}  // namespace

// Expects the module's table on top of the stack and leaves it there. Each pushed function moves
// the table to -2, and lua_setfield pops the function again.
void LuaDso_OpenLogicFunctions(lua_State* state) {
    for (const LogicRow& f : Functions) {
        // Lua stores a plain void pointer, hence the cast; CallLogic reads the row back as const.
        lua_pushlightuserdata(state, const_cast<LogicRow*>(&f));
        lua_pushcclosure(state, CallLogic, 1);
        lua_setfield(state, -2, f.lua);
    }
    lua_pushcfunction(state, OptionLaModel);
    lua_setfield(state, -2, "optionlamodel");
}
