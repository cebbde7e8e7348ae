// The pictures of the demonstration's modes, drawn as the value of the key that chooses the mode.
#include "scope/bus/source_icons.h"

#include <array>
#include <vector>

#include "platform/kit/image.h"
#include "scope/display/interface_colours.h"
#include "scope/ui/gui.h"

namespace {

// One picture a mode: analog, digital, FM, generator, video, channel decoding, and one for the generator's XY
// picture and the spectrum, which share it.
constexpr int PictureCount = 7;
constexpr int SharedPicture = 6;

MWIMAGEHDR Picture(int index) {
    switch (index) {
    case 0:  // a sine wave
        return GrImageFromRows({"....###.............", "...#...#............", "..#.....#...........",
                                ".#.......#..........", "#.........#........#", "...........#......#.",
                                "............#....#..", ".............#..#...", "..............##...."});
    case 1:  // logic levels
        return GrImageFromRows({"###.....####....####", "..#.....#..#....#...", "..#.....#..#....#...",
                                "..#.....#..#....#...", "..#.....#..#....#...", "..#.....#..#....#...",
                                "..#.....#..#....#...", "..#.....#..#....#...", "..######...######..."});
    case 2:  // a carrier whose period changes
        return GrImageFromRows({".#....#...#..#.#.#..", "#.#..#.#.#.#.#.#.#.#", "#.#..#.#.#.#.#.#.#.#",
                                "#.#..#.#.#.#.#.#.#.#", "#..#.#..#.#.#.#.#.#.", "#..#.#..#.#.#.#.#.#.",
                                "#..#.#..#.#.#.#.#.#.", "...##....#...#.#.#..", "...##....#...#.#.#.."});
    case 3:  // a wave leaving an output
        return GrImageFromRows({"..##..........#.....", ".#..#..........#....", "#....#..........#...",
                                "#....#...#########..", "......#.........#...", "......#...#...#.#...",
                                ".......#..#..#..#...", "........##.....#....", "..............#....."});
    case 4:  // a screen with its lines
        return GrImageFromRows({"####################", "#..................#", "#.################.#",
                                "#..................#", "#.################.#", "#..................#",
                                "#.################.#", "#..................#", "####################"});
    case 5:  // a decoded frame
        return GrImageFromRows({"..################..", ".#................#.", "#....##.....##.....#",
                                "#...#..#...#..#....#", "#...#..#...#..#....#", "#...#..#...#..#....#",
                                "#....##.....##.....#", ".#................#.", "..################.."});
    default:  // the bars of a spectrum
        return GrImageFromRows({"......#.............", "......#.............", "......#......#......",
                                "...#..#......#......", "...#..#..#...#......", "...#..#..#...#..#...",
                                "#..#..#..#...#..#..#", "#..#..#..#...#..#..#", "####################"});
    }
}

std::array<MWIMAGEHDR, PictureCount>& Pictures() {
    static std::array<MWIMAGEHDR, PictureCount> pictures = [] {
        std::array<MWIMAGEHDR, PictureCount> made;
        for (int i = 0; i < PictureCount; ++i) made[static_cast<std::size_t>(i)] = Picture(i);
        return made;
    }();
    return pictures;
}

}  // namespace

namespace {

void DrawModePicture(DrawableId window, int code, int x, int y) {
    MWIMAGEHDR& picture = Pictures()[static_cast<std::size_t>(std::min(code, SharedPicture))];
    GrDrawImageBits(window, Gui_GcDraw, x, y, Disp_SetImageColor(picture, PaperIndex, ColourId::White));
}

// Where a row of the open list puts the picture of its mode: at the left, in the middle of the row's height, within
// the room the list gives it.
constexpr int RowPictureLeft = 8;
constexpr int PictureWidth = 20, PictureHeight = 9;
static_assert(RowPictureLeft + PictureWidth < DemoSignalPictureRoom);

}  // namespace

void Bus_DrawSourceIcon(DrawableId window, const SourceList& list, int position, int x, int y) {
    if (position < 0 || position >= Menu_CountSourceListEntries(list)) return;
    DrawModePicture(window, Menu_MapSourceListIndex(list, position, SourceListMap::CodeAtPosition), x, y);
}

void Bus_DrawDemoSignalEntry(const MenuCanvas& row, const SourceList& list, int entry) {
    const std::vector<int> codes = Menu_ListedSourceCodes(list);
    if (entry < 0 || entry >= std::ssize(codes)) return;
    DrawModePicture(row.drawable, codes[static_cast<std::size_t>(entry)], row.x + RowPictureLeft,
                    row.y + (row.height - PictureHeight) / 2);
}
