// Picture files on any bytes, as a stick's course pages, icons and thumbnails reach the decoders: a picture that is
// taken has a size within the limit and a pixel for every place of it.
#include <cstddef>
#include <cstdint>
#include <span>

#include "platform/kit/picture_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using platform::kit::MaxBitmapSide;
    const auto picture = platform::kit::DecodePicture(std::span(data, size));
    if (!picture) return 0;
    const bool sized = picture->width > 0 && picture->height > 0 && picture->width <= MaxBitmapSide &&
                       picture->height <= MaxBitmapSide;
    if (!sized || picture->pixels.size() != static_cast<std::size_t>(picture->width) * picture->height)
        __builtin_trap();
    return 0;
}
