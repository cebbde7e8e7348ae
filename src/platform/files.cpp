/*
 * Turns paths into an open folder and a last name through Locate, then works relative to that
 * folder with openat, fstatat, unlinkat and renameat. Failures come back as an empty optional,
 * false or null with the reason in errno, which some functions here read to choose their next
 * step. Whole-file saves go through OutputFile: create opens an aside file in the target's folder,
 * write fills it, and commit syncs it and renames it over the target. Until that rename the old
 * contents stay in place, and the destructor removes an aside file that was not committed.
 */
#include "platform/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <memory>

#include "base/casts.h"
#include "base/text.h"
#include "platform/root.h"

namespace platform {
namespace {

// Files being saved have this name and a number. One that a power cut left is used again by a later save.
constexpr std::string_view AsidePrefix = ".saving-";

// O_NOFOLLOW makes the open fail when the last name is a link, and O_NONBLOCK keeps it from
// hanging on a pipe that has no other end. A failed open gives a Descriptor that tests false.
Descriptor OpenAt(const Place& place, int flags, mode_t mode = 0) {
    return Descriptor(
        ::openat(place.folder.number(), place.name.c_str(), flags | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, mode));
}

std::optional<FileInfo> StatAt(int folder, const std::string& name) {
    struct stat status;
    if (::fstatat(folder, name.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0) return std::nullopt;
    // The status is that of a link itself, so links are refused here along with devices, pipes and
    // sockets. ListFolder therefore leaves them out.
    if (!S_ISREG(status.st_mode) && !S_ISDIR(status.st_mode)) return Refuse(EACCES);
    return FileInfo{name, S_ISDIR(status.st_mode), static_cast<std::uint64_t>(status.st_size), status.st_mtime};
}

// Every name in an open folder, links and files being saved among them.
std::optional<std::vector<std::string>> NamesIn(const Descriptor& folder) {
    if (!folder) return std::nullopt;
    // closedir also closes the descriptor that the listing was made from, so it gets a duplicate
    // and the caller can go on using the folder.
    const std::unique_ptr<DIR, int (*)(DIR*)> listing(::fdopendir(::dup(folder.number())), ::closedir);
    if (!listing) return std::nullopt;
    std::vector<std::string> names;
    while (const dirent* entry = ::readdir(listing.get())) {
        const std::string_view name = entry->d_name;
        if (name != "." && name != "..") names.emplace_back(name);
    }
    std::ranges::sort(names);
    return names;
}

bool WriteAll(const Descriptor& file, std::span<const std::uint8_t> bytes) {
    while (!bytes.empty()) {
        const ssize_t written = ::write(file.number(), bytes.data(), bytes.size());
        if (written < 0 && errno != EINTR) return false;
        // A short write is no error: the loop goes on with the bytes that remain, and an
        // interrupted call is repeated.
        if (written > 0) bytes = bytes.subspan(written);
    }
    return true;
}

bool CopyFile(std::string_view from, std::string_view to) {
    auto input = InputFile::open(from);
    auto output = input ? OutputFile::create(to) : std::nullopt;
    if (!output) return false;
    std::vector<std::uint8_t> chunk(1 << 20);
    while (const auto count = input->read(chunk)) {
        // A count of 0 is the end of the input, the one point where the copy is committed. A
        // failed read or write leaves an existing target as it was.
        if (*count == 0) return output->commit();
        if (!output->write(std::span(chunk).first(*count))) return false;
    }
    return false;
}

}  // namespace

std::optional<FileInfo> Stat(std::string_view path) {
    const auto place = Locate(path);
    return place ? StatAt(place->folder.number(), place->name) : std::nullopt;
}

bool IsFile(std::string_view path) {
    const auto info = Stat(path);
    return info && !info->isFolder;
}

bool IsFolder(std::string_view path) {
    const auto info = Stat(path);
    return info && info->isFolder;
}

std::optional<std::vector<FileInfo>> ListFolder(std::string_view path) {
    const auto place = Locate(path);
    if (!place) return std::nullopt;
    const Descriptor folder = OpenAt(*place, O_RDONLY | O_DIRECTORY);
    const auto names = NamesIn(folder);
    if (!names) return std::nullopt;
    std::vector<FileInfo> entries;
    for (const std::string& name : *names) {
        if (name.starts_with(AsidePrefix)) continue;
        if (auto info = StatAt(folder.number(), name)) entries.push_back(std::move(*info));
    }
    return entries;
}

std::optional<std::uint64_t> FreeSpace(std::string_view folder) {
    const auto place = Locate(folder);
    struct statvfs volume;
    if (!place || ::fstatvfs(OpenAt(*place, O_RDONLY).number(), &volume) != 0) return std::nullopt;
    // f_bavail counts the blocks open to unprivileged users, in units of f_frsize: 1000 blocks of
    // 4096 bytes are 4,096,000 bytes. Widening first keeps the product from overflowing 32 bits.
    const std::uint64_t real = std::uint64_t{volume.f_bavail} * volume.f_frsize;
    return std::min(real, VolumeRoom(place->path).value_or(real));
}

bool MakeFolders(std::string_view path) {
    if (IsFolder(path)) return true;
    // This reads the errno that IsFolder's lookup left, so no other call may come between them.
    // For "/a/b/c" the parent is "/a/b", and the recursion climbs until a folder exists or nothing
    // is left before the slash.
    if (errno == ENOENT) {
        const std::string_view parent = path.substr(0, path.rfind('/'));
        if (!parent.empty() && !MakeFolders(parent)) return false;
    }
    const auto place = Locate(path);
    return place &&
           (::mkdirat(place->folder.number(), place->name.c_str(), 0755) == 0 || (errno == EEXIST && IsFolder(path)));
}

bool RemoveFile(std::string_view path) {
    const auto place = Locate(path);
    return place && ::unlinkat(place->folder.number(), place->name.c_str(), 0) == 0;
}

bool RemoveTree(std::string_view path) {
    const auto place = Locate(path);
    // A path that is already gone counts as removed, here and at the final unlinkat.
    if (!place) return errno == ENOENT;
    if (place->isRoot()) {
        errno = EACCES;
        return false;
    }
    // Names are empty when the path does not open as a folder. The loop then does nothing and the
    // last step unlinks a plain file instead of removing a directory.
    const auto names = NamesIn(OpenAt(*place, O_RDONLY | O_DIRECTORY));
    for (const std::string& name : names.value_or(std::vector<std::string>{})) {
        if (!RemoveTree(place->path + "/" + name)) return false;
    }
    return ::unlinkat(place->folder.number(), place->name.c_str(), names ? AT_REMOVEDIR : 0) == 0 || errno == ENOENT;
}

// The prefix alone marks a file for removal, so call this while no OutputFile is open below the
// path: a save under way would lose its aside file and fail at commit.
int RemoveStaleSaves(std::string_view path) {
    constexpr int DeepestFolder = 16;  // below the folder that is cleaned
    const auto clean = [](const auto& self, std::string_view path, int depth) -> int {
        const auto place = Locate(path);
        if (!place) return 0;
        const Descriptor folder = OpenAt(*place, O_RDONLY | O_DIRECTORY);
        int removed = 0;
        for (const std::string& name : NamesIn(folder).value_or(std::vector<std::string>{})) {
            const auto info = StatAt(folder.number(), name);
            if (!info) continue;
            // The starting folder has depth 0, so folders down to depth 16 are cleaned and those
            // below them are not entered.
            if (info->isFolder && depth < DeepestFolder) {
                removed += self(self, place->path + "/" + name, depth + 1);
            } else if (!info->isFolder && name.starts_with(AsidePrefix) &&
                       ::unlinkat(folder.number(), name.c_str(), 0) == 0) {
                ++removed;
            }
        }
        return removed;
    };
    return clean(clean, path, 0);
}

bool Rename(std::string_view from, std::string_view to) {
    const auto source = Locate(from);
    const auto target = source ? Locate(to) : std::nullopt;
    // An existing target file is replaced in one step. Both paths must lie on the same file
    // system, or renameat fails with EXDEV.
    return target && ::renameat(source->folder.number(), source->name.c_str(), target->folder.number(),
                                target->name.c_str()) == 0;
}

bool Copy(std::string_view from, std::string_view to) {
    if (!IsFolder(from)) return CopyFile(from, to);
    const auto source = Locate(from);
    const auto target = source ? Locate(to) : std::nullopt;
    if (!target) return false;
    // The added slashes make the prefix match whole names: copying "/a" to "/a/b" or to itself is
    // refused, while "/ab" is allowed.
    if (source->isRoot() || (target->path + "/").starts_with(source->path + "/")) {
        errno = EINVAL;
        return false;
    }
    const auto entries = ListFolder(from);
    // The copy stops at the first entry that fails, and the entries copied before it stay in the
    // target.
    return entries && MakeFolders(to) && std::ranges::all_of(*entries, [&](const FileInfo& entry) {
               return Copy(source->path + "/" + entry.name, target->path + "/" + entry.name);
           });
}

std::optional<std::vector<std::uint8_t>> ReadFile(std::string_view path, std::uint64_t largest) {
    auto file = InputFile::open(path);
    if (!file) return std::nullopt;
    // Checked before the buffer is allocated, so an oversized file costs no memory.
    if (file->size() > largest) return Refuse(EFBIG);
    std::vector<std::uint8_t> bytes(file->size());
    const auto count = file->read(bytes);
    if (!count) return std::nullopt;
    // The file may have shrunk since it was opened; the result then holds just what was read.
    bytes.resize(*count);
    return bytes;
}

bool WriteFile(std::string_view path, std::span<const std::uint8_t> bytes, FileAccess access) {
    auto file = OutputFile::create(path, access);
    return file && file->write(bytes) && file->commit();
}

int Sys_WriteFileSynced(std::string_view path, std::span<const std::uint8_t> bytes) {
    return WriteFile(path, bytes) ? 0 : -1;
}

bool AppendFile(std::string_view path, std::span<const std::uint8_t> bytes) {
    const auto place = Locate(path);
    // The bytes go straight onto the end of the file, with no aside copy, so a write that fails
    // midway can leave part of them there.
    if (!place || !TakeVolumeRoom(place->path, bytes.size())) return false;
    const Descriptor file = OpenAt(*place, O_WRONLY | O_CREAT | O_APPEND, 0644);
    return file && WriteAll(file, bytes);
}

std::FILE* OpenStream(std::string_view path, std::string_view mode) {
    const bool plus = mode.find('+') != std::string_view::npos;
    int flags = 0;
    // Only the first letter and a plus sign set the flags: "r+" gives O_RDWR. An empty mode takes
    // the default case and fails with EINVAL.
    switch (mode.empty() ? '?' : mode.front()) {
    case 'r': flags = plus ? O_RDWR : O_RDONLY; break;
    case 'w': flags = (plus ? O_RDWR : O_WRONLY) | O_CREAT | O_TRUNC; break;
    case 'a': flags = (plus ? O_RDWR : O_WRONLY) | O_CREAT | O_APPEND; break;
    default: errno = EINVAL; return nullptr;
    }
    const auto place = Locate(path);
    if (!place || place->isRoot()) return place ? (errno = EISDIR, nullptr) : nullptr;
    if ((flags & (O_WRONLY | O_RDWR)) && !IsOnPresentVolume(place->path)) return nullptr;
    constexpr mode_t NewFileMode = 0644;
    // With a "w" mode the old contents are gone as soon as this open succeeds, unlike a save
    // through OutputFile.
    Descriptor file = OpenAt(*place, flags, NewFileMode);
    struct stat status;
    if (!file || ::fstat(file.number(), &status) != 0) return nullptr;
    if (!S_ISREG(status.st_mode)) return (errno = S_ISDIR(status.st_mode) ? EISDIR : EACCES, nullptr);
    // Blocking from here on, as stdio expects.
    ::fcntl(file.number(), F_SETFL, ::fcntl(file.number(), F_GETFL) & ~O_NONBLOCK);
    const std::string stdioMode(mode);
    std::FILE* stream = ::fdopen(file.number(), stdioMode.c_str());
    // The stream now owns the number and fclose closes it. If fdopen failed, the Descriptor still
    // owns it and closes it on return.
    if (stream) static_cast<void>(file.release());
    return stream;
}

std::optional<InputFile> InputFile::open(std::string_view path) {
    const auto place = Locate(path);
    if (!place) return std::nullopt;
    InputFile input;
    input.file_ = OpenAt(*place, O_RDONLY);
    struct stat status;
    if (!input.file_ || ::fstat(input.file_.number(), &status) != 0) return std::nullopt;
    if (!S_ISREG(status.st_mode)) return Refuse(S_ISDIR(status.st_mode) ? EISDIR : EACCES);
    input.path_ = place->path;
    input.size_ = status.st_size;
    return input;
}

// A move by 0 bytes changes nothing but fails on a descriptor that has no position.
bool InputFile::seekable() const { return ::lseek(file_.number(), 0, SEEK_CUR) != -1; }

std::optional<std::size_t> InputFile::read(std::span<std::uint8_t> bytes) {
    if (!IsOnPresentVolume(path_)) return std::nullopt;
    std::size_t filled = 0;
    while (filled < bytes.size()) {
        // pread takes its offset from position_, not from the descriptor. position_ advances after
        // the loop, so a failed read leaves it where it was.
        const ssize_t count = ::pread(file_.number(), &bytes[filled], bytes.size() - filled, position_ + filled);
        if (count < 0) return std::nullopt;
        if (count == 0) break;
        filled += count;
    }
    position_ += filled;
    return filled;
}

int InputFile::close() {
    // Releasing first keeps the destructor from closing the number again; a second call finds -1
    // and returns 0.
    const int number = file_.release();
    return number < 0 ? 0 : ::close(number);
}

std::optional<OutputFile> OutputFile::create(std::string_view path, FileAccess access) {
    static std::atomic<unsigned> saves = 0;
    auto place = Locate(path);
    if (!place) return std::nullopt;
    // A file cannot be renamed over a folder, so this fails before any data is written and not at
    // commit.
    if (IsFolder(path)) return Refuse(EISDIR);

    OutputFile output;
    output.path_ = place->path;
    // name_ receives the final name while place->name becomes the aside name, such as ".saving-0".
    // The counter gives each save in this process its own. A leftover of that name is unlinked
    // next, since O_EXCL would fail on it.
    output.name_ = std::exchange(place->name, std::string(AsidePrefix) + std::to_string(saves++));
    ::unlinkat(place->folder.number(), place->name.c_str(), 0);
    output.file_ = OpenAt(*place, O_WRONLY | O_CREAT | O_EXCL, access == FileAccess::OwnerOnly ? 0600 : 0644);
    if (!output.file_) return std::nullopt;
    // Set after the open succeeded, so that a failed create leaves the destructor nothing to
    // remove. The folder moves last because OpenAt still needed it.
    output.asideName_ = place->name;
    output.folder_ = std::move(place->folder);
    return output;
}

OutputFile::~OutputFile() {
    // unlinkat may overwrite errno, and a caller that returns after a failed write or commit still
    // has to report the first reason.
    const int reason = errno;
    if (folder_ && !asideName_.empty()) ::unlinkat(folder_.number(), asideName_.c_str(), 0);
    errno = reason;
}

bool OutputFile::write(std::span<const std::uint8_t> bytes) {
    // The first failure sticks: later writes do nothing, report the same errno and keep commit
    // from replacing the target.
    if (error_ == 0 && !(TakeVolumeRoom(path_, bytes.size()) && WriteAll(file_, bytes))) error_ = errno;
    errno = error_;
    return error_ == 0;
}

bool OutputFile::write(std::string_view text) { return write(AsBytes(text)); }

bool OutputFile::commit() {
    errno = error_;
    // The data must reach the disk before the rename, or a power cut could leave the final name on
    // an incomplete file.
    if (error_ != 0 || ::fsync(file_.number()) != 0 || !IsOnPresentVolume(path_)) return false;
    if (::renameat(folder_.number(), asideName_.c_str(), folder_.number(), name_.c_str()) != 0) return false;
    // An empty name tells the destructor that there is nothing left to remove. The folder is
    // synced next because the rename is a change to the folder, not to the file.
    asideName_.clear();
    ::fsync(folder_.number());
    return true;
}

}  // namespace platform
