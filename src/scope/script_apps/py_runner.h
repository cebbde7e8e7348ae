// Python scripts: a runner thread starts the interpreter on a script of the storage, and the script draws on the
// screen through the remote drawing commands, whose list the UI thread paints. A front-panel key ends the script.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <string_view>

#include "base/flags.h"
#include "scope/seams/script_hooks.h"

// Requests between the drawing commands, the UI thread and the runner thread.
enum class PyRequest : std::uint32_t {
    Run = 0x01,           // for the runner thread: start the queued script
    CloseAll = 0x02,      // every window of the script, with its buttons and list
    CloseWindow = 0x04,   // the current window with its buttons, and its list
    ClearDrawing = 0x08,  // the list, and a black pixmap
    Draw = 0x10,          // paint the list
    Stop = 0x20,          // end the running interpreter
    Start = 0x40,         // a script was queued
    DeleteButton = 0x80,  // the button that PYDELBUTTon chose
};
inline FlagWord<PyRequest> PyRequests;

// 1 while PYFLag has switched the drawing commands on.
inline std::atomic<std::uint8_t> PyAppDrawSwitch{0};

void App_PyRequestStop();
// The id of the running interpreter, 0 when none runs.
int App_PyRunningPid();
// Ends the interpreter that the runner started, and no other. 0 when none ran.
int App_PyKillScript();

// The thread body of the runner; App_PyStartRunner starts it.
[[noreturn]] void App_PyRunner();

// A script that owns the menus, as the CAN FD decoder does, holds the screen until it ends.
inline constexpr std::uint8_t ScreenHeldByScript = 2;
inline std::atomic<std::uint8_t> PyScriptHoldsScreen{0};
// Gives the menus back to the launcher when the script held them.
void App_LeaveScriptScreen();
// Go Back of the decoder's bus menu: the menus go back to the launcher and the script ends.
void App_LeaveScriptMenus();
