// Writing the files of a save. A file is written aside and takes its name only when it is complete, so a refused or
// failed save, a full disk, a pulled stick or a power cut leaves the older file of that name as it was. UI thread only.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "platform/files.h"

inline constexpr std::string_view HomeFolder = "/home/dso";
inline constexpr std::string_view SetupFolder = "/home/dso/setup";
inline constexpr std::string_view WaveFolder = "/home/dso/wave";

// Room that the medium of the current folder must have free before a save into it, however short; a longer save
// needs its own length free as well.
inline constexpr std::uint64_t SaveReserveBytes = 2'000'000;

enum class SaveBusy : std::uint8_t { Working = 1, Idle = 2 };
// Whether a save or recall works on files; some keys wait for it.
inline SaveBusy SaveBusyState = SaveBusy::Idle;

// Working while it lives.
struct SaveBusyScope {
    SaveBusyScope() { SaveBusyState = SaveBusy::Working; }
    ~SaveBusyScope() { SaveBusyState = SaveBusy::Idle; }
    SaveBusyScope(const SaveBusyScope&) = delete;
    SaveBusyScope& operator=(const SaveBusyScope&) = delete;
};

enum class SaveDestination : std::uint8_t {
    ByExtension,  // a setup slot into the setup folder, a waveform slot or reference into the wave folder
    SaveFolder,   // the current folder, after the free-space check
    WaveFolder,
    Instrument,  // a path of the instrument's own, outside the folders of the user, taken as it stands
};

// The name of a text export of `name`: "%s.CSV".
std::string Save_AppendCsvExtension(std::string_view name);

// The path of a save, or nothing when the name does not fit the destination.
std::optional<std::string> Save_PathOf(SaveDestination destination, std::string_view name);

// A file that a save is writing. Failures raise their FileErrorFlags; after the first, the rest do nothing.
struct SaveFile {
    std::string path;
    std::optional<platform::OutputFile> file;
    std::uint64_t length = 0;  // bytes appended so far

    bool ok() const { return file.has_value(); }
};

// Checks the room (the reserve, then `bytes`) when the destination is the current folder.
SaveFile Save_Create(SaveDestination destination, std::string_view name, std::uint64_t bytes);
bool Save_Append(SaveFile& save, std::span<const std::uint8_t> bytes);
bool Save_Append(SaveFile& save, std::string_view text);
// The next block of a file in the current folder, once the drive has the reserve and room for the block; too little
// room ends the file with the disk-full flag.
bool Save_AppendBlock(SaveFile& save, std::string_view text);
// The next part of a file of every shown source, once the drive has room for as much as the whole file so far; too
// little room ends the file with the disk-full flag.
bool Save_AppendWithRoom(SaveFile& save, std::string_view text);
// Puts the file in place of any older one. Without it, dropping the SaveFile leaves nothing behind.
bool Save_Commit(SaveFile& save);

// All at once. True when the file is in place.
bool Save_WriteFile(std::span<const std::uint8_t> bytes, std::string_view name, SaveDestination destination);

// Looks for `name` in the current folder before a save writes it. The save goes ahead whether it is there or not.
bool Save_ProbeFile(std::string_view name);

// Makes a folder in the current folder. False, with the message that it exists, when it is there already.
bool Save_MakeFolder(std::string_view name);
