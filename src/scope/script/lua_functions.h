// The module's functions: the table of plain command wrappers and the few that act on the instrument themselves.
#pragma once

#include <limits>
#include <lua.hpp>
#include <span>
#include <string>

struct lua_State;

enum class SelectorShape { None, Channel, Source };  // a first argument that goes into the path's number
enum class ValueShape { Real, Integer, Keyword };    // what a number becomes; Keyword takes words only

struct LuaFunction {
    const char* lua;      // its name in the module
    const char* message;  // its name in error texts
    const char* path;     // of the command; "<n>" takes the selector or `suffix`
    SelectorShape selector = SelectorShape::None;
    ValueShape value = ValueShape::Real;
    std::span<const char* const> words = {};  // accepted as they stand, letter case included
    double lowest = -std::numeric_limits<double>::infinity();
    double highest = std::numeric_limits<double>::infinity();
    std::span<const double> exact = {};  // when given, the only numbers accepted
    bool queryable = true;               // "?" asks
    int suffix = -1;
    std::string (*guard)(const LuaFunction&) = nullptr;  // a refusal text, empty to go on
};

std::span<const LuaFunction> LuaDso_TableFunctions();
std::span<const luaL_Reg> LuaDso_OwnFunctions();

// The common error texts; `field` is "the", "first", "second" or the offending text.
std::string LuaDso_TypeError(const char* name, const std::string& field);
std::string LuaDso_NotDefined(const char* name, const std::string& field);
std::string LuaDso_Refusal(const char* name, const std::string& field, const char* state);

// Switches the script-execute state off and raises the message as it stands. Does not return.
int LuaDso_RaiseError(lua_State* state, const char* message);
// A waveform array of `count` elements on top of the stack; its elements.
double* LuaDso_NewArray(lua_State* state, int count);
