// The countdown counters of scripts: a time setting, started and stopped by words, and read as "TIMEUP" once run
// out. They keep running from one script to the next.
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <lua.hpp>
#include <string>
#include <string_view>

#include "platform/clock.h"
#include "scope/script/lua_functions.h"

namespace {

constexpr double LongestSetting = 65535;
constexpr platform::Duration Tick = 50ms;  // the main loop's soft-timer tick, in which the countdowns count

struct Counter {
    const char* message;
    std::int64_t ticksPerUnit;  // 0: seconds, whose fractions count
    float setting = 0;
    bool running = false;
    platform::Duration end{};  // when the countdown reaches 0
};

constexpr std::int64_t TicksPerSecond = 20;
constexpr std::int64_t TicksPerMinute = 60 * TicksPerSecond, TicksPerHour = 60 * TicksPerMinute;

// Until a script sets them: 15 s, 1 min and 1 h.
std::array<Counter, 3> Counters{{
    {.message = "dso.counter.sectime()", .ticksPerUnit = 0, .setting = 15},
    {.message = "dso.counter.minutetime()", .ticksPerUnit = TicksPerMinute, .setting = 1},
    {.message = "dso.counter.hourtime()", .ticksPerUnit = TicksPerHour, .setting = 1},
}};

// The countdown of the setting in ticks, formed as the counters always have: seconds in single precision and cut
// toward zero, minutes and hours from the whole setting (in 64 bits, which 65535 hours fit).
std::int64_t CountdownTicks(const Counter& counter) {
    if (counter.ticksPerUnit == 0)
        return static_cast<std::int64_t>(counter.setting * static_cast<float>(TicksPerSecond));
    return static_cast<std::int64_t>(counter.setting) * counter.ticksPerUnit;
}

// The error text, or empty; a query leaves its answer on the stack and sets `answered`.
std::string Run(lua_State* state, Counter& counter, bool& answered) {
    switch (lua_type(state, 1)) {
    case LUA_TNUMBER: {
        double value = lua_tonumber(state, 1);
        if (counter.ticksPerUnit != 0) value = std::trunc(value);
        if (!(value >= 0 && value <= LongestSetting)) return LuaDso_NotDefined(counter.message, "the");
        counter.setting = static_cast<float>(value);
        return {};
    }
    case LUA_TSTRING: break;
    default: return LuaDso_TypeError(counter.message, "the");
    }
    const std::string_view text = lua_tostring(state, 1);
    if (text == "ON") {
        counter.running = true;
        counter.end = platform::Now() + CountdownTicks(counter) * Tick;
    } else if (text == "OFF") {
        counter.running = false;
    } else if (text == "?") {
        answered = true;
        if (counter.running && platform::Now() >= counter.end) {
            counter.running = false;
            lua_pushstring(state, "TIMEUP");
        } else {
            lua_pushnumber(state, counter.setting);
        }
    } else {
        return LuaDso_NotDefined(counter.message, std::string(text));
    }
    return {};
}

template <std::size_t Index>
int CounterFunction(lua_State* state) {
    std::array<char, 240> fault{};
    bool answered = false;
    {
        const std::string error = Run(state, Counters[Index], answered);
        std::snprintf(fault.data(), fault.size(), "%s", error.c_str());
    }
    if (fault[0] != 0) return LuaDso_RaiseError(state, fault.data());
    // A set leaves its argument, so the caller gets it back.
    return 1;
}

constexpr luaL_Reg Functions[] = {
    {"countersectime", CounterFunction<0>},
    {"counterminutetime", CounterFunction<1>},
    {"counterhourtime", CounterFunction<2>},
};

}  // namespace

std::span<const luaL_Reg> LuaDso_CounterFunctions() { return Functions; }
