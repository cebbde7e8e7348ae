#include "scope/display/overlay/footprint.h"

#include <algorithm>

#include "scope/display/layout.h"
#include "scope/ui/gui.h"

std::vector<GrPixel> Ovl_ExpandGrid(const GridImage& grid, GrBox box, GrColour colour) {
    const GrPixel lit = ToPixel(colour);
    std::vector<GrPixel> pixels;
    pixels.reserve(static_cast<std::size_t>(box.width * box.height));
    for (int y = box.y; y < box.y + box.height; ++y)
        for (int x = box.x; x < box.x + box.width; ++x)
            pixels.push_back(grid.at(x, y) ? lit : ToPixel(SeeThroughColour));
    return pixels;
}

void Ovl_RestoreGrid(DrawableId window, GrBox box) {
    if (const GridImage* grid = Disp_GridOf(window))
        GrArea(window, Gui_GcCopy, box.x, box.y, box.width, box.height, Ovl_ExpandGrid(*grid, box, GraticuleColour));
}

void Footprint::add(DrawableId window, GrBox box) {
    const std::pair place{window, box};
    if (box.width > 0 && box.height > 0 && std::ranges::find(places_, place) == places_.end()) places_.push_back(place);
}

void Footprint::erase() {
    for (const auto& [window, box] : places_) Ovl_RestoreGrid(window, box);
    places_.clear();
}
