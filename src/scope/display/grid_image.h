// The graticules as 1-bit pictures. The markers read them too, to put back the grid under a marker that moved.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "scope/display/display_settings.h"

// Where a pixel lies in a picture's bits: its byte, and its bit counted from the most significant.
struct GridBit {
    std::ptrdiff_t byte = 0;
    int offset = 0;
};

// Stored as the window kit wants it: bottom row first, leftmost pixel in the highest bit, rows padded to 4 bytes.
class GridImage {
public:
    GridImage(int width, int height);

    int width() const { return width_; }
    int height() const { return height_; }
    int pitch() const { return (width_ + 31) / 32 * 4; }
    std::span<const std::uint8_t> bits() const { return bits_; }
    std::span<std::uint8_t> bits() { return bits_; }

    // Whether (x, y), counted from the top left, is a grid pixel. False outside the picture.
    bool at(int x, int y) const;
    void set(int x, int y, bool lit = true);

    bool contains(int x, int y) const { return x >= 0 && x < width_ && y >= 0 && y < height_; }

    // The pictures of GridImageTable have no colour of their own until the display first draws them in the graticule
    // colour, which clears their transparent colour; until then nothing regenerates grid pixels from them.
    std::uint8_t transparentColour() const { return transparentColour_; }
    bool usable() const { return transparentColour_ == 0; }
    void markRecoloured() const { transparentColour_ = 0; }
    void markNotRecoloured() { transparentColour_ = NotRecoloured; }
    // The place of (x, y), counted from the top left. The next pixel down the screen lies one pitch before it.
    GridBit addressOf(int x, int y) const { return {(height_ - 1 - y) * pitch() + x / 8, x % 8}; }

private:
    static constexpr std::uint8_t NotRecoloured = 1;

    int width_;
    int height_;
    std::vector<std::uint8_t> bits_;
    mutable std::uint8_t transparentColour_ = 0;  // display state, kept beside the picture
};

// The windows that show a graticule of the user's choice.
enum class GridShape : std::uint8_t {
    Main,  // 751 x 401
    Zoom,  // 751 x 321
    Dual,  // 751 x 241
    Quad,  // 376 x 241
    Xy,    // 321 x 321
};

// A type outside the four known ones gives the full graticule.
const GridImage& GraticuleImage(GridShape shape, GraticuleType type);

// Every grid a waveform window can show, seven to a group, in the order of the windows the cursors can be drawn in
// (single, dual, quad, zoom overview, lower, XY overview, XY plot): a group for each graticule type, the entry of a
// window being type x 7 + the window's place. The last group is that of the frequency views: the full spectrum grid
// at the single window's place, the lower one at the lower window's and the overview grid between them; its other
// places are empty. Markers regenerate the grid under them from these pictures.
inline constexpr int GridImageGroupSize = 7;
inline constexpr int GridImageCount = (GraticuleTypeCount + 1) * GridImageGroupSize;
inline constexpr int FrequencyGridGroup = GraticuleTypeCount;
const std::array<const GridImage*, GridImageCount>& GridImageTable();
// The entry of window place `place` (0..6) in `group`; null for an empty entry or one outside the table.
const GridImage* Disp_GridImageAt(int group, int place);

const GridImage& OverviewGridImage();       // 751 x 80
const GridImage& SpectrumGridImage();       // 751 x 401
const GridImage& SpectrumSplitGridImage();  // 751 x 321
const GridImage& TrendGridImage();          // 751 x 321, as are the next two
const GridImage& HistogramGridImage();
const GridImage& LineGridImage();

// The graticules of the main and the zoom window as an FFT shows them, last cut by Disp_CutFftLabelGaps.
const GridImage& FftScratchImage(GridShape shape);

// Copies the graticule of the type in force into the scratch image of the display mode (the zoom window's in the zoom
// mode, the main window's in every other) and clears there the start of every other division line, counted from the
// bottom, where the FFT's level labels go.
void Disp_CutFftLabelGaps();
