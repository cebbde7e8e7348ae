// Small icons around the digital channels: the check mark, the pin of a group and the bracket of a group.
#include <algorithm>
#include <array>
#include <string_view>
#include <vector>

#include "scope/display/display_settings.h"
#include "scope/display/interface_colours.h"
#include "scope/display/layout.h"
#include "scope/display/overlay/pen.h"
#include "scope/la/la_layout.h"
#include "scope/la/la_tags.h"

namespace {

constexpr int CheckWidth = 9, CheckHeight = 7, CheckDrop = 3;
// Row by row with no separators: the pixel at (row, column) is character row * CheckWidth +
// column, so the text must hold exactly 9 * 7 characters.
constexpr std::string_view CheckMark =
    "........#"
    ".......##"
    "#.....##."
    "##...##.."
    ".##.##..."
    "..###...."
    "...#.....";

// The bracket of one channel; from two on the row pitch times the count plus a constant, by row mode.
struct BracketHeight {
    int single, pitch, constant;
};
// The pitches equal those of NormalRowPositions, and ZoomBrackets follows ZoomRowPositions in the
// same way; a change of row spacing has to be made in both places.
constexpr std::array<BracketHeight, 3> NormalBrackets{{{16, 20, 1}, {21, 25, -2}, {38, 50, -19}}};
constexpr std::array<BracketHeight, 3> ZoomBrackets{{{17, 16, 4}, {18, 19, 3}, {31, 38, -8}}};

// From x = 6, where the inner head ends, up to the outline's right edge at x = 58.
constexpr int PinBarLength = 52;

// Shifts an outline from offsets to window coordinates and repeats its first point to close it, so
// `points` must not be empty.
std::vector<GrXy> Placed(GrXy at, std::initializer_list<GrXy> points) {
    std::vector<GrXy> placed;
    for (const GrXy p : points) placed.push_back({at.x + p.x, at.y + p.y});
    placed.push_back(placed.front());
    return placed;
}

// The inside of the round head shared by the pin and the bracket.
void DrawInnerHead(const Pen& pen, GrXy at, GrColour colour) {
    pen.polygon(Placed(at, {{1, 1}, {2, 1}, {2, 0}, {4, 0}, {4, 1}, {5, 1}, {5, 2}, {6, 2}, {6, 4}, {5, 4},
                            {5, 5}, {4, 5}, {4, 6}, {2, 6}, {2, 5}, {1, 5}, {1, 4}, {0, 4}, {0, 2}, {1, 2}}),
                colour, colour);
}

}  // namespace

// Paints only the '#' pixels, so the background shows through the rest and an earlier mark is not
// erased.
void La_DrawOnMark(DrawableId window, GrXy at) {
    const Pen pen(window);
    for (int row = 0; row < CheckHeight; ++row)
        for (int column = 0; column < CheckWidth; ++column)
            if (CheckMark[static_cast<std::size_t>(row * CheckWidth + column)] == '#')
                pen.box({at.x + column, at.y + CheckDrop + row, 1, 1}, Colour::White);
}

void La_DrawChannelMarker(DrawableId window, GrXy at, int /*style: every style draws the same*/) {
    const Pen pen(window);
    pen.polygon(Placed(at, {{0, 0}, {1, 0}, {2, -1}, {4, -1}, {5, 0}, {6, 0}, {6, 1}, {58, 1}, {58, 5}, {6, 5},
                            {6, 6}, {5, 6}, {4, 7},  {2, 7},  {1, 6}, {0, 6}, {0, 5}, {-1, 4}, {-1, 2}, {0, 1}}),
                Colour::White, Colour::White);
    // The grey goes over the filled white shape, which leaves a white rim; drawn the other way
    // round, the white would cover it.
    DrawInnerHead(pen, at, Colour::DarkGrey);
    pen.box({at.x + 6, at.y + 2, PinBarLength, 3}, Colour::DarkGrey);
}

// In twenty rows of the normal screen, one channel gives 16 and two give 20 * 2 + 1 = 41. A count
// of 0 is treated as 1, and one above the row count as a full screen.
int La_GroupMarkerHeight(int count) {
    const bool zoom = DisplayModeState == DisplayMode::Zoom;
    const BracketHeight h = (zoom ? ZoomBrackets : NormalBrackets)[static_cast<std::size_t>(LaSettingsBlock.rowMode)];
    const int limit = RowCounts[static_cast<std::size_t>(LaSettingsBlock.rowMode)];
    const int c = std::clamp(count, 1, limit);
    return c == 1 ? h.single : h.pitch * c + h.constant;
}

void La_DrawGroupMarker(DrawableId window, GrXy at, int count, int style) {
    const int h = La_GroupMarkerHeight(count);
    const Pen pen(window);
    pen.polygon(Placed(at, {{0, 0}, {1, 0}, {2, -1},    {4, -1},    {5, 0}, {6, 0}, {6, 1}, {7, 2},  {7, 4},  {6, 5},
                            {6, 6}, {5, 6}, {5, h + 2}, {1, h + 2}, {1, 6}, {0, 6}, {0, 5}, {-1, 4}, {-1, 2}, {0, 1}}),
                Colour::White, Colour::White);
    // Style 1 shows only while the digital traces are the selected source; otherwise the inside
    // takes the background colour and the bracket looks hollow.
    const bool marked = style == 1 && DisplaySettings.selectedTrace == TraceSource::Digital;
    const GrColour inside = marked ? Colour::Grey : Colour::ScreenBackground;
    DrawInnerHead(pen, at, inside);
    // Starts within the head, so that head and stem join, and ends one pixel above the outline's
    // bottom edge: for h = 41 it fills y + 1 to y + 42, with the edge at y + 43.
    pen.box({at.x + 2, at.y + 1, 3, h + 1}, inside);
}
