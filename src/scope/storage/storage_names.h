// Remote file names: "Disk:/a/b.SET", "USB:/w.CSV", "Z:/..." and "Web:/...", each a drive and a name in it.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "scope/remote/scpi/errors.h"
#include "scope/storage/files/drives.h"

struct RemoteFileName {
    std::optional<std::string> name;  // within the drive's folder; nothing when refused
    Drive drive = Drive::Disk;
    ScpiError error = ScpiError::None;
};

// Finds the drive and the name. The current folder becomes the top of the drive, but for the web drive, which the
// command puts back itself. A name that would leave the drive, by ".." or otherwise, is refused.
RemoteFileName ScpiCmd_MapDrivePrefix(std::string_view argument, bool acceptWeb);

// Whether a name may be used inside a drive: folders and a file, each a valid name, and no longer than a name may be.
bool Save_IsSafeRelativeName(std::string_view name);
