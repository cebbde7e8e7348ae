// Picture files. They may come from a stick or a share, so the decoders trust nothing in them.
#pragma once

#include <optional>
#include <span>
#include <vector>

#include "platform/kit/types.h"

namespace platform::kit {

struct Bitmap {
    int width = 0;
    int height = 0;
    std::vector<GrColour> pixels = {};  // top row first; the alpha byte counts here
};

// Larger pictures are refused.
inline constexpr int MaxBitmapSide = 4096;

// A BMP (1, 4, 8, 16, 24 or 32 bits, not run-length coded), PNG or JPEG file. Nothing for a damaged one.
std::optional<Bitmap> DecodePicture(std::span<const uint8_t> file);

// The bytes of a PNG file, without transparency; empty on failure.
std::vector<uint8_t> EncodePng(const Bitmap& bitmap);

}  // namespace platform::kit

// Draws a picture read from a file, stretched to width x height (0 or less: its own).
void GrDrawPicture(DrawableId drawable, GcId gc, int x, int y, int width, int height,
                   const platform::kit::Bitmap& picture);
