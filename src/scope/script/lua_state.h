// A fresh interpreter for one run: the standard libraries confined to the instrument's storage, the socket, MIME and
// file-system libraries and the instrument module.
#pragma once

#include <string>
#include <string_view>

struct lua_State;

// Null when the interpreter has no memory.
lua_State* Lua_NewState();

// Loads and runs a file by its instrument path, or a text under a chunk name. The error text, empty on success.
std::string Lua_RunFile(lua_State* state, std::string_view path);
std::string Lua_RunText(lua_State* state, std::string_view text, std::string_view chunkName);

// What the user sees of a script's error: below /home/dso only the file, with ".dat" for ".lua".
std::string Lua_ErrorForDisplay(std::string_view error);
