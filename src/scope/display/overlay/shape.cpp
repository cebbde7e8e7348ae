/*
 * Builds and moves the shapes and sprite blocks, taking int coordinates and storing them in 16
 * bits. A shape's kind picks its geometry when it is made, and the setters write only if the shape
 * holds the geometry they are for; otherwise they leave it unchanged. Moving a shape and reading
 * its centre use the same halving, so they agree.
 */
#include "scope/display/overlay/shape.h"

namespace {

// Keeps the low 16 bits without clamping: 40000 becomes -25536.
std::int16_t Short(int value) { return static_cast<std::int16_t>(value); }
std::uint16_t Unsigned(int value) { return static_cast<std::uint16_t>(value); }

}  // namespace

Shape Ovl_NewShape(ShapeKind kind) {
    switch (kind) {
    case ShapeKind::Rectangle:
    // Both kinds store a box, but only a Rectangle is placed by its centre.
    case ShapeKind::AnchoredBox: return {kind, ShapeBox{}};
    case ShapeKind::Circle: return {kind, ShapeCircle{}};
    case ShapeKind::HorizontalLine: return {kind, ShapeLine{}};
    default: return {ShapeKind::None, std::monostate{}};
    }
}

void Ovl_SetShapeRect(Shape& shape, int x, int y, int width, int height) {
    if (auto* box = std::get_if<ShapeBox>(&shape.geometry))
        *box = {Short(x), Short(y), Unsigned(width), Unsigned(height)};
}

void Ovl_SetShapeTriple(Shape& shape, int x, int y, int radius) {
    if (auto* circle = std::get_if<ShapeCircle>(&shape.geometry)) *circle = {Short(x), Short(y), Unsigned(radius)};
}

void Ovl_SetShapeLine(Shape& shape, int x1, int y1, int x2, int y2) {
    if (auto* line = std::get_if<ShapeLine>(&shape.geometry)) *line = {Short(x1), Short(y1), Short(x2), Short(y2)};
}

void Ovl_SetPoint(ShapePoint& point, int x, int y) { point = {Short(x), Short(y)}; }

void Ovl_MoveShapeTo(Shape& shape, int x, int y) {
    if (auto* box = std::get_if<ShapeBox>(&shape.geometry)) {
        // A Rectangle 10 wide moved to x 50 starts at 45; an AnchoredBox starts at 50.
        const bool centred = shape.kind == ShapeKind::Rectangle;
        box->x = Short(centred ? x - box->width / 2 : x);
        box->y = Short(centred ? y - box->height / 2 : y);
    } else if (auto* circle = std::get_if<ShapeCircle>(&shape.geometry)) {
        circle->x = Short(x);
        circle->y = Short(y);
    } else if (auto* line = std::get_if<ShapeLine>(&shape.geometry)) {
        // Both ends count, so a line from 10 to 14 has length 5; moved to 50 it runs from 48 to
        // 52.
        const std::int16_t length = Short(line->x2 - line->x1 + 1);
        line->x1 = Short(x - length / 2);
        line->x2 = Short(line->x1 + length - 1);
        line->y1 = line->y2 = Short(y);
    }
}

void Ovl_GetShapeCentre(const Shape& shape, int& x, int& y) {
    // Here, and for a shape without geometry, x and y keep the caller's values, so set them
    // beforehand.
    if (shape.kind == ShapeKind::AnchoredBox) return;
    if (const auto* box = std::get_if<ShapeBox>(&shape.geometry)) {
        x = Short(box->x + box->width / 2);
        y = Short(box->y + box->height / 2);
    } else if (const auto* circle = std::get_if<ShapeCircle>(&shape.geometry)) {
        x = circle->x;
        y = circle->y;
    } else if (const auto* line = std::get_if<ShapeLine>(&shape.geometry)) {
        x = Short(line->x1 + (line->x2 - line->x1 + 1) / 2);
        y = line->y1;
    }
}

// The whole product: a block of a plot's width and height holds more pixels than 16 bits count.
SpriteBlock Ovl_NewSpriteBlock(int x, int y, int width, int height) {
    SpriteBlock block;
    Ovl_SetRect(block, x, y, width, height);
    // Counts from the stored 16-bit sizes, so it must follow Ovl_SetRect.
    block.pixels.resize(std::size_t{block.width} * block.height);
    return block;
}

// Leaves the pixel buffer at its present size.
void Ovl_SetRect(SpriteBlock& block, int x, int y, int width, int height) {
    block.x = Short(x);
    block.y = Short(y);
    block.width = Unsigned(width);
    block.height = Unsigned(height);
}
