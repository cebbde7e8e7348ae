// The logic-analyzer module's configuration, kept in the instrument's flash partition "LA_Firmware".
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

enum class FirmwareResult : std::uint8_t { Written, NoPartition, Unreadable, Empty, EraseFailed, WriteFailed };

// The file's image: all that follows its 16-byte header. Empty for a file of no more than its header.
std::span<const std::uint8_t> La_FirmwareImage(std::span<const std::uint8_t> file);

// Erases the partition and writes the file's image into it, with the progress of the message box. An empty image, a
// file that cannot be read or a missing partition leaves the flash as it was. After a write the deskew offsets of
// the old configuration no longer hold and are removed.
FirmwareResult La_UpdateModuleFirmware(std::string_view path);
