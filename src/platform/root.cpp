/*
 * Resolves a path in two passes: its text is first reduced to plain names, then the folders are
 * opened one by one from the root's descriptor. A table of volumes, keyed by mount point and
 * guarded by one mutex, tells whether a path's volume is present and how many bytes it still
 * takes. SetRoot comes first, since it opens the descriptor that the walk starts from and empties
 * the table.
 */
#include "platform/root.h"

#include <fcntl.h>
#include <sys/file.h>

#include <filesystem>
#include <map>
#include <mutex>
#include <vector>

#include "base/text.h"
#include "platform/files.h"

namespace platform {
namespace {

std::string RootPath;
Descriptor Root;

std::mutex VolumesLock;
// The transparent comparison lets find() take a string_view without building a string.
std::map<std::string, Volume, std::less<>> Volumes;

// The innermost volume that holds the path.
Volume* VolumeOf(std::string_view path) {
    // "/a/b" is looked up as "/a/b", then as "/a". The path must start with a slash, or the loop
    // would not end. Callers hold VolumesLock for as long as they use the pointer.
    for (; !path.empty(); path = path.substr(0, path.rfind('/'))) {
        if (const auto volume = Volumes.find(path); volume != Volumes.end()) return &volume->second;
    }
    return nullptr;
}

std::optional<std::vector<std::string>> NamesOf(std::string_view path) {
    // A NUL would end the name early in a system call, which would then open another path than the
    // one checked here.
    if (!path.starts_with('/') || path.find('\0') != path.npos) return Refuse(EINVAL);
    std::vector<std::string> names;
    for (const std::string_view name : Split(path, '/')) {
        if (name == "..") {
            // ".." is solved in the text: "/a/../b" gives "b", and "/.." is refused.
            if (names.empty()) return Refuse(EACCES);
            names.pop_back();
        } else if (!name.empty() && name != ".") {
            names.emplace_back(name);
        }
    }
    return names;
}

Descriptor OpenFolder(const Descriptor& parent, const char* name) {
    return Descriptor(::openat(parent.number(), name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
}

}  // namespace

std::optional<Place> Locate(std::string_view path) {
    auto names = NamesOf(path);
    if (!names) return std::nullopt;

    Place place{.path = names->empty() ? "/" : "", .name = "."};
    for (const std::string& name : *names) place.path += "/" + name;
    if (!IsOnPresentVolume(place.path)) return std::nullopt;

    for (const std::string& name : *names) {
        // Each round opens the name that the round before left. For "/a/b" these are "." and "a",
        // and "b" stays unopened, so it need not exist.
        place.folder = OpenFolder(place.folder ? place.folder : Root, place.name.c_str());
        if (!place.folder) return std::nullopt;
        place.name = name;
    }
    if (place.isRoot()) place.folder = OpenFolder(Root, ".");
    if (!place.folder) return std::nullopt;
    return place;
}

bool IsOnPresentVolume(std::string_view path) {
    const std::scoped_lock lock(VolumesLock);
    const Volume* volume = VolumeOf(path);
    if (!volume || volume->present) return true;
    errno = ENODEV;
    return false;
}

std::optional<std::uint64_t> VolumeRoom(std::string_view path) {
    const std::scoped_lock lock(VolumesLock);
    const Volume* volume = VolumeOf(path);
    return volume ? volume->freeBytes : std::nullopt;
}

bool TakeVolumeRoom(std::string_view path, std::uint64_t bytes) {
    const std::scoped_lock lock(VolumesLock);
    Volume* volume = VolumeOf(path);
    if (!volume) return true;
    // Without a count of free bytes, value_or(bytes) compares the request with itself, so it
    // passes.
    if (!volume->present || bytes > volume->freeBytes.value_or(bytes)) {
        errno = volume->present ? ENOSPC : ENODEV;
        return false;
    }
    if (volume->freeBytes) *volume->freeBytes -= bytes;
    return true;
}

void SetVolume(std::string_view mountPoint, Volume volume) {
    const std::scoped_lock lock(VolumesLock);
    Volumes[std::string(mountPoint)] = volume;
}

bool SetRoot(const std::string& folder) {
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    // Links are resolved first, so that a link to "/" is refused as well.
    if (!error) RootPath = std::filesystem::canonical(folder, error);
    if (error || RootPath == "/") {
        errno = error ? error.value() : EACCES;
        return false;
    }
    Root = Descriptor(::open(RootPath.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    const std::scoped_lock lock(VolumesLock);
    Volumes.clear();
    return static_cast<bool>(Root);
}

const std::string& RootFolder() { return RootPath; }

bool LockRoot() { return ::flock(Root.number(), LOCK_EX | LOCK_NB) == 0; }

bool FillRoot(const std::string& folder) {
    using Options = std::filesystem::copy_options;
    std::error_code error;
    std::filesystem::copy(folder, RootPath, Options::recursive | Options::skip_existing, error);
    errno = error.value();
    return !error;
}

}  // namespace platform
