// The calls of the kit that reach beyond it: to the board, the clock and the instrument's files.
#include "platform/kit/kit.h"

#include "platform/board/display_registers.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "platform/kit/objects.h"
#include "platform/kit/picture_file.h"

using namespace platform::kit;

bool GrOpen() {
    const std::span<GrPixel> memory = platform::display::ScreenMemory();
    // When there is no memory the kit is left as it was, with the windows of an earlier opening.
    if (!memory.empty()) GrOpen(memory);
    return !memory.empty();
}

void GrDelay(int milliseconds) { platform::Sleep(std::chrono::milliseconds(milliseconds)); }

// Decodes the whole picture to learn its size, so a file with a good header but damaged pixels
// gives nothing, and the call costs about as much as decoding it for drawing.
std::optional<GrXy> GrImageFileSize(std::string_view path) {
    const auto file = platform::ReadFile(path);
    const std::optional<Bitmap> bitmap = file ? DecodePicture(*file) : std::nullopt;
    return bitmap ? std::optional(GrXy{bitmap->width, bitmap->height}) : std::nullopt;
}

void GrDrawPicture(DrawableId drawable, GcId gc, int x, int y, int width, int height, const Bitmap& picture) {
    if (picture.width <= 0 || picture.height <= 0) return;
    const GrBox box{x, y, width > 0 ? width : picture.width, height > 0 ? height : picture.height};
    WithCanvas(drawable, gc, [&](Canvas& canvas, const Context&) {
        // Clipping before the loops keeps the cost to the visible part, however far the picture is
        // stretched.
        const GrBox shown = Intersection(box, canvas.bounds());
        for (int row = shown.y; row < shown.y + shown.height; ++row) {
            // Each target pixel takes one source pixel, without smoothing: 100 picture rows on 50
            // make row 10 read row 20. The quotient stays below picture.height because row - box.y
            // is below box.height.
            const int64_t fromRow = (int64_t{row} - box.y) * picture.height / box.height;
            for (int column = shown.x; column < shown.x + shown.width; ++column) {
                const int64_t fromColumn = (int64_t{column} - box.x) * picture.width / box.width;
                const GrColour colour = picture.pixels[fromRow * picture.width + fromColumn];
                canvas.blend(column, row, ToPixel(colour), static_cast<int>(colour >> 24));
            }
        }
    });
}

bool GrDrawImageFromFile(DrawableId drawable, GcId gc, int x, int y, int width, int height, std::string_view path) {
    const auto file = platform::ReadFile(path);
    const std::optional<Bitmap> bitmap = file ? DecodePicture(*file) : std::nullopt;
    if (!bitmap) return false;
    // The file is read and decoded before GrDrawPicture takes the lock. The result is true even if
    // the drawable is hidden and nothing appears.
    GrDrawPicture(drawable, gc, x, y, width, height, *bitmap);
    return true;
}
