// The geometric records of the cursor handles, the blocks that markers save, and the runs of grid pixels under them.
#include "scope/display/overlay/shape.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "scope/display/interface_colours.h"
#include "scope/display/overlay/footprint.h"

namespace {

struct Centre {
    int x, y;
    bool operator==(const Centre&) const = default;
};

Centre CentreOf(const Shape& shape, Centre start = {-1, -1}) {
    Ovl_GetShapeCentre(shape, start.x, start.y);
    return start;
}

TEST(Shape, MovesByItsKindAndKeepsItsSize) {
    Shape line = Ovl_NewShape(ShapeKind::HorizontalLine);
    Ovl_SetShapeLine(line, 10, 3, 19, 3);  // ten pixels
    Ovl_MoveShapeTo(line, 100, 7);
    const auto& moved = std::get<ShapeLine>(line.geometry);
    EXPECT_EQ(moved.x1, 95);
    EXPECT_EQ(moved.x2, 104);
    EXPECT_EQ(moved.y1, 7);
    EXPECT_EQ(moved.y2, 7);
    EXPECT_EQ(CentreOf(line), (Centre{100, 7}));

    Shape rectangle = Ovl_NewShape(ShapeKind::Rectangle);
    Ovl_SetShapeRect(rectangle, 0, 0, 14, 14);
    Ovl_MoveShapeTo(rectangle, 50, 60);
    EXPECT_EQ(std::get<ShapeBox>(rectangle.geometry).x, 43);
    EXPECT_EQ(std::get<ShapeBox>(rectangle.geometry).y, 53);
    EXPECT_EQ(CentreOf(rectangle), (Centre{50, 60}));

    Shape circle = Ovl_NewShape(ShapeKind::Circle);
    Ovl_SetShapeTriple(circle, 1, 2, 5);
    Ovl_MoveShapeTo(circle, 30, 40);
    EXPECT_EQ(CentreOf(circle), (Centre{30, 40}));
    EXPECT_EQ(std::get<ShapeCircle>(circle.geometry).radius, 5);

    // An anchored box is placed by its corner and has no centre to tell.
    Shape box = Ovl_NewShape(ShapeKind::AnchoredBox);
    Ovl_SetShapeRect(box, 0, 0, 14, 14);
    Ovl_MoveShapeTo(box, 50, 60);
    EXPECT_EQ(std::get<ShapeBox>(box.geometry).x, 50);
    EXPECT_EQ(CentreOf(box), (Centre{-1, -1}));

    // A point holds the same 16-bit values as the shapes placed on it.
    ShapePoint point;
    Ovl_SetPoint(point, 70000, -3);
    EXPECT_EQ(point.x, 70000 - 65536);
    EXPECT_EQ(point.y, -3);
}

TEST(Shape, WithoutGeometryEverySetterMoveAndQueryChangesNothing) {
    Shape none = Ovl_NewShape(static_cast<ShapeKind>(7));
    EXPECT_EQ(none.kind, ShapeKind::None);
    Ovl_SetShapeRect(none, 1, 2, 3, 4);
    Ovl_SetShapeLine(none, 1, 2, 3, 4);
    Ovl_MoveShapeTo(none, 5, 6);
    EXPECT_TRUE(std::holds_alternative<std::monostate>(none.geometry));
    EXPECT_EQ(CentreOf(none), (Centre{-1, -1}));
    // A setter of another kind's values leaves a shape as it is.
    Shape line = Ovl_NewShape(ShapeKind::HorizontalLine);
    Ovl_SetShapeLine(line, 1, 2, 3, 2);
    Ovl_SetShapeRect(line, 10, 20, 30, 40);
    EXPECT_EQ(std::get<ShapeLine>(line.geometry).x2, 3);
}

TEST(SpriteBlock, HoldsEveryPixelOfAWholePlot) {
    const SpriteBlock block = Ovl_NewSpriteBlock(-2, 5, 751, 321);
    EXPECT_EQ(block.x, -2);
    EXPECT_EQ(block.width, 751);
    EXPECT_EQ(block.pixels.size(), 751u * 321u);  // more than a 16-bit count
}

// The marks of a run: '#' a grid pixel in the graticule colour, '.' see-through.
std::string MarksOf(std::span<const GrPixel> pixels) {
    std::string marks;
    for (const GrPixel pixel : pixels)
        marks += pixel == ToPixel(GraticuleColour) ? '#' : pixel == ToPixel(SeeThroughColour) ? '.' : '?';
    return marks;
}

TEST(GridRun, ExpandsBitsAlongARowAndDownAColumn) {
    // Along a row: from bit 5 of the first byte into bits 0 to 3 of the next.
    const std::array<std::uint8_t, 2> row{0b0000'0101, 0b1010'1111};
    std::array<GrPixel, 7> along{};
    Ovl_ExpandMaskLine(row, {0, 5}, 1, along);
    EXPECT_EQ(MarksOf(along), "#.##.#.");
    // Down a column of a picture stored bottom-up, pitch 2: the same bit of every byte two before, and see-through
    // once the run leaves the bits.
    const std::array<std::uint8_t, 6> column{0x10, 0, 0x00, 0, 0x10, 0};
    std::array<GrPixel, 4> down{};
    Ovl_ExpandMaskLine(column, {4, 3}, -2, down);
    EXPECT_EQ(MarksOf(down), "#.#.");
}

TEST(GridRun, TakesTheGraticuleColourOfTheMoment) {
    const GrColour before = GraticuleColour;
    const std::array<std::uint8_t, 1> bits{0x80};
    std::array<GrPixel, 1> pixel{};
    GraticuleColour = Rgb(0, 255, 0);
    Ovl_ExpandMaskLine(bits, {}, 1, pixel);
    EXPECT_EQ(pixel[0], ToPixel(Rgb(0, 255, 0)));
    GraticuleColour = before;
}

TEST(GridRun, ReadsAPictureByItsPixelsAndIsClearOutsideIt) {
    GridImage grid(16, 8);
    for (const int x : {0, 5, 7, 9, 10, 15}) grid.set(x, 2);
    for (const int y : {0, 3, 7}) grid.set(12, y);
    std::array<GrPixel, 7> along{};
    Ovl_ExpandGridRun(grid, 5, 2, along);
    EXPECT_EQ(MarksOf(along), "#.#.##.");
    std::array<GrPixel, 8> down{};
    Ovl_ExpandGridRun(grid, 12, 0, down, GridRun::Down);
    EXPECT_EQ(MarksOf(down), "#..#...#");
    // A run that starts left of the picture and one that goes on past its right edge do not wrap into another row.
    std::array<GrPixel, 4> left{}, right{};
    Ovl_ExpandGridRun(grid, -3, 2, left);
    Ovl_ExpandGridRun(grid, 14, 2, right);
    EXPECT_EQ(MarksOf(left), "...#");
    EXPECT_EQ(MarksOf(right), ".#..");
    std::array<GrPixel, 3> below{};
    Ovl_ExpandGridRun(grid, 12, 6, below, GridRun::Down);
    EXPECT_EQ(MarksOf(below), ".#.");
}

// Until the display has drawn a grid in the graticule colour, a run from it leaves its destination as it was.
TEST(GridRun, AGridNotYetDrawnInItsColourIsNeverRead) {
    GridImage grid(16, 1);
    grid.set(3, 0);
    grid.markNotRecoloured();
    std::array<GrPixel, 4> run{1, 2, 3, 4};
    Ovl_ExpandGridRun(grid, 0, 0, run);
    EXPECT_EQ(run, (std::array<GrPixel, 4>{1, 2, 3, 4}));
    grid.markRecoloured();
    Ovl_ExpandGridRun(grid, 0, 0, run);
    EXPECT_EQ(MarksOf(run), "...#");
}

}  // namespace
