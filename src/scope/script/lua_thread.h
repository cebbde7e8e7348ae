// The script thread: runs a Lua script on request, with the instrument module, while the acquisition is held.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "base/flags.h"
#include "platform/board/panel.h"
#include "scope/seams/script_hooks.h"

// Set by the application code to ask for a run; the thread sets the end bits, which that code clears.
enum class AppState : std::uint16_t {
    DebugRun = 0x1,  // a script sent from a PC
    AppRun = 0x4,    // an installed application
    DebugEnded = 0x8,
    AppEnded = 0x20,
    RunEnded = 0x40,
};
inline FlagWord<AppState> AppStateWord;
// The word as it was when the run started; 0 again once the application's screen is given up.
inline std::atomic<std::uint16_t> AppStateCopy{0};
// Raised by the script thread when a run has ended, for the UI thread to bring the launcher back.
inline std::atomic<bool> ScriptRunDone{false};

// The file that the next run carries out, an instrument path ("/home/dso/...").
void Lua_SetScriptPath(std::string_view path);
std::string Lua_ScriptPath();

// Asks for a run of the script at `path`. False while one runs.
bool Lua_RequestRun(AppState kind, std::string_view path);

// Ends the running script at its next instruction and every wait it is in. Any thread.
void Lua_RequestAbort();

// The key handed to the running script application, by the panel's code; 0 once the script took it. Of the soft
// keys, the sixth runs or stops the application and the seventh leaves it.
inline constexpr auto AppKeyRunStop = static_cast<std::uint16_t>(Key::Bottom6);
inline constexpr auto AppKeyLeave = static_cast<std::uint16_t>(Key::Bottom7);
// A second "leave" while the first is still untaken ends the script by force. The newest key wins.
struct AppKeyPress {
    std::uint16_t code = 0;  // the panel's key code
    int value = 0;           // a knob's steps
};
AppKeyPress Lua_TakeAppKey();
AppKeyPress Lua_PeekAppKey();
