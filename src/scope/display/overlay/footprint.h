// Taking a marker away again. The screen is never read back: what belongs under a marker is made anew from the
// window's grid, so it is right even when the graticule changed meanwhile or other markers lay there.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <utility>
#include <vector>

#include "platform/kit/types.h"
#include "scope/display/grid_image.h"
#include "scope/display/screen_blocks.h"

// Along a row to the right, or down a column.
enum class GridRun : std::uint8_t { Along, Down };

// Expands as many grid pixels as `out` holds from the picture bits `bits`, starting at `first`. A stride of 1 walks
// along a row, going on from bit 7 to bit 0 of the next byte; any other stride walks a column, every pixel the same
// bit of the byte `stride` bytes after the previous one (the negative pitch goes down a picture stored bottom-up). A
// set bit gives GraticuleColour, read afresh for every pixel, and a clear bit see-through; so does a byte outside
// `bits`.
void Ovl_ExpandMaskLine(std::span<const std::uint8_t> bits, GridBit first, std::ptrdiff_t stride,
                        std::span<GrPixel> out);
// The run of the grid from (x, y), as many pixels as `out` holds; see-through where it leaves the picture. A grid
// that is not usable yet leaves `out` as it was, and so does every capture and restore below.
void Ovl_ExpandGridRun(const GridImage& grid, int x, int y, std::span<GrPixel> out, GridRun run = GridRun::Along);
// The pixels of `box`, row after row, each row a run of the grid.
std::vector<GrPixel> Ovl_ExpandGrid(const GridImage& grid, GrBox box);

// Puts the bare grid back into a part of a waveform window.
void Ovl_RestoreGrid(DrawableId window, GrBox box);

// The grid that belongs under a part of a window is kept in an area record, to be written back over a marker drawn
// there with the record's context.

// Regenerates the grid of `window` under `box` into the record, to be written back with the copy context. A window
// without a grid leaves the record as it was, so that a later restore writes its previous contents.
void Ovl_CaptureGrid(AreaRecord& block, DrawableId window, GrBox box);
// Gives the block room for a `width` x `height` area once, so that no capture of that size or less needs memory.
void Ovl_ReserveAreaRecord(AreaRecord& block, int width, int height);
// Writes the block back where it was captured, or into another drawable with its top-left corner at `at`.
void Ovl_RestoreBlock(AreaRecord& block);
void Ovl_RestoreBlockInto(const AreaRecord& block, DrawableId target, GrXy at);

// The places that an overlay object has drawn on since it was last erased.
class Footprint {
public:
    void add(DrawableId window, GrBox box);
    void erase();

private:
    std::vector<std::pair<DrawableId, GrBox>> places_;
};
