// The module's frame: argument reading, the error texts, the hand-off of a command and the waveform array. Most
// functions are rows of one table: a command path, the shape of its arguments and their limits.
#include "scope/script/lua_module.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <limits>
#include <lua.hpp>
#include <string>
#include <vector>

#include "base/text.h"
#include "scope/core/model.h"
#include "scope/remote/command_queue.h"
#include "scope/script/lua_functions.h"
#include "scope/script/lua_screen.h"
#include "scope/script_apps/app_screen.h"

namespace {

// The registry name of the array's metatable. LuaDso_NewArray attaches that metatable and ArrayAt
// recognises arrays by it, so both must use the name registered in LuaDso_OpenModule.
constexpr const char* ArrayType = "LuaBook.array";
constexpr std::size_t MessageCapacity = 240;

// One Lua argument as the checks see it.
struct Argument {
    // A missing argument becomes Other, not Nil, as do booleans and tables. A row that wants nil
    // must therefore be given it outright.
    enum class Kind { Other, Nil, Number, Text } kind = Kind::Other;
    double number = 0;
    std::string text;
};

// The type is looked at before lua_tostring, which would turn a number on the stack into a string.
// The text is copied, so the checks do not depend on Lua's memory.
Argument ReadArgument(lua_State* state, int index) {
    switch (lua_type(state, index)) {
    case LUA_TNUMBER: return {Argument::Kind::Number, lua_tonumber(state, index), {}};
    case LUA_TSTRING: return {Argument::Kind::Text, 0, lua_tostring(state, index)};
    case LUA_TNIL: return {Argument::Kind::Nil, 0, {}};
    default: return {};
    }
}

// `form` must have two "%s" when `state` is null and three when it is given. Text beyond 239
// characters is cut.
std::string Form(const char* form, const char* name, const std::string& field, const char* state = nullptr) {
    std::array<char, MessageCapacity> text{};
    if (state) {
        std::snprintf(text.data(), text.size(), form, name, field.c_str(), state);
    } else {
        std::snprintf(text.data(), text.size(), form, name, field.c_str());
    }
    return text.data();
}

}  // namespace

// With "dso.optionlamodel()" and "the" this gives "[error]:dso.optionlamodel() the parameter type
// error !". The field is either the argument's position or the text that was given.
std::string LuaDso_TypeError(const char* name, const std::string& field) {
    return Form("[error]:%s %s parameter type error !", name, field);
}
std::string LuaDso_NotDefined(const char* name, const std::string& field) {
    return Form("[error]:%s %s parameter not define !", name, field);
}
// Callers without a field pass a single blank, which leaves three spaces between the name and
// "Not".
std::string LuaDso_Refusal(const char* name, const std::string& field, const char* state) {
    return Form("[error]:%s %s Not supported under %s mode!", name, field, state);
}

namespace {

std::string FormatReal(double value) {
    std::array<char, 40> text{};
    std::snprintf(text.data(), text.size(), "%E", value);
    return text.data();
}
std::string FormatInteger(long value) { return std::to_string(value); }
// An integer without limits of its own is held to 32 bits, as the commands take it.
constexpr double LowestInteger = -2147483648.0, HighestInteger = 2147483647.0;

// With two analog channels or fewer, 3 and 4 are refused as well as anything outside 1 to 4.
bool IsChannelNumber(int channel) {
    return channel >= 1 && channel <= 4 && !(Sys_AnalogChannelCount <= 2 && channel > 2);
}

}  // namespace

// "TRIGger:LOGic:PATtern:INPut:D<n>" with suffix 7 becomes TRIGGER, LOGIC, PATTERN, INPUT, D7. A
// suffix that is not positive removes the placeholder and leaves the rest of the word.
std::vector<std::string> LuaDso_HeaderWords(std::string_view path, int suffix) {
    std::vector<std::string> words;
    for (std::string_view part : Split(path, ':')) {
        std::string word = ToUpper(part);
        // Searched in capitals because the whole word, placeholder included, has just been
        // converted.
        if (const std::size_t at = word.find("<N>"); at != std::string::npos)
            word.replace(at, 3, suffix > 0 ? std::to_string(suffix) : "");
        words.push_back(std::move(word));
    }
    return words;
}

namespace {

// In rows marked `channelWords`, CH3 and CH4 count as unknown words on a two-channel model, even
// though the row lists them.
bool Listed(const LuaFunction& row, std::string_view text) {
    const bool twoChannels = Sys_AnalogChannelCount <= 2;
    if (row.channelWords && twoChannels && (text == "CH3" || text == "CH4")) return false;
    return std::ranges::find(row.words, text) != row.words.end();
}

// The value's error, if any; fills the call and what is sent. `position` names the argument in messages.
std::string CheckValue(const LuaFunction& row, const Argument& value, const char* position, LuaCall& call,
                       std::vector<ScpiToken>& tokens) {
    // The tests below run from the special cases to the general: nil rows, "?", free text, listed
    // words, other text, and numbers last. Each relies on the earlier ones having returned.
    const bool text = value.kind == Argument::Kind::Text;
    const auto typeError = [&](const std::string& field) {
        // A row with `everyFaultTheType` names the argument's position even where the offending
        // text would otherwise be quoted.
        return LuaDso_TypeError(row.message, row.everyFaultTheType ? std::string(position) : field);
    };
    // Here nil is the whole argument: it asks when the row can be queried and otherwise triggers
    // the action. Any other value, even "?", is a type error.
    if (row.value == ValueShape::Nil) {
        call.query = row.queryable;
        return value.kind == Argument::Kind::Nil ? std::string() : typeError(position);
    }
    // Must come before the free text case, or a text row would send "?" as its content. With
    // `questionIsWord` it goes on and is treated like any other text.
    if (text && value.text == "?" && !row.questionIsWord) {
        if (!row.queryable)
            return row.otherTextNotDefined ? LuaDso_NotDefined(row.message, position) : typeError(position);
        call.query = true;
        return {};
    }
    if (row.value == ValueShape::Text) {
        if (!text) return typeError(position);
        call.text = value.text;
        tokens.push_back({.kind = ScpiToken::Kind::Quoted, .text = value.text});
        return {};
    }
    // Numeric rows may list words too, which are accepted here beside their numbers. A query-only
    // row takes none, whatever it lists.
    if (text && row.value != ValueShape::QueryOnly && Listed(row, value.text)) {
        call.text = value.text;
        tokens.push_back({.text = value.text});
        return {};
    }
    if (text) {
        if (row.value == ValueShape::Keyword || row.otherTextNotDefined)
            return LuaDso_NotDefined(row.message, value.text);
        return typeError(value.text);
    }
    if (value.kind != Argument::Kind::Number || row.value == ValueShape::Keyword || row.value == ValueShape::QueryOnly)
        return typeError(position);
    // NaN passes every range test and an infinity an open one: neither is a setting.
    if (!std::isfinite(value.number)) return LuaDso_NotDefined(row.message, position);
    // Tested before the cast, since converting a double beyond float's range is undefined.
    if (row.singlePrecision && std::abs(value.number) > std::numeric_limits<float>::max())
        return LuaDso_NotDefined(row.message, position);
    double number = row.singlePrecision ? static_cast<float>(value.number) : value.number;
    // Cut before the limits are applied: with limits 1 to 4, 4.9 passes as 4, while 0.9 becomes 0
    // and is refused.
    if (row.value == ValueShape::Integer) number = std::trunc(number);
    if (number < row.lowest || number > row.highest) return LuaDso_NotDefined(row.message, position);
    // Compared for equality after rounding and cutting, so the values in `exact` must be ones that
    // the converted number can equal.
    if (!row.exact.empty() && std::ranges::find(row.exact, number) == row.exact.end())
        return LuaDso_NotDefined(row.message, position);
    call.isNumber = true;
    call.number = number;
    // The clamp touches the sent text alone. If a row's limits admit 5000000000, the command gets
    // 2147483647 while `call.number` keeps the larger value for the guard.
    tokens.push_back({.text = row.value == ValueShape::Integer
                                  ? FormatInteger(static_cast<long>(std::clamp(number, LowestInteger, HighestInteger)))
                                  : FormatReal(number)});
    return {};
}

// The selector's error, if any (channel, cursor or source number), and the suffix.
std::string CheckSelector(const LuaFunction& row, const Argument& selector, int& suffix) {
    // A selector has to be a number; there is no query form for it, so "?" in first place is a
    // type error.
    if (selector.kind != Argument::Kind::Number) return LuaDso_TypeError(row.message, "first");
    if (!std::isfinite(selector.number)) return LuaDso_NotDefined(row.message, "first");
    // A number beyond any selector is cut to one that no range takes.
    constexpr double Widest = 1e6;
    // Clamped before the cast, as an int cannot hold every double. 1.9 selects 1, and 3000000000
    // becomes 1000000, which the ranges below refuse.
    suffix = static_cast<int>(std::trunc(std::clamp(selector.number, -Widest, Widest)));
    constexpr int References = 4, Setups = 20;
    bool valid = false;
    switch (row.selector) {
    case SelectorShape::Channel: valid = IsChannelNumber(suffix); break;
    case SelectorShape::Pair: valid = suffix >= 1 && suffix <= 2; break;
    case SelectorShape::Reference: valid = suffix >= 1 && suffix <= References; break;
    case SelectorShape::Setup: valid = suffix >= 1 && suffix <= Setups; break;
    case SelectorShape::None: break;
    }
    return valid ? std::string() : LuaDso_NotDefined(row.message, "first");
}

// A plain refusal carries its complete message in `mode`; otherwise the mode is set into the usual
// sentence with the function's name.
std::string RefusalText(const LuaFunction& row, const LuaRefusal& refusal) {
    return refusal.plain ? std::string(refusal.mode) : LuaDso_Refusal(row.message, refusal.field, refusal.mode);
}

// Checks the arguments and runs the row's command. The error text, empty when it ran; the reply of a query.
std::string RunRow(lua_State* state, const LuaFunction& row, bool& query, std::string& reply) {
    int suffix = -1;
    std::string error;
    const bool selected = row.selector != SelectorShape::None;
    if (selected) error = CheckSelector(row, ReadArgument(state, 1), suffix);
    const Argument value = ReadArgument(state, selected ? 2 : 1);
    // This guard sees the raw text before it is checked, and its refusal wins even over a faulty
    // selector. Queries and numbers pass it by.
    if (row.guardFirst && value.kind == Argument::Kind::Text && value.text != "?") {
        if (const auto refusal = row.guardFirst({.text = value.text})) return RefusalText(row, *refusal);
    }
    const bool numeric = row.value == ValueShape::Real || row.value == ValueShape::Integer;
    const bool typed = value.kind == Argument::Kind::Text || (numeric && value.kind == Argument::Kind::Number);
    // Runs after a good selector but before the value check, so a wrong mode is reported ahead of
    // a wrong value. A number's value is not handed over, and its text is empty.
    if (row.guardBefore && typed && error.empty()) {
        if (const auto refusal = row.guardBefore({.query = value.text == "?", .text = value.text}))
            return RefusalText(row, *refusal);
    }
    LuaCall call;
    std::vector<ScpiToken> tokens;
    // Of two faulty arguments the later is reported.
    if (std::string valueError = CheckValue(row, value, selected ? "second" : "the", call, tokens); !valueError.empty())
        error = std::move(valueError);
    if (!error.empty()) return error;
    // The last guard runs once both arguments are accepted, so it can rely on the parsed call.
    if (row.guard) {
        if (const auto refusal = row.guard(call)) {
            // A refusal shown on the screen raises no error, so the script goes on although the
            // command was not sent.
            if (!refusal->onScreen) return RefusalText(row, *refusal);
            LuaDso_ShowMessage(refusal->field);
            return {};
        }
    }
    // Set after the guards, so a query that was answered with a screen message pushes no reply.
    query = call.query;
    // Runs for queries as well as sets, and even when the word turns out to be one that is not
    // sent.
    if (row.before) row.before();
    // An action sends no tokens and returns here, so `afterSet` does not run for it.
    if (row.value == ValueShape::Nil && !query) {
        Scpi_ExecInternalPath(LuaDso_HeaderWords(row.path, suffix), false);
        return {};
    }
    // The word is accepted as valid but produces no command, and `afterSet` is skipped too.
    if (!query && row.unsentWord && call.text == row.unsentWord) return {};
    reply = Scpi_ExecInternalPath(LuaDso_HeaderWords(row.path, suffix), query, tokens).reply;
    if (!query && row.afterSet) row.afterSet();
    // Drops a unit or similar tail: with the ending "V", "5.0V" is returned as "5.0". Since the
    // reply ends with it, the last match is the tail itself.
    if (query && row.replyEnding && reply.ends_with(row.replyEnding))
        reply = reply.substr(0, reply.rfind(row.replyEnding));
    return {};
}

// Every table function. The row is the closure's upvalue.
int CallRow(lua_State* state) {
    const auto& row = *static_cast<const LuaFunction*>(lua_touserdata(state, lua_upvalueindex(1)));
    bool query = false;
    // lua_error may jump out without running destructors, so the message is copied here and the
    // strings are gone before it is raised.
    std::array<char, MessageCapacity> error{};
    {
        std::string reply;
        const std::string failure = RunRow(state, row, query, reply);
        std::snprintf(error.data(), error.size(), "%s", failure.c_str());
        if (failure.empty() && query) lua_pushlstring(state, reply.data(), reply.size());
    }
    if (error[0] != 0) return LuaDso_RaiseError(state, error.data());
    // An action that cannot be asked reports nothing.
    if (row.value == ValueShape::Nil && !row.queryable) return 0;
    // A set leaves its arguments, so the caller gets the last one.
    return 1;
}

// The array's elements, when the value at `index` is an array of this module: a userdata of another kind has no
// count word to trust, and one that the debug library dressed in the array's metatable is measured as well.
double* ArrayAt(lua_State* state, int index, std::int64_t& count) {
    // Returns null for anything that is not an array and leaves the stack as it was.
    // lua_getmetatable pushes nothing when there is no metatable, so this early return needs no
    // pop.
    if (lua_type(state, index) != LUA_TUSERDATA || !lua_getmetatable(state, index)) return nullptr;
    luaL_getmetatable(state, ArrayType);
    const bool ours = lua_rawequal(state, -1, -2) != 0;
    // Both metatables are popped before `index` is used again, so a negative index still means the
    // same value.
    lua_pop(state, 2);
    const std::size_t size = lua_objlen(state, index);
    if (!ours || size < sizeof(std::int64_t)) return nullptr;
    void* data = lua_touserdata(state, index);
    count = *static_cast<std::int64_t*>(data);
    // Dividing the room instead of multiplying the count avoids overflow with a huge count. A
    // block of 24 bytes has room for (24 - 8) / 8 = 2 elements.
    if (count < 0 || static_cast<std::size_t>(count) > (size - sizeof(std::int64_t)) / sizeof(double)) return nullptr;
    return static_cast<double*>(data) + 1;
}

}  // namespace

// Indices run from 1 to the count, so index 1 writes items[0]. luaL_argerror does not return,
// which keeps the null pointer and bad indices from the write. Its messages name arguments 1 and 2
// whatever `array` is.
void LuaDso_SetArrayItem(lua_State* state, int array, lua_Integer index, double value) {
    std::int64_t count = 0;
    double* items = ArrayAt(state, array, count);
    if (!items) luaL_argerror(state, 1, "`array' expected");
    if (index < 1 || index > count) luaL_argerror(state, 2, "index out of range");
    items[index - 1] = value;
}

int LuaDso_ArrayIndex(lua_State* state) {
    std::int64_t count = 0;
    const double* items = ArrayAt(state, 1, count);
    if (!items) return luaL_argerror(state, 1, "'array' expected");
    const lua_Integer index = luaL_checkinteger(state, 2);
    if (index < 1 || index > count) return luaL_argerror(state, 2, "index out of range");
    lua_pushnumber(state, items[index - 1]);
    return 1;
}

int LuaDso_ArrayLength(lua_State* state) {
    std::int64_t count = 0;
    if (!ArrayAt(state, 1, count)) return luaL_argerror(state, 1, "`array' expected");
    lua_pushnumber(state, static_cast<lua_Number>(count));
    return 1;
}

// Does not return; the int lets callers write it as a return statement. Call it with no object
// alive that needs its destructor. Lua copies the message, so a local buffer will do.
int LuaDso_RaiseError(lua_State* state, const char* message) {
    ScriptExecuteFlag = false;
    lua_pushstring(state, message);
    return lua_error(state);
}

// The block holds the count word and then the values, 32 bytes for three. `count` must not be
// negative, and the caller has to fill the values. The userdata stays on the stack and belongs to
// Lua's collector, so the pointer is good while the script can reach it.
double* LuaDso_NewArray(lua_State* state, int count) {
    void* data = lua_newuserdata(state, sizeof(std::int64_t) + sizeof(double) * static_cast<std::size_t>(count));
    luaL_getmetatable(state, ArrayType);
    lua_setmetatable(state, -2);
    *static_cast<std::int64_t*>(data) = count;
    return static_cast<double*>(data) + 1;
}

int LuaDso_OpenModule(lua_State* state) {
    luaL_newmetatable(state, ArrayType);
    const luaL_Reg arrayMethods[] = {{"__index", LuaDso_ArrayIndex}, {"__len", LuaDso_ArrayLength}, {nullptr, nullptr}};
    luaL_register(state, nullptr, arrayMethods);
    lua_pop(state, 1);
    // The empty list makes luaL_register create the table and leave it on top of the stack, where
    // the registrations below expect it.
    const luaL_Reg none[] = {{nullptr, nullptr}};
    luaL_register(state, "dsodevice", none);
    // The closures keep the rows' addresses after this loop ends, so the families must refer to
    // tables of static duration.
    for (const auto family : {LuaDso_CoreFunctions(), LuaDso_TriggerFunctions(), LuaDso_CursorMeasureFunctions(),
                              LuaDso_GoNoGoFunctions()}) {
        for (const LuaFunction& row : family) {
            lua_pushlightuserdata(state, const_cast<LuaFunction*>(&row));
            lua_pushcclosure(state, CallRow, 1);
            lua_setfield(state, -2, row.lua);
        }
    }
    LuaDso_OpenChannelSingles(state);
    // Every opener has to leave the module's table on top, because the loop below stores its
    // entries at -2. A name registered twice keeps the later function.
    LuaDso_OpenLogicFunctions(state);
    LuaDso_OpenMarkFunctions(state);
    // These are complete Lua functions that read their own arguments, so they get no upvalue and
    // do not pass through CallRow.
    for (const auto family : {LuaDso_OwnFunctions(), LuaDso_GoNoGoOwnFunctions(), LuaDso_StorageFunctions(),
                              LuaDso_CounterFunctions(), LuaDso_ScreenFunctions()}) {
        for (const luaL_Reg& entry : family) {
            lua_pushcfunction(state, entry.func);
            lua_setfield(state, -2, entry.name);
        }
    }
    return 1;
}
