// The XY pictures: which pair a mode and a date choose, and that each pair draws inside the screen.
#include <gtest/gtest.h>

#include <algorithm>

#include "scope/awg/awg_xy_pictures.h"

namespace {

TEST(AwgXyPictures, TheModeAndTheDateChooseThePair) {
    EXPECT_EQ(Awg_XyPictureFile(*Awg_XyPictureFor(1, 12, 25, "Ostrivel"), 0), "XYAWG1_g1.UAW");
    EXPECT_EQ(Awg_XyPictureFile(*Awg_XyPictureFor(2, 12, 25, "Ostrivel"), 1), "1225/g2.UAW");
    EXPECT_EQ(Awg_XyPictureFile(*Awg_XyPictureFor(2, 2, 14, "x"), 0), "0214/g1.UAW");
    EXPECT_EQ(Awg_XyPictureFile(*Awg_XyPictureFor(2, 6, 1, "ostrivel instruments"), 0), "Ostrivel/g1.UAW");
    EXPECT_EQ(Awg_XyPictureFile(*Awg_XyPictureFor(2, 6, 1, "Someone"), 1), "ODM/g2.UAW");
    EXPECT_FALSE(Awg_XyPictureFor(3, 1, 1, "Ostrivel"));
    EXPECT_TRUE(Awg_IsPictureDay(10, 31));
    EXPECT_FALSE(Awg_IsPictureDay(10, 30));
}

TEST(AwgXyPictures, EveryPairDrawsAcrossTheSquareAndNoWhereElse) {
    for (int picture = 0; picture < AwgXyPictureCount; ++picture) {
        const auto [x, y] = Awg_XyPictureWaves(picture);
        ASSERT_EQ(x.codes.size(), static_cast<std::size_t>(AwgXyPoints));
        ASSERT_EQ(y.codes.size(), x.codes.size());
        for (const auto& wave : {x, y}) {
            const auto [low, high] = std::ranges::minmax(wave.codes);
            EXPECT_GT(high - low, 8000) << picture;  // it spans a good part of the screen
        }
        const auto file = Awg_ParseWaveFile(Awg_EncodeWaveFile(x));
        ASSERT_TRUE(file) << picture;
        EXPECT_EQ(file->codes.size(), x.codes.size());
    }
}

}  // namespace
