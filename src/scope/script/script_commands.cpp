// The SCRipt commands: start an installed script application by name, press its run/stop key, make it leave.
#include <optional>
#include <string>

#include "scope/remote/commands/families.h"
#include "scope/script/lua_module.h"
#include "scope/script/lua_thread.h"
#include "scope/script_apps/app_list.h"
#include "scope/script_apps/app_screen.h"

namespace {

constexpr std::size_t LongestName = 35;
constexpr std::string_view ScriptEnding = ".lua";
constexpr const char* NothingRuns = "no APP runing";

bool ApplicationRuns() { return AppStateWord.test(AppState::AppRun); }

// The first application of the list whose script is "<name>.lua", which becomes the selected one.
std::optional<std::uint16_t> FindApplication(std::string_view name) {
    const std::string file = std::string(name) + std::string(ScriptEnding);
    for (std::uint16_t index = 0; index < AppList.count; ++index) {
        if (AppList.slots[index].scriptFile.str() == file) return index;
    }
    return std::nullopt;
}

// The running script's name, up to its first ".".
std::string RunningName() {
    std::string path = Lua_ScriptPath();
    path.erase(0, path.rfind('/') + 1);
    return path.substr(0, path.find('.'));
}

void StartByName(RemoteInterface& remote) {
    const std::string_view name = Scpi_GetStringParam(remote);
    if (name.size() > LongestName) return Scpi_SetError(remote, ScpiError::StringData);
    // Only an application of the list starts: a script that no installation listed is not one.
    const auto found = FindApplication(name);
    if (!found) return Scpi_SetError(remote, ScpiError::StringData);
    AppList.selected = AppList.drawn = *found;
    const AppListRecord& record = AppList.slots[*found];
    if (!App_StartScript(AppState::AppRun, record.folder.str() + "/" + record.scriptFile.str()))
        Scpi_SetError(remote, ScpiError::ProgramRunning);
}

void PressRunStop(RemoteInterface& remote) {
    if (Scpi_GetSwitchParam(remote) != ScriptExecuteFlag) Lua_PostAppKey(AppKeyRunStop);
}

void Leave(RemoteInterface& remote) {
    if (!Scpi_GetSwitchParam(remote)) return Scpi_SetError(remote, ScpiError::ParameterNotAllowed);
    Lua_PostAppKey(AppKeyLeave);
}

}  // namespace

ScpiCommands ScpiCmd_ScriptCommands() {
    return {
        {.path = "SCRipt:NAME",
         .id = 494,
         .summary = "Starts the script application whose script is NAME.lua; the query names the one that runs",
         .takes = {TextParam},
         .guard =
             [](const RemoteInterface& remote) {
                 return !remote.command.isQuery && App_IsScriptRunning() ? ScpiError::ProgramRunning : ScpiError::None;
             },
         .set = StartByName,
         .query = [](RemoteInterface& remote) { Scpi_Reply(remote, ApplicationRuns() ? RunningName() : NothingRuns); }},
        {.path = "SCRipt:EXECute",
         .id = 495,
         .summary = "Runs or stops the running application's own work, as its run/stop key does",
         .takes = {SwitchParam},
         .guard =
             [](const RemoteInterface&) { return ApplicationRuns() ? ScpiError::None : ScpiError::SettingsConflict; },
         .set = PressRunStop,
         .query = [](RemoteInterface& remote) { Scpi_ReplyChoice(remote, ScriptExecuteFlag ? 1 : 0); }},
        {.path = "SCRipt:STOP",
         .id = 496,
         .summary = "Makes the running application leave, as its leave key does; twice before it looks ends it",
         .takes = {SwitchParam},
         .guard =
             [](const RemoteInterface&) { return ApplicationRuns() ? ScpiError::None : ScpiError::ProgramRunning; },
         .set = Leave},
    };
}
