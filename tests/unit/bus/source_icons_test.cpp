// The pictures of the demonstration's modes, on the key that chooses the mode and in the rows of its open list.
#include "scope/bus/source_icons.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/kit/kit.h"
#include "scope/ui/gui.h"
#include "unit/screen_in_memory.h"

namespace {

constexpr int Width = 200, Height = 22;

std::vector<GrPixel> PixelsOf(DrawableId drawable) {
    std::vector<GrPixel> pixels(Width * Height);
    GrReadArea(drawable, 0, 0, Width, Height, pixels);
    return pixels;
}

// A row of the open list shows the picture of the mode the row lists, which is the one the key shows for that mode:
// with a mode left out of the list, the rows after it show the pictures of the modes that follow.
TEST(DemoSignalRows, EachRowShowsThePictureOfItsMode) {
    OpenScreenInMemory();
    const SourceList modes{.size = 7, .available = [](int code) { return code != 1; }};
    const auto row = [&](int entry) {
        const DrawableId drawn = GrNewPixmap(Width, Height);
        Bus_DrawDemoSignalEntry({drawn, 0, 0, Width, Height, false, false}, modes, entry);
        return PixelsOf(drawn);
    };
    const auto key = [&](int position) {
        const DrawableId drawn = GrNewPixmap(Width, Height);
        constexpr int PictureLeft = 8, PictureTop = 6;  // left in the row, and in the middle of its height
        Bus_DrawSourceIcon(drawn, modes, position, PictureLeft, PictureTop);
        return PixelsOf(drawn);
    };
    const std::vector<GrPixel> blank = PixelsOf(GrNewPixmap(Width, Height));
    for (int entry = 0; entry < 6; ++entry) {
        EXPECT_EQ(row(entry), key(entry)) << entry;
        EXPECT_NE(row(entry), blank) << entry;
    }
    EXPECT_NE(row(0), row(1));
    EXPECT_EQ(row(6), blank);
    EXPECT_EQ(row(-1), blank);
}

}  // namespace
