/*
 * Copies rectangles of pixels off the screen and back in two ways. The block functions reach into
 * screen memory through one shared row walker, which clips to the page and copies nothing if the
 * buffer is too small. The area function goes through the window's drawable and keeps the pixels
 * in the record, so a save must come before its restore.
 */
#include "scope/display/screen_blocks.h"

#include <algorithm>

#include "platform/board/display_registers.h"
#include "platform/kit/kit.h"

namespace {

std::size_t PixelCount(GrBox box) { return static_cast<std::size_t>(std::max(box.width, 0)) * std::max(box.height, 0); }

// Calls copy(screen pixels, their place in the buffer) for each row of the block that lies on the overlay page.
template <class Copy>
void ForEachRow(GrBox block, std::size_t bufferSize, Copy copy) {
    const std::span<GrPixel> screen = platform::display::ScreenMemory();
    const int left = std::max(block.x, 0), right = std::min(block.x + block.width, ScreenWidth);
    if (screen.empty() || bufferSize < PixelCount(block) || left >= right) return;
    // Clipping does not shift the buffer: a block at x = -3 and 10 wide copies columns 0 to 6,
    // starting at place 3 of each buffer row.
    for (int y = std::max(block.y, 0); y < std::min(block.y + block.height, ScreenHeight); ++y)
        copy(screen.subspan(y * ScreenWidth + left, right - left), (y - block.y) * block.width + left - block.x);
}

}  // namespace

void Disp_ReadScreenBlock(GrBox block, std::span<GrPixel> buffer) {
    ForEachRow(block, buffer.size(),
               [&](std::span<GrPixel> row, int place) { std::ranges::copy(row, &buffer[place]); });
}

void Disp_WriteScreenBlock(GrBox block, std::span<const GrPixel> buffer) {
    ForEachRow(block, buffer.size(),
               [&](std::span<GrPixel> row, int place) { std::copy_n(&buffer[place], row.size(), row.begin()); });
}

void Disp_TransferArea(AreaTransfer operation, AreaRecord& area) {
    const auto [x, y, width, height] = area.box;
    if (operation == AreaTransfer::Restore) return GrArea(area.window, area.gc, x, y, width, height, area.pixels);
    area.pixels.resize(PixelCount(area.box));
    GrReadArea(area.window, x, y, width, height, area.pixels);
}
