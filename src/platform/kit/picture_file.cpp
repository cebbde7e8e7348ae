/*
 * Turns the bytes of a BMP, PNG or JPEG file into a Bitmap, top row first, and writes a Bitmap out
 * as PNG. DecodePicture picks a decoder by the first bytes, and what looks like neither BMP nor
 * PNG is tried as JPEG. Each decoder has Allocate check the size before it fills in pixels, and
 * reports failure by returning false, upon which DecodePicture drops the partly filled bitmap. BMP
 * is parsed here, while libpng and libjpeg decode the others straight into the pixel vector.
 */
#include "platform/kit/picture_file.h"

#include <png.h>

#include <array>
#include <bit>
#include <csetjmp>
#include <cstdio>
// clang-format off
#include <jpeglib.h>  // needs <cstdio> first
// clang-format on

#include "base/byte_order.h"
#include "base/casts.h"

namespace platform::kit {
namespace {

using Bytes = std::span<const uint8_t>;

// The libraries read and write the pixels as bytes in the order red, green, blue, alpha.
static_assert(std::endian::native == std::endian::little);

// Takes 64-bit sizes so that unsigned 32-bit values from a file arrive unchanged. The limits are
// tested before any memory is asked for, so a damaged header cannot cause a huge allocation.
bool Allocate(Bitmap& bitmap, int64_t width, int64_t height) {
    if (width < 1 || height < 1 || width > MaxBitmapSide || height > MaxBitmapSide) return false;
    bitmap = {static_cast<int>(width), static_cast<int>(height), std::vector<GrColour>(width * height)};
    return true;
}

// ---- BMP

struct BmpLayout {
    uint32_t pixelOffset;
    int64_t width, height;  // a negative height: stored top row first
    int bitsPerPixel;
    std::array<uint32_t, 3> masks;  // red, green, blue
    Bytes palette;                  // blue, green, red, unused
};

std::optional<BmpLayout> ReadBmpHeader(Bytes file) {
    constexpr size_t FileHeaderSize = 14, InfoHeaderSize = 40, MasksOffset = FileHeaderSize + InfoHeaderSize;
    // Where the fields of the two headers lie. The palette follows the information header, whatever its size.
    constexpr size_t PixelOffsetAt = 10, InfoSizeAt = 14, WidthAt = 18, HeightAt = 22, BitsAt = 28, CompressionAt = 30;
    constexpr uint32_t Uncompressed = 0, BitFields = 3;
    if (file.size() < MasksOffset) return {};
    const auto word = [&](size_t offset) { return LoadLittleEndian<uint32_t>(file.subspan(offset)); };
    // Summed in 64 bits, because a header size near the 32-bit limit would wrap to a small offset
    // and pass the checks below.
    const uint64_t paletteOffset = FileHeaderSize + uint64_t{word(InfoSizeAt)};
    const uint32_t compression = word(CompressionAt);
    BmpLayout layout{word(PixelOffsetAt), static_cast<int32_t>(word(WidthAt)), static_cast<int32_t>(word(HeightAt)),
                     LoadLittleEndian<uint16_t>(file.subspan(BitsAt))};
    // Guarantees the order headers, palette, pixels within the file, on which both subspan calls
    // rely. With an information header of 40 bytes and pixels at 1078, the palette starts at 54
    // and has 1024 bytes, or 256 entries.
    if (paletteOffset < MasksOffset || paletteOffset > layout.pixelOffset || layout.pixelOffset > file.size())
        return {};
    layout.palette = file.subspan(paletteOffset, layout.pixelOffset - paletteOffset);

    // The masks end at byte 66, beyond the 54 checked above, hence the second size test. A file
    // too short for them falls to the next branch and is refused.
    if (compression == BitFields && file.size() >= MasksOffset + sizeof layout.masks)
        layout.masks = {word(MasksOffset), word(MasksOffset + 4), word(MasksOffset + 8)};
    else if (compression != Uncompressed)
        return {};
    else if (layout.bitsPerPixel == 16)
        layout.masks = {0x7C00, 0x03E0, 0x001F};
    else
        layout.masks = {0xFF0000, 0x00FF00, 0x0000FF};
    // BmpPixel depends on this list: up to 8 bits a pixel never straddles two bytes, and above
    // that it takes whole bytes.
    for (const int known : {1, 4, 8, 16, 24, 32})
        if (layout.bitsPerPixel == known) return layout;
    return {};
}

// A bit field, stretched to 0..255.
uint8_t Component(uint32_t value, uint32_t mask) {
    // The mask needs no shifting down, as value and mask share the same scale. For mask 0x03E0
    // (992) and a field of 16, the value is 512 and (512 * 255 + 496) / 992 gives 132.
    return mask == 0 ? 0 : static_cast<uint8_t>((uint64_t{value & mask} * 255 + mask / 2) / mask);
}

GrColour BmpPixel(const BmpLayout& layout, Bytes row, int x) {
    const int bits = layout.bitsPerPixel, firstBit = x * bits;
    if (bits <= 8) {
        const size_t entry =
            4 * static_cast<size_t>(row[firstBit / 8] >> (8 - bits - firstBit % 8) & ((1 << bits) - 1));
        const Bytes palette = layout.palette;
        // A file may store fewer palette entries than its depth allows; an index beyond them is
        // black.
        return entry + 2 < palette.size() ? Rgb(palette[entry + 2], palette[entry + 1], palette[entry]) : Rgb(0, 0, 0);
    }
    uint32_t value = 0;
    // Goes from the last byte to the first, as the value is little-endian: the bytes blue, green,
    // red become 0xRRGGBB, which fits the default masks.
    for (int byte = bits / 8; byte-- > 0;) value = value << 8 | row[firstBit / 8 + byte];
    return Rgb(Component(value, layout.masks[0]), Component(value, layout.masks[1]), Component(value, layout.masks[2]));
}

bool DecodeBmp(Bytes file, Bitmap& bitmap) {
    const auto layout = ReadBmpHeader(file);
    if (!layout || !Allocate(bitmap, layout->width, std::abs(layout->height))) return false;
    // Rows are padded to 4 bytes: 5 pixels of 24 bits are 120 bits, and 151 / 32 * 4 gives 16
    // bytes.
    const size_t pitch = static_cast<size_t>(bitmap.width * layout->bitsPerPixel + 31) / 32 * 4;
    const Bytes rows = file.subspan(layout->pixelOffset);
    // With this check every row taken in the loop lies within the file.
    if (rows.size() < pitch * bitmap.height) return false;
    auto pixel = bitmap.pixels.begin();
    for (int y = 0; y < bitmap.height; ++y) {
        const Bytes row = rows.subspan(pitch * (layout->height < 0 ? y : bitmap.height - 1 - y), pitch);
        for (int x = 0; x < bitmap.width; ++x) *pixel++ = BmpPixel(*layout, row, x);
    }
    return true;
}

// ---- PNG

bool DecodePng(Bytes file, Bitmap& bitmap) {
    png_image image{.version = PNG_IMAGE_VERSION};
    if (!png_image_begin_read_from_memory(&image, file.data(), file.size())) return false;
    // Makes libpng convert any kind of PNG to four bytes a pixel, the size of one GrColour.
    image.format = PNG_FORMAT_RGBA;
    const bool decoded = Allocate(bitmap, image.width, image.height) &&
                         png_image_finish_read(&image, nullptr, bitmap.pixels.data(), 0, nullptr);
    // Needed when Allocate refuses the size, because png_image_finish_read has then not run to
    // release the reader.
    png_image_free(&image);
    return decoded;
}

// ---- JPEG

// The library reports a fault by a call that must not return. A warning (a truncated file, say) is a fault here too.
struct JpegErrors : jpeg_error_mgr {
    std::jmp_buf escape;

    // The cast holds because DecodeJpeg points info.err at a JpegErrors.
    [[noreturn]] static void fail(j_common_ptr info) { std::longjmp(static_cast<JpegErrors*>(info->err)->escape, 1); }
    static void report(j_common_ptr info, int level) {
        // Negative levels are warnings; the others are trace messages, which are dropped.
        if (level < 0) fail(info);
    }
};

// Left by longjmp on a fault, so it holds nothing that needs destroying.
bool ReadJpeg(jpeg_decompress_struct& info, JpegErrors& errors, Bytes file, Bitmap& bitmap) {
    // Must come before the first library call, since even jpeg_create_decompress can fail. What
    // has to be released belongs to DecodeJpeg and outlives the jump.
    if (setjmp(errors.escape)) return false;
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, file.data(), file.size());
    jpeg_read_header(&info, TRUE);
    if (!Allocate(bitmap, info.image_width, info.image_height)) return false;
    // Has to stand between reading the header, which sets a default colour space, and starting the
    // decompression, which uses it.
    info.out_color_space = JCS_EXT_RGBA;
    jpeg_start_decompress(&info);
    while (info.output_scanline < info.output_height) {
        auto* row = reinterpret_cast<JSAMPLE*>(&bitmap.pixels[size_t{info.output_scanline} * info.output_width]);
        // Advances output_scanline, which ends the loop and chooses the next row.
        jpeg_read_scanlines(&info, &row, 1);
    }
    return true;
}

bool DecodeJpeg(Bytes file, Bitmap& bitmap) {
    JpegErrors errors{};
    // jpeg_std_error fills in the whole table of handlers, so the two replacements must be set
    // after it.
    jpeg_decompress_struct info{.err = jpeg_std_error(&errors)};
    errors.error_exit = JpegErrors::fail;
    errors.emit_message = JpegErrors::report;
    const bool decoded = ReadJpeg(info, errors, file, bitmap);
    // Reached after success and failure alike, so the library's memory is released either way.
    jpeg_destroy_decompress(&info);
    return decoded;
}

}  // namespace

std::optional<Bitmap> DecodePicture(Bytes file) {
    const std::string_view start = AsText(file);
    const auto decode = start.starts_with("BM") ? DecodeBmp : start.starts_with("\x89PNG") ? DecodePng : DecodeJpeg;
    Bitmap bitmap;
    if (!decode(file, bitmap)) return {};
    return bitmap;
}

// Transparency is not kept: three bytes a pixel are written. The bitmap must hold width x height
// pixels, as libpng reads that many.
std::vector<uint8_t> EncodePng(const Bitmap& bitmap) {
    std::vector<uint8_t> colours;
    colours.reserve(3 * bitmap.pixels.size());
    for (const GrColour pixel : bitmap.pixels)
        colours.insert(colours.end(), {RedOf(pixel), GreenOf(pixel), BlueOf(pixel)});
    png_image image{.version = PNG_IMAGE_VERSION,
                    .width = static_cast<png_uint_32>(bitmap.width),
                    .height = static_cast<png_uint_32>(bitmap.height),
                    .format = PNG_FORMAT_RGB,
                    .flags = PNG_IMAGE_FLAG_FAST};
    // An upper bound for the file, so one write is enough; the call then sets size to the bytes
    // used.
    png_alloc_size_t size = PNG_IMAGE_PNG_SIZE_MAX(image);
    std::vector<uint8_t> file(size);
    const bool written = png_image_write_to_memory(&image, file.data(), &size, 0, colours.data(), 0, nullptr);
    // A failed write gives an empty vector.
    file.resize(written ? size : 0);
    return file;
}

}  // namespace platform::kit
