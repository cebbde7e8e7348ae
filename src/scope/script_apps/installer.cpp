// Installing and removing applications. A package is unpacked into a folder of its own under /var/tmp, where nothing
// of it can reach beyond that folder; only after its description has been checked is its folder copied to
// /home/dso/<name> and recorded in the install list. Every failed step shows an installation error.
#include "scope/script_apps/installer.h"

#include <algorithm>
#include <array>

#include "platform/board/board.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "platform/kit/kit.h"
#include "scope/core/confirmation.h"
#include "scope/script_apps/app_list.h"
#include "scope/script_apps/package_files.h"
#include "scope/storage/files/file_names.h"
#include "scope/storage/system_info.h"
#include "scope/ui/message_box.h"

namespace {

using namespace std::chrono_literals;

// Turns a package archive into an installed application and takes one away again.
// App_InstallPackage unpacks into the staging folder, restores the scrambled files one ending at a
// time and hands the folder to App_InstallFromFolder, which checks it, copies it home and writes
// the install list. Fail keeps the reason for a refusal in Error, where App_InstallError finds it.
// Removal asks for a second key press, finds the exact entry in the install list, deletes its
// folder and then saves the list. App_InstallPackage and App_RemoveSelected both end their success
// path in Fm_UnmountAndHalt, which does not return.
constexpr std::string_view StagingFolder = "/var/tmp/AppPackage";
constexpr std::string_view LuaFolder = "/home/dso/lua";
constexpr std::string_view CommandTranslation = "CommandTrans";
constexpr std::uint64_t LargestDescription = 4096;
constexpr auto StepPause = 1s;
// A package's name must stay five bytes shorter than the record's script file field; a field of 32
// would allow 27.
constexpr std::size_t LongestName = sizeof(AppListRecord::scriptFile) - 1 - 4;

// Folders of the instrument itself, which no package may take even before they exist.
constexpr std::array<std::string_view, 10> InstrumentFolders{
    "lua", "Disk", "PcDebug", "help_text", "locale", "eCourse", "AWG", "XYAWG", "partialconfig", "Tuvel07Config"};

struct PassProgress {
    std::string_view ending;
    int permille;
};
// A file has one ending, so at most one pass scrambles it, and a script renamed to .lua matches
// none of them. The description must be restored before App_InstallFromFolder reads it.
constexpr PassProgress RestorePasses[] = {{"dll", 100}, {"dat", 300}, {"txt", 500}, {"inf", 600}};
constexpr int CheckedPermille = 800;
constexpr int RemoveStartPermille = 300;
constexpr int RemoveListPermille = 500;
constexpr int DonePermille = 1000;

Message Error = Message::AppInstallError;

// Returns false so that a caller can record the reason and leave in one statement.
bool Fail(Message error) {
    Error = error;
    return false;
}

void Progress(int permille) {
    Msg_ShowProgress(permille);
    // Blocks the caller for a second at each step. A full installation makes six such steps: four
    // passes, the check and the end.
    platform::Sleep(StepPause);
}

std::string TextOf(const std::vector<std::uint8_t>& bytes) { return {bytes.begin(), bytes.end()}; }

std::string HomeFolderOf(std::string_view name) { return std::string(AppHomeFolder) + "/" + std::string(name); }

// An empty name passes, as a package may do without an icon, help or log file. The script's name
// is tested for emptiness separately.
bool IsPlainFileName(std::string_view name) { return name.empty() || Fm_IsValidName(name); }

bool IsUsableName(std::string_view name) {
    return !name.empty() && name.size() <= LongestName && Fm_IsValidName(name) &&
           std::ranges::find(InstrumentFolders, name) == InstrumentFolders.end();
}

// The version number after the "V" of "V2.06".
double VersionNumber(std::string_view version) { return ParseReal(version.substr(1)).value_or(0); }

// The install time is not part of the description; App_InstallFromFolder adds it.
AppListRecord RecordOf(const AppPackageInfo& info) {
    AppListRecord record;
    record.appId = info.appId;
    record.variant = info.variant;
    record.folder = info.folder;
    record.iconFile = info.iconFile;
    record.scriptFile = info.scriptFile;
    record.helpFile = info.helpFile;
    record.logFile = info.logFile;
    record.kind = info.kind;
    record.enable = info.enable;
    record.removable = info.removable;
    return record;
}

std::optional<std::string> OnlyFolderIn(std::string_view folder) {
    const auto entries = platform::ListFolder(folder);
    // A second entry beside the folder, even a plain file, makes the package unacceptable.
    if (!entries || entries->size() != 1 || !entries->front().isFolder) return std::nullopt;
    return entries->front().name;
}

bool HasEnding(std::string_view name, std::string_view ending) {
    // At least one character must stand before the dot: "a.inf" (5 > 4) passes and ".inf" (4 > 4)
    // does not. The length test comes first and keeps the index in range.
    return name.size() > ending.size() + 1 && name[name.size() - ending.size() - 1] == '.' &&
           EqualsIgnoringCase(name.substr(name.size() - ending.size()), ending);
}

std::size_t InstallSlotOf(std::uint16_t appId) {
    const auto begin = AppInstallList.slots.begin(), end = begin + AppInstallList.count;
    const auto same = std::find_if(begin, end, [appId](const AppListRecord& r) { return r.appId == appId; });
    // Without a match this is the count, which is also the first free slot, so
    // App_InstallFromFolder can use the result either way.
    return static_cast<std::size_t>(same - begin);
}

const AppListRecord& SelectedApp() { return AppList.slots[AppList.selected]; }

}  // namespace

// Rewrites the files in place. A folder with no file of this ending counts as success; a failure
// can leave some files already restored, so the caller discards the folder.
bool Fm_RestorePackageFiles(std::string_view folder, std::string_view ending) {
    const auto entries = platform::ListFolder(folder);
    if (!entries) return false;
    for (const platform::FileInfo& entry : *entries) {
        if (entry.isFolder || !HasEnding(entry.name, ending)) continue;
        const std::string path = std::string(folder) + "/" + entry.name;
        auto bytes = platform::ReadFile(path);
        if (!bytes) return false;
        Fm_ScramblePackageBytes(*bytes);
        if (ending != PackageScriptEnding) {
            if (!platform::WriteFile(path, *bytes)) return false;
            continue;
        }
        // Only the letters after the dot are exchanged; the dot stays in the part that is kept.
        const std::string script = path.substr(0, path.size() - ending.size()) + "lua";
        // The script is written before its scrambled source is removed, so a failed write leaves
        // the source there.
        if (!platform::WriteFile(script, *bytes) || !platform::RemoveFile(path)) return false;
    }
    return true;
}

void Fm_UnmountAndHalt() {
    platform::System& system = platform::TheSystem();
    // The stick is released before the user is asked to cut the power.
    if (system.usbStickMounted()) system.unmountUsbStick();
    // What the last box said stays a moment before the request replaces it.
    platform::Sleep(StepPause);
    Msg_SetBoxText(Message::PowerCycle);
    Msg_DrawBox();
    // Keeps the thread here for good; only the power switch leads on.
    for (;;) platform::Sleep(500ms);
}

Message App_InstallError() { return Error; }

bool App_InstallFromFolder(std::string_view folder, std::string_view name) {
    const auto description =
        platform::ReadFile(std::string(folder) + "/" + std::string(name) + ".inf", LargestDescription);
    if (!description) return Fail(Message::AppInstallError);
    const auto info = App_ParsePackageInfo(TextOf(*description));
    const std::string home = HomeFolderOf(name);
    // The folder in the description must be the home folder formed from the package's own name, so
    // a package "Foo" can claim /home/dso/Foo and nothing else. Names with a path in them are left
    // to Fm_IsValidName to refuse.
    if (!info || info->folder != home || !IsUsableName(name) || info->scriptFile.empty() ||
        !IsPlainFileName(info->iconFile) || !IsPlainFileName(info->scriptFile) || !IsPlainFileName(info->helpFile) ||
        !IsPlainFileName(info->logFile))
        return Fail(Message::AppInstallError);

    const auto listed = std::find_if(AppList.slots.begin(), AppList.slots.begin() + AppList.count,
                                     [&](const AppListRecord& r) { return r.appId == info->appId; });
    // The same id with another variant goes on and is treated as a replacement below.
    if (listed != AppList.slots.begin() + AppList.count && listed->variant == info->variant)
        return Fail(Message::AppAlreadyInstalled);

    // Another variant of an installed package gives up its slot and its folder; no other folder may be taken.
    const std::size_t slot = InstallSlotOf(info->appId);
    const bool replaces = slot < AppInstallList.count;
    // A replacement reuses its own slot, so a full list stops new applications only.
    if (!replaces && AppInstallList.count >= AppListSlots) return Fail(Message::AppInstallError);
    if (platform::Stat(home) && !(replaces && AppInstallList.slots[slot].folder == home))
        return Fail(Message::AppInstallError);
    Progress(CheckedPermille);

    // Versions compare as decimal numbers: firmware "V2.06" gives 2.06, which is below the 2.1 of
    // "V2.1", so that package is refused.
    if (VersionNumber(FirmwareVersionText) < VersionNumber(info->minimumVersion)) {
        Msg_SetParam(1, info->minimumVersion);
        return Fail(Message::NewerVersionNeeded);
    }

    // Deleting the old variant cannot be undone, so it waits until every check above has passed.
    if (replaces && !platform::RemoveTree(home)) return Fail(Message::AppInstallError);
    if (!platform::Copy(folder, home)) {
        // A copy that broke off may have left part of the folder, which would block the next
        // attempt at the Stat check.
        platform::RemoveTree(home);
        return Fail(Message::AppInstallError);
    }
    Progress(DonePermille);
    AppListRecord record = RecordOf(*info);
    record.installTime = static_cast<std::uint32_t>(platform::TheSystem().time());
    // The change is made on a copy. AppInstallList takes it over only after the file has been
    // written, so a failed write leaves the list in memory as it was.
    AppListState updated = AppInstallList;
    updated.slots[slot] = record;
    if (!replaces) ++updated.count;
    if (!platform::MakeFolders(AppListFolder) || !platform::WriteFile(AppInstallListFile, App_EncodeList(updated))) {
        platform::RemoveTree(home);
        return Fail(Message::AppInstallError);
    }
    AppInstallList = updated;

    // A package may bring the translation of the command names that every script starts with.
    const std::string translation = home + "/" + std::string(CommandTranslation);
    // The .lua file is taken over only when the package also has the .dat file of that name.
    if (platform::IsFile(translation + ".dat") && platform::IsFile(translation + ".lua"))
        platform::Copy(translation + ".lua", std::string(LuaFolder) + "/" + std::string(CommandTranslation) + ".lua");

    Msg_SetParam(1, name);
    Msg_SetBoxText(Message::AppInstalled);
    Msg_DrawBox();
    return true;
}

bool App_InstallPackage(std::string_view archive) {
    // Clears the reason left by an earlier attempt.
    Error = Message::AppInstallError;
    // Remains of an attempt that was cut off would give OnlyFolderIn a second entry and spoil this
    // one.
    platform::RemoveTree(StagingFolder);
    // Hands the result through, so each way out can clean up and return in one expression.
    const auto cleanUp = [](bool result) {
        platform::RemoveTree(StagingFolder);
        return result;
    };
    if (!platform::UnpackArchive(archive, StagingFolder)) return cleanUp(Fail(Message::AppInstallError));
    const auto name = OnlyFolderIn(StagingFolder);
    if (!name) return cleanUp(Fail(Message::AppInstallError));
    std::string folder(StagingFolder);
    folder += "/";
    folder += *name;
    for (const auto& [ending, permille] : RestorePasses) {
        if (!Fm_RestorePackageFiles(folder, ending)) return cleanUp(Fail(Message::AppInstallError));
        Progress(permille);
    }
    // The argument is evaluated first: the installation has finished with the staging folder by
    // the time cleanUp deletes it.
    if (!cleanUp(App_InstallFromFolder(folder, *name))) return false;
    Fm_UnmountAndHalt();
}

bool App_SaveInstallList() {
    // The emptied record that App_RemoveSelected leaves is dealt with in a copy, and the list in
    // memory follows only once the file is written.
    AppListState compacted = AppInstallList;
    App_CompactList(compacted);
    if (!platform::WriteFile(AppInstallListFile, App_EncodeList(compacted))) return false;
    AppInstallList = compacted;
    return true;
}

void App_RemoveKeyHandler() {
    // The count is tested first because an empty list has no selected application to ask.
    if (AppList.count > 0 && SelectedApp().removable) App_RemoveSelected();
}

void App_RemoveSelected() {
    // The first press shows the question and arms the confirmation; the press that finds it armed
    // goes on to remove.
    if (!Key_TakeConfirmation(Confirmation::RemoveApp)) {
        Msg_Show(Message::ConfirmUninstall, MessageTime::UntilClosed);
        return Key_ArmConfirmation(Confirmation::RemoveApp, Key::Side1);
    }
    Msg_SetBoxText(Message::PleaseWait, BoxMode::Progress);
    Msg_DrawBox();
    Progress(RemoveStartPermille);
    const AppListRecord& selected = SelectedApp();
    const std::string name = selected.name().substr(0, LongestName);
    Msg_SetParam(1, name);

    // Only a folder that the install list names exactly, and that lies where the installer puts it.
    const auto begin = AppInstallList.slots.begin(), end = begin + AppInstallList.count;
    const auto installed = std::find_if(begin, end, [&](const AppListRecord& r) {
        return r.appId == selected.appId && r.variant == selected.variant && r.folder == selected.folder.view() &&
               r.scriptFile == selected.scriptFile.view();
    });
    const std::string folder = installed == end ? std::string() : installed->folder.str();
    // "/home/dso/Foo" gives "Foo". The minimum keeps the start within the string, so an empty or
    // short folder gives an empty name, which IsUsableName refuses.
    const std::string_view folderName =
        std::string_view(folder).substr(std::min(folder.size(), AppHomeFolder.size() + 1));
    // Building the path again from the name catches a folder elsewhere: "/home/xyz/Foo" also
    // yields "Foo", but does not equal "/home/dso/Foo". RemoveTree stands last, so it runs only
    // when all the tests before it have passed.
    if (installed == end || folder != HomeFolderOf(folderName) || !IsUsableName(folderName) ||
        !platform::RemoveTree(folder)) {
        Msg_CloseBox();
        return Msg_Show(Message::AppInstallError);
    }
    *installed = {};
    Progress(RemoveListPermille);
    // The list is saved after the folder is gone, so an application whose folder could not be
    // deleted keeps its entry.
    if (!App_SaveInstallList()) {
        Msg_CloseBox();
        return Msg_Show(Message::AppInstallError);
    }
    Progress(DonePermille);
    Msg_SetBoxText(Message::AppUninstalled);
    Msg_DrawBox();
    Fm_UnmountAndHalt();
}
