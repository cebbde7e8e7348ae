// Kinds of file, the names that the next saves will use, and the files that the next recalls will read. All of them
// lie in the current folder. UI thread only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

enum class FileKind : std::uint8_t { Lsf, Csv, Set, Png, Bmp, Hex, Uaw, Acp, Frd, Msk, Other, Lap };

std::string_view Fm_Extension(FileKind kind);  // ".LSF"
FileKind Fm_KindOf(std::string_view name);     // by its extension, in either case

enum class SaveName : std::uint8_t {
    Lsf,  // "DS0001.LSF", and so on
    Csv,
    Set,
    Png,
    Bmp,
    Hex,
    Uaw,
    Msk,
    AllCsv,      // "ALL0001.CSV"
    AllFolder,   // "ALL0001"
    MaskFolder,  // "MSK0001"
    LogFolder,   // "LOG0001"
};

// The name for the next save. The keypad and the remote commands put the user's own here.
std::string& Fm_SuggestedName(SaveName which);

// The name, within the current folder, of the file that a save writes: the save action sets it, from the suggestion of
// its kind or a name of its own, before it calls a writer.
inline std::string FmCurrentFileName;

// Suggests the next free number in the current folder: for one name after a save, or for all after a change of folder.
// The second also selects the newest file of each kind.
void Fm_UpdateDefaultFileName(SaveName which);
void Fm_UpdateDefaultFolderNames();  // AllCsv and the folders
void Fm_RefreshDefaultFileNames();

// The file that a recall of this kind reads; empty when there is none. The browser and the remote commands put the
// user's choice here.
std::string& Fm_RecallName(FileKind kind);
void Fm_SelectNewestFile(FileKind kind);

// At power-on and in the default setup: back to the top of the internal disk.
void Fm_InitDefaultNames();

inline constexpr std::size_t LongestFileName = 199;

// Whether this can name a file or folder on every drive: no slash, control character or wildcard, and not hidden.
bool Fm_IsValidName(std::string_view name);
