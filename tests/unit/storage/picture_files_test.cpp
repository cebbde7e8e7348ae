// The file manager's pictures: PNG files turned into BMP files, and the thumbnails of the preview.
#include "scope/storage/picture_files.h"

#include <gtest/gtest.h>

#include "platform/files.h"
#include "scope/storage/screen_image.h"
#include "unit/temporary_root.h"

namespace {

using platform::kit::Bitmap;

constexpr GrColour Red = Rgb(255, 0, 0);
constexpr GrColour Blue = Rgb(0, 0, 255);

// Red on the left half, blue on the right.
Bitmap Halves(int width, int height) {
    // Only the size is set here; the loop appends the pixels row by row, so a pixel lies at y *
    // width + x. An odd width gives blue the extra column: 801 makes 400 red and 401 blue.
    Bitmap picture{.width = width, .height = height};
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) picture.pixels.push_back(x < width / 2 ? Red : Blue);
    return picture;
}

class PictureFiles : public testing::Test {
protected:
    // Each test gets a root of its own, so plain paths such as /a.png do not meet the files of
    // another test.
    const TemporaryRoot root;
};

TEST_F(PictureFiles, APngBecomesTheSamePictureAsABmpAndNothingElseIsConverted) {
    const Bitmap picture = Halves(6, 3);
    ASSERT_TRUE(platform::WriteFile("/a.png", platform::kit::EncodePng(picture)));
    ASSERT_TRUE(platform::WriteFile("/b.bmp", Img_EncodeBmp(picture)));

    ASSERT_TRUE(Img_PngToBmp("/a.png"));
    Bitmap read;
    ASSERT_TRUE(Img_ReadBmp(ConvertedPicturePath, read));
    EXPECT_EQ(read.width, 6);
    EXPECT_EQ(read.height, 3);
    EXPECT_EQ(read.pixels, picture.pixels);

    // The result of the good conversion has to go first, or the check that the refused ones leave
    // no file would find it.
    ASSERT_TRUE(platform::RemoveFile(ConvertedPicturePath));
    EXPECT_FALSE(Img_PngToBmp("/b.bmp"));
    EXPECT_FALSE(Img_PngToBmp("/missing.png"));
    EXPECT_FALSE(platform::ReadFile(ConvertedPicturePath));
    // A PNG is no BMP, whatever its name says; a failed read leaves the picture alone.
    EXPECT_FALSE(Img_ReadBmp("/a.png", read));
    EXPECT_EQ(read.pixels, picture.pixels);
}

TEST_F(PictureFiles, AThumbnailIsMadeOnlyOfABmpNoLargerThanTheScreen) {
    const struct {
        int width, height;
        bool made;
    } cases[] = {{800, 480, true}, {4, 2, true}, {801, 480, false}, {800, 481, false}};
    for (const auto& c : cases) {
        // The thumbnail of the case before would otherwise be read as this one's when none is
        // made. The first pass may have nothing to remove, so the result is dropped.
        std::ignore = platform::RemoveFile(ThumbnailPath);
        ASSERT_TRUE(platform::WriteFile("/p.bmp", Img_EncodeBmp(Halves(c.width, c.height))));
        EXPECT_EQ(Img_MakeThumbnail("/p.bmp"), c.made) << c.width << " x " << c.height;
        Bitmap thumbnail;
        EXPECT_EQ(Img_ReadBmp(ThumbnailPath, thumbnail), c.made);
        if (!c.made) continue;
        ASSERT_EQ(thumbnail.width, ThumbnailWidth);
        ASSERT_EQ(thumbnail.height, ThumbnailHeight);
        // The colour edge stays between columns 99 and 100, whether the source is shrunk from 800
        // columns or stretched from 4.
        for (const int y : {0, ThumbnailHeight - 1})
            for (const auto& [x, colour] : {std::pair{0, Red}, {99, Red}, {100, Blue}, {199, Blue}})
                EXPECT_EQ(thumbnail.pixels[y * ThumbnailWidth + x], colour) << x << ", " << y;
    }

    const std::vector<std::uint8_t> bmp = Img_EncodeBmp(Halves(4, 2));
    // Thirty bytes cover the 14-byte file header but not the whole picture, so the file begins
    // like a BMP and ends too early.
    ASSERT_TRUE(platform::WriteFile("/cut.bmp", std::span(bmp).first(30)));
    EXPECT_FALSE(Img_MakeThumbnail("/cut.bmp"));
    EXPECT_FALSE(Img_MakeThumbnail("/missing.bmp"));
}

}  // namespace
