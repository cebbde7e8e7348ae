// The small geometric records that the cursor handles are built from, and the block of pixels that a marker saves
// under itself to be put back later.
#pragma once

#include <cstdint>
#include <variant>
#include <vector>

#include "platform/kit/types.h"

enum class ShapeKind : std::uint8_t {
    Rectangle,       // by its top-left corner
    Circle,          // by its centre
    HorizontalLine,  // a row of pixels from x1 to x2, both drawn
    AnchoredBox,     // a box placed by a corner, which is never painted
    None,            // every kind above these: no geometry
};

struct ShapeBox {
    std::int16_t x = 0, y = 0;
    std::uint16_t width = 0, height = 0;
};
struct ShapeCircle {
    std::int16_t x = 0, y = 0;
    std::uint16_t radius = 0;
};
struct ShapeLine {
    std::int16_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;
};

// A point of a window, in the 16-bit values that the shapes keep.
struct ShapePoint {
    std::int16_t x = 0, y = 0;
};

// The geometry matches the kind; a shape without one ignores every setter, move and query.
struct Shape {
    ShapeKind kind = ShapeKind::None;
    std::variant<std::monostate, ShapeBox, ShapeCircle, ShapeLine> geometry;
};

// A shape of `kind` whose values are left for the setters.
Shape Ovl_NewShape(ShapeKind kind);
// Each stores its values into a shape whose geometry has them: a box (rectangle or anchored box), a circle, a line.
void Ovl_SetShapeRect(Shape& shape, int x, int y, int width, int height);
void Ovl_SetShapeTriple(Shape& shape, int x, int y, int radius);
void Ovl_SetShapeLine(Shape& shape, int x1, int y1, int x2, int y2);
void Ovl_SetPoint(ShapePoint& point, int x, int y);
// Places the shape by its kind, in 16-bit arithmetic with halves rounded down: a rectangle or a circle with its centre
// at (x, y), a line centred on x in row y with its length kept, an anchored box with its corner there.
void Ovl_MoveShapeTo(Shape& shape, int x, int y);
// The centre of a rectangle, circle or line; the outputs stay as they are for other shapes.
void Ovl_GetShapeCentre(const Shape& shape, int& x, int& y);

// A rectangle of a window's pixels, row after row, with its place in the window.
struct SpriteBlock {
    std::int16_t x = 0, y = 0;
    std::uint16_t width = 0, height = 0;
    std::vector<GrPixel> pixels;
};

// A block with room for width x height pixels.
SpriteBlock Ovl_NewSpriteBlock(int x, int y, int width, int height);
void Ovl_SetRect(SpriteBlock& block, int x, int y, int width, int height);
