#include "scope/display/overlay/footprint.h"

#include <algorithm>

#include "scope/display/layout.h"
#include "scope/ui/gui.h"

void Ovl_ExpandMaskLine(const GridImage& grid, int x, int y, GrColour colour, std::span<GrPixel> out, GridRun run) {
    const GrPixel lit = ToPixel(colour), clear = ToPixel(SeeThroughColour);
    const int right = run == GridRun::Along ? 1 : 0;
    for (GrPixel& pixel : out) {
        pixel = grid.at(x, y) ? lit : clear;
        x += right;
        y += 1 - right;
    }
}

std::vector<GrPixel> Ovl_ExpandGrid(const GridImage& grid, GrBox box, GrColour colour) {
    std::vector<GrPixel> pixels(static_cast<std::size_t>(std::max(box.width, 0) * std::max(box.height, 0)));
    for (int row = 0; row < box.height; ++row) {
        const auto run =
            std::span(pixels).subspan(static_cast<std::size_t>(row * box.width), static_cast<std::size_t>(box.width));
        Ovl_ExpandMaskLine(grid, box.x, box.y + row, colour, run);
    }
    return pixels;
}

void Ovl_RestoreGrid(DrawableId window, GrBox box) {
    if (const GridImage* grid = Disp_GridOf(window))
        GrArea(window, Gui_GcCopy, box.x, box.y, box.width, box.height, Ovl_ExpandGrid(*grid, box, GraticuleColour));
}

void Ovl_CaptureGrid(GridBlock& block, DrawableId window, GrBox box) {
    const GridImage* grid = Disp_GridOf(window);
    if (!grid) return;
    block.window = window;
    block.box = box;
    block.pixels = Ovl_ExpandGrid(*grid, box, GraticuleColour);
}

void Ovl_RestoreBlock(const GridBlock& block) { Ovl_RestoreBlockInto(block, block.window, {block.box.x, block.box.y}); }

void Ovl_RestoreBlockInto(const GridBlock& block, DrawableId target, GrXy at) {
    if (block.pixels.empty()) return;
    GrArea(target, Gui_GcCopy, at.x, at.y, block.box.width, block.box.height, block.pixels);
}

void Footprint::add(DrawableId window, GrBox box) {
    const std::pair place{window, box};
    if (box.width > 0 && box.height > 0 && std::ranges::find(places_, place) == places_.end()) places_.push_back(place);
}

void Footprint::erase() {
    for (const auto& [window, box] : places_) Ovl_RestoreGrid(window, box);
    places_.clear();
}
