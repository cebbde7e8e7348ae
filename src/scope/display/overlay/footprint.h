// Taking a marker away again. The screen is never read back: what belongs under a marker is made anew from the
// window's grid, so it is right even when the graticule changed meanwhile or other markers lay there.
#pragma once

#include <cstdint>
#include <span>
#include <utility>
#include <vector>

#include "platform/kit/types.h"
#include "scope/display/grid_image.h"

// Along a row to the right, or down a column.
enum class GridRun : std::uint8_t { Along, Down };

// The pixels of a run of the grid from (x, y), as many as `out` holds: the grid in `colour`, and see-through
// everywhere else.
void Ovl_ExpandMaskLine(const GridImage& grid, int x, int y, GrColour colour, std::span<GrPixel> out,
                        GridRun run = GridRun::Along);
// The pixels of `box`, row after row, each row a run of the grid.
std::vector<GrPixel> Ovl_ExpandGrid(const GridImage& grid, GrBox box, GrColour colour);

// Puts the bare grid back into a part of a waveform window.
void Ovl_RestoreGrid(DrawableId window, GrBox box);

// The grid that belongs under a part of a window, kept to be written back over a marker drawn there.
struct GridBlock {
    DrawableId window = DrawableId::None;
    GrBox box{};
    std::vector<GrPixel> pixels;
};

// Regenerates the grid of `window` under `box` into the block. A window without a grid leaves the block as it was,
// so that a later restore writes its previous contents.
void Ovl_CaptureGrid(GridBlock& block, DrawableId window, GrBox box);
// Writes the block back where it was captured, or into another drawable with its top-left corner at `at`.
void Ovl_RestoreBlock(const GridBlock& block);
void Ovl_RestoreBlockInto(const GridBlock& block, DrawableId target, GrXy at);

// The places that an overlay object has drawn on since it was last erased.
class Footprint {
public:
    void add(DrawableId window, GrBox box);
    void erase();

private:
    std::vector<std::pair<DrawableId, GrBox>> places_;
};
