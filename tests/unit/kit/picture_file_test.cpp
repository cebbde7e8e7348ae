/*
 * Builds small BMP, JPEG and PNG files in memory and checks what DecodePicture makes of them.
 * Sound files must give the expected colours from the top row down, and truncated or impossible
 * ones must be refused. Files with random bytes overwritten may go either way, but a decoded
 * bitmap must hold exactly width times height pixels.
 */
#include "platform/kit/picture_file.h"

#include <gmock/gmock.h>

#include <cstdio>
#include <random>
// clang-format off
#include <jpeglib.h>  // needs <cstdio> first
// clang-format on

#include "base/byte_order.h"

namespace {

using namespace platform::kit;
using File = std::vector<uint8_t>;

constexpr GrColour Red = Rgb(255, 0, 0), Blue = Rgb(0, 0, 255);

File Bmp(int width, int height, uint16_t bits, const File& palette, const File& rows, uint32_t compression = 0) {
    File file(54);
    file[0] = 'B', file[1] = 'M';
    const auto put = [&](size_t offset, auto value) { StoreLittleEndian(std::span(file).subspan(offset), value); };
    // The pixel rows start after the 54 header bytes and the palette, at 62 for two colours. The
    // field has four bytes, and size_t may be wider, hence the cast.
    put(10, static_cast<uint32_t>(54 + palette.size()));
    put(14, 40), put(18, width), put(22, height), put(28, bits), put(30, compression);
    file.insert(file.end(), palette.begin(), palette.end());
    file.insert(file.end(), rows.begin(), rows.end());
    return file;
}

File RedJpeg(int side) {
    jpeg_error_mgr errors;
    // The struct keeps a pointer to errors, which must therefore live until jpeg_destroy_compress.
    jpeg_compress_struct info{.err = jpeg_std_error(&errors)};
    jpeg_create_compress(&info);
    unsigned char* bytes = nullptr;
    unsigned long size = 0;
    // With a null pointer libjpeg allocates the buffer itself and leaves freeing it to the caller.
    jpeg_mem_dest(&info, &bytes, &size);
    info.image_width = info.image_height = side;
    info.input_components = 4;
    // The row is passed as raw bytes, so this relies on GrColour lying in memory as red, green,
    // blue and a fourth byte.
    info.in_color_space = JCS_EXT_RGBA;
    jpeg_set_defaults(&info);
    jpeg_start_compress(&info, TRUE);
    std::vector<GrColour> pixels(side, Red);
    auto* row = reinterpret_cast<JSAMPLE*>(pixels.data());
    for (int y = 0; y < side; ++y) jpeg_write_scanlines(&info, &row, 1);
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    // The pointer and size are final only after jpeg_finish_compress, so the copy must come after
    // it.
    const File file(bytes, bytes + size);
    std::free(bytes);
    return file;
}

// Each is red above blue, one pixel wide.
std::vector<File> RedOverBlueFiles() {
    const File palette{255, 0, 0, 0, 0, 0, 255, 0};
    const File masks565{0x00, 0xF8, 0, 0, 0xE0, 0x07, 0, 0, 0x1F, 0, 0, 0};
    // BMP rows run from the bottom up, so the blue row comes first, each padded to four bytes. The
    // file with height -2 runs top down and starts with red. The palette argument also carries the
    // channel masks, which sit in the same place.
    return {Bmp(1, 2, 1, palette, {0, 0, 0, 0, 0x80, 0, 0, 0}),
            Bmp(1, 2, 4, palette, {0, 0, 0, 0, 0x10, 0, 0, 0}),
            Bmp(1, -2, 8, palette, {1, 0, 0, 0, 0, 0, 0, 0}),
            Bmp(1, 2, 16, {}, {0x1F, 0, 0, 0, 0, 0x7C, 0, 0}),
            Bmp(1, 2, 16, masks565, {0x1F, 0, 0, 0, 0, 0xF8, 0, 0}, 3),
            Bmp(1, 2, 24, {}, {255, 0, 0, 0, 0, 0, 255, 0}),
            Bmp(1, 2, 32, {}, {255, 0, 0, 0, 0, 0, 255, 0}),
            EncodePng({1, 2, {Red, Blue}})};
}

TEST(PictureFile, DecodesEveryFormat) {
    for (const File& file : RedOverBlueFiles())
        EXPECT_THAT(DecodePicture(file).value_or(Bitmap{}).pixels, testing::ElementsAre(Red, Blue));

    const Bitmap jpeg = DecodePicture(RedJpeg(16)).value();
    EXPECT_EQ(jpeg.pixels.size(), 256u);
    // JPEG is lossy, so the colour is compared as a screen pixel.
    EXPECT_EQ(ToPixel(jpeg.pixels.back()), ToPixel(Red));
}

TEST(PictureFile, RefusesWhatIsCutShortOrAbsurd) {
    const File jpeg = RedJpeg(64), png = EncodePng({2, 2, {Red, Blue, Blue, Red}});
    // Two pixels of 24 bits take 6 bytes, padded to 8, so the 2 by 2 file needs 16 and gets 15.
    // INT32_MIN has no positive counterpart to serve as a height.
    const File refused[] = {{},
                            Bmp(2, 2, 24, {}, File(15)),
                            Bmp(INT32_MAX, INT32_MAX, 24, {}, File(64)),
                            Bmp(1, INT32_MIN, 24, {}, File(64)),
                            Bmp(-1, 1, 24, {}, File(64)),
                            Bmp(1, 1, 0, {}, File(64)),
                            {jpeg.begin(), jpeg.end() - 20},
                            {png.begin(), png.end() - 24}};
    for (const File& file : refused) EXPECT_FALSE(DecodePicture(file)) << &file - refused;
}

TEST(PictureFile, SurvivesDamageAnywhere) {
    std::vector<File> files = RedOverBlueFiles();
    files.push_back(RedJpeg(16));
    // The fixed seed gives the same damage on each run, so a failure can be repeated.
    std::mt19937 random(1);
    for (const File& sound : files) {
        for (int attempt = 0; attempt < 200; ++attempt) {
            File file = sound;
            // Damage starts at offset 2, so the two bytes that mark a BMP or JPEG survive and the
            // file still reaches its decoder.
            for (int damage = 0; damage < 3; ++damage) file[2 + random() % (file.size() - 2)] = random() % 256;
            const Bitmap bitmap = DecodePicture(file).value_or(Bitmap{});
            EXPECT_EQ(std::ssize(bitmap.pixels), bitmap.width * bitmap.height);
        }
    }
}

}  // namespace
