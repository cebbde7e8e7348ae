// Turns samples into vertical spans of pixels.
#include "scope/display/trace_render.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "base/casts.h"
#include "scope/display/fft_labels.h"
#include "scope/display/layout.h"
#include "scope/ui/gui.h"

namespace {

constexpr int Columns = platform::display::WaveColumns;

struct TargetScale {
    int rows;
    double rowsPerCode;
};
constexpr std::array<TargetScale, 3> Targets{{{401, 2.0}, {80, 0.4}, {321, 1.6}}};

int RowsOf(RenderTarget target) { return Targets[Index(target)].rows; }

// Rows count from the bottom.
struct Plot {
    std::span<GrPixel> pixels;
    int rows;
    GrPixel colour;

    void mark(int column, int row) const {
        if (column >= 0 && column < Columns) pixels[(rows - 1 - row) * Columns + column] = colour;
    }

    // Up to but without `to`, which the next span starts on.
    void span(int column, int from, int to) const {
        mark(column, from);
        for (int row = from; row != to; row += to < from ? -1 : 1) mark(column, row);
    }

    // Both ends included; the first half of the way lies in the column before.
    void join(int column, int from, int to) const {
        const int count = std::abs(to - from) + 1;
        for (int i = 0; i < count; ++i) mark(i < count / 2 ? column - 1 : column, to < from ? from - i : from + i);
    }
};

}  // namespace

int Disp_TraceRow(int sample, int offset, RenderTarget target) {
    constexpr int BottomCode = 28;
    const double row = (sample - BottomCode) * Targets[Index(target)].rowsPerCode + offset * 2.5;
    return std::clamp(SaturateCast<int>(row), 0, RowsOf(target) - 1);
}

void RasteriseTrace(std::span<GrPixel> pixels, RenderTarget target, std::span<const std::int16_t> samples,
                    const WindowGeometry& window, int offset, GrPixel colour) {
    constexpr int FractionUnit = 1024;
    constexpr int PointsPerThreeColumns = 4;
    const Plot plot{pixels, RowsOf(target), colour};
    auto next = static_cast<std::size_t>(window.firstSample);
    if (next >= samples.size()) return;

    int row = Disp_TraceRow(samples[next], offset, target);
    int fraction = 0;
    bool sameColumn = false;
    for (int point = 1, column = window.firstPixel; column < window.lastPixel; ++point) {
        int count = std::max(window.stepWhole, 1);
        if (fraction += window.stepSixteenths; fraction > FractionUnit) {
            fraction -= FractionUnit;
            ++count;
        }
        for (int i = 0; i < count; ++i) {
            if (next == samples.size()) return;
            const int from = std::exchange(row, Disp_TraceRow(samples[next++], offset, target));
            // The first group joins on to the column before, unless it has none.
            if (i == 0 && !sameColumn && column > 0)
                plot.join(column, from, row);
            else
                plot.span(column, from, row);
        }
        sameColumn = point % PointsPerThreeColumns == 0;
        if (!sameColumn) ++column;
    }
}

DrawableId Disp_TracePixmap(RenderTarget target) {
    if (target == RenderTarget::Overview) return Gui_PixmapWave750x80;
    return target == RenderTarget::Split ? Gui_PixmapWave750x321 : Gui_PixmapWave750x401;
}

void Disp_RenderTrace(std::span<const std::int16_t> samples, const WindowGeometry& window, int offset, GrColour colour,
                      RenderTarget target) {
    static std::vector<GrPixel> pixels(Columns * RowsOf(RenderTarget::Full));

    const DrawableId pixmap = Disp_TracePixmap(target);
    GrReadArea(pixmap, 0, 0, Columns, RowsOf(target), pixels);
    RasteriseTrace(pixels, target, samples, window, offset, ToPixel(colour));
    GrArea(pixmap, Gui_GcCopy, 0, 0, Columns, RowsOf(target), pixels);
}

void Disp_ClearWaveWindows() {
    const std::array twins{std::pair{RenderTarget::Full, MainTraceWindow},
                           std::pair{RenderTarget::Split, ZoomTraceWindow}};
    for (const auto& [target, twin] : twins)
        Gui_FillBox(Disp_TracePixmap(target), SeeThroughColour, {0, 0, Columns, RowsOf(target)});
    Panel_PaintFftScaleLabels();
    for (const auto& [target, twin] : twins)
        GrCopyArea(twin, Gui_GcCopy, 0, 0, Columns, RowsOf(target), Disp_TracePixmap(target), 0, 0);
}
