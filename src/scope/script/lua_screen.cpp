// The screen of a script application: its menu keys, which cycle through values that the script gives them, the keys
// that the script reads, its message line, and the files it runs or plays from the USB stick or its own folder.
#include "scope/script/lua_screen.h"

#include <array>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <lua.hpp>
#include <mutex>
#include <string>
#include <string_view>

#include "base/flags.h"
#include "base/text.h"
#include "platform/board/panel.h"
#include "platform/board/system.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "platform/kit/kit.h"
#include "platform/kit/types.h"
#include "platform/programs.h"
#include "scope/acq/engine.h"
#include "scope/apps/limits/gng_engine.h"
#include "scope/display/interface_colours.h"
#include "scope/script/lua_functions.h"
#include "scope/script/lua_state.h"
#include "scope/script/lua_thread.h"
#include "scope/script_apps/app_screen.h"
#include "scope/storage/files/drives.h"
#include "scope/ui/gui.h"
#include "scope/ui/gui_boxes.h"

namespace {

constexpr int MenuKeys = 5;  // bottom keys 2 to 6
constexpr int MostValues = 100;
constexpr std::uint8_t NoCount = 255;  // a counter that the next press brings to its first value
constexpr std::uint16_t FirstMenuKeyCode = 67, LastMenuKeyCode = 71, VariableKnobCode = 146;
constexpr int VariableKnobKey = 6;
constexpr platform::Duration KeyLook = 200us;  // keyget and scriptstop wait this long, so a script loop does not spin
constexpr std::string_view UsbDrive = "USB:/";
constexpr const char* ScriptStopMessage = "SCRIPT STOP";

enum class MenuRequest : std::uint8_t { OpenScreen = 0x01, DrawKeys = 0x02, DrawKey = 0x04, Reset = 0x80 };

// Written by the script thread, read by the UI thread; a request bit is raised after its data is written.
struct ScriptScreen {
    std::array<std::uint8_t, MenuKeys> maxima{};
    std::array<std::uint8_t, MenuKeys> counters{};
    std::mutex imageLock;
    std::array<std::array<std::string, MostValues>, MenuKeys> images;  // by key, then value 1 at 0
    std::atomic<int> currentKey{0}, currentValue{0};                   // bottom key 2 to 6, and the value's index
    int previousKey = 0, previousValue = 0;                            // the UI thread's
    FlagWord<MenuRequest> requests;
    std::atomic<bool> resetPending{false};
} Screen;

void ClearScreenState() {
    Screen.maxima.fill(0);
    Screen.counters.fill(NoCount);
    const std::scoped_lock lock(Screen.imageLock);
    for (auto& key : Screen.images) key.fill({});
    Screen.currentKey = 0;
    Screen.currentValue = 0;
}

// ---- Argument checks: a number's integer, its low eight bits read as a signed number, within 1 to `highest`.

enum class Check { Fine, WrongType, OutOfRange };

Check SmallNumber(lua_State* state, int index, int highest, int& value) {
    if (lua_type(state, index) != LUA_TNUMBER) return Check::WrongType;
    // Beyond what an integer holds there are no low bits to read.
    constexpr double Widest = 1e15;
    const double number = lua_tonumber(state, index);
    if (!(std::fabs(number) < Widest)) return Check::OutOfRange;
    value = static_cast<std::int8_t>(static_cast<std::uint8_t>(static_cast<long long>(number)));
    return value >= 1 && value <= highest ? Check::Fine : Check::OutOfRange;
}

std::string Fault(Check check, const char* name, const char* position) {
    if (check == Check::WrongType) return LuaDso_TypeError(name, position);
    if (check == Check::OutOfRange) return LuaDso_NotDefined(name, position);
    return {};
}

// The folder of the running application, where its images and sounds lie.
std::string ApplicationFolder() {
    const std::string script = Lua_ScriptPath();
    return script.substr(0, script.rfind('/'));
}

// A file of the application's own folder: a plain name, or names below it, never one that climbs out.
bool IsOwnFileName(std::string_view name) {
    if (name.empty() || name.front() == '/') return false;
    for (const std::string_view part : Split(name, '/')) {
        if (part.empty() || part == "." || part == "..") return false;
    }
    return true;
}

// A file of the USB stick, from a "USB:/" name; empty when it would climb out of the stick.
std::string UsbFile(std::string_view text) {
    const std::string_view rest = text.substr(text.find(UsbDrive) + UsbDrive.size());
    if (!IsOwnFileName(rest)) return {};
    return std::string(platform::UsbMountPoint) + "/" + std::string(rest);
}

// ---- The functions. Each returns its error text, empty when it did its work; the caller raises it.

template <int Key>
std::string SetMenuImage(lua_State* state) {
    const std::string name = Format("dso.mb%dicon()", Key + 2);
    int value = 0;
    std::string error = Fault(SmallNumber(state, 1, MostValues, value), name.c_str(), "first");
    if (lua_type(state, 2) != LUA_TSTRING) error = LuaDso_TypeError(name.c_str(), "second");
    if (!error.empty()) return error;
    const std::string file = lua_tostring(state, 2);
    const std::string path = ApplicationFolder() + "/" + file;
    if (!AppStateWord.test(AppState::AppRun) || !IsOwnFileName(file) || !platform::IsFile(path))
        return file + ": no such file";
    const std::scoped_lock lock(Screen.imageLock);
    Screen.images[Key][static_cast<std::size_t>(value - 1)] = path;
    return {};
}

template <int Key>
std::string SetMenuMaximum(lua_State* state) {
    int count = 0;
    const std::string name = Format("dso.mb%dmaxvalue()", Key + 2);
    std::string error = Fault(SmallNumber(state, 1, MostValues, count), name.c_str(), "the");
    if (error.empty()) Screen.maxima[Key] = static_cast<std::uint8_t>(count);
    return error;
}

std::string DrawMenu(lua_State*) {
    Screen.requests.raise(MenuRequest::DrawKeys);
    return {};
}

std::string ResetMenu(lua_State*) {
    Screen.resetPending = true;
    Screen.requests.raise(MenuRequest::Reset);
    while (Screen.resetPending && !Lua_IsAbortRequested()) platform::Sleep(KeyLook);
    return {};
}

std::string DrawMenuKey(lua_State* state) {
    constexpr const char* Name = "dso.drawmenukey()";
    int key = 0, value = 0;
    const Check keyCheck = SmallNumber(state, 1, MenuKeys, key);
    std::string error = Fault(keyCheck, Name, "first");
    const int highest = keyCheck == Check::Fine ? Screen.maxima[static_cast<std::size_t>(key - 1)] : 0;
    if (std::string valueError = Fault(SmallNumber(state, 2, highest, value), Name, "second"); !valueError.empty())
        error = std::move(valueError);
    if (!error.empty()) return error;
    Screen.currentKey = key + 1;
    Screen.currentValue = value - 1;
    Screen.requests.raise(MenuRequest::DrawKey);
    return {};
}

std::string ShowMessageFunction(lua_State* state) {
    switch (lua_type(state, 1)) {
    case LUA_TSTRING: LuaDso_ShowMessage(lua_tostring(state, 1)); return {};
    case LUA_TNUMBER: LuaDso_ShowMessage(Format("%e", lua_tonumber(state, 1))); return {};
    default: return LuaDso_TypeError("dso.showmsg()", "the");
    }
}

std::string RunUsbFile(lua_State* state) {
    constexpr const char* Name = "dso.runfile()";
    if (lua_type(state, 1) != LUA_TSTRING) return LuaDso_TypeError(Name, "the");
    const std::string text = lua_tostring(state, 1);
    if (text.find(UsbDrive) == std::string::npos) return LuaDso_TypeError(Name, text);
    if (!Fm_IsDriveReady(Drive::Usb)) {
        LuaDso_ShowMessage(Format("[error]:%s %s", Name, "USB not exist !!"));
        return {};
    }
    const std::string path = UsbFile(text);
    if (path.empty() || !Lua_RunFile(state, path).empty()) LuaDso_ShowMessage(text + " file error!");
    return {};
}

// The player runs by itself, with the file as its one word; the script goes on. Without a player, or for a file that
// is not there, the script is told that the file cannot be played.
bool StartSoundPlayer(const std::string& path) {
    const std::string player = platform::SoundPlayer();
    const auto file = platform::PcPathOf(path);
    return !player.empty() && file && platform::StartProgram({player, *file});
}

std::string PlaySound(lua_State* state) {
    constexpr const char* Name = "dso.playmp3()";
    if (lua_type(state, 1) != LUA_TSTRING) return LuaDso_TypeError(Name, "the");
    const std::string text = lua_tostring(state, 1);
    const bool usb = text.find(UsbDrive) != std::string::npos;
    if (usb && !Fm_IsDriveReady(Drive::Usb)) {
        LuaDso_ShowMessage(Format("[error]:%s %s", Name, "USB not exist !!"));
        return {};
    }
    const std::string path = usb ? UsbFile(text) : IsOwnFileName(text) ? ApplicationFolder() + "/" + text : "";
    if (path.empty() || !StartSoundPlayer(path)) LuaDso_ShowMessage(text + " file error!");
    return {};
}

template <std::string (*Body)(lua_State*)>
int Action(lua_State* state) {
    std::array<char, 240> fault{};
    {
        const std::string error = Body(state);
        std::snprintf(fault.data(), fault.size(), "%s", error.c_str());
    }
    if (fault[0] != 0) return LuaDso_RaiseError(state, fault.data());
    return 0;
}

// The key and value of the pending key: menu keys count through their values, the knob gives its direction.
int KeyGet(lua_State* state) {
    platform::Sleep(KeyLook);
    // The leave key stays for scriptstop, which ends the script on it.
    const AppKeyPress pending = Lua_PeekAppKey().code == AppKeyLeave ? Lua_PeekAppKey() : Lua_TakeAppKey();
    int key = pending.code, value = pending.value;
    if (pending.code >= FirstMenuKeyCode && pending.code <= LastMenuKeyCode) {
        const int index = pending.code - FirstMenuKeyCode;
        std::uint8_t& counter = Screen.counters[static_cast<std::size_t>(index)];
        ++counter;
        if (counter > Screen.maxima[static_cast<std::size_t>(index)] - 1) counter = 0;
        key = index + 1;
        value = counter + 1;
    } else if (pending.code == VariableKnobCode) {
        key = VariableKnobKey;
    }
    lua_pushnumber(state, key);
    lua_pushnumber(state, value);
    return 2;
}

// Ends the script when the leave key waits for it; any other key stays for keyget.
int ScriptStop(lua_State* state) {
    platform::Sleep(KeyLook);
    if (Lua_PeekAppKey().code != AppKeyLeave) return 0;
    Lua_TakeAppKey();
    // The Go/No-Go script that holds the pass/fail output leaves it low.
    if (Lua_ScriptPath().ends_with(GngHoldingScript)) Acq_SetPassFailOutput(false);
    return LuaDso_RaiseError(state, ScriptStopMessage);
}

int PcStop(lua_State* state) { return luaL_error(state, "PC SCRIPT STOP"); }

// What the script printed since runstring last took it, at most 500 bytes; the rest is dropped.
constexpr std::size_t PrintedCapacity = 500;
std::string PrintedText;

int Print(lua_State* state) {
    const int count = lua_gettop(state);
    lua_getglobal(state, "tostring");
    for (int i = 1; i <= count; ++i) {
        lua_pushvalue(state, -1);
        lua_pushvalue(state, i);
        lua_call(state, 1, 1);
        std::size_t length = 0;
        const char* text = lua_tolstring(state, -1, &length);
        if (!text) return luaL_error(state, "'tostring' must return a string to 'print'");
        // The texts run together, as runstring gives them back; the console sees them too.
        PrintedText.append(text, length);
        std::fwrite(text, 1, length, stdout);
        lua_pop(state, 1);
    }
    std::fflush(stdout);
    if (PrintedText.size() > PrintedCapacity) PrintedText.resize(PrintedCapacity);
    return 0;
}

int RunString(lua_State* state) {
    lua_pushlstring(state, PrintedText.data(), PrintedText.size());
    PrintedText.clear();
    return 1;
}

constexpr luaL_Reg Functions[] = {
    {"menub2imgset", Action<SetMenuImage<0>>},
    {"menub3imgset", Action<SetMenuImage<1>>},
    {"menub4imgset", Action<SetMenuImage<2>>},
    {"menub5imgset", Action<SetMenuImage<3>>},
    {"menub6imgset", Action<SetMenuImage<4>>},
    {"menub2maxvalueset", Action<SetMenuMaximum<0>>},
    {"menub3maxvalueset", Action<SetMenuMaximum<1>>},
    {"menub4maxvalueset", Action<SetMenuMaximum<2>>},
    {"menub5maxvalueset", Action<SetMenuMaximum<3>>},
    {"menub6maxvalueset", Action<SetMenuMaximum<4>>},
    {"drawmenu", Action<DrawMenu>},
    {"resetmenu", Action<ResetMenu>},
    {"drawmenukey", Action<DrawMenuKey>},
    {"keyget", KeyGet},
    {"showmsg", Action<ShowMessageFunction>},
    {"scriptstop", ScriptStop},
    {"PC_stop", PcStop},
    {"runstring", RunString},
    {"runfile", Action<RunUsbFile>},
    {"playmp3", Action<PlaySound>},
};

}  // namespace

std::span<const luaL_Reg> LuaDso_ScreenFunctions() { return Functions; }

void LuaDso_ResetScreen() {
    ClearScreenState();
    PrintedText.clear();
}

void LuaDso_SetPrintedText(std::string_view text) { PrintedText = text.substr(0, PrintedCapacity); }

void LuaDso_OpenPrintedText(lua_State* state) {
    lua_pushcfunction(state, Print);
    lua_setglobal(state, "print");
}

namespace {

constexpr int FirstScriptKey = 2;  // bottom keys 2 to 6 are the script's
constexpr GrColour KeyColour = Colour::DarkGrey, CurrentKeyColour = Colour::FrameOrange;
constexpr GrBox KeyFace{0, 0, 110, 58}, KeyPicture{5, 5, 100, 48};

// Bottom key `key` (2 to 6) with the picture of its value; nothing while the picture cannot be read.
void DrawMenuKeyImage(int key, int value) {
    std::string path;
    {
        const std::scoped_lock lock(Screen.imageLock);
        path = Screen.images[static_cast<std::size_t>(key - FirstScriptKey)][static_cast<std::size_t>(value)];
    }
    if (path.empty() || !platform::IsFile(path)) return;
    const DrawableId window = BottomKeyWindows[static_cast<std::size_t>(key - 1)];
    GrMapWindow(window);
    Gui_DrawBevelBox(window, key == Screen.currentKey ? CurrentKeyColour : KeyColour, KeyFace.x, KeyFace.y,
                     KeyFace.width, KeyFace.height);
    GrDrawImageFromFile(window, Gui_GcImage, KeyPicture.x, KeyPicture.y, KeyPicture.width, KeyPicture.height, path);
    Screen.previousKey = key;
    Screen.previousValue = value;
}

}  // namespace

void LuaDso_RequestScreenOpen() { Screen.requests.raise(MenuRequest::OpenScreen); }

void LuaDso_ServiceMenuRequests() {
    const Flags<MenuRequest> requests = Screen.requests.take();
    if (requests.test(MenuRequest::OpenScreen)) LuaDso_OpenAppScreen();
    if (requests.test(MenuRequest::DrawKeys)) {
        GrRaiseWindow(BottomMenuBar);
        GrMapWindow(BottomMenuBar);
        for (int key = FirstScriptKey; key < FirstScriptKey + MenuKeys; ++key) DrawMenuKeyImage(key, 0);
    }
    if (requests.test(MenuRequest::DrawKey)) {
        const int key = Screen.currentKey, value = Screen.currentValue;
        if (Screen.previousKey > 0) DrawMenuKeyImage(Screen.previousKey, Screen.previousValue);
        if (key >= FirstScriptKey && value >= 0 && value < MostValues) DrawMenuKeyImage(key, value);
    }
    if (requests.test(MenuRequest::Reset)) {
        for (int key = FirstScriptKey; key < FirstScriptKey + MenuKeys; ++key)
            GrUnmapWindow(BottomKeyWindows[static_cast<std::size_t>(key - 1)]);
        ClearScreenState();
        Screen.previousKey = Screen.previousValue = 0;
        Screen.resetPending = false;
    }
}
