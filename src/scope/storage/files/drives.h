// The drives, the current folder that every save and recall works in, and the free space. UI thread only.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// Web is the folder through which the web server exchanges files; the browser does not list it.
enum class Drive : std::uint8_t { Disk, Usb, Share, Web };
inline constexpr std::array BrowsableDrives{Drive::Disk, Drive::Usb, Drive::Share};

std::string_view Fm_DriveFolder(Drive drive);  // "/home/dso/Disk"
std::string_view Fm_DriveLabel(Drive drive);   // "Disk:"

bool Fm_IsDriveReady(Drive drive);
void Fm_SetDriveReady(Drive drive, bool ready);  // a current folder on a drive that has gone falls back to the disk

// A folder on a drive.
struct FileLocation {
    Drive drive = Drive::Disk;
    std::string folders{};  // below the drive's top: empty, or "/a/b"

    std::string path() const;   // "/home/dso/Disk/a/b"
    std::string shown() const;  // "Disk:/a/b"
    std::string pathOf(std::string_view name) const;
    std::string shownPathOf(std::string_view name) const;

    FileLocation child(std::string_view name) const;
    FileLocation parent() const;  // the top is its own parent
    bool operator==(const FileLocation&) const = default;
};

inline FileLocation FmCurrentFolder;

// The folder lies on the instrument's own flash disk, under /home/dso: the disk drive's folders, and the web server's
// exchange folder. Files too large for the flash are refused there.
bool Fm_OnInternalDisk(const FileLocation& folder);

// Folders that the file manager keeps out of its saves, recalls, renames and deletes (the generator's built-in
// waves): an option names its own at start-up. A path is tested with its "." and ".." resolved.
void Fm_ProtectFolder(std::string_view folder);
std::string Fm_ResolvedPath(std::string_view path);  // "/a/./b/../c/" is "/a/c"; links are not followed
bool Fm_IsProtectedPath(std::string_view path);
// The current folder is, or lies in, a protected folder; message 205 asks for another.
bool Fm_InProtectedFolder();
// True, with message 205, when the current folder is protected: the save or recall is refused.
[[nodiscard]] bool Fm_RefuseProtectedFolder();

// Refreshes what Fm_FreeSpace answers.
void Fm_UpdateStorageInfo();
std::optional<std::uint64_t> Fm_FreeSpace(Drive drive);

// True when the drive of the current folder has no room for `bytes`; its error flag is then raised.
[[nodiscard]] bool Fm_CheckFreeSpace(std::uint64_t bytes);
