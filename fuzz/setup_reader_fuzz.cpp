// The setup reader on any file: its bytes as an image with the check word and the checksum made right, so that the
// records themselves are what is tried, unpacked, brought into range and put in force, then packed and recalled once
// more. No setup may ask for a service procedure.
#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "base/byte_order.h"
#include "scope/acq/handshake.h"
#include "scope/calibration/temp_comp.h"
#include "scope/storage/setup_files.h"

namespace {

constexpr std::size_t CheckWordOffset = 4;
constexpr std::size_t CheckWordSize = 4;

// The check word of a packed image, and the checksum: the negated sum of the bytes after it.
void MakeHeaderRight(SetupImage& image, const SetupImage& packed) {
    std::copy_n(packed.begin() + CheckWordOffset, CheckWordSize, image.begin() + CheckWordOffset);
    StoreLittleEndian(std::span(image), 0u - Setup_SumImage(image));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static SetupImage image;
    // No acquisition thread runs here: the passes that putting a setup in force asks for are taken as served.
    Acq_BecomeServer();
    Setup_UnpackDefaults();
    image = Setup_PackImage();
    const SetupImage packed = image;
    std::copy_n(data, std::min(size, image.size()), image.begin());
    MakeHeaderRight(image, packed);
    if (Setup_LoadAndApply(image) == SetupLoad::Applied) Setup_LoadAndApply(Setup_PackImage());
    if (TempCalPending() != 0) __builtin_trap();
    return 0;
}
