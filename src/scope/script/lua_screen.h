// The screen of a script application: its menu keys, its message line and the keys it reads.
#pragma once

#include <lua.hpp>
#include <span>
#include <string>
#include <string_view>

// The screen's functions of the instrument module, and print, which fills the text that runstring takes.
std::span<const luaL_Reg> LuaDso_ScreenFunctions();
void LuaDso_OpenPrintedText(lua_State* state);

// The menu keys without values and images, each counter before its first value; at the start of a run.
void LuaDso_ResetScreen();

// Any thread: the next text of the message line, at most 99 characters.
void LuaDso_ShowMessage(std::string_view text);
// The UI thread: shows a text below the one before it on the message line.
void LuaDso_PushMessage(std::string_view text);
// The UI thread, every turn: serves what the script asked of its screen and shows a message that waits.
void LuaDso_ServiceMenuRequests();
// The two lines that the message line shows, the older first.
std::string LuaDso_MessageLineText();
