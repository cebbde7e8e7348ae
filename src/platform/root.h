// Finds the instrument's paths under the root folder. Only the platform's own file code uses this.
#pragma once

#include <cerrno>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/descriptor.h"

namespace platform {

// A name in an open folder, for the *at() system calls. The root itself is "." in the root.
struct Place {
    std::string path;  // without "." and ".."
    Descriptor folder;
    std::string name;

    bool isRoot() const { return path == "/"; }
};

// Walks down from the root without following a link.
std::optional<Place> Locate(std::string_view path);

// For these, `path` is that of a Place. When one refuses, errno says why.
bool IsOnPresentVolume(std::string_view path);
std::optional<std::uint64_t> VolumeRoom(std::string_view path);
bool TakeVolumeRoom(std::string_view path, std::uint64_t bytes);

// Sets errno and returns what converts to "nothing".
inline std::nullopt_t Refuse(int error) {
    errno = error;
    return std::nullopt;
}

}  // namespace platform
