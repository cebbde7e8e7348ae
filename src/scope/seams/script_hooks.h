// What the base instrument asks of the script runners (Lua and Python) and of the script applications, which define
// it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "scope/ui/message_ids.h"

// Hands the running script application a key, by the panel's code, or a knob's steps.
void Lua_PostAppKey(std::uint16_t code, int value = 0);
bool Lua_IsAbortRequested();
// While a script runs, the panel's keys go to it.
bool App_IsScriptRunning();
// A run asked for, going, or ended and not yet cleared up by its application.
bool App_HasRunState();
// The default setup forgets a run that asked for or ended. A run that goes on keeps its state: the script that
// asked for the default setup keeps its screen and its keys.
void App_ClearRunState();
// Back to the launcher's list, where the user started an application from: the application menu with its first key
// pressed and the list open.
void App_ReturnToLauncher();
// The two script threads; false when the system has none to give.
bool Lua_StartThread();
bool App_PyStartRunner();
// A UI turn's service of the script application's screen.
void App_ServiceLuaWindows();
// After every menu was closed with no run going: a message line that was there before the last run is no longer kept
// when that run is cleared up.
void App_ForgetMessageLineWindow();

// Carries the interpolation setting into the main window's sampling, for a script and for the remote command.
void LuaDso_ApplyInterpolation();

// The message that waits for the window, while an application holds the screen; taken once.
std::optional<std::string> LuaDso_TakeMessage();
// The previous message moves to the first line, `text` takes the second.
void LuaDso_PushMessage(std::string_view text);
// Draws the window again after something covered it, while an application holds the screen.
void LuaDso_DrawMessageLine();

// The package at this instrument path, chosen in the file manager. False on failure, with the message to show in
// App_InstallError; on success the instrument halts for its restart.
bool App_InstallPackage(std::string_view archive);
Message App_InstallError();

// Queues a script of the storage ("/home/dso/x.py") for the runner. `direct` marks the instrument's own scripts.
void App_PyQueueScript(std::string_view file, bool direct);
// A client of the LAN socket has gone: the script that talked through it is ended on the next turn.
void App_PyStopOnClientEnd();
// The UI thread's service, once a turn and after the commands that ask for it.
void App_PyServiceRequests();
// A front-panel key ends a running script.
void App_StopScriptOnPanelKey();
bool App_HoldsScreen();

// The three services of a turn: watching whether the page is open, drawing and closing the window.
int App_QrWatchPage();
void App_QrServiceDraw();
void App_QrServiceClose();
// Something that lay over the QR page has closed: while the page is shown, its window is drawn again, since it keeps
// no pixmap of its own.
void App_QrRequestRedraw();
