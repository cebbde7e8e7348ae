// Files, by the instrument's own paths ("/home/dso/...", "/mnt/usb"). They are mapped under the root folder at the
// system call, and a path that would leave it, by ".." or through a link, is refused. On failure errno says why.
#pragma once

#include <cstdint>
#include <cstdio>
#include <ctime>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/descriptor.h"

namespace platform {

struct FileInfo {
    std::string name;
    bool isFolder = false;
    std::uint64_t size = 0;
    std::time_t modified = 0;
};

// Only regular files and folders exist for the instrument.
std::optional<FileInfo> Stat(std::string_view path);
bool IsFile(std::string_view path);
bool IsFolder(std::string_view path);
// Sorted by name.
std::optional<std::vector<FileInfo>> ListFolder(std::string_view path);
// Bytes that can still be written on the volume of this folder.
std::optional<std::uint64_t> FreeSpace(std::string_view folder);

// Makes the folder and those above it. True when it is there afterwards.
bool MakeFolders(std::string_view path);
bool RemoveFile(std::string_view path);
// Removes a file, or a folder with all that is in it. True when it is gone afterwards.
bool RemoveTree(std::string_view path);
// Removes the files that saves cut short (by a kill or a power cut) left aside in a folder and in those within it,
// and returns their count. Only while no save is being written there.
int RemoveStaleSaves(std::string_view folder);
// Replaces a file that has the new name.
bool Rename(std::string_view from, std::string_view to);
// Copies a file, or a folder with all that is in it; `to` is the name of the copy.
bool Copy(std::string_view from, std::string_view to);
// Unpacks an archive (tar, zip; compressed or not) into a folder. One with links or ".." in it is refused.
bool UnpackArchive(std::string_view archive, std::string_view folder);

enum class FileAccess { Everyone, OwnerOnly };

// A whole file; refused when it is larger than `largest`.
std::optional<std::vector<std::uint8_t>> ReadFile(std::string_view path, std::uint64_t largest = 64 << 20);
// A whole file, through an OutputFile.
[[nodiscard]] bool WriteFile(std::string_view path, std::span<const std::uint8_t> bytes,
                             FileAccess access = FileAccess::Everyone);
bool AppendFile(std::string_view path, std::span<const std::uint8_t> bytes);
// WriteFile in the form the instrument's code knows: 0 once the bytes are on the storage, -1 when they are not, for
// whatever reason (the file could not be made, the volume is full, the write failed).
int Sys_WriteFileSynced(std::string_view path, std::span<const std::uint8_t> bytes);

// A stdio stream on a file, for an interpreter's own file library, in the modes of fopen ("r", "w+", "ab", ...).
// Writes go straight to the file, not aside. Null when refused.
std::FILE* OpenStream(std::string_view path, std::string_view mode);

class InputFile {
public:
    static std::optional<InputFile> open(std::string_view path);

    std::uint64_t size() const { return size_; }
    void seek(std::uint64_t position) { position_ = position; }
    // Whether a later read may go back to an earlier position.
    bool seekable() const;
    // Fills `bytes` as far as the file goes and returns the count.
    std::optional<std::size_t> read(std::span<std::uint8_t> bytes);
    // Closes the file now: 0, or -1 when the system reports a failure. Reads after it fail.
    int close();

private:
    InputFile() = default;
    std::string path_;
    Descriptor file_;
    std::uint64_t size_ = 0;
    std::uint64_t position_ = 0;
};

// A file being saved. It is written aside, unbuffered, and takes its name only in commit(), so a failure or a power
// cut leaves the old file or the new one. After a failed write, commit() fails too.
class OutputFile {
public:
    static std::optional<OutputFile> create(std::string_view path, FileAccess access = FileAccess::Everyone);
    OutputFile(OutputFile&&) = default;
    ~OutputFile();

    bool write(std::span<const std::uint8_t> bytes);
    bool write(std::string_view text);
    [[nodiscard]] bool commit();

private:
    OutputFile() = default;
    std::string path_;
    std::string name_;
    std::string asideName_;  // empty once committed
    Descriptor folder_;
    Descriptor file_;
    int error_ = 0;
};

// What follows is for main() and the board, which know the PC.

// Makes `folder`, a path of the PC, the root; creates it when needed.
bool SetRoot(const std::string& folder);
// The PC's path of the root, for what the board keeps there itself.
const std::string& RootFolder();
// Takes the root for this process. False when another instrument has it.
bool LockRoot();
// Copies what is in a folder of the PC into the root.
bool FillRoot(const std::string& folder);

// How the volume at a mount point behaves: nothing on an absent one can be reached, even through an open file, and a
// write beyond `freeBytes` finds the disk full.
struct Volume {
    bool present = true;
    std::optional<std::uint64_t> freeBytes;
};
void SetVolume(std::string_view mountPoint, Volume volume);

}  // namespace platform
