/*
 * Turns a drive and the folders below it into real paths and on-screen paths through one table,
 * and keeps readiness and free space in arrays indexed the same way. The current folder is shared
 * state: when its drive goes, it falls back to the top of the disk, so later saves and recalls
 * still have a folder. Protection compares resolved paths against a list that Fm_ProtectFolder
 * fills, so folders must be registered before the checks can see them. Fm_FreeSpace repeats the
 * figures of the last Fm_UpdateStorageInfo, while Fm_CheckFreeSpace asks the platform afresh.
 */
#include "scope/storage/files/drives.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <vector>

#include "platform/files.h"
#include "scope/storage/files/file_errors.h"
#include "scope/ui/message_box.h"
#include "scope/ui/message_ids.h"

namespace {

struct DriveInfo {
    std::string_view folder;
    std::string_view label;
};

// Indexed by the value of Drive, so the rows must stay in the order of that enum.
constexpr std::array<DriveInfo, 4> Drives{{
    {"/home/dso/Disk", "Disk:"},
    {"/mnt/usb", "USB:"},
    {"/tmp/remote", "Z:"},
    {"/home/dso/httpd/exchange", "Web:"},
}};

// Held as Fm_ResolvedPath gives them, which lets Fm_IsProtectedPath compare plain text.
std::vector<std::string> Protected;

}  // namespace

std::string Fm_ResolvedPath(std::string_view path) {
    std::vector<std::string_view> parts;
    while (!path.empty()) {
        const std::size_t slash = path.find('/');
        const std::string_view part = path.substr(0, slash);
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
        if (part.empty() || part == ".") continue;
        if (part == "..") {
            // A ".." at the top has nothing to remove and is dropped: "/../a" gives "/a".
            if (!parts.empty()) parts.pop_back();
            continue;
        }
        parts.push_back(part);
    }
    std::string resolved;
    for (std::string_view part : parts) (resolved += '/') += part;
    return resolved.empty() ? "/" : resolved;
}

namespace {

std::size_t At(Drive drive) { return static_cast<std::size_t>(drive); }

// In the order of Drive: the disk and the web folder start ready, the stick and the share wait for
// Fm_SetDriveReady.
std::array<bool, Drives.size()> Ready{true, false, false, true};
std::array<std::optional<std::uint64_t>, Drives.size()> Free{};

}  // namespace

std::string_view Fm_DriveFolder(Drive drive) { return Drives[At(drive)].folder; }
std::string_view Fm_DriveLabel(Drive drive) { return Drives[At(drive)].label; }

bool Fm_IsDriveReady(Drive drive) { return drive == Drive::Disk || Ready[At(drive)]; }

void Fm_SetDriveReady(Drive drive, bool ready) {
    if (drive == Drive::Disk) return;
    Ready[At(drive)] = ready;
    if (!ready) {
        Free[At(drive)].reset();
        if (FmCurrentFolder.drive == drive) FmCurrentFolder = {};
    }
}

std::string FileLocation::path() const { return std::string(Fm_DriveFolder(drive)) + folders; }

std::string FileLocation::shown() const {
    return std::string(Fm_DriveLabel(drive)) + (folders.empty() ? "/" : folders);
}

bool Fm_OnInternalDisk(const FileLocation& folder) {
    constexpr std::string_view InternalDisk = "/home/dso/";
    return folder.path().starts_with(InternalDisk);
}

std::string FileLocation::pathOf(std::string_view name) const { return path() + "/" + std::string(name); }

std::string FileLocation::shownPathOf(std::string_view name) const {
    return std::string(Fm_DriveLabel(drive)) + folders + "/" + std::string(name);
}

FileLocation FileLocation::child(std::string_view name) const { return {drive, folders + "/" + std::string(name)}; }

FileLocation FileLocation::parent() const {
    const std::size_t slash = folders.rfind('/');
    // "/a/b" gives "/a", and "/a" gives the empty string, which stands for the top.
    return {drive, slash == std::string::npos ? std::string{} : folders.substr(0, slash)};
}

void Fm_ProtectFolder(std::string_view folder) {
    std::string resolved = Fm_ResolvedPath(folder);
    if (std::ranges::find(Protected, resolved) == Protected.end()) Protected.push_back(std::move(resolved));
}

bool Fm_IsProtectedPath(std::string_view path) {
    const std::string resolved = Fm_ResolvedPath(path);
    return std::ranges::any_of(Protected, [&](const std::string& folder) {
        // The slash test keeps neighbours out: with "/a/b" protected, "/a/b/c" matches and "/a/bc"
        // does not. The index is in range, since a path that starts with the folder but differs
        // from it is longer.
        return resolved == folder || (resolved.starts_with(folder) && resolved[folder.size()] == '/');
    });
}

bool Fm_InProtectedFolder() { return Fm_IsProtectedPath(FmCurrentFolder.path()); }

bool Fm_RefuseProtectedFolder() {
    if (!Fm_InProtectedFolder()) return false;
    Msg_Show(Message::SelectFilePath);
    return true;
}

void Fm_UpdateStorageInfo() {
    for (Drive drive : BrowsableDrives) {
        Free[At(drive)] = Fm_IsDriveReady(drive) ? platform::FreeSpace(Fm_DriveFolder(drive)) : std::nullopt;
    }
}

std::optional<std::uint64_t> Fm_FreeSpace(Drive drive) { return Free[At(drive)]; }

bool Fm_CheckFreeSpace(std::uint64_t bytes) {
    const Drive drive = FmCurrentFolder.drive;
    if (drive != Drive::Disk && drive != Drive::Usb) return false;
    const std::optional<std::uint64_t> free = platform::FreeSpace(Fm_DriveFolder(drive));
    // A free space that can't be read does not refuse the save, and exactly `bytes` free is
    // enough.
    if (!free || *free >= bytes) return false;
    FileErrorFlags.raise(drive == Drive::Usb ? FileError::UsbFull : FileError::DiskFull);
    return true;
}
