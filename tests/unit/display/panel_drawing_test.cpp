// The small shapes that several panels draw.
#include "scope/display/panel_drawing.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "scope/display/badge_row.h"
#include "unit/screen_in_memory.h"

namespace {

std::vector<GrPixel>& ScreenMemory = ScreenInMemory();

constexpr int Width = 16, Height = 12;

using MarkPainter = void (*)(DrawableId, int, int);

// The mark drawn at (x, 0) of a black pixmap, as rows of '#' and '.'.
std::vector<std::string> DrawnMark(int x, MarkPainter paint = Panel_DrawDownMarker) {
    OpenScreenInMemory(3);
    const DrawableId pixmap = GrNewPixmap(Width, Height);
    Gui_FillBox(pixmap, Colour::Black, {0, 0, Width, Height});
    GrSetGCForeground(Gui_GcDraw, Colour::White);
    paint(pixmap, x, 0);
    std::vector<GrPixel> pixels(Width * Height);
    GrReadArea(pixmap, 0, 0, Width, Height, pixels);
    std::vector<std::string> rows;
    for (int y = 0; y < Height; ++y) {
        std::string row;
        for (int column = 0; column < Width; ++column)
            row += pixels[y * Width + column] == ToPixel(Colour::White) ? '#' : '.';
        rows.push_back(row);
    }
    return rows;
}

TEST(DownMarker, IsATriangleOutlineWithItsTipTenRowsDown) {
    const std::vector<std::string> expected{
        "..###########...",  //
        "..#.........#...",  //
        "...#.......#....",  //
        "...#.......#....",  //
        "....#.....#.....",  //
        "....#.....#.....",  //
        ".....#...#......",  //
        ".....#...#......",  //
        "......#.#.......",  //
        "......###.......",  //
        ".......#........",  //
        "................",
    };
    EXPECT_EQ(DrawnMark(7), expected);
}

// The search panel's event mark, from its top-left corner: its tip is a single pixel under an open pair.
TEST(DownMarker, TheSearchPanelsMarkIsAnOutlineOfElevenByEleven) {
    const std::vector<std::string> expected{
        "..###########...",  //
        "..#.........#...",  //
        "...#.......#....",  //
        "...#.......#....",  //
        "....#.....#.....",  //
        "....#.....#.....",  //
        ".....#...#......",  //
        ".....#...#......",  //
        "......#.#.......",  //
        "......#.#.......",  //
        ".......#........",  //
        "................",
    };
    EXPECT_EQ(DrawnMark(2, [](DrawableId pixmap, int x, int y) { Disp_DrawMarkGlyph(pixmap, Gui_GcDraw, x, y); }),
              expected);
}

// Near the left edge the top edge stops at column 0 and the flank loses the points on or beyond it.
TEST(DownMarker, LosesItsLeftPointsAtTheEdge) {
    const std::vector<std::string> atThree{
        "#########.......",  //
        "........#.......",  //
        ".......#........",  //
        ".......#........",  //
        "......#.........",  //
        "......#.........",  //
        ".#...#..........",  //
        ".#...#..........",  //
        "..#.#...........",  //
        "..###...........",  //
        "...#............",  //
        "................",
    };
    EXPECT_EQ(DrawnMark(3), atThree);
    const std::vector<std::string> atFive = DrawnMark(5);
    EXPECT_EQ(atFive[0], "###########.....");
    EXPECT_EQ(atFive[1], "..........#.....") << "only (0, 1) of the left flank is missing";
    EXPECT_EQ(atFive[2], ".#.......#......");
}

}  // namespace
