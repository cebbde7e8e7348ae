// The module's functions: the tables of plain command wrappers and the few that act on the instrument themselves.
#pragma once

#include <cstdint>
#include <limits>
#include <lua.hpp>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// The range of a time that a function takes, in seconds.
inline constexpr double LuaShortestTime = 4e-9, LuaLongestTime = 10;

// A first argument that goes into the path's number.
enum class SelectorShape {
    None,
    Channel,    // 1 to 4, not above 2 on a two-channel model
    Pair,       // 1 or 2
    Reference,  // 1 to 4 on every model
    Setup,      // 1 to 20
};
enum class ValueShape {
    Real,       // "?" or a number, sent with "%E"
    Integer,    // "?" or a number, cut toward zero and sent with "%ld"
    Keyword,    // "?" or a word of the list
    QueryOnly,  // "?" only
    Nil,        // nil given explicitly; a query unless it cannot be asked
    Text,       // "?" or any other string, sent as it stands
};

// A checked call, as the guards see it.
struct LuaCall {
    bool query = false;
    bool isNumber = false;
    double number = 0;
    std::string_view text;  // the word of a set
};

// Why a call is refused: the state's name and the message's second field, or a message of its own.
struct LuaRefusal {
    const char* mode;
    std::string field;
    bool plain = false;     // `mode` is the whole message
    bool onScreen = false;  // `field` is a message for the application's screen; the call returns normally
};
using LuaGuard = std::optional<LuaRefusal> (*)(const LuaCall&);

struct LuaFunction {
    const char* lua;      // its name in the module
    const char* message;  // its name in error texts
    const char* path;     // of the command; "<n>" takes the selector, or nothing
    SelectorShape selector = SelectorShape::None;
    ValueShape value = ValueShape::Real;
    std::span<const char* const> words = {};  // accepted as they stand, letter case included
    double lowest = -std::numeric_limits<double>::infinity();
    double highest = std::numeric_limits<double>::infinity();
    std::span<const double> exact = {};  // when given, the only numbers accepted
    bool queryable = true;               // "?" asks
    bool questionIsWord = false;         // "?" is only an unknown word, as for a command without a query
    bool singlePrecision = false;        // a number is rounded to float first
    bool otherTextNotDefined = false;    // an unlisted text is "not define" even where a number is wanted
    bool everyFaultTheType = false;      // every wrong argument is a type error of "the"
    bool channelWords = false;           // "CH3" and "CH4" only on a four-channel model
    const char* unsentWord = nullptr;    // accepted, but the command has no such choice: nothing is sent
    LuaGuard guard = nullptr;            // the state checks, after the value's own
    LuaGuard guardFirst = nullptr;       // state checks before the value is looked at (a text only)
    LuaGuard guardBefore = nullptr;      // state checks before the value, for any value of an accepted type
    const char* replyEnding = nullptr;   // cut from a query's reply that ends with it ("%", "Div")
    void (*before)() = nullptr;          // once the checks passed, before the command runs, set or query
    void (*afterSet)() = nullptr;        // after the command of a set
};

std::span<const LuaFunction> LuaDso_CoreFunctions();
std::span<const LuaFunction> LuaDso_TriggerFunctions();
std::span<const LuaFunction> LuaDso_CursorMeasureFunctions();
std::span<const luaL_Reg> LuaDso_OwnFunctions();
std::span<const luaL_Reg> LuaDso_StorageFunctions();
std::span<const luaL_Reg> LuaDso_CounterFunctions();
// Adds the logic trigger and search functions and the module's model to the module table on top of the stack.
void LuaDso_OpenLogicFunctions(lua_State* state);
// Adds the mark functions and the split window's choice.
void LuaDso_OpenMarkFunctions(lua_State* state);
// The Go/No-Go and template functions: command rows and those that act on the test themselves.
std::span<const LuaFunction> LuaDso_GoNoGoFunctions();
std::span<const luaL_Reg> LuaDso_GoNoGoOwnFunctions();
// A message on the application's screen, from any thread.

// Adds acquirech1single to acquirech4single to the module table on top of the stack.
void LuaDso_OpenChannelSingles(lua_State* state);

// The header words of a row's path, with `suffix` for its "<n>" (left out below 1): "CHANNEL1", "SCALE".
std::vector<std::string> LuaDso_HeaderWords(std::string_view path, int suffix);

// The common error texts; `field` is "the", "first", "second" or the offending text.
std::string LuaDso_TypeError(const char* name, const std::string& field);
std::string LuaDso_NotDefined(const char* name, const std::string& field);
std::string LuaDso_Refusal(const char* name, const std::string& field, const char* state);

// Switches the script-execute state off and raises the message as it stands. Does not return.
int LuaDso_RaiseError(lua_State* state, const char* message);
// A waveform array of `count` elements on top of the stack; its elements.
double* LuaDso_NewArray(lua_State* state, int count);
// Stores element `index` (1 to the count) of the array at stack index `array`; an argument error otherwise.
void LuaDso_SetArrayItem(lua_State* state, int array, lua_Integer index, double value);
// The array's metamethods: an element by its index, and the count. They take only this module's arrays.
int LuaDso_ArrayIndex(lua_State* state);
int LuaDso_ArrayLength(lua_State* state);
