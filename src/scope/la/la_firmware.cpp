#include "scope/la/la_firmware.h"

#include "platform/board/board.h"
#include "platform/files.h"
#include "scope/la/la_deskew_file.h"
#include "scope/seams/la_hooks.h"
#include "scope/ui/message_box.h"

namespace {

constexpr std::string_view PartitionName = "LA_Firmware";
constexpr std::size_t HeaderBytes = 16;
constexpr std::uint64_t LargestFile = (8 << 20) + HeaderBytes;
constexpr int ReadPermille = 50, ErasedPermille = 100, DonePermille = 1000;

}  // namespace

std::span<const std::uint8_t> La_FirmwareImage(std::span<const std::uint8_t> file) {
    return file.size() > HeaderBytes ? file.subspan(HeaderBytes) : std::span<const std::uint8_t>{};
}

FirmwareResult La_UpdateModuleFirmware(std::string_view path) {
    platform::System& system = platform::TheSystem();
    const std::optional<int> partition = system.flashPartition(PartitionName);
    if (!partition) return FirmwareResult::NoPartition;
    const auto file = platform::ReadFile(path, LargestFile);
    if (!file) return FirmwareResult::Unreadable;
    const std::span<const std::uint8_t> image = La_FirmwareImage(*file);
    if (image.empty()) return FirmwareResult::Empty;
    Msg_ShowProgress(ReadPermille);
    if (!system.eraseFlashPartition(*partition)) return FirmwareResult::EraseFailed;
    Msg_ShowProgress(ErasedPermille);
    if (!system.writeFlashPartition(*partition, image)) return FirmwareResult::WriteFailed;
    Msg_ShowProgress(DonePermille);
    La_RemoveDeskewOffsetFile();
    return FirmwareResult::Written;
}

// The instrument is switched off and on to load the new configuration; a failure says so and lets it go on.
void La_WriteModuleFirmware(std::string_view path) {
    switch (La_UpdateModuleFirmware(path)) {
    case FirmwareResult::Written: return Msg_Show(Message::PowerCycle);
    case FirmwareResult::Unreadable:
    case FirmwareResult::Empty: return Msg_Show(Message::CannotOpen);
    case FirmwareResult::NoPartition:
    case FirmwareResult::EraseFailed:
    case FirmwareResult::WriteFailed: return Msg_Show(Message::WriteFileError);
    }
}
