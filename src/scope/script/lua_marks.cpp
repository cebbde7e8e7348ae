// The mark functions, which move between and set the marks of a search that is on, and the split window's choice.
#include <algorithm>
#include <array>
#include <cstdio>
#include <lua.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "scope/display/display_settings.h"
#include "scope/remote/command_queue.h"
#include "scope/script/lua_functions.h"
#include "scope/search/search_settings.h"

namespace {

struct MarkFunction {
    const char* lua;
    const char* message;
    std::vector<std::string> path;
    const char* word;  // the keyword sent, or none
};

const std::array<MarkFunction, 4> Marks{{
    {"markcreate", "dso.mark.create()", {"MARK", "CREATE"}, nullptr},
    {"markdelete", "dso.mark.delete()", {"MARK", "DELETE"}, nullptr},
    {"marknext", "dso.mark.next()", {"MARK"}, "NEXT"},
    {"markprevious", "dso.mark.previous()", {"MARK"}, "PREVIOUS"},
}};

// The argument must be nil, given; the marks belong to a search that is on.
std::string RunMark(lua_State* state, const MarkFunction& mark) {
    if (lua_type(state, 1) != LUA_TNIL) return LuaDso_NotDefined(mark.message, "the");
    if (!SearchSettings.on) return LuaDso_Refusal(mark.message, " ", "Search Off");
    std::vector<ScpiToken> tokens;
    if (mark.word) tokens.push_back({.text = mark.word});
    Scpi_ExecInternalPath(mark.path, false, tokens);
    return {};
}

constexpr std::array<std::string_view, 4> Windows{"WIN1", "WIN2", "WIN3", "WIN4"};

// The window that the knobs act on in the split layout; asked in any layout.
std::string RunWindowSource(lua_State* state, std::string& reply, bool& asked) {
    constexpr const char* Name = "dso.window.source()";
    const std::vector<std::string> words{"WINDOW", "SOURCE"};
    if (lua_type(state, 1) != LUA_TSTRING) return LuaDso_TypeError(Name, "the");
    const std::string_view text = lua_tostring(state, 1);
    if (text == "?") {
        reply = Scpi_ExecInternalPath(words, true).reply;
        asked = true;
        return {};
    }
    if (std::ranges::find(Windows, text) == Windows.end()) return LuaDso_NotDefined(Name, std::string(text));
    if (!Disp_IsSplitLayout()) return LuaDso_Refusal(Name, std::string(text), "not in Split Window");
    Scpi_ExecInternalPath(words, false, std::vector<ScpiToken>{{.text = std::string(text)}});
    return {};
}

int CallMark(lua_State* state) {
    const auto& mark = *static_cast<const MarkFunction*>(lua_touserdata(state, lua_upvalueindex(1)));
    std::array<char, 240> fault{};
    {
        const std::string error = RunMark(state, mark);
        std::snprintf(fault.data(), fault.size(), "%s", error.c_str());
    }
    if (fault[0] != 0) return LuaDso_RaiseError(state, fault.data());
    // A set leaves its argument, so the caller gets it back.
    return 1;
}

int WindowSource(lua_State* state) {
    std::array<char, 240> fault{};
    bool asked = false;
    {
        std::string reply;
        const std::string error = RunWindowSource(state, reply, asked);
        std::snprintf(fault.data(), fault.size(), "%s", error.c_str());
        if (asked) lua_pushlstring(state, reply.data(), reply.size());
    }
    if (fault[0] != 0) return LuaDso_RaiseError(state, fault.data());
    return 1;
}

}  // namespace

void LuaDso_OpenMarkFunctions(lua_State* state) {
    for (const MarkFunction& mark : Marks) {
        lua_pushlightuserdata(state, const_cast<MarkFunction*>(&mark));
        lua_pushcclosure(state, CallMark, 1);
        lua_setfield(state, -2, mark.lua);
    }
    lua_pushcfunction(state, WindowSource);
    lua_setfield(state, -2, "windowsource");
}
