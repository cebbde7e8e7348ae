// The recall and save functions: slots by their words, files by a drive path that ends in the file's type.
#include <array>
#include <cstdio>
#include <initializer_list>
#include <lua.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/text.h"
#include "scope/core/model.h"
#include "scope/remote/command_queue.h"
#include "scope/script/lua_functions.h"
#include "scope/storage/files/drives.h"

namespace {

constexpr int SetupSlots = 20, WaveformSlots = 20, References = 4;
constexpr std::size_t TypeLength = 3;  // the type is the name's last three characters, without a test for the dot
constexpr std::string_view DiskPrefix = "Disk:/", UsbPrefix = "USB:/";

// "S7" for prefix "S" and 1..20: the prefix, then the number as the instrument writes it.
bool IsNumberedWord(std::string_view text, std::string_view prefix, int count) {
    if (!text.starts_with(prefix)) return false;
    for (int number = 1; number <= count; ++number) {
        if (text.substr(prefix.size()) == std::to_string(number)) return true;
    }
    return false;
}

bool IsSetupSlot(std::string_view text) { return IsNumberedWord(text, "S", SetupSlots); }
bool IsWaveformSlot(std::string_view text) { return IsNumberedWord(text, "W", WaveformSlots); }
bool IsReference(std::string_view text) { return IsNumberedWord(text, "REF", References); }
bool IsWaveformTarget(std::string_view text) { return IsWaveformSlot(text) || IsReference(text); }

std::string FileFault(const char* name, std::string_view cause) {
    return Format("[error]:%s %.*s", name, static_cast<int>(cause.size()), cause.data());
}

// One argument that names a slot or a file, checked in the order the functions share; the token to send.
struct FileOrSlot {
    bool (*isSlot)(std::string_view) = nullptr;
    std::initializer_list<std::string_view> types;
    const char* typeFault;  // the cause shown when the name ends in another type
};

std::string CheckFileOrSlot(lua_State* state, int index, const char* name, const char* position,
                            const FileOrSlot& shape, bool anyType, ScpiToken& token) {
    if (lua_type(state, index) != LUA_TSTRING) return LuaDso_TypeError(name, position);
    const std::string_view text = lua_tostring(state, index);
    if (shape.isSlot && shape.isSlot(text)) {
        token = {.text = std::string(text)};
        return {};
    }
    const bool typed = text.size() >= TypeLength &&
                       std::ranges::any_of(shape.types, [&](std::string_view t) { return text.ends_with(t); });
    if (!anyType && !typed) return FileFault(name, shape.typeFault);
    const bool usb = text.find(UsbPrefix) != std::string_view::npos;
    if (!usb && text.find(DiskPrefix) == std::string_view::npos) return LuaDso_NotDefined(name, std::string(text));
    if (usb && !Fm_IsDriveReady(Drive::Usb)) return FileFault(name, "USB not exist !!");
    token = {.kind = ScpiToken::Kind::Quoted, .text = std::string(text)};
    return {};
}

void Send(std::initializer_list<const char*> path, const std::vector<ScpiToken>& tokens) {
    const std::vector<std::string> words(path.begin(), path.end());
    Scpi_ExecInternalPath(words, false, tokens);
}

// ---- The functions, each the error text of its arguments or empty once its command ran.

const FileOrSlot SetupFile{IsSetupSlot, {"SET"}, "subname must be .SET!!"};
const FileOrSlot SavedSetupFile{IsSetupSlot, {"SET"}, "subname must be .SET !!"};
const FileOrSlot WaveformFile{IsWaveformSlot, {"LSF"}, "subname must be .LSF!!"};
const FileOrSlot ImageFile{nullptr, {"BMP", "PNG"}, "subname must be .BMP or .PNG!!"};
const FileOrSlot SavedWaveformFile{IsWaveformTarget, {"LSF", "CSV"}, "subname must be .LSF or .CSV!!"};

std::string OneFile(lua_State* state, const char* name, const FileOrSlot& shape,
                    std::initializer_list<const char*> path) {
    ScpiToken token;
    std::string error = CheckFileOrSlot(state, 1, name, "the", shape, false, token);
    if (error.empty()) Send(path, {token});
    return error;
}

std::string RecallSetup(lua_State* state) {
    return OneFile(state, "dso.recall.setup()", SetupFile, {"RECALL", "SETUP"});
}
std::string SaveSetup(lua_State* state) {
    return OneFile(state, "dso.save.savesetup()", SavedSetupFile, {"SAVE", "SETUP"});
}
std::string SaveImage(lua_State* state) { return OneFile(state, "dso.save.image()", ImageFile, {"SAVE", "IMAGE"}); }

std::string RecallWaveform(lua_State* state) {
    constexpr const char* Name = "dso.recall.waveform()";
    ScpiToken source, target;
    std::string error = CheckFileOrSlot(state, 1, Name, "first", WaveformFile, false, source);
    // Of two faulty arguments the later is reported.
    if (lua_type(state, 2) != LUA_TSTRING) {
        error = LuaDso_TypeError(Name, "second");
    } else if (const std::string_view text = lua_tostring(state, 2); !IsReference(text)) {
        error = LuaDso_NotDefined(Name, std::string(text));
    } else {
        target = {.text = std::string(text)};
    }
    if (error.empty()) Send({"RECALL", "WAVEFORM"}, {source, target});
    return error;
}

bool IsWaveformSource(std::string_view text) {
    if (text == "ALL" || text == "CH1" || text == "CH2" || IsReference(text)) return true;
    return Sys_AnalogChannelCount > 2 && (text == "CH3" || text == "CH4");
}

std::string SaveWaveform(lua_State* state) {
    constexpr const char* Name = "dso.save.waveform()";
    std::string error;
    ScpiToken source, target;
    bool all = false;
    if (lua_type(state, 1) != LUA_TSTRING) {
        error = LuaDso_TypeError(Name, "first");
    } else if (const std::string_view text = lua_tostring(state, 1); !IsWaveformSource(text)) {
        error = LuaDso_NotDefined(Name, std::string(text));
    } else {
        all = text == "ALL";
        source = {.text = std::string(text)};
    }
    // All channels go only into a file, which then takes any name.
    if (all && lua_type(state, 2) == LUA_TSTRING && IsWaveformTarget(lua_tostring(state, 2))) {
        error = LuaDso_NotDefined(Name, "Save ALL only supported Disk or USB save");
    } else if (std::string targetError = CheckFileOrSlot(state, 2, Name, "second", SavedWaveformFile, all, target);
               !targetError.empty()) {
        error = std::move(targetError);
    }
    if (error.empty()) Send({"SAVE", "WAVEFORM"}, {source, target});
    return error;
}

// The script's words for the waveform file format, and the command's formats they choose.
struct FormatWord {
    std::string_view word;
    const char* format;
};
constexpr std::array<FormatWord, 2> WaveformFormats{{{"INTERNAL", "LSF"}, {"SPREADSHEET", "DCSV"}}};

// A query leaves its reply in `reply`.
std::string WaveformFileFormat(lua_State* state, std::optional<std::string>& reply) {
    constexpr const char* Name = "dso.save.waveformformat()";
    if (lua_type(state, 1) != LUA_TSTRING) return LuaDso_TypeError(Name, "the");
    const std::string_view text = lua_tostring(state, 1);
    const std::vector<std::string> words{"SAVE", "WAVEFORM", "FILEFORMAT"};
    if (text == "?") {
        reply = Scpi_ExecInternalPath(words, true).reply;
        return {};
    }
    for (const FormatWord& entry : WaveformFormats) {
        if (text != entry.word) continue;
        Scpi_ExecInternalPath(words, false, std::vector<ScpiToken>{{.text = entry.format}});
        return {};
    }
    return LuaDso_NotDefined(Name, std::string(text));
}

// The error is raised only once every object with a destructor is gone.
using Body = std::string (*)(lua_State*);
template <Body body>
int Action(lua_State* state) {
    std::array<char, 240> fault{};
    {
        const std::string error = body(state);
        std::snprintf(fault.data(), fault.size(), "%s", error.c_str());
    }
    if (fault[0] != 0) return LuaDso_RaiseError(state, fault.data());
    return 0;
}

int SaveWaveformFileFormat(lua_State* state) {
    std::array<char, 240> fault{};
    {
        std::optional<std::string> reply;
        const std::string error = WaveformFileFormat(state, reply);
        std::snprintf(fault.data(), fault.size(), "%s", error.c_str());
        if (reply) lua_pushlstring(state, reply->data(), reply->size());
    }
    if (fault[0] != 0) return LuaDso_RaiseError(state, fault.data());
    // A set leaves its argument, so the caller gets it back.
    return 1;
}

constexpr luaL_Reg Functions[] = {
    {"recallwave", Action<RecallWaveform>}, {"recallset", Action<RecallSetup>},
    {"saveimage", Action<SaveImage>},       {"savewaveform", Action<SaveWaveform>},
    {"savesetup", Action<SaveSetup>},       {"savewaveformfileformat", SaveWaveformFileFormat},
};

}  // namespace

std::span<const luaL_Reg> LuaDso_StorageFunctions() { return Functions; }
