// Turns samples into vertical spans of pixels.
#include "scope/display/trace_render.h"

#include <algorithm>
#include <array>
#include <cstdlib>

#include "base/casts.h"
#include "scope/display/fft_labels.h"
#include "scope/display/layout.h"
#include "scope/math/spectrum_screen.h"
#include "scope/ui/gui.h"

namespace {

constexpr int Columns = platform::display::WaveColumns;

struct TargetScale {
    int rows;
    double rowsPerCode;
};
constexpr std::array<TargetScale, 3> Targets{{{401, 2.0}, {80, 0.4}, {321, 1.6}}};

int RowsOf(RenderTarget target) { return Targets[Index(target)].rows; }

// The cells that a trace passes through, a column of 401 rows after the other, rows counted from the bottom. A cell
// starts unmarked; marking takes it below the drawn limit once and leaves it there however often it is marked again.
// Kept for the program's life and cleared for each trace.
class MarkBuffer {
public:
    void clear() { cells_.fill(Unmarked); }

    void mark(int column, int row) {
        if (column < 0 || column >= Columns || row < 0 || row >= MaxRows) return;
        std::uint8_t& cell = cells_[static_cast<std::size_t>(column * MaxRows + row)];
        if (cell > MarkStep) cell -= MarkStep;
    }

    bool isMarked(int column, int row) const {
        return cells_[static_cast<std::size_t>(column * MaxRows + row)] <= DrawnLimit;
    }

private:
    static constexpr int MaxRows = 401;
    static constexpr std::uint8_t Unmarked = 63, MarkStep = 60, DrawnLimit = 62;
    std::array<std::uint8_t, static_cast<std::size_t>(Columns) * MaxRows> cells_{};
};

MarkBuffer Marks;

struct Plot {
    MarkBuffer& marks;

    // Up to but without `to`, which the next span starts on.
    void span(int column, int from, int to) const {
        marks.mark(column, from);
        for (int row = from; row != to; row += to < from ? -1 : 1) marks.mark(column, row);
    }

    // Both ends included; the first half of the way lies in the column before.
    void join(int column, int from, int to) const {
        const int count = std::abs(to - from) + 1;
        for (int i = 0; i < count; ++i)
            marks.mark(i < count / 2 ? column - 1 : column, to < from ? from - i : from + i);
    }
};

// Marks the trace's cells: every fourth group of samples shares the column of the group before, so that 1,000 display
// points make 750 columns. The trace ends where the samples do.
void MarkTrace(const Plot& plot, RenderTarget target, std::span<const std::int16_t> samples,
               const WindowGeometry& window, int offset) {
    constexpr int FractionUnit = 1024;
    constexpr int PointsPerThreeColumns = 4;
    auto next = static_cast<std::size_t>(window.firstSample);
    if (next >= samples.size()) return;

    const auto [rows, scale] = Targets[Index(target)];
    const auto rowOf = [&, rows = rows, scale = scale](std::int16_t sample) {
        return Disp_TraceRow(sample, scale, offset, rows);
    };
    int row = rowOf(samples[next]);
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
            const int from = std::exchange(row, rowOf(samples[next++]));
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

}  // namespace

int Disp_TraceRow(int sample, double scale, int offset, int rows) {
    constexpr int BottomCode = 28;
    const double row = (sample - BottomCode) * scale + offset * 2.5;
    return std::clamp(SaturateCast<int>(row), 0, std::max(rows - 1, 0));
}

void RasteriseTrace(std::span<GrPixel> pixels, RenderTarget target, std::span<const std::int16_t> samples,
                    const WindowGeometry& window, int offset, GrPixel colour) {
    Marks.clear();
    MarkTrace({Marks}, target, samples, window, offset);
    // The window's columns of every row, the top row first; the pixels of cells not marked keep what they hold.
    const int rows = RowsOf(target);
    const int last = std::min(window.lastPixel, Columns - 1);
    for (int row = rows - 1; row >= 0; --row)
        for (int column = std::max(window.firstPixel, 0); column <= last; ++column)
            if (Marks.isMarked(column, row))
                pixels[static_cast<std::size_t>((rows - 1 - row) * Columns + column)] = colour;
}

DrawableId Disp_TracePixmap(RenderTarget target) {
    if (target == RenderTarget::Overview) return Gui_PixmapWave750x80;
    return target == RenderTarget::Split ? Gui_PixmapWave750x321 : Gui_PixmapWave750x401;
}

void Disp_RenderTrace(std::span<const std::int16_t> samples, const WindowGeometry& window, int offset,
                      int colourSelector, RenderTarget target) {
    const int trace = colourSelector - SpectrumTraceSelector;
    if (trace < 0 || trace >= SpectrumTraceCount) return;
    // The pixmap's own pixels, written in place: the kit sees them at the next copy of the pixmap.
    const std::span<GrPixel> pixels = Gui_TracePixels(Disp_TracePixmap(target));
    if (pixels.size() < static_cast<std::size_t>(Columns * RowsOf(target))) return;
    RasteriseTrace(pixels, target, samples, window, offset, ToPixel(SpecTracePalette[static_cast<std::size_t>(trace)]));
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
