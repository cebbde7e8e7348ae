#include "scope/storage/files/file_errors.h"

#include <array>
#include <cerrno>
#include <utility>

#include "scope/storage/files/drives.h"
#include "scope/ui/message_box.h"

namespace {

constexpr std::array<std::pair<FileError, Message>, 5> Messages{{
    {FileError::DiskFull, Message::DiskFull},
    {FileError::UsbFull, Message::UsbDiskFull},
    {FileError::Open, Message::OpenFileError},
    {FileError::Write, Message::WriteFileError},
    {FileError::NeedsOtherDrive, Message::SaveToExternalDisk},
}};

}  // namespace

void Fm_RaiseFileError(std::string_view path, FileError otherwise) {
    if (errno != ENOSPC && errno != EDQUOT) return FileErrorFlags.raise(otherwise);
    FileErrorFlags.raise(path.starts_with(Fm_DriveFolder(Drive::Usb)) ? FileError::UsbFull : FileError::DiskFull);
}

bool Fm_ShowFileErrorMessage() {
    for (const auto& [flag, message] : Messages) {
        if (!FileErrorFlags.test(flag)) continue;
        FileErrorFlags.clear();
        Msg_Show(message);
        return true;
    }
    return false;
}
