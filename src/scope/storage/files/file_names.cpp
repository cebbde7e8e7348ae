/*
 * Works out file names from listings of the current folder: the next free numbered name for each
 * kind of save, and the newest file of each kind for a recall. Both results live in tables that
 * callers can also write through the returned references, so a refresh overwrites a name the user
 * entered. FmCurrentFolder must be set before a refresh, because every listing reads it.
 */
#include "scope/storage/files/file_names.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdio>
#include <optional>

#include "platform/files.h"
#include "scope/storage/files/drives.h"

namespace {

constexpr int HighestNumber = 9999;

struct KindInfo {
    FileKind kind;
    std::string_view extension;
};

// Looked up by the kind field, not by position: the enum has Other before Lap, and Other has no
// row here.
constexpr std::array<KindInfo, 11> Kinds{{
    {FileKind::Lsf, ".LSF"},
    {FileKind::Csv, ".CSV"},
    {FileKind::Set, ".SET"},
    {FileKind::Png, ".PNG"},
    {FileKind::Bmp, ".BMP"},
    {FileKind::Hex, ".HEX"},
    {FileKind::Uaw, ".UAW"},
    {FileKind::Acp, ".ACP"},
    {FileKind::Frd, ".FRD"},
    {FileKind::Msk, ".MSK"},
    {FileKind::Lap, ".LAP"},  // the logic-analyzer module's configuration
}};

struct NameForm {
    std::string_view prefix;
    std::string_view extension;  // empty for a folder
};

// By SaveName.
constexpr std::array<NameForm, 12> Forms{{
    {"DS", ".LSF"},
    {"DS", ".CSV"},
    {"DS", ".SET"},
    {"DS", ".PNG"},
    {"DS", ".BMP"},
    {"DS", ".HEX"},
    {"DS", ".UAW"},
    {"DS", ".MSK"},
    {"ALL", ".CSV"},
    {"ALL", ""},
    {"MSK", ""},
    {"LOG", ""},
}};

std::array<std::string, Forms.size()> Suggested{};
// Indexed by the value of FileKind, so Other needs a slot too: eleven kinds and one more make room
// for Lap, whose value is 11.
std::array<std::string, Kinds.size() + 1> RecallNames{};

bool SameIgnoringCase(std::string_view a, std::string_view b) {
    return std::ranges::equal(a, b, [](char x, char y) {
        // The casts matter because toupper is undefined for a negative char, which a byte above
        // 0x7F can be.
        return std::toupper(static_cast<unsigned char>(x)) == std::toupper(static_cast<unsigned char>(y));
    });
}

std::string Numbered(const NameForm& form, int number) {
    std::array<char, 8> digits{};
    // Pads to four digits, so 7 with the first form gives "DS0007.LSF".
    std::snprintf(digits.data(), digits.size(), "%04d", number);
    return std::string(form.prefix) + digits.data() + std::string(form.extension);
}

std::vector<platform::FileInfo> CurrentFolder() {
    // A folder that can't be listed counts as empty, so numbering starts at 1 there.
    return platform::ListFolder(FmCurrentFolder.path()).value_or(std::vector<platform::FileInfo>{});
}

// The first number whose name is not taken; the last one when all are.
std::string NextFree(const NameForm& form, const std::vector<platform::FileInfo>& entries) {
    // Folders count as well as files, and case does not: "ds0001.set" also blocks "DS0001.SET".
    const auto taken = [&](const std::string& name) {
        return std::ranges::any_of(entries,
                                   [&](const platform::FileInfo& entry) { return SameIgnoringCase(entry.name, name); });
    };
    for (int number = 1; number <= HighestNumber; ++number) {
        std::string name = Numbered(form, number);
        if (!taken(name)) return name;
    }
    // With every number in use this name exists already, so a caller can't take a suggestion as
    // proof that the file is new.
    return Numbered(form, HighestNumber);
}

std::size_t RecallSlot(FileKind kind) { return static_cast<std::size_t>(kind); }

}  // namespace

std::string_view Fm_Extension(FileKind kind) {
    for (const KindInfo& info : Kinds)
        if (info.kind == kind) return info.extension;
    return {};
}

FileKind Fm_KindOf(std::string_view name) {
    // Only the last dot counts: "a.set.csv" is a Csv.
    const std::size_t dot = name.rfind('.');
    if (dot == std::string_view::npos) return FileKind::Other;
    for (const KindInfo& info : Kinds)
        if (SameIgnoringCase(name.substr(dot), info.extension)) return info.kind;
    return FileKind::Other;
}

std::string& Fm_SuggestedName(SaveName which) { return Suggested[static_cast<std::size_t>(which)]; }

void Fm_UpdateDefaultFileName(SaveName which) {
    Fm_SuggestedName(which) = NextFree(Forms[static_cast<std::size_t>(which)], CurrentFolder());
}

void Fm_UpdateDefaultFolderNames() {
    // One listing serves all four names.
    const auto entries = CurrentFolder();
    for (SaveName which : {SaveName::AllCsv, SaveName::AllFolder, SaveName::MaskFolder, SaveName::LogFolder})
        Fm_SuggestedName(which) = NextFree(Forms[static_cast<std::size_t>(which)], entries);
}

void Fm_RefreshDefaultFileNames() {
    const auto entries = CurrentFolder();
    for (std::size_t which = 0; which < Forms.size(); ++which) Suggested[which] = NextFree(Forms[which], entries);
    // Each call lists the folder again, unlike the suggestions above, which share one listing.
    for (const KindInfo& info : Kinds) Fm_SelectNewestFile(info.kind);
}

std::string& Fm_RecallName(FileKind kind) { return RecallNames[RecallSlot(kind)]; }

void Fm_SelectNewestFile(FileKind kind) {
    std::optional<platform::FileInfo> newest;
    for (const platform::FileInfo& entry : CurrentFolder()) {
        if (entry.isFolder || Fm_KindOf(entry.name) != kind) continue;
        // With equal times the later entry in the listing wins.
        if (!newest || entry.modified >= newest->modified) newest = entry;
    }
    Fm_RecallName(kind) = newest ? newest->name : std::string{};
}

void Fm_InitDefaultNames() {
    FmCurrentFolder = {};
    Fm_RefreshDefaultFileNames();
}

bool Fm_IsValidName(std::string_view name) {
    constexpr std::string_view Forbidden = "/\\:*?\"<>|";
    // The length is counted in bytes, not in characters.
    if (name.empty() || name.size() > LongestFileName || name.front() == '.' || name.back() == ' ') return false;
    return std::ranges::none_of(name, [&](char c) {
        // Without the cast, bytes above 0x7F could be negative and be refused as control
        // characters; with it, the bytes of UTF-8 letters pass.
        return static_cast<unsigned char>(c) < 0x20 || c == 0x7F || Forbidden.find(c) != std::string_view::npos;
    });
}
