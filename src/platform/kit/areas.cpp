// Drawing palette images, and moving rectangles of pixels.
#include "platform/kit/objects.h"

using namespace platform::kit;

namespace {

// Sets every drawable pixel of a box for which pixelAt(column, row), counted from the box's corner, gives one.
template <typename Source>
void Paint(Canvas& canvas, GrBox box, Source pixelAt) {
    // Only the visible part is walked, so plotInside gets no position outside the canvas, while
    // columns and rows still count from the unclipped corner: a box at x -3 starts with column 3.
    const GrBox shown = Intersection(box, canvas.bounds());
    for (int y = shown.y; y < shown.y + shown.height; ++y)
        for (int x = shown.x; x < shown.x + shown.width; ++x)
            if (const std::optional<GrPixel> pixel = pixelAt(x - box.x, y - box.y)) canvas.plotInside(x, y, *pixel);
}

// Multiplies in 64 bits, since 65536 by 65536 would overflow an int. Empty and negative sizes are
// refused too.
bool Holds(size_t pixels, int width, int height) {
    return width > 0 && height > 0 && pixels >= static_cast<size_t>(int64_t{width} * height);
}

// Needs width * height pixels, row by row. Callers ensure it, through Holds or by sizing the
// buffer themselves.
void Write(Canvas& canvas, GrBox box, std::span<const GrPixel> pixels) {
    Paint(canvas, box, [&](int column, int row) { return pixels[static_cast<size_t>(row * box.width + column)]; });
}

void Read(const Canvas& canvas, GrBox box, std::span<GrPixel> pixels) {
    auto next = pixels.begin();
    for (int row = 0; row < box.height; ++row)
        for (int column = 0; column < box.width; ++column) *next++ = canvas.read(box.x + column, box.y + row);
}

}  // namespace

void GrDrawImageBits(DrawableId drawable, GcId gc, int x, int y, const MWIMAGEHDR& image) {
    WithCanvas(drawable, gc, [&](Canvas& canvas, const Context&) {
        const GrBox box{x, y, image.width, image.height};
        Paint(canvas, box, [&](int column, int row) -> std::optional<GrPixel> {
            const uint8_t index = image.at(column, row);
            // A transparent index, or one past the palette's end, leaves the pixel already on the
            // canvas.
            if (index == image.transparent || index >= image.palette.size()) return {};
            return ToPixel(image.palette[index]);
        });
        RecordText(DrawableId::None, box, image.caption);
    });
}

void GrCopyArea(DrawableId destination, GcId gc, int x, int y, int width, int height, DrawableId source, int sourceX,
                int sourceY) {
    WithCanvas(destination, gc, [&](Canvas& canvas, const Context&) {
        const Canvas from = CanvasOf(source);
        const GrBox box = Intersection({sourceX, sourceY, width, height}, from.bounds());
        if (IsEmpty(box)) return;
        // All pixels are read before the first is written, so an area may be copied onto an
        // overlapping part of its own drawable.
        std::vector<GrPixel> pixels(static_cast<size_t>(box.width * box.height));
        Read(from, box, pixels);
        // The target shifts by what clipping cut off the source: with sourceX -5, x 100 and width
        // 20, box.x is 0 and 15 columns land from 105.
        Write(canvas, {x + (box.x - sourceX), y + (box.y - sourceY), box.width, box.height}, pixels);
    });
}

void GrArea(DrawableId drawable, GcId gc, int x, int y, int width, int height, std::span<const GrPixel> pixels) {
    if (!Holds(pixels.size(), width, height)) return;
    WithCanvas(drawable, gc, [&](Canvas& canvas, const Context&) { Write(canvas, {x, y, width, height}, pixels); });
}

void GrReadArea(DrawableId drawable, int x, int y, int width, int height, std::span<GrPixel> pixels) {
    if (!Holds(pixels.size(), width, height)) return;
    // Held until the pixels are read; there is no WithCanvas around this one.
    const auto lock = Lock();
    Read(CanvasOf(drawable), {x, y, width, height}, pixels);
}
