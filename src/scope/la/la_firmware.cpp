#include "scope/la/la_firmware.h"

#include <algorithm>
#include <array>
#include <optional>
#include <vector>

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
// The image is copied in blocks; the bar moves on by a step for each stretch of bytes copied.
constexpr std::size_t CopyBlock = 2048, StepBytes = 10'240;
constexpr int StepPermille = 50;

// Counts the bytes copied: true where the bar takes a step.
struct CopyCount {
    std::size_t sinceStep = 0;
    bool add(std::size_t bytes) {
        sinceStep += bytes;
        if (sinceStep <= StepBytes) return false;
        sinceStep -= StepBytes;
        return true;
    }
};

// Copies the image that follows the header, block by block, with the bar's steps. None when the file fails.
std::optional<std::vector<std::uint8_t>> CopyImage(platform::InputFile& file) {
    std::vector<std::uint8_t> image;
    image.reserve(file.size() - HeaderBytes);
    std::array<std::uint8_t, CopyBlock> block{};
    CopyCount counted;
    int permille = ErasedPermille;
    file.seek(HeaderBytes);
    for (;;) {
        const std::optional<std::size_t> count = file.read(block);
        if (!count) return std::nullopt;
        if (*count == 0) return image;
        image.insert(image.end(), block.begin(), block.begin() + static_cast<std::ptrdiff_t>(*count));
        if (counted.add(*count)) {
            // A large image would take the bar past its end before the write.
            permille = std::min(permille + StepPermille, DonePermille);
            Msg_ShowProgress(permille);
        }
    }
}

}  // namespace

int La_FirmwareCopySteps(std::size_t imageBytes) {
    CopyCount counted;
    int steps = 0;
    for (std::size_t copied = 0; copied < imageBytes; copied += CopyBlock)
        if (counted.add(std::min(CopyBlock, imageBytes - copied))) ++steps;
    return steps;
}

FirmwareResult La_UpdateModuleFirmware(std::string_view path) {
    platform::System& system = platform::TheSystem();
    const std::optional<int> partition = system.flashPartition(PartitionName);
    if (!partition) return FirmwareResult::NoPartition;
    std::optional<platform::InputFile> file = platform::InputFile::open(path);
    if (!file || file->size() > LargestFile) return FirmwareResult::Unreadable;
    // Checked before the erase, which an empty image would leave blank.
    if (file->size() <= HeaderBytes) return FirmwareResult::Empty;
    Msg_ShowProgress(ReadPermille);
    if (!system.eraseFlashPartition(*partition)) return FirmwareResult::EraseFailed;
    Msg_ShowProgress(ErasedPermille);
    const std::optional<std::vector<std::uint8_t>> image = CopyImage(*file);
    if (!image || !system.writeFlashPartition(*partition, *image)) return FirmwareResult::WriteFailed;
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
