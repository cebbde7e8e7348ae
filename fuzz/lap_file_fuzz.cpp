// The logic module's configuration file on any bytes: its image is what follows the header, inside the file, and
// nothing when the file holds no more than the header.
#include <cstddef>
#include <cstdint>
#include <span>

#include "scope/la/la_firmware.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    constexpr std::size_t HeaderBytes = 16;
    const std::span<const std::uint8_t> file(data, size);
    const std::span<const std::uint8_t> image = La_FirmwareImage(file);
    const std::size_t expected = size > HeaderBytes ? size - HeaderBytes : 0;
    if (image.size() != expected) __builtin_trap();
    if (!image.empty() && (image.data() != data + HeaderBytes)) __builtin_trap();
    return 0;
}
