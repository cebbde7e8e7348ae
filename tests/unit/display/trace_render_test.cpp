/*
 * Checks how samples become trace pixels: the scaling to rows, the joining of neighbouring
 * columns, decimation, and the choice of colour. Most tests rasterise into a plain buffer filled
 * with Paper and read single columns back through InkRows, while the colour test goes through the
 * real window and its pixmap. At full size with offset 0, the expected rows follow (sample - 28) *
 * 2, so 28 is row 0 and 128 is row 200.
 */
#include "scope/display/trace_render.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <span>
#include <vector>

#include "platform/kit/kit.h"
#include "scope/math/spectrum_screen.h"
#include "scope/math/spectrum_settings.h"
#include "scope/ui/gui.h"

namespace {

constexpr int Columns = 750;
constexpr int Rows = 401;
constexpr GrPixel Paper = 1;
constexpr GrPixel Ink = 2;
// With one sample a point, 1000 points share the 750 columns, so point 500 falls in column 375.
constexpr WindowGeometry SamplePerPoint{.stepWhole = 1};

std::vector<GrPixel> Render(const std::vector<std::int16_t>& samples, const WindowGeometry& window) {
    std::vector<GrPixel> pixels(Columns * Rows, Paper);
    RasteriseTrace(pixels, RenderTarget::Full, samples, window, 0, Ink);
    return pixels;
}

// Counted from the bottom.
std::vector<int> InkRows(const std::vector<GrPixel>& pixels, int column) {
    std::vector<int> rows;
    // Memory holds the top row first, so row 0 is read from memory row 400; the rows come out in
    // ascending order.
    for (int row = 0; row < Rows; ++row)
        if (pixels[(Rows - 1 - row) * Columns + column] == Ink) rows.push_back(row);
    return rows;
}

TEST(TraceRender, RowsScaleWithTheTargetAndStopAtItsEdges) {
    EXPECT_EQ(Disp_TraceRow(128, 2.0, 0, 401), 200);
    EXPECT_EQ(Disp_TraceRow(128, 1.6, 0, 321), 160);
    EXPECT_EQ(Disp_TraceRow(128, 0.4, -3, 80), 32);
    // Values beyond the target stick to its edge: (255 - 28) * 1.6 is about 363, which becomes
    // 320, the last of 321 rows.
    EXPECT_EQ(Disp_TraceRow(-500, 2.0, 0, 401), 0);
    EXPECT_EQ(Disp_TraceRow(255, 1.6, 0, 321), 320);
}

// The selector names a spectrum trace, whose colour the palette holds at the time of drawing; any other draws nothing.
TEST(TraceRender, TheColourSelectorTakesTheSpectrumTracesPaletteColour) {
    // Static, so the screen memory outlives the test that opened it.
    static std::vector<GrPixel> screen(std::size_t{ScreenWidth} * ScreenHeight * 4);
    GrOpen(screen);
    Gui_CreateWindows();
    const std::span<GrPixel> pixels = Gui_TracePixels(Disp_TracePixmap(RenderTarget::Full));
    ASSERT_EQ(pixels.size(), std::size_t{Columns} * Rows);
    const auto top = [&] { return pixels[(Rows - 1 - 200) * Columns + 10]; };
    const std::vector<std::int16_t> flat(1000, 128);
    const GrColour saved = SpecTracePalette[1];
    struct Case {
        int selector;
        GrColour palette;  // of trace 1
        GrPixel expected;
    };
    // Two colours for the same selector show that the palette is read at each draw.
    // SpectrumTraceCount is one past the last trace, so that case must leave Paper.
    for (const auto& [selector, palette, expected] :
         {Case{SpectrumTraceSelector + 1, Rgb(240, 252, 120), ToPixel(Rgb(240, 252, 120))},
          Case{SpectrumTraceSelector + 1, Rgb(120, 252, 232), ToPixel(Rgb(120, 252, 232))},
          Case{SpectrumTraceSelector + SpectrumTraceCount, Rgb(240, 252, 120), Paper}, Case{1, saved, Paper}}) {
        // Without a fresh fill, ink from the case before would hide that nothing was drawn.
        std::ranges::fill(pixels, Paper);
        SpecTracePalette[1] = palette;
        Disp_RenderTrace(flat, SamplePerPoint, 0, selector, RenderTarget::Full);
        EXPECT_EQ(top(), expected) << selector;
    }
    SpecTracePalette[1] = saved;
}

TEST(TraceRender, FlatTraceIsOnePixelInEachColumn) {
    const auto pixels = Render(std::vector<std::int16_t>(1000, 128), SamplePerPoint);
    for (int column = 0; column < Columns - 1; ++column) ASSERT_EQ(InkRows(pixels, column), std::vector{200}) << column;
}

TEST(TraceRender, StepIsSharedBetweenTwoColumns) {
    std::vector<std::int16_t> samples(1000, 38);
    std::fill_n(samples.begin(), 6, 33);  // points 0..5 fill columns 0..4
    const auto pixels = Render(samples, SamplePerPoint);
    // The rise from row 10 to row 20 is split at its middle: the left column stops at 14 and the
    // right one starts at 15, so no row is inked twice.
    EXPECT_EQ(InkRows(pixels, 4), (std::vector{10, 11, 12, 13, 14}));
    EXPECT_EQ(InkRows(pixels, 5), (std::vector{15, 16, 17, 18, 19, 20}));
}

TEST(TraceRender, NarrowPeakSurvivesDecimation) {
    std::vector<std::int16_t> samples(10'500, 28);
    samples[5255] = 128;  // in point 500 at 10.5 samples a point
    // Point 500 starts at sample 5250, so the peak lies inside it, and the join from row 0 to row
    // 200 inks 201 rows.
    EXPECT_EQ(InkRows(Render(samples, {.stepWhole = 10, .stepSixteenths = 512}), 375).size(), 201u);
}

TEST(TraceRender, EndsWithTheSamplesWhateverTheWindowAsksFor) {
    // A tenth of the wanted samples covers a tenth of the width, which ends the trace at column
    // 75.
    const auto pixels = Render(std::vector<std::int16_t>(1000, 128), WindowGeometry{});  // wants 10,000
    EXPECT_EQ(InkRows(pixels, 75), std::vector{200});
    EXPECT_TRUE(InkRows(pixels, 76).empty());
}

}  // namespace

namespace {

// The marks of each trace start afresh, and only its own cells are written: a second trace leaves the first one's
// pixels as they were.
TEST(TraceRender, ASecondTraceKeepsTheFirstOnesPixels) {
    constexpr WindowGeometry Window{.stepWhole = 1, .firstPixel = 10, .lastPixel = 20};
    std::vector<std::int16_t> step(40, 38);
    step[0] = 33;  // row 10 in column 10, then row 20: the join shares the rise between columns 10 and 11
    std::vector<GrPixel> pixels(Columns * Rows, Paper);
    RasteriseTrace(pixels, RenderTarget::Full, step, Window, 0, Ink);
    EXPECT_EQ(InkRows(pixels, 10), (std::vector{10, 11, 12, 13, 14}));
    EXPECT_EQ(InkRows(pixels, 11), (std::vector{15, 16, 17, 18, 19, 20}));
    EXPECT_TRUE(InkRows(pixels, 9).empty());

    RasteriseTrace(pixels, RenderTarget::Full, std::vector<std::int16_t>(40, 128), Window, 0, Ink);
    // Row 200 stands alone above the old ink; a join to the first trace would have filled rows 21
    // to 199.
    EXPECT_EQ(InkRows(pixels, 11), (std::vector{15, 16, 17, 18, 19, 20, 200}));
    EXPECT_EQ(InkRows(pixels, 15), (std::vector{20, 200}));
}

}  // namespace
