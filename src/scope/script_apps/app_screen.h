// The screen that a script application holds while it runs: its icon and stop keys and its two-line message window,
// and the way back to the launcher when it ends. The message calls are for any thread; the rest is the UI thread's.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "scope/script/lua_thread.h"
#include "scope/seams/script_hooks.h"

// Replaces the newest message; the panel painter moves it into the window in its next pass.
void LuaDso_ShowMessage(std::string_view text);

// Starts a script application (or a debug script) at an instrument path and gives it the screen. False while a
// script runs.
bool App_StartScript(AppState kind, std::string_view path);

// The icon on bottom key 1, the stop picture on key 7 and a fresh message window.
void LuaDso_OpenAppScreen();
// After a run: the launcher's menus again, and the window gone once the user has left them.
void LuaDso_ServiceScriptEnd();
