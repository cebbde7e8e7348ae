// Generates the graticules from their geometry.
#include "scope/display/grid_image.h"

#include <algorithm>
#include <array>

#include "scope/horizontal/horizontal_settings.h"

// Draws the grid pictures pixel by pixel and hands them out by window. The makers start from a
// framed blank and add ticks, dots and lines through helpers that end in GridImage::set, which
// drops pixels outside the picture. GridImageTable builds the graticules, the overview grid and
// the spectrum grids once, on first use, and the lookups return references or pointers into it;
// the trend, histogram and line grids are statics of their own. The FFT uses separate scratch
// copies, which Disp_CutFftLabelGaps refreshes from the table before cutting, so the table's
// pictures keep their lines whole.
GridImage::GridImage(int width, int height)
    : width_(width), height_(height), bits_(static_cast<std::size_t>(pitch() * height)) {}

bool GridImage::at(int x, int y) const {
    if (!contains(x, y)) return false;
    // The bounds test must come first, because addressOf does no checking. At 751 x 401 the pitch
    // is 96 bytes, so (10, 400), on the bottom row, is byte 1 at offset 2, mask 0x20, while (0, 0)
    // is byte 38400.
    const GridBit place = addressOf(x, y);
    return (bits_[static_cast<std::size_t>(place.byte)] & (0x80 >> place.offset)) != 0;
}

void GridImage::set(int x, int y, bool lit) {
    if (!contains(x, y)) return;
    const GridBit place = addressOf(x, y);
    const int bit = 0x80 >> place.offset;
    std::uint8_t& byte = bits_[static_cast<std::size_t>(place.byte)];
    byte = static_cast<std::uint8_t>(lit ? byte | bit : byte & ~bit);
}

namespace {

// One less than each size divides evenly into dot steps: 750 / 50 gives 15 pixels across, 400 / 40
// gives 10 down, and 320 / 40 gives 8 in the lower window.
constexpr int Width = 751;
constexpr int FullHeight = 401;
constexpr int LowerHeight = 321;
constexpr int Columns = 10;
constexpr int Rows = 8;
constexpr int DotsPerDivision = 5;

// Tick lengths count the frame's own pixel.
constexpr int DotTick = 3;
constexpr int DivisionTick = 4;
// Disp_CutFftLabelGaps finds the division lines by this length: five lit pixels at the left edge
// make the byte 0xF8, where a dot tick of three makes 0xE0. Changing it means changing the pattern
// searched for there.
constexpr int LineEndTick = 5;

// The place of mark `index` when `count` equal steps span `size` pixels.
int Place(int index, int count, int size) { return index * (size - 1) / count; }

// Both ends are included, and a step above 1 leaves a dotted line whose phase is set by fromX.
void DrawRow(GridImage& image, int y, int fromX, int toX, int step = 1) {
    for (int x = fromX; x <= toX; x += step) image.set(x, y);
}

void DrawColumn(GridImage& image, int x, int fromY, int toY, int step = 1) {
    for (int y = fromY; y <= toY; y += step) image.set(x, y);
}

// Ticks at the top and bottom edge, at `count` equal steps.
void TickColumns(GridImage& image, int count, int length) {
    // Marks 0 and `count` are left out, since they fall on the frame's own sides.
    for (int i = 1; i < count; ++i) {
        const int x = Place(i, count, image.width());
        DrawColumn(image, x, 0, length - 1);
        DrawColumn(image, x, image.height() - length, image.height() - 1);
    }
}

// Ticks at the left and right edge, at `count` equal steps.
void TickRows(GridImage& image, int count, int length) {
    for (int i = 1; i < count; ++i) {
        const int y = Place(i, count, image.height());
        DrawRow(image, y, 0, length - 1);
        DrawRow(image, y, image.width() - length, image.width() - 1);
    }
}

// A new picture has no pixel lit, so only the outermost rows and columns are set here.
GridImage Framed(int width, int height) {
    GridImage image(width, height);
    for (const int y : {0, height - 1}) DrawRow(image, y, 0, width - 1);
    for (const int x : {0, width - 1}) DrawColumn(image, x, 0, height - 1);
    return image;
}

// The inner lines of `columns` x `rows` divisions, dotted at `dotsX` and `dotsY` steps across the picture.
void DrawDivisionLines(GridImage& image, int columns, int rows, int dotsX, int dotsY) {
    for (int line = 1; line < columns; ++line)
        for (int dot = 1; dot < dotsY; ++dot)
            image.set(Place(line, columns, image.width()), Place(dot, dotsY, image.height()));
    for (int line = 1; line < rows; ++line)
        for (int dot = 1; dot < dotsX; ++dot)
            image.set(Place(dot, dotsX, image.width()), Place(line, rows, image.height()));
}

// The two centre axes, with a short cross tick at every dot.
void DrawCentreAxes(GridImage& image, int dotsX, int dotsY) {
    // The centre agrees with the middle division line, also after truncation: 375 / 2 and Place(5,
    // 10, 376) both give 187.
    const int centreX = (image.width() - 1) / 2;
    const int centreY = (image.height() - 1) / 2;
    for (int dot = 1; dot < dotsX; ++dot) DrawColumn(image, Place(dot, dotsX, image.width()), centreY - 1, centreY + 1);
    for (int dot = 1; dot < dotsY; ++dot) DrawRow(image, Place(dot, dotsY, image.height()), centreX - 1, centreX + 1);
}

// The row count is not kept here because every shape has 8; only the square XY plot has 8 columns
// as well, which makes its divisions 40 x 40 pixels.
struct ShapeGeometry {
    int width;
    int height;
    int columns;
};

// In the order of GridShape.
constexpr std::array<ShapeGeometry, 5> Shapes{{
    {Width, FullHeight, Columns},
    {Width, LowerHeight, Columns},
    {Width, 241, Columns},
    {376, 241, Columns},
    {LowerHeight, LowerHeight, Rows},
}};

GridImage MakeGraticule(const ShapeGeometry& shape, GraticuleType type) {
    const int dotsX = shape.columns * DotsPerDivision;
    const int dotsY = Rows * DotsPerDivision;
    const bool hasLines = type == GraticuleType::Full || type == GraticuleType::Grid;

    GridImage image = Framed(shape.width, shape.height);
    TickColumns(image, dotsX, DotTick);
    TickRows(image, dotsY, DotTick);
    // Every fifth dot mark is also a division mark, so these longer ticks extend the dot ticks
    // already drawn there. The left and right ticks keep the full length for every type, even
    // without lines.
    TickColumns(image, shape.columns, hasLines ? LineEndTick : DivisionTick);
    TickRows(image, Rows, LineEndTick);
    if (hasLines) DrawDivisionLines(image, shape.columns, Rows, dotsX, dotsY);
    if (type == GraticuleType::Full || type == GraticuleType::Cross) DrawCentreAxes(image, dotsX, dotsY);
    return image;
}

GridImage MakeSpectrumGrid(int height) {
    constexpr int DotPitch = 2;
    constexpr int LabelWidth = 64;
    GridImage image = Framed(Width, height);
    for (int line = 1; line < Columns; ++line) DrawColumn(image, Place(line, Columns, Width), 0, height - 1, DotPitch);
    for (int line = 1; line < Rows; ++line)
        DrawRow(image, Place(line, Rows, height), line % 2 == 1 ? LabelWidth : 0, Width - 1, DotPitch);
    return image;
}

GridImage MakeOverviewGrid() {
    constexpr int Height = 80;
    GridImage image = Framed(Width, Height);
    TickColumns(image, 2, DotTick);
    // With 80 rows there is no exact middle row, so the side ticks take row 40, the lower of the
    // two central ones.
    DrawRow(image, Height / 2, 0, DivisionTick - 1);
    DrawRow(image, Height / 2, Width - DivisionTick, Width - 1);
    return image;
}

GridImage MakeTrendGrid() {
    constexpr int DotsX = Columns * DotsPerDivision;
    constexpr int DotsY = Rows * DotsPerDivision;
    GridImage image = Framed(Width, LowerHeight);
    TickColumns(image, DotsX, DotTick);
    TickRows(image, DotsY, DotTick);
    DrawDivisionLines(image, Columns / 2, Rows / 2, DotsX, DotsY);
    return image;
}

GridImage MakeHistogramGrid() {
    constexpr int BaseLineRow = 184;
    constexpr int Margin = 20;
    GridImage image = Framed(Width, LowerHeight);
    // Runs from column 20 to column 730, leaving equal margins on both sides.
    DrawRow(image, BaseLineRow, Margin, Width - 1 - Margin);
    return image;
}

GridImage MakeLineGrid() {
    GridImage image = Framed(Width, LowerHeight);
    TickRows(image, Rows * DotsPerDivision, DotTick);
    // These solid lines lie 40 rows apart and swallow the ticks on their rows; the ticks between
    // them remain.
    for (int line = 1; line < Rows; ++line) DrawRow(image, Place(line, Rows, LowerHeight), 0, Width - 1);
    return image;
}

}  // namespace

namespace {

// The places of the windows in a group of GridImageTable.
enum class WindowPlace : std::uint8_t { Single, Dual, Quad, ZoomOverview, Lower, XyOverview, XyPlot };

// In the order of GridShape.
constexpr std::array<WindowPlace, 5> ShapePlaces{WindowPlace::Single, WindowPlace::Lower, WindowPlace::Dual,
                                                 WindowPlace::Quad, WindowPlace::XyPlot};

// Markers index the same table by raw numbers through Disp_GridImageAt, so the order of
// WindowPlace is part of the interface. The lower window in group 1 is entry 1 x 7 + 4 = 11.
constexpr std::size_t EntryOf(int group, WindowPlace place) {
    return static_cast<std::size_t>(group * GridImageGroupSize + static_cast<int>(place));
}

// The place must be a filled one: the frequency group has null entries for dual, quad and both XY
// places.
const GridImage& Entry(int group, WindowPlace place) { return *GridImageTable()[EntryOf(group, place)]; }

GridImage NotRecoloured(GridImage image) {
    image.markNotRecoloured();
    return image;
}

}  // namespace

const std::array<const GridImage*, GridImageCount>& GridImageTable() {
    // The vector is complete before the table takes addresses into it and does not change
    // afterwards, so the pointers stay valid. Pictures lie shape by shape, with the types in order
    // inside a shape, which is the index the table uses below.
    static const std::vector<GridImage> graticules = [] {
        std::vector<GridImage> all;
        for (const ShapeGeometry& geometry : Shapes)
            for (int t = 0; t < GraticuleTypeCount; ++t)
                all.push_back(NotRecoloured(MakeGraticule(geometry, static_cast<GraticuleType>(t))));
        return all;
    }();
    static const GridImage overview = NotRecoloured(MakeOverviewGrid());
    static const GridImage spectrum = NotRecoloured(MakeSpectrumGrid(FullHeight));
    static const GridImage spectrumLower = NotRecoloured(MakeSpectrumGrid(LowerHeight));
    static const std::array<const GridImage*, GridImageCount> table = [] {
        std::array<const GridImage*, GridImageCount> entries{};
        for (int type = 0; type < GraticuleTypeCount; ++type) {
            for (std::size_t shape = 0; shape < ShapePlaces.size(); ++shape)
                entries[EntryOf(type, ShapePlaces[shape])] =
                    &graticules[shape * GraticuleTypeCount + static_cast<std::size_t>(type)];
            // One overview picture serves all groups, so once it is marked recoloured through any
            // entry, it counts as usable in all of them.
            entries[EntryOf(type, WindowPlace::ZoomOverview)] = &overview;
            entries[EntryOf(type, WindowPlace::XyOverview)] = &overview;
        }
        entries[EntryOf(FrequencyGridGroup, WindowPlace::Single)] = &spectrum;
        entries[EntryOf(FrequencyGridGroup, WindowPlace::ZoomOverview)] = &overview;
        entries[EntryOf(FrequencyGridGroup, WindowPlace::Lower)] = &spectrumLower;
        return entries;
    }();
    return table;
}

const GridImage* Disp_GridImageAt(int group, int place) {
    // The place needs its own upper bound: place 7 of group 0 would otherwise pass as entry 7, the
    // single window of group 1.
    if (group < 0 || place < 0 || place >= GridImageGroupSize) return nullptr;
    const int entry = group * GridImageGroupSize + place;
    return entry < GridImageCount ? GridImageTable()[static_cast<std::size_t>(entry)] : nullptr;
}

const GridImage& GraticuleImage(GridShape shape, GraticuleType type) {
    // The type is checked because it becomes the group number; one past the last would select the
    // frequency group. The shape is not checked and must be a GridShape value.
    if (type < GraticuleType::Full || type > GraticuleType::Frame) type = GraticuleType::Full;
    return Entry(static_cast<int>(type), ShapePlaces[static_cast<std::size_t>(shape)]);
}

const GridImage& OverviewGridImage() { return Entry(0, WindowPlace::ZoomOverview); }
const GridImage& SpectrumGridImage() { return Entry(FrequencyGridGroup, WindowPlace::Single); }
const GridImage& SpectrumSplitGridImage() { return Entry(FrequencyGridGroup, WindowPlace::Lower); }

// This picture and the next two are not in the table and are never marked as awaiting recolouring,
// so usable() holds from the start.
const GridImage& TrendGridImage() {
    static const GridImage image = MakeTrendGrid();
    return image;
}

const GridImage& HistogramGridImage() {
    static const GridImage image = MakeHistogramGrid();
    return image;
}

const GridImage& LineGridImage() {
    static const GridImage image = MakeLineGrid();
    return image;
}

namespace {

GridImage& ScratchOf(GridShape shape) {
    // Both copies are made on the first call, whichever shape is asked for, and hold the uncut
    // full graticule until Disp_CutFftLabelGaps replaces them. Shapes other than Zoom get the main
    // one.
    static GridImage main = GraticuleImage(GridShape::Main, GraticuleType::Full);
    static GridImage zoom = GraticuleImage(GridShape::Zoom, GraticuleType::Full);
    return shape == GridShape::Zoom ? zoom : main;
}

}  // namespace

const GridImage& FftScratchImage(GridShape shape) { return ScratchOf(shape); }

void Disp_CutFftLabelGaps() {
    const GridShape shape = DisplayModeState == DisplayMode::Zoom ? GridShape::Zoom : GridShape::Main;
    GridImage& scratch = ScratchOf(shape);
    // A fresh copy brings in the type in force and restores what an earlier cut cleared. It also
    // takes over the recolouring state that the table's picture has at this moment.
    scratch = GraticuleImage(shape, DisplaySettings.graticuleType);

    // Each division boundary has a five-pixel tick on the left border, a first byte of 0xF8, where its line starts.
    // The scan stops short of the top rows, above the highest division line.
    constexpr std::uint8_t LineStartTick = 0xF8;
    constexpr std::ptrdiff_t GapBytes = 6;  // 48 pixels
    // Rows are 96 bytes, so the highest inner line starts at byte 350 x 96 = 33600 in the main
    // picture and 280 x 96 = 26880 in the zoom one, both inside the scan. The limits also leave
    // room for the bytes cleared after a match.
    const std::ptrdiff_t scanned = shape == GridShape::Zoom ? 30'000 : 37'500;
    const std::span<std::uint8_t> bits = scratch.bits();
    int ticks = 0;
    for (std::ptrdiff_t byte = 0; byte < scanned; ++byte) {
        // The count goes up only on a match, so ticks 1, 3, 5 and 7 from the bottom are cut. In
        // the main picture these are rows 350, 250, 150 and 50 from the top; the centre line is
        // tick 4 and stays whole.
        if (bits[static_cast<std::size_t>(byte)] != LineStartTick || ++ticks % 2 == 0) continue;
        // Clearing starts one byte after the tick, so the tick survives and pixels 8 to 55 go
        // dark; with division lines drawn, that removes the dots at 15, 30 and 45.
        std::fill_n(bits.begin() + byte + 1, GapBytes, std::uint8_t{0});
        byte += GapBytes;
    }
}
