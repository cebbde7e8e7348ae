/*
 * Collects the failures of a file operation as flags and turns them into one message for the user
 * and one plain text for remote readers. Writers raise flags; Fm_ShowFileErrorMessage then picks
 * one, clears them all, shows its message and keeps its text until the next failure replaces it or
 * Fm_ForgetFailure empties it.
 */
#include "scope/storage/files/file_errors.h"

#include <array>
#include <cerrno>
#include <string>
#include <utility>

#include "scope/storage/files/drives.h"
#include "scope/ui/message_box.h"

namespace {

// Searched from the top, so the order decides which message wins when several flags are up.
constexpr std::array<std::pair<FileError, Message>, 5> Messages{{
    {FileError::DiskFull, Message::DiskFull},
    {FileError::UsbFull, Message::UsbDiskFull},
    {FileError::Open, Message::OpenFileError},
    {FileError::Write, Message::WriteFileError},
    {FileError::NeedsOtherDrive, Message::SaveToExternalDisk},
}};

std::string FailureText;

// "<L><C1><S1><C0> can't be opened.<E>" with "a.SET" reads "a.SET can't be opened."
std::string PlainText(std::string_view markup, std::string_view parameter) {
    std::string plain;
    while (!markup.empty()) {
        const std::size_t tag = markup.find('<');
        const std::size_t end = tag == markup.npos ? markup.npos : markup.find('>', tag);
        // A "<" without its ">" ends the search, and the rest is kept as ordinary text.
        if (end == markup.npos) break;
        plain += markup.substr(0, tag);
        if (markup.substr(tag, end - tag + 1) == "<S1>") plain += parameter;
        markup.remove_prefix(end + 1);
    }
    return plain += markup;
}

}  // namespace

void Fm_RaiseFileError(std::string_view path, FileError otherwise) {
    // Relies on errno as the failed call left it, so no other call that may change it can come in
    // between.
    if (errno != ENOSPC && errno != EDQUOT) return FileErrorFlags.raise(otherwise);
    FileErrorFlags.raise(path.starts_with(Fm_DriveFolder(Drive::Usb)) ? FileError::UsbFull : FileError::DiskFull);
}

bool Fm_NoteWriteResult(bool written, FileError cause) {
    // A flag that is already up names the cause more closely and is kept.
    if (!written && !FileErrorFlags.any()) FileErrorFlags.raise(cause);
    return written;
}

bool Fm_ShowFileErrorMessage() {
    for (const auto& [flag, message] : Messages) {
        if (!FileErrorFlags.test(flag)) continue;
        FileErrorFlags.clear();
        Msg_Show(message);
        Fm_NoteFailure(message);
        return true;
    }
    return false;
}

void Fm_NoteFailure(Message message, std::string_view parameter) {
    FailureText = PlainText(Msg_Text(message), parameter);
}

std::string_view Fm_FailureText() { return FailureText; }

void Fm_ForgetFailure() { FailureText.clear(); }
