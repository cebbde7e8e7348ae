// The logic-analyzer module's configuration, kept in the instrument's flash partition "LA_Firmware".
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

enum class FirmwareResult : std::uint8_t { Written, NoPartition, Unreadable, Empty, EraseFailed, WriteFailed };

// The steps by which the bar moves on while an image of that many bytes is copied, after the erase.
int La_FirmwareCopySteps(std::size_t imageBytes);

// Erases the partition and writes the file's image into it, with the progress of the message box. An empty image, a
// file that cannot be read or a missing partition leaves the flash as it was. After a write the deskew offsets of
// the old configuration no longer hold and are removed.
FirmwareResult La_UpdateModuleFirmware(std::string_view path);
