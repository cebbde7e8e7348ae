// The instrument module "dsodevice": the functions through which a script drives the instrument.
#pragma once

#include <atomic>

struct lua_State;

// Registers the array type and the module table. Returns 1, the module on the stack.
int LuaDso_OpenModule(lua_State* state);

// On while the script says its application runs; an argument error switches it off.
inline std::atomic<bool> ScriptExecuteFlag{false};
