// The screen of a script application: its menu keys and the keys it reads.
#pragma once

#include <lua.hpp>
#include <span>
#include <string>
#include <string_view>

// The screen's functions of the instrument module, and print, which fills the text that runstring takes.
std::span<const luaL_Reg> LuaDso_ScreenFunctions();
void LuaDso_OpenPrintedText(lua_State* state);
// Puts `text` in place of what was printed, for runstring to take; cut as printed text is.
void LuaDso_SetPrintedText(std::string_view text);

// The menu keys without values and images, each counter before its first value; at the start of a run.
void LuaDso_ResetScreen();

// Asks the UI thread to set the application's screen up, for a run about to start.
void LuaDso_RequestScreenOpen();

// The UI thread, every turn: serves what the script asked of its screen.
void LuaDso_ServiceMenuRequests();
