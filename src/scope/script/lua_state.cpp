// The interpreter of a run. Scripts keep to the instrument's storage: every file name goes through the platform's
// paths, nothing starts a process or ends the instrument, and native modules are not loaded.
//
// A Lua error is a longjmp. A function that raises one keeps no C++ object with a destructor alive at that point: the
// work is done in a helper that returns, and the error is raised after it.
#include "scope/script/lua_state.h"

#include <lfs.h>

#include <lua.hpp>

// The C halves of LuaSocket; its own header needs one that the package leaves out.
extern "C" int luaopen_socket_core(lua_State* state);
extern "C" int luaopen_mime_core(lua_State* state);

#include <array>
#include <cerrno>
#include <cstring>
#include <optional>
#include <vector>

#include "platform/files.h"
#include "scope/script/lua_module.h"
#include "scope/script/lua_screen.h"

namespace {

// Where `require` looks.
constexpr const char* ModulePath = "/home/dso/lua/?.lua;/home/dso/?.lua;/home/dso/lua/?/init.lua";
// The stdio handle type of the io library.
constexpr const char* FileHandleType = "FILE*";

int RaiseRefused(lua_State* state, const char* what) {
    return luaL_error(state, "%s is not available on the instrument", what);
}
int RefuseProcess(lua_State* state) { return RaiseRefused(state, lua_tostring(state, lua_upvalueindex(1))); }

void Refuse(lua_State* state, const char* table, const char* name) {
    lua_getglobal(state, table);
    lua_pushfstring(state, "%s.%s", table, name);
    lua_pushcclosure(state, RefuseProcess, 1);
    lua_setfield(state, -2, name);
    lua_pop(state, 1);
}

// Pushes nil, the error text and errno, as the io library does. Returns 3.
int PushFailure(lua_State* state, const char* name) {
    const int error = errno;
    lua_pushnil(state);
    lua_pushfstring(state, "%s: %s", name, std::strerror(error));
    lua_pushinteger(state, error);
    return 3;
}

int CloseStream(lua_State* state) {
    auto* handle = static_cast<std::FILE**>(luaL_checkudata(state, 1, FileHandleType));
    const bool closed = *handle && std::fclose(*handle) == 0;
    *handle = nullptr;
    lua_pushboolean(state, closed);
    return 1;
}

// Pushes a handle of the io library for the file at the instrument path; false, with nothing pushed, when it cannot
// be opened.
bool PushOpenedFile(lua_State* state, const char* name, const char* mode) {
    std::FILE* stream = platform::OpenStream(name, mode);
    if (!stream) return false;
    auto* handle = static_cast<std::FILE**>(lua_newuserdata(state, sizeof(std::FILE*)));
    *handle = stream;
    luaL_getmetatable(state, FileHandleType);
    lua_setmetatable(state, -2);
    // The io library closes a handle through the __close of its environment.
    lua_newtable(state);
    lua_pushcfunction(state, CloseStream);
    lua_setfield(state, -2, "__close");
    lua_setfenv(state, -2);
    return true;
}

// io.open, on the instrument's paths.
int OpenFile(lua_State* state) {
    const char* name = luaL_checkstring(state, 1);
    const char* mode = luaL_optstring(state, 2, "r");
    if (!PushOpenedFile(state, name, mode)) return PushFailure(state, name);
    return 1;
}

// The io library keeps its default input and output in the environment of its functions, at these indices. The
// replacements below share that environment and hold nothing of the originals, which open any name of the PC.
constexpr int DefaultInput = 1, DefaultOutput = 2;

int DefaultFile(lua_State* state, int which, const char* mode) {
    if (!lua_isnoneornil(state, 1)) {
        if (lua_type(state, 1) == LUA_TSTRING) {
            const char* name = lua_tostring(state, 1);
            if (!PushOpenedFile(state, name, mode)) return luaL_error(state, "%s: %s", name, std::strerror(errno));
        } else {
            auto* handle = static_cast<std::FILE**>(luaL_checkudata(state, 1, FileHandleType));
            if (!*handle) return luaL_error(state, "attempt to use a closed file");
            lua_pushvalue(state, 1);
        }
        lua_rawseti(state, LUA_ENVIRONINDEX, which);
    }
    lua_rawgeti(state, LUA_ENVIRONINDEX, which);
    return 1;
}
int InputFunction(lua_State* state) { return DefaultFile(state, DefaultInput, "r"); }
int OutputFunction(lua_State* state) { return DefaultFile(state, DefaultOutput, "w"); }

// io.lines: the lines of the named file, or of the default input.
int LinesFunction(lua_State* state) {
    if (lua_isnoneornil(state, 1)) {
        lua_rawgeti(state, LUA_ENVIRONINDEX, DefaultInput);
    } else {
        const char* name = luaL_checkstring(state, 1);
        if (!PushOpenedFile(state, name, "r")) return luaL_error(state, "%s: %s", name, std::strerror(errno));
    }
    luaL_getmetafield(state, -1, "lines");
    lua_insert(state, -2);
    lua_call(state, 1, 1);
    return 1;
}

// Loads a file by its instrument path; the chunk is named "@path" so that errors name the file. 0 or a Lua error code,
// with the chunk or the message on the stack.
int LoadFile(lua_State* state, const char* path) {
    const std::optional<std::vector<std::uint8_t>> bytes = platform::ReadFile(path);
    if (!bytes) {
        lua_pushfstring(state, "cannot open %s: %s", path, std::strerror(errno));
        return LUA_ERRFILE;
    }
    std::array<char, 300> chunkName{};
    std::snprintf(chunkName.data(), chunkName.size(), "@%s", path);
    std::size_t skip = 0;
    // A first line that starts with '#' is a shell line, as the stand-alone interpreter skips it.
    if (!bytes->empty() && (*bytes)[0] == '#') {
        while (skip < bytes->size() && (*bytes)[skip] != '\n') ++skip;
    }
    return luaL_loadbuffer(state, reinterpret_cast<const char*>(bytes->data()) + skip, bytes->size() - skip,
                           chunkName.data());
}

int LoadFileFunction(lua_State* state) {
    const char* path = luaL_checkstring(state, 1);
    if (LoadFile(state, path) == 0) return 1;
    lua_pushnil(state);
    lua_insert(state, -2);
    return 2;
}

int DoFileFunction(lua_State* state) {
    const char* path = luaL_checkstring(state, 1);
    const int top = lua_gettop(state);
    if (LoadFile(state, path) != 0) return lua_error(state);
    lua_call(state, 0, LUA_MULTRET);
    return lua_gettop(state) - top;
}

// Finds a module along package.path. Empty when none is there; then the places tried are on the stack.
std::array<char, 300> FindModule(lua_State* state, const char* name) {
    lua_getglobal(state, "package");
    lua_getfield(state, -1, "path");
    const char* templates = lua_tostring(state, -1);
    const std::string module = luaL_gsub(state, name, ".", "/");
    lua_pop(state, 3);
    std::string tried;
    std::array<char, 300> found{};
    for (std::string_view rest = templates ? templates : ""; !rest.empty();) {
        const std::size_t end = std::min(rest.find(';'), rest.size());
        std::string candidate(rest.substr(0, end));
        rest.remove_prefix(std::min(end + 1, rest.size()));
        for (std::size_t at; (at = candidate.find('?')) != std::string::npos;) candidate.replace(at, 1, module);
        if (candidate.size() < found.size() && platform::IsFile(candidate)) {
            std::snprintf(found.data(), found.size(), "%s", candidate.c_str());
            return found;
        }
        tried += "\n\tno file '" + candidate + "'";
    }
    lua_pushstring(state, tried.c_str());
    return found;
}

// The searcher of `require` for Lua files along package.path.
int SearchModule(lua_State* state) {
    const char* name = luaL_checkstring(state, 1);
    const std::array<char, 300> path = FindModule(state, name);
    if (path[0] == 0) return 1;
    if (LoadFile(state, path.data()) != 0) {
        return luaL_error(state, "error loading module '%s' from file '%s':\n\t%s", name, path.data(),
                          lua_tostring(state, -1));
    }
    return 1;
}

// Only the preloaded modules and Lua files of the storage can be required.
void ConfineRequire(lua_State* state) {
    lua_getglobal(state, "package");
    lua_pushstring(state, ModulePath);
    lua_setfield(state, -2, "path");
    lua_pushstring(state, "");
    lua_setfield(state, -2, "cpath");
    lua_getfield(state, -1, "loaders");
    lua_rawgeti(state, -1, 1);  // the preload searcher
    lua_newtable(state);
    lua_insert(state, -2);
    lua_rawseti(state, -2, 1);
    lua_pushcfunction(state, SearchModule);
    lua_rawseti(state, -2, 2);
    lua_setfield(state, -3, "loaders");
    lua_pop(state, 2);
    // loadlib opens native code.
    Refuse(state, "package", "loadlib");
}

int RemoveFileFunction(lua_State* state) {
    const char* path = luaL_checkstring(state, 1);
    if (!(platform::IsFolder(path) ? platform::ListFolder(path) && platform::ListFolder(path)->empty()
                                   : platform::IsFile(path)) ||
        !platform::RemoveTree(path))
        return PushFailure(state, path);
    lua_pushboolean(state, 1);
    return 1;
}

int RenameFunction(lua_State* state) {
    const char* from = luaL_checkstring(state, 1);
    const char* to = luaL_checkstring(state, 2);
    if (!platform::Rename(from, to)) return PushFailure(state, from);
    lua_pushboolean(state, 1);
    return 1;
}

void ConfineFiles(lua_State* state) {
    lua_getglobal(state, "io");
    lua_pushcfunction(state, OpenFile);
    lua_setfield(state, -2, "open");
    lua_getfield(state, -1, "write");
    lua_getfenv(state, -1);
    for (const luaL_Reg& entry :
         {luaL_Reg{"input", InputFunction}, luaL_Reg{"output", OutputFunction}, luaL_Reg{"lines", LinesFunction}}) {
        lua_pushcfunction(state, entry.func);
        lua_pushvalue(state, -2);
        lua_setfenv(state, -2);
        lua_setfield(state, -4, entry.name);
    }
    lua_pop(state, 3);
    Refuse(state, "io", "popen");
    // An unnamed file in the PC's temporary folder.
    Refuse(state, "io", "tmpfile");
    Refuse(state, "os", "execute");
    Refuse(state, "os", "exit");
    Refuse(state, "os", "tmpname");
    // The run's own hook is what stops a script from the panel and at power-off.
    Refuse(state, "debug", "sethook");
    lua_getglobal(state, "os");
    lua_pushcfunction(state, RemoveFileFunction);
    lua_setfield(state, -2, "remove");
    lua_pushcfunction(state, RenameFunction);
    lua_setfield(state, -2, "rename");
    lua_pop(state, 1);
    lua_register(state, "loadfile", LoadFileFunction);
    lua_register(state, "dofile", DoFileFunction);
    ConfineRequire(state);
}

// lfs on the instrument's paths: the functions that name a file are replaced; those on open handles stay.
int FolderEntries(lua_State* state) {
    lua_Integer index = lua_tointeger(state, lua_upvalueindex(2)) + 1;
    lua_rawgeti(state, lua_upvalueindex(1), static_cast<int>(index));
    lua_pushinteger(state, index);
    lua_replace(state, lua_upvalueindex(2));
    return 1;
}

int ListFolderFunction(lua_State* state) {
    const char* path = luaL_checkstring(state, 1);
    bool listed = false;
    lua_newtable(state);
    if (const auto entries = platform::ListFolder(path)) {
        listed = true;
        int index = 0;
        for (const char* name : {".", ".."}) {
            lua_pushstring(state, name);
            lua_rawseti(state, -2, ++index);
        }
        for (const platform::FileInfo& entry : *entries) {
            lua_pushstring(state, entry.name.c_str());
            lua_rawseti(state, -2, ++index);
        }
    }
    if (!listed) return luaL_error(state, "cannot open %s: %s", path, std::strerror(errno));
    lua_pushinteger(state, 0);
    lua_pushcclosure(state, FolderEntries, 2);
    return 1;
}

int AttributesFunction(lua_State* state) {
    const char* path = luaL_checkstring(state, 1);
    const std::optional<platform::FileInfo> info = platform::Stat(path);
    if (!info) return PushFailure(state, path);
    const char* mode = info->isFolder ? "directory" : "file";
    const auto size = static_cast<lua_Number>(info->size);
    const auto modified = static_cast<lua_Number>(info->modified);
    lua_newtable(state);
    lua_pushstring(state, mode);
    lua_setfield(state, -2, "mode");
    lua_pushnumber(state, size);
    lua_setfield(state, -2, "size");
    for (const char* field : {"modification", "access", "change"}) {
        lua_pushnumber(state, modified);
        lua_setfield(state, -2, field);
    }
    if (lua_isstring(state, 2)) {
        lua_getfield(state, -1, lua_tostring(state, 2));
        return 1;
    }
    return 1;
}

int MakeFolderFunction(lua_State* state) {
    const char* path = luaL_checkstring(state, 1);
    if (platform::Stat(path)) {
        errno = EEXIST;
        return PushFailure(state, path);
    }
    if (!platform::MakeFolders(path)) return PushFailure(state, path);
    lua_pushboolean(state, 1);
    return 1;
}

int CurrentFolderFunction(lua_State* state) {
    lua_pushstring(state, "/home/dso");
    return 1;
}

void ConfineFileSystem(lua_State* state) {
    luaopen_lfs(state);
    lua_pop(state, 1);
    lua_getglobal(state, "lfs");
    const luaL_Reg byName[] = {
        {"dir", ListFolderFunction},   {"attributes", AttributesFunction}, {"symlinkattributes", AttributesFunction},
        {"mkdir", MakeFolderFunction}, {"rmdir", RemoveFileFunction},      {"currentdir", CurrentFolderFunction},
    };
    for (const luaL_Reg& entry : byName) {
        lua_pushcfunction(state, entry.func);
        lua_setfield(state, -2, entry.name);
    }
    lua_pop(state, 1);
    for (const char* name : {"chdir", "link", "touch", "lock_dir", "setmode"}) Refuse(state, "lfs", name);
}

// socket and mime as globals, and under the names that their Lua halves require.
void OpenNetworkLibraries(lua_State* state) {
    lua_getglobal(state, "package");
    lua_getfield(state, -1, "loaded");
    struct Library {
        lua_CFunction open;
        const char* name;
        const char* core;
    };
    for (const Library& library :
         {Library{luaopen_socket_core, "socket", "socket.core"}, Library{luaopen_mime_core, "mime", "mime.core"}}) {
        const auto& [open, name, core] = library;
        open(state);
        lua_pushvalue(state, -1);
        lua_setfield(state, -3, core);
        lua_pushvalue(state, -1);
        lua_setfield(state, -3, name);
        lua_setglobal(state, name);
    }
    lua_pop(state, 2);
}

int RunLoaded(lua_State* state, int status) {
    if (status == 0) status = lua_pcall(state, 0, LUA_MULTRET, 0);
    return status;
}

std::string TakeError(lua_State* state) {
    const char* text = lua_tostring(state, -1);
    std::string error = text ? text : "(error object is not a string)";
    lua_pop(state, 1);
    return error;
}

}  // namespace

lua_State* Lua_NewState() {
    lua_State* state = luaL_newstate();
    if (!state) return nullptr;
    luaL_openlibs(state);
    ConfineFiles(state);
    OpenNetworkLibraries(state);
    ConfineFileSystem(state);
    LuaDso_OpenModule(state);
    LuaDso_OpenPrintedText(state);
    lua_settop(state, 0);
    return state;
}

std::string Lua_RunFile(lua_State* state, std::string_view path) {
    const std::string name(path);
    const int top = lua_gettop(state);
    if (RunLoaded(state, LoadFile(state, name.c_str())) != 0) return TakeError(state);
    lua_settop(state, top);
    return {};
}

std::string Lua_RunText(lua_State* state, std::string_view text, std::string_view chunkName) {
    const std::string name(chunkName);
    const int top = lua_gettop(state);
    if (RunLoaded(state, luaL_loadbuffer(state, text.data(), text.size(), name.c_str())) != 0) return TakeError(state);
    lua_settop(state, top);
    return {};
}

std::string Lua_ErrorForDisplay(std::string_view error) {
    if (error.find("/home/dso") == std::string_view::npos) return std::string(error);
    std::string shown(error.substr(error.rfind('/') + 1));
    constexpr std::string_view ScriptEnding = ".lua";
    constexpr std::string_view ShownEnding = ".dat";
    if (const std::size_t at = shown.find(ScriptEnding); at != std::string::npos)
        shown.replace(at, ScriptEnding.size(), ShownEnding);
    return shown;
}
