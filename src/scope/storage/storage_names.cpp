/*
 * Turns a remote file argument into a drive and a name within it, or an error. A prefix gives the
 * drive, the rest must pass the name check, and removable or network drives must be ready. Only
 * then is the current folder moved.
 */
#include "scope/storage/storage_names.h"

#include <array>

#include "base/text.h"
#include "scope/storage/files/file_names.h"

namespace {

struct DrivePrefix {
    std::string_view prefix;
    Drive drive;
};
constexpr std::array<DrivePrefix, 4> Prefixes{{
    {"Disk:/", Drive::Disk},
    {"USB:/", Drive::Usb},
    {"Z:/", Drive::Share},
    {"Web:/", Drive::Web},
}};

}  // namespace

bool Save_IsSafeRelativeName(std::string_view name) {
    if (name.empty() || name.size() > LongestFileName) return false;
    // Each part between slashes is checked, so "a/../b" fails on its second part.
    for (std::string_view part : Split(name, '/')) {
        if (part == "." || part == ".." || !Fm_IsValidName(part)) return false;
    }
    return true;
}

RemoteFileName ScpiCmd_MapDrivePrefix(std::string_view argument, bool acceptWeb) {
    RemoteFileName result;
    const DrivePrefix* found = nullptr;
    for (const DrivePrefix& prefix : Prefixes) {
        // Skipped, "Web:/" counts as no known drive, which gives the FileName error.
        if (prefix.drive == Drive::Web && !acceptWeb) continue;
        if (argument.find(prefix.prefix) != std::string_view::npos) {
            found = &prefix;
            break;
        }
    }
    // As it always has, the name starts as many characters into the argument as the prefix is long.
    const std::string_view name = found ? argument.substr(found->prefix.size()) : std::string_view{};
    if (!found || !Save_IsSafeRelativeName(name)) {
        result.error = ScpiError::FileName;
        return result;
    }
    if ((found->drive == Drive::Usb || found->drive == Drive::Share) && !Fm_IsDriveReady(found->drive)) {
        result.error = ScpiError::HardwareMissing;
        return result;
    }
    result.drive = found->drive;
    result.name = std::string(name);
    // Comes after all the checks, so a refused argument leaves the folder unchanged.
    if (found->drive != Drive::Web) FmCurrentFolder = FileLocation{found->drive, {}};
    return result;
}
