/*
 * Moves the settings records between their live memory and one flat byte image, with a header that
 * lets a damaged or foreign image be told apart. Packing clears the image, copies the blocks,
 * fills in the header and computes the checksum last. Unpacking tests the check word alone, so the
 * checksum has to be verified beforehand with Setup_ImageChecksum. The defaults go straight into
 * the records and need no image.
 */
#include "scope/storage/setup_image.h"

#include <algorithm>
#include <numeric>

#include "base/byte_order.h"
#include "scope/horizontal/run_state.h"

namespace {

constexpr std::size_t CheckWordOffset = 4;
constexpr std::size_t RunStateOffset = 8;
// The checksum covers the bytes from the run state on, a count that it requires to be even.
static_assert((SetupUsedLength - RunStateOffset) % 2 == 0);
constexpr std::size_t WindowRunBitsOffset = 9;
constexpr std::uint32_t CheckWord = 0x4B353030;
constexpr std::uint8_t StoppedBit = 1;

}  // namespace

void Hw_PackSetupBlocks(SetupPack direction, SetupImage& image) {
    for (const SetupBlock& block : Setup_Blocks()) {
        const auto stored = std::span(image).subspan(block.offset, block.live.size());
        if (direction == SetupPack::IntoImage) {
            std::ranges::copy(block.live, stored.begin());
        } else {
            std::ranges::copy(stored, block.live.begin());
        }
    }
}

void Setup_ClearImage(SetupImage& image) { image.fill(0); }

SetupImage Setup_PackImage() {
    SetupImage image;
    Setup_ClearImage(image);
    Hw_PackSetupBlocks(SetupPack::IntoImage, image);

    StoreLittleEndian(std::span(image).subspan(CheckWordOffset), CheckWord);
    image[RunStateOffset] = Hor_IsStopped() ? StoppedBit : 0;
    image[WindowRunBitsOffset] = WindowRunBits;
    // Last, because the sum covers the run state, the window bits and the blocks written above.
    Setup_ImageChecksum(image, ChecksumStep::Store);
    return image;
}

std::uint32_t Setup_SumImage(const SetupImage& image) {
    const auto used = Setup_UsedBytes(image);
    return std::accumulate(used.begin() + RunStateOffset, used.end(), std::uint32_t{0});
}

bool Setup_ImageChecksum(SetupImage& image, ChecksumStep step) {
    // Unsigned negation wraps: a sum of 0x1234 gives 0xFFFFEDCC, and the two add up to 0 in 32
    // bits.
    const std::uint32_t checksum = 0u - Setup_SumImage(image);
    if (step == ChecksumStep::Store) {
        StoreLittleEndian(image, checksum);
        return true;
    }
    return checksum != 0 && LoadLittleEndian<std::uint32_t>(image) == checksum;
}

bool Setup_UnpackImage(const SetupImage& image) {
    if (LoadLittleEndian<std::uint32_t>(std::span(image).subspan(CheckWordOffset)) != CheckWord) return false;

    RunState = image[RunStateOffset] & StoppedBit ? RunMode::Stopped : RunMode::Running;
    WindowRunBits = image[WindowRunBitsOffset];
    // Hw_PackSetupBlocks takes a writable image for both directions, so the constant input is
    // copied first.
    SetupImage stored = image;
    Hw_PackSetupBlocks(SetupPack::IntoRecords, stored);
    return true;
}

void Setup_LoadDefaultBlocks() {
    for (const SetupBlock& block : Setup_Blocks()) std::ranges::copy(block.defaults, block.live.begin());
}

void Setup_UnpackDefaults() {
    RunState = RunMode::Running;
    WindowRunBits = 0;
    Setup_LoadDefaultBlocks();
}
