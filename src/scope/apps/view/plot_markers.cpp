/*
 * Stamps small markers around a point, the round and triangular ones row by row from tables of
 * half widths, the square as a filled 3 by 3 box.
 */
#include "scope/apps/view/plot_markers.h"

#include <array>

#include "platform/kit/kit.h"

namespace {

// A marker as the half widths of its rows from the top row down.
template <std::size_t Rows>
void DrawRows(DrawableId d, GcId gc, int x, int top, const std::array<int, Rows>& halfWidths) {
    for (std::size_t row = 0; row < Rows; ++row) {
        const int y = top + static_cast<int>(row);
        const int half = halfWidths[row];
        // A half width of h covers 2h + 1 pixels, so 3 gives 7; zero is a single point.
        half == 0 ? GrPoint(d, gc, x, y) : GrLine(d, gc, x - half, y, x + half, y);
    }
}

constexpr std::array<int, 7> Dot7{1, 2, 3, 3, 3, 2, 1};
constexpr std::array<int, 5> Dot5{1, 2, 2, 2, 1};
constexpr std::array<int, 5> Triangle{0, 1, 2, 3, 4};

}  // namespace

void AppView_DrawDotMarker7(DrawableId drawable, GcId gc, int x, int y) { DrawRows(drawable, gc, x, y - 3, Dot7); }

void AppView_DrawDotMarker5(DrawableId drawable, GcId gc, int x, int y) { DrawRows(drawable, gc, x, y - 2, Dot5); }

// The apex lies at y - 2 and the 9 pixel base at y + 2.
void AppView_DrawTriangleMarker(DrawableId drawable, GcId gc, int x, int y) {
    DrawRows(drawable, gc, x, y - 2, Triangle);
}

void AppView_DrawSquareMarker(DrawableId drawable, GcId gc, int x, int y) {
    GrFillRect(drawable, gc, x - 1, y - 1, 3, 3);
}
