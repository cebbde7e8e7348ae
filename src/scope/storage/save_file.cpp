/*
 * Turns a destination and a name into a path, opens the output there and carries it through
 * appends to a commit. The optional file inside SaveFile holds the state: a refusal or failure
 * leaves it empty, and later appends and commits then return false at once. Callers can therefore
 * chain the steps and test only the last result, with the commit at the end.
 */
#include "scope/storage/save_file.h"

#include <cerrno>

#include "scope/storage/files/drives.h"
#include "scope/storage/files/file_errors.h"
#include "scope/ui/message_box.h"
#include "scope/ui/message_ids.h"

namespace {

std::string Joined(std::string_view folder, std::string_view name) {
    return std::string(folder) + "/" + std::string(name);
}

}  // namespace

std::string Save_AppendCsvExtension(std::string_view name) { return std::string(name) + ".CSV"; }

std::optional<std::string> Save_PathOf(SaveDestination destination, std::string_view name) {
    switch (destination) {
    case SaveDestination::ByExtension:
        // The match is on the last three capital letters, so "A.SET" goes to the setup folder and
        // "a.set" gets no path.
        if (name.ends_with("SET")) return Joined(SetupFolder, name);
        if (name.ends_with("LSF")) return Joined(WaveFolder, name);
        return std::nullopt;
    case SaveDestination::SaveFolder: return FmCurrentFolder.pathOf(name);
    case SaveDestination::WaveFolder: return Joined(WaveFolder, name);
    case SaveDestination::Instrument: return std::string(name);
    }
    return std::nullopt;
}

SaveFile Save_Create(SaveDestination destination, std::string_view name, std::uint64_t bytes) {
    SaveFile save;
    const auto path = Save_PathOf(destination, name);
    if (!path) return save;
    save.path = *path;
    // A true result means too little room. The two sizes are tested one after the other, not
    // added: 3,000,000 bytes need 3,000,000 free, not 5,000,000.
    if (destination == SaveDestination::SaveFolder &&
        (Fm_CheckFreeSpace(SaveReserveBytes) || Fm_CheckFreeSpace(bytes))) {
        return save;
    }
    // The instrument's own folders are made when first needed.
    if (destination != SaveDestination::SaveFolder) platform::MakeFolders(save.path.substr(0, save.path.rfind('/')));
    auto created = platform::OutputFile::create(save.path);
    if (created) {
        save.file.emplace(std::move(*created));
    } else {
        Fm_RaiseFileError(save.path, FileError::Open);
    }
    return save;
}

bool Save_Append(SaveFile& save, std::span<const std::uint8_t> bytes) {
    if (!save.file) return false;
    if (save.file->write(bytes)) {
        save.length += bytes.size();
        return true;
    }
    Fm_RaiseFileError(save.path, FileError::Write);
    // Dropping the file here keeps later appends from raising the flag again and makes the commit
    // fail.
    save.file.reset();
    return false;
}

bool Save_Append(SaveFile& save, std::string_view text) {
    return Save_Append(save, std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

bool Save_AppendBlock(SaveFile& save, std::string_view text) {
    if (!save.file) return false;
    if (Fm_CheckFreeSpace(SaveReserveBytes) || Fm_CheckFreeSpace(text.size())) {
        save.file.reset();
        return false;
    }
    return Save_Append(save, text);
}

bool Save_AppendWithRoom(SaveFile& save, std::string_view text) {
    if (!save.file) return false;
    // With 5,000 bytes written and 1,000 to add, this asks for 6,000 free, although the file grows
    // by only 1,000.
    if (Fm_CheckFreeSpace(save.length + text.size())) {
        save.file.reset();
        return false;
    }
    return Save_Append(save, text);
}

bool Save_Commit(SaveFile& save) {
    if (!save.file) return false;
    const bool committed = save.file->commit();
    if (!committed) Fm_RaiseFileError(save.path, FileError::Write);
    // The file is let go after success too, so a second commit returns false.
    save.file.reset();
    return committed;
}

bool Save_WriteFile(std::span<const std::uint8_t> bytes, std::string_view name, SaveDestination destination) {
    SaveFile save = Save_Create(destination, name, bytes.size());
    return Save_Append(save, bytes) && Save_Commit(save);
}

bool Save_ProbeFile(std::string_view name) {
    // An older file of the name is replaced whole, so finding one changes nothing.
    [[maybe_unused]] const auto older = platform::InputFile::open(FmCurrentFolder.pathOf(name));
    return true;
}

bool Save_MakeFolder(std::string_view name) {
    const std::string path = FmCurrentFolder.pathOf(name);
    if (!platform::Stat(path) && platform::MakeFolders(path)) return true;
    Msg_Show(Message::FolderExists);
    return false;
}
