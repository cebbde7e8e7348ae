// Making and editing palette images.
#include "platform/kit/image.h"

#include <climits>

#include "platform/kit/objects.h"
#include "platform/kit/text_mask.h"

using namespace platform::kit;

namespace {

struct BitPlace {
    size_t byte;
    int shift;
    int mask;
};

// Finds the byte and the bits of one pixel for at and set. Stored rows run from the bottom up, so
// row y from the top is stored row height - 1 - y. With 4 bits a pixel, x = 3 starts at bit 12:
// byte 1 of the row, shift 8 - 4 - 4 = 0, mask 15.
std::optional<BitPlace> Locate(const MWIMAGEHDR& image, int x, int y) {
    if (!Contains({0, 0, image.width, image.height}, x, y)) return {};
    const int bit = x * image.bitsPerPixel;
    const auto byte = static_cast<size_t>((image.height - 1 - y) * image.pitch + bit / 8);
    // The fields are public and may disagree with the stored bytes, so a place beyond the end of
    // bits counts as outside.
    if (byte >= image.bits.size()) return {};
    return BitPlace{byte, 8 - image.bitsPerPixel - bit % 8, (1 << image.bitsPerPixel) - 1};
}

// A palette image cannot blend, so coverage of 128 or more becomes full ink and anything less
// leaves the pixel alone.
constexpr uint8_t HalfCovered = 128;

// Pixels beyond the image are dropped by set, yet the caption takes the whole text.
void Stamp(MWIMAGEHDR& image, const TextMask& mask, GrXy origin, std::string_view text, uint8_t index) {
    mask.forEach([&](int x, int y, uint8_t coverage) {
        if (coverage >= HalfCovered) image.set(origin.x + x, origin.y + y, index);
    });
    if (!image.caption.empty() && !text.empty()) image.caption += ' ';
    image.caption += text;
}

// Uses the threshold of Stamp, so that the box encloses just the pixels that Stamp would write.
GrBox InkBox(const TextMask& mask) {
    int left = INT_MAX, top = INT_MAX, right = INT_MIN, bottom = INT_MIN;
    mask.forEach([&](int x, int y, uint8_t coverage) {
        if (coverage < HalfCovered) return;
        left = std::min(left, x), right = std::max(right, x);
        top = std::min(top, y), bottom = std::max(bottom, y);
    });
    // Without ink, left is still INT_MAX and right INT_MIN, whose difference would overflow.
    return left > right ? GrBox{} : GrBox{left, top, right - left + 1, bottom - top + 1};
}

}  // namespace

uint8_t MWIMAGEHDR::at(int x, int y) const {
    const auto place = Locate(*this, x, y);
    return place ? static_cast<uint8_t>(bits[place->byte] >> place->shift & place->mask) : uint8_t{0};
}

void MWIMAGEHDR::set(int x, int y, uint8_t index) {
    const auto place = Locate(*this, x, y);
    if (!place) return;
    uint8_t& byte = bits[place->byte];
    // Clears the pixel's own bits, then puts in the index cut to the mask, so that a large index
    // cannot spill into its neighbours: 0x12 in a 4-bit image is stored as 2.
    byte = static_cast<uint8_t>((byte & ~(place->mask << place->shift)) | (index & place->mask) << place->shift);
}

void MWIMAGEHDR::fill(GrBox box, uint8_t index) {
    box = Intersection(box, {0, 0, width, height});
    for (int y = box.y; y < box.y + box.height; ++y)
        for (int x = box.x; x < box.x + box.width; ++x) set(x, y, index);
}

void MWIMAGEHDR::outline(GrBox box, uint8_t index) {
    // Without this, a box of height 0 would still get its top row, since the edges are filled with
    // a thickness of 1.
    if (IsEmpty(box)) return;
    fill({box.x, box.y, box.width, 1}, index);
    fill({box.x, box.y + box.height - 1, box.width, 1}, index);
    fill({box.x, box.y, 1, box.height}, index);
    fill({box.x + box.width - 1, box.y, 1, box.height}, index);
}

void MWIMAGEHDR::line(GrXy from, GrXy to, uint8_t index) {
    // The bounds only shorten the walk along the line's longer axis; points that lie outside
    // across it are dropped by set.
    WalkLine(from, to, {0, 0, width, height}, [&](int x, int y) { set(x, y, index); });
}

MWIMAGEHDR GrNewImage(int width, int height, uint8_t fill, int bitsPerPixel, int rowAlignment) {
    MWIMAGEHDR image;
    image.width = std::max(width, 0);
    image.height = std::max(height, 0);
    image.bitsPerPixel = bitsPerPixel;
    // At 1 bit a pixel a width of 33 needs 5 bytes, which an alignment of 4 pads to a pitch of 8.
    const int rowBytes = (image.width * bitsPerPixel + 7) / 8;
    image.pitch = (rowBytes + rowAlignment - 1) / rowAlignment * rowAlignment;
    const int highestIndex = (1 << bitsPerPixel) - 1;
    // The factor repeats the index in every pixel of the byte: at 4 bits it is 255 / 15 = 17, so
    // index 3 gives 0x33.
    const auto filledByte = static_cast<uint8_t>((fill & highestIndex) * (0xFF / highestIndex));
    image.bits.assign(static_cast<size_t>(image.pitch * image.height), filledByte);
    image.palette.assign(static_cast<size_t>(highestIndex + 1), Rgb(255, 255, 255));
    image.palette[InkIndex] = Rgb(0, 0, 0);
    return image;
}

MWIMAGEHDR GrImageFromRows(std::initializer_list<std::string_view> rows) {
    size_t width = 0;
    for (std::string_view row : rows) width = std::max(width, row.size());
    MWIMAGEHDR image = GrNewImage(static_cast<int>(width), static_cast<int>(rows.size()));
    int y = 0;
    for (std::string_view row : rows) {
        for (size_t x = 0; x < row.size(); ++x)
            if (row[x] == '#') image.set(static_cast<int>(x), y, InkIndex);
        ++y;
    }
    return image;
}

void GrImageText(MWIMAGEHDR& image, FontId font, int x, int y, std::string_view text, uint8_t index) {
    Stamp(image, RenderText(font, text), {x, y}, text, index);
}

void GrImageTextCentred(MWIMAGEHDR& image, FontId font, GrBox box, std::string_view text, uint8_t index) {
    const TextMask mask = RenderText(font, text);
    const GrBox ink = InkBox(mask);
    // Subtracting the ink's own offset centres the ink and not the line. For a box at x = 10, 40
    // wide, and ink at 2, 20 wide, the origin is 10 + 10 - 2 = 18 and the ink starts at 20.
    Stamp(image, mask, {box.x + (box.width - ink.width) / 2 - ink.x, box.y + (box.height - ink.height) / 2 - ink.y},
          text, index);
}
