// The setup reader on any file: its bytes as an image with a checksum made right, so that the records themselves are
// what is tried, unpacked, brought into range and put in force, then packed and recalled once more.
#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "base/byte_order.h"
#include "scope/storage/setup_files.h"

namespace {

// The checksum is the negated sum of the bytes after it.
void MakeChecksumRight(SetupImage& image) { StoreLittleEndian(std::span(image), 0u - Setup_SumImage(image)); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static SetupImage image;
    Setup_UnpackDefaults();
    image = Setup_PackImage();
    std::copy_n(data, std::min(size, image.size()), image.begin());
    if (!Setup_ImageChecksum(image)) MakeChecksumRight(image);
    if (Setup_LoadAndApply(image) == SetupLoad::Applied) Setup_LoadAndApply(Setup_PackImage());
    return 0;
}
