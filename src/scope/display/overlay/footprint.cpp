/*
 * Makes the pixels that belong under an overlay marker from the window's grid picture, so that
 * writing them over the marker removes it. A box is expanded row by row: each row is clipped to
 * the picture, and the bits that remain become pixels. The result goes straight to the window, or
 * into an AreaRecord that a later restore writes out. Footprint takes the direct way and so
 * remembers places, not pixels.
 */
#include "scope/display/overlay/footprint.h"

#include <algorithm>

#include "scope/display/interface_colours.h"
#include "scope/display/layout.h"
#include "scope/ui/gui.h"

namespace {

constexpr std::ptrdiff_t AlongARow = 1;
constexpr int LastBit = 7;

}  // namespace

void Ovl_ExpandMaskLine(std::span<const std::uint8_t> bits, GridBit first, std::ptrdiff_t stride,
                        std::span<GrPixel> out) {
    const GrPixel clear = ToPixel(SeeThroughColour);
    const auto size = static_cast<std::ptrdiff_t>(bits.size());
    GridBit at = first;
    for (GrPixel& pixel : out) {
        const bool inside = at.byte >= 0 && at.byte < size;
        // Offset 0 is the highest bit of the byte: offset 3 tests 0x10. `inside` comes first, as
        // it keeps the index within the span.
        const bool lit = inside && (bits[static_cast<std::size_t>(at.byte)] & (0x80 >> at.offset)) != 0;
        pixel = lit ? ToPixel(GraticuleColour) : clear;
        if (stride != AlongARow) {
            at.byte += stride;
        } else if (at.offset == LastBit) {
            at = {at.byte + 1, 0};
        } else {
            ++at.offset;
        }
    }
}

void Ovl_ExpandGridRun(const GridImage& grid, int x, int y, std::span<GrPixel> out, GridRun run) {
    if (!grid.usable()) return;
    std::ranges::fill(out, ToPixel(SeeThroughColour));
    const bool along = run == GridRun::Along;
    // The part of the run that lies in the picture: pixels first..last.
    const int from = along ? x : y, limit = along ? grid.width() : grid.height();
    // With x = -3 and room for 10 pixels in a wide picture, first is 3 and last 10: three pixels
    // stay see-through and seven are expanded.
    const int first = std::max(0, -from);
    const int last = std::min(static_cast<int>(out.size()), limit - from);
    // An empty range must end here, or the count given to subspan would wrap. The contains test is
    // still needed for the other coordinate, which has not been clipped.
    if (first >= last || !grid.contains(along ? x + first : x, along ? y : y + first)) return;
    const GridBit start = along ? grid.addressOf(x + first, y) : grid.addressOf(x, y + first);
    Ovl_ExpandMaskLine(grid.bits(), start, along ? AlongARow : -grid.pitch(),
                       out.subspan(static_cast<std::size_t>(first), static_cast<std::size_t>(last - first)));
}

namespace {

// Each side is clamped by itself, as two negative sides would multiply to a positive area.
std::size_t AreaOf(GrBox box) { return static_cast<std::size_t>(std::max(box.width, 0) * std::max(box.height, 0)); }

// `pixels` holds the box's area, row by row.
void ExpandGridInto(const GridImage& grid, GrBox box, std::span<GrPixel> pixels) {
    for (int row = 0; row < box.height; ++row) {
        const auto run = pixels.subspan(static_cast<std::size_t>(row * box.width), static_cast<std::size_t>(box.width));
        Ovl_ExpandGridRun(grid, box.x, box.y + row, run);
    }
}

}  // namespace

std::vector<GrPixel> Ovl_ExpandGrid(const GridImage& grid, GrBox box) {
    std::vector<GrPixel> pixels(AreaOf(box));
    ExpandGridInto(grid, box, pixels);
    return pixels;
}

void Ovl_RestoreGrid(DrawableId window, GrBox box) {
    // Without the usable() test, the untouched initial pixels of the expansion would be painted.
    if (const GridImage* grid = Disp_GridOf(window); grid && grid->usable())
        GrArea(window, Gui_GcCopy, box.x, box.y, box.width, box.height, Ovl_ExpandGrid(*grid, box));
}

void Ovl_CaptureGrid(AreaRecord& block, DrawableId window, GrBox box) {
    const GridImage* grid = Disp_GridOf(window);
    if (!grid || !grid->usable()) return;
    block.window = window;
    block.gc = Gui_GcCopy;
    block.box = box;
    // Pixels left from an earlier capture need no clearing, as each run is filled before its bits
    // are set.
    block.pixels.resize(AreaOf(box));
    ExpandGridInto(*grid, box, block.pixels);
}

void Ovl_ReserveAreaRecord(AreaRecord& block, int width, int height) {
    // Reserving leaves the size alone, so a new record still counts as empty and its restores do
    // nothing until a capture.
    block.pixels.reserve(AreaOf({0, 0, width, height}));
}

void Ovl_RestoreBlock(AreaRecord& block) {
    if (!block.pixels.empty()) Disp_TransferArea(AreaTransfer::Restore, block);
}

void Ovl_RestoreBlockInto(const AreaRecord& block, DrawableId target, GrXy at) {
    if (block.pixels.empty()) return;
    GrArea(target, block.gc, at.x, at.y, block.box.width, block.box.height, block.pixels);
}

void Footprint::add(DrawableId window, GrBox box) {
    const std::pair place{window, box};
    // Only an identical window and box is a duplicate; overlapping boxes are both kept, and
    // erasing them in any order gives the same grid.
    if (box.width > 0 && box.height > 0 && std::ranges::find(places_, place) == places_.end()) places_.push_back(place);
}

void Footprint::erase() {
    for (const auto& [window, box] : places_) Ovl_RestoreGrid(window, box);
    places_.clear();
}
