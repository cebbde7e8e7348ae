// What went wrong in the file operation under way. Writers raise flags; the action that ran them reports.
#pragma once

#include <cstdint>
#include <string_view>

#include "base/flags.h"
#include "scope/ui/message_ids.h"

enum class FileError : std::uint8_t {
    DiskFull = 0x01,
    UsbFull = 0x02,
    Open = 0x04,
    Write = 0x08,
    NeedsOtherDrive = 0x20,
};
inline Flags<FileError> FileErrorFlags;

// After a failed call of platform/files.h: raises the flag of the full drive that `path` lies on when errno says so,
// and `otherwise` for any other cause.
void Fm_RaiseFileError(std::string_view path, FileError otherwise);

// A writer that stopped has raised why; one that failed without saying so raises `cause`. Gives `written`.
bool Fm_NoteWriteResult(bool written, FileError cause = FileError::Write);

// Shows the message of the lowest flag and clears them all. False when there was none.
bool Fm_ShowFileErrorMessage();

// What the last failed save or recall told the user, in English and without its markup, for the remote error list:
// the remote commands forget it before they run an action and read it when the action failed.
void Fm_NoteFailure(Message message, std::string_view parameter = {});
std::string_view Fm_FailureText();
void Fm_ForgetFailure();
