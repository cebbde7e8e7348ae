// Palette images: the labels, glyphs and grids that are coloured through their palette each time they are drawn.
#pragma once

#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/kit/types.h"

// Labels and glyphs have their ink at index 0 and their paper at index 1. (Grids are the other way round.)
inline constexpr uint8_t InkIndex = 0;
inline constexpr uint8_t PaperIndex = 1;

// An image of 1, 4 or 8 bits a pixel. Rows are stored bottom row first, the leftmost pixel in the highest bits.
struct MWIMAGEHDR {
    int width = 0;
    int height = 0;
    int bitsPerPixel = 1;
    int pitch = 0;  // bytes from one stored row to the next
    std::vector<uint8_t> bits;
    std::vector<GrColour> palette;
    std::optional<uint8_t> transparent;  // pixels of this index are not drawn
    std::string caption;                 // the words the image shows; drawing it counts as drawing this text

    // The palette index at (x, y), y counted from the top. Outside the image: reads 0, writes nothing.
    uint8_t at(int x, int y) const;
    void set(int x, int y, uint8_t index);
    void fill(GrBox box, uint8_t index);
    void outline(GrBox box, uint8_t index);
    void line(GrXy from, GrXy to, uint8_t index);
};

// An image filled with one index. Its rows are padded to a multiple of rowAlignment bytes; its palette is black at
// index 0 and white elsewhere.
MWIMAGEHDR GrNewImage(int width, int height, uint8_t fill = PaperIndex, int bitsPerPixel = 1, int rowAlignment = 4);

// A 1-bit image from rows of text, top row first: '#' is ink, anything else paper.
MWIMAGEHDR GrImageFromRows(std::initializer_list<std::string_view> rows);

// Renders a text into an image, the top left of its line at (x, y), and appends it to the image's caption.
void GrImageText(MWIMAGEHDR& image, FontId font, int x, int y, std::string_view text, uint8_t index = InkIndex);

// The same with the ink of the text centred in a box: for tags and badges.
void GrImageTextCentred(MWIMAGEHDR& image, FontId font, GrBox box, std::string_view text, uint8_t index = InkIndex);
