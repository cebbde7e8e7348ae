// The script module's argument checks on any arguments: every table function, called with what the input makes of
// nils, booleans, numbers (NaN, infinities and huge ones among them), texts, the function's own words and tables.
// A call either raises one of the module's error texts or hands a well-formed command to the instrument.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <lua.hpp>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "scope/remote/command_queue.h"
#include "scope/script/lua_functions.h"
#include "scope/script/lua_module.h"

namespace {

class Input {
public:
    Input(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
    bool empty() const { return at_ >= size_; }
    std::uint8_t byte() { return at_ < size_ ? data_[at_++] : 0; }
    double real() {
        std::uint64_t bits = 0;
        for (int i = 0; i < 8; ++i) bits = bits << 8 | byte();
        double value = 0;
        std::memcpy(&value, &bits, sizeof value);
        return value;
    }
    std::string text() {
        const std::size_t length = byte() % 24;
        std::string text;
        while (text.size() < length && !empty()) text += static_cast<char>(byte());
        return text;
    }

private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t at_ = 0;
};

std::vector<const LuaFunction*> Rows() {
    std::vector<const LuaFunction*> rows;
    for (const auto family :
         {LuaDso_CoreFunctions(), LuaDso_TriggerFunctions(), LuaDso_CursorMeasureFunctions(), LuaDso_GoNoGoFunctions()})
        for (const LuaFunction& row : family) rows.push_back(&row);
    return rows;
}

// What reached the instrument in the last call.
struct Handed {
    bool reached = false;
    std::string reply;
} handed;

// Stands for the UI thread: the command was found and its parameters bound before it came here.
void Run(RemoteInterface& remote) {
    handed.reached = true;
    if (Scpi_IsQuery(remote)) remote.reply = handed.reply;
}

// Pushes one argument; false when it is a number that is no number of the real line (NaN or an infinity).
bool PushArgument(lua_State* state, Input& input, const LuaFunction& row) {
    switch (input.byte() % 9) {
    case 0: lua_pushnil(state); break;
    case 1: lua_pushboolean(state, input.byte() & 1); break;
    case 2: {
        const double value = input.real();
        lua_pushnumber(state, value);
        return std::isfinite(value);
    }
    case 3: lua_pushnumber(state, static_cast<std::int8_t>(input.byte())); break;
    case 4: lua_pushstring(state, "?"); break;
    case 5: {
        const std::string text = input.text();
        lua_pushlstring(state, text.data(), text.size());
        break;
    }
    case 6:
        if (row.words.empty()) {
            lua_pushnumber(state, input.byte() / 4.0);
        } else {
            lua_pushstring(state, row.words[input.byte() % row.words.size()]);
        }
        break;
    case 7: lua_newtable(state); break;
    default: lua_pushnumber(state, std::ldexp(1.0, input.byte() % 80) * (input.byte() & 1 ? -1 : 1)); break;
    }
    return true;
}

// The module's own refusal, not an error of the language (a nil called, an argument of the wrong kind).
bool IsRefusal(const char* message) {
    return message && *message && !std::string_view(message).starts_with("attempt to") &&
           !std::string_view(message).starts_with("bad argument");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const std::vector<const LuaFunction*> rows = Rows();
    static lua_State* state = [] {
        Scpi_SetInternalRunner(Run);
        lua_State* opened = luaL_newstate();
        LuaDso_OpenModule(opened);
        lua_pop(opened, 1);
        return opened;
    }();
    Input input(data, size);
    while (!input.empty()) {
        const LuaFunction& row = *rows[(input.byte() << 8 | input.byte()) % rows.size()];
        handed = {.reply = input.text()};
        lua_getglobal(state, "dsodevice");
        lua_getfield(state, -1, row.lua);
        lua_remove(state, -2);
        const int arguments = input.byte() % 4;
        // The arguments the function reads: the selector, if it takes one, and the value.
        const int read = row.selector == SelectorShape::None ? 1 : 2;
        bool readAreReal = true;
        for (int n = 0; n < arguments; ++n)
            if (!PushArgument(state, input, row) && n < read) readAreReal = false;
        if (lua_pcall(state, arguments, LUA_MULTRET, 0) != 0) {
            // A refused call says so, and hands nothing on.
            if (!IsRefusal(lua_tostring(state, -1)) || handed.reached) __builtin_trap();
        } else if (!readAreReal) {
            // NaN or an infinity is never a setting: it must be refused, not sent.
            __builtin_trap();
        }
        lua_settop(state, 0);
    }
    return 0;
}
