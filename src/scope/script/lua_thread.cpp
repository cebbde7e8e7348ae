// The script thread: between runs it waits for the request bits; a run holds the acquisition, runs the preamble and the
// script in a fresh interpreter, shows a failure, and gives the acquisition back.
#include "scope/script/lua_thread.h"

#include <algorithm>
#include <lua.hpp>
#include <mutex>
#include <string>

#include "platform/board/panel.h"
#include "platform/threads.h"
#include "scope/acq/held_run.h"
#include "scope/autoset/autoset.h"
#include "scope/core/system_settings.h"
#include "scope/script/lua_screen.h"
#include "scope/script/lua_state.h"
#include "scope/script_apps/app_screen.h"
#include "scope/script_apps/py_runner.h"

namespace {

// The interpreter bounds a script's nesting by a count of 200 calls, not by bytes, and a call of a string function
// keeps an 8 KB text buffer on the stack: a smaller stack than this would end the process where the interpreter
// reports a "C stack overflow" to the script.
constexpr std::size_t ScriptStackBytes = 4 << 20;
// Instructions between two looks at an abort; once one is asked for, every instruction looks.
constexpr int AbortCheckInstructions = 1000;

constexpr const char* DebugReader = "/home/dso/PcDebug/fileread.lua";
constexpr const char* DebugErrorScript = "/home/dso/PcDebug/error_msg.lua";
constexpr const char* CommandTranslation = "/home/dso/lua/CommandTrans.lua";

// A run's error is kept, and shown, from a text of this many bytes with its end; the error script gets it whole.
constexpr std::size_t ErrorTextBytes = 240;

// The start of an error that fits the error text, not cut in the middle of a character.
std::string_view ErrorText(std::string_view error) {
    std::size_t length = std::min(error.size(), ErrorTextBytes - 1);
    const auto continues = [&](std::size_t at) { return (static_cast<unsigned char>(error[at]) & 0xC0) == 0x80; };
    while (length > 0 && length < error.size() && continues(length)) --length;
    return error.substr(0, length);
}

std::mutex PathLock;
std::string ScriptPath;

// Leave pressed twice ends a script: while one runs every key is its own, so a script that never ends would otherwise
// hold the instrument until it is switched off.
std::atomic<bool> AbortRequested{false};
std::atomic<std::uint16_t> AppKeyCode{0};
std::atomic<int> AppKeyValue{0};

void AbortHook(lua_State* state, lua_Debug*) {
    if (!AbortRequested) return;
    lua_sethook(state, AbortHook, LUA_MASKCOUNT, 1);
    lua_pushstring(state, "script stopped");
    lua_error(state);
}

void Run(AppState kind) {
    const bool debug = kind == AppState::DebugRun;
    // The script reads bare replies; the remote interfaces get their headers back afterwards.
    const std::uint8_t replyHeader = SystemSettings.altReplyHeaderFlag;
    SystemSettings.altReplyHeaderFlag = 0;
    // What the script changes ends autoranging, as a change by hand does.
    Autorange_Cancel(ManualChange::Any);
    AppStateCopy = static_cast<std::uint16_t>(AppStateWord.load().bits());
    LuaDso_ResetScreen();
    Acq_RequestRunStateWait(RunControl::Hold, false);
    if (lua_State* state = Lua_NewState()) {
        lua_sethook(state, AbortHook, LUA_MASKCOUNT, AbortCheckInstructions);
        if (debug) Lua_RunFile(state, DebugReader);
        Lua_RunFile(state, CommandTranslation);
        if (debug) {
            Lua_RunText(state, "require 'engine'", "line1");
            Lua_RunText(state, "engine.start()", "line2");
        }
        if (const std::string error = Lua_RunFile(state, Lua_ScriptPath()); !error.empty()) {
            // The debug run's error script takes the error as printed text, with runstring.
            if (debug && !AbortRequested) {
                LuaDso_SetPrintedText(error);
                Lua_RunFile(state, DebugErrorScript);
                LuaDso_SetPrintedText({});
            }
            LuaDso_ShowMessage(Lua_ErrorForDisplay(ErrorText(error)));
        }
        lua_close(state);
    }
    Acq_RequestRunStateWait(RunControl::Release, true);
    AbortRequested = false;
    AppKeyCode = 0;
    AppKeyValue = 0;
    AppStateWord.clear(kind);
    AppStateWord.raise(debug ? AppState::DebugEnded | AppState::RunEnded : AppState::AppEnded | AppState::RunEnded);
    ScriptRunDone = true;
    SystemSettings.altReplyHeaderFlag = replyHeader;
}

// Between runs the thread sleeps until a run is asked for; a script sent from a PC goes before an application.
[[noreturn]] void Sys_LuaThread() {
    for (;;) {
        const Flags<AppState> asked = AppStateWord.wait(AppState::DebugRun | AppState::AppRun);
        Run(asked.test(AppState::DebugRun) ? AppState::DebugRun : AppState::AppRun);
    }
}

}  // namespace

void Lua_SetScriptPath(std::string_view path) {
    const std::scoped_lock lock(PathLock);
    ScriptPath = path;
}

std::string Lua_ScriptPath() {
    const std::scoped_lock lock(PathLock);
    return ScriptPath;
}

bool App_IsScriptRunning() { return AppStateWord.test(AppState::DebugRun | AppState::AppRun); }
bool App_HasRunState() { return AppStateWord.any(); }

void App_ClearRunState() {
    if (App_IsScriptRunning()) return;
    AppStateWord.clear();
    AppStateCopy = 0;
}

bool Lua_RequestRun(AppState kind, std::string_view path) {
    if (App_IsScriptRunning()) return false;
    Lua_SetScriptPath(path);
    AppStateWord.raise(kind);
    return true;
}

void Lua_RequestAbort() {
    if (App_IsScriptRunning()) AbortRequested = true;
}

void Lua_PostAppKey(std::uint16_t code, int value) {
    AppKeyValue = value;
    if (code == AppKeyLeave && AppKeyCode.exchange(code) == AppKeyLeave) Lua_RequestAbort();
    AppKeyCode = code;
}

AppKeyPress Lua_TakeAppKey() { return {AppKeyCode.exchange(0), AppKeyValue.exchange(0)}; }
AppKeyPress Lua_PeekAppKey() { return {AppKeyCode.load(), AppKeyValue.load()}; }

bool Lua_StartThread() { return platform::StartThread("LuaThread", Sys_LuaThread, {.stackBytes = ScriptStackBytes}); }

// The hooks of the base instrument.

bool Lua_IsAbortRequested() { return AbortRequested; }

void App_ServiceLuaWindows() {
    LuaDso_ServiceMenuRequests();
    LuaDso_ServiceScriptEnd();
}
