// Fuzzing a reader of a large fixed-size image: random bytes seldom get past its first checks, so each input is laid
// over a sound image that the writer made. The first three bytes give the place of the overlay, the fourth whether the
// image is cut short there; the rest are written at that place.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

inline std::vector<std::uint8_t> OverlayOnImage(std::vector<std::uint8_t> image, std::span<const std::uint8_t> data) {
    constexpr std::size_t HeaderBytes = 4;
    if (image.empty() || data.size() < HeaderBytes) return image;
    const std::size_t place = (data[0] | data[1] << 8 | data[2] << 16) % image.size();
    const bool cutShort = data[3] & 1;
    const auto overlay = data.subspan(HeaderBytes);
    const std::size_t count = std::min(overlay.size(), image.size() - place);
    std::copy_n(overlay.begin(), count, image.begin() + static_cast<std::ptrdiff_t>(place));
    if (cutShort) image.resize(place + count);
    return image;
}
