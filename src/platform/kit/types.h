// The window kit's handles, colours and geometry. Include this alone where only the types are needed.
#pragma once

#include <cstdint>

// A window or a pixmap. Ids are never reused, and every call ignores None and the ids of destroyed objects.
enum class DrawableId : uint32_t { None = 0, Root = 1 };
// A graphics context: the colours and the font that a drawing call uses.
enum class GcId : uint32_t { None = 0 };
enum class FontId : uint32_t { None = 0 };

// 0xAABBGGRR. The alpha byte is carried along and has no effect.
using GrColour = uint32_t;
// A pixel of the screen or of a pixmap: RGB565.
using GrPixel = uint16_t;

constexpr GrColour Rgb(uint8_t red, uint8_t green, uint8_t blue) {
    return 0xFF000000u | uint32_t{blue} << 16 | uint32_t{green} << 8 | red;
}
constexpr uint8_t RedOf(GrColour colour) { return static_cast<uint8_t>(colour); }
constexpr uint8_t GreenOf(GrColour colour) { return static_cast<uint8_t>(colour >> 8); }
constexpr uint8_t BlueOf(GrColour colour) { return static_cast<uint8_t>(colour >> 16); }

constexpr GrPixel ToPixel(GrColour colour) {
    return static_cast<GrPixel>((RedOf(colour) >> 3) << 11 | (GreenOf(colour) >> 2) << 5 | BlueOf(colour) >> 3);
}

// The low bits repeat the high ones, so that black and white stay exact.
constexpr GrColour ToColour(GrPixel pixel) {
    const int red = pixel >> 11, green = pixel >> 5 & 0x3F, blue = pixel & 0x1F;
    return Rgb(static_cast<uint8_t>(red << 3 | red >> 2), static_cast<uint8_t>(green << 2 | green >> 4),
               static_cast<uint8_t>(blue << 3 | blue >> 2));
}

// The display controller shows the next page down wherever a page holds this colour.
inline constexpr GrColour SeeThroughColour = Rgb(255, 255, 232);

struct GrXy {
    int x = 0, y = 0;
    bool operator==(const GrXy&) const = default;
};

struct GrBox {
    int x = 0, y = 0, width = 0, height = 0;
    bool operator==(const GrBox&) const = default;
};
