#include "scope/apps/sweep/sweep_app_entry.h"

#include <algorithm>
#include <cmath>
#include <functional>

namespace {

constexpr int Margin = 6;
constexpr int PlotLeft = Margin, PlotRight = SweepIconWidth - Margin;
constexpr int PlotTop = Margin, PlotBottom = SweepIconHeight - Margin;

using Canvas = std::vector<std::string>;

Canvas Blank() { return Canvas(SweepIconHeight, std::string(SweepIconWidth, '.')); }

void Set(Canvas& canvas, int x, int y) {
    if (x >= 0 && x < SweepIconWidth && y >= 0 && y < SweepIconHeight) canvas[y][x] = '#';
}

void Frame(Canvas& canvas) {
    for (int x = PlotLeft; x <= PlotRight; ++x) Set(canvas, x, PlotBottom);
    for (int y = PlotTop; y <= PlotBottom; ++y) Set(canvas, PlotLeft, y);
}

// A curve y(u) of u in 0..1, with y in 0 (bottom) .. 1 (top), joined column to column.
void Curve(Canvas& canvas, const std::function<double(double)>& y) {
    int last = -1;
    for (int x = PlotLeft + 1; x <= PlotRight; ++x) {
        const double u = static_cast<double>(x - PlotLeft) / (PlotRight - PlotLeft);
        const int row =
            PlotBottom - 1 - static_cast<int>(std::lround(std::clamp(y(u), 0.0, 1.0) * (PlotBottom - PlotTop - 2)));
        if (last < 0) last = row;
        for (int r = std::min(last, row); r <= std::max(last, row); ++r) Set(canvas, x, r);
        last = row;
    }
}

}  // namespace

std::vector<std::string> Fra_IconRows() {
    Canvas canvas = Blank();
    Frame(canvas);
    // Gain of a low-pass over five decades, and its phase from 0 to -90 degrees.
    constexpr double Decades = 5, CornerAt = 0.45;
    Curve(canvas,
          [](double u) { return 0.9 - 0.5 * std::log10(1 + std::pow(10.0, 2 * Decades * (u - CornerAt))) / Decades; });
    Curve(canvas, [](double u) { return 0.5 - std::atan(std::pow(10.0, Decades * (u - CornerAt))) / 3.5; });
    return canvas;
}

std::vector<std::string> Imp_IconRows() {
    Canvas canvas = Blank();
    Frame(canvas);
    // |Z| of a capacitor falling over the plot, and a resistor's zig-zag under its title row.
    Curve(canvas, [](double u) { return 0.95 - 0.8 * u; });
    constexpr int ZigTop = PlotTop + 4, ZigHeight = 6, ZigLeft = 44, ZigTeeth = 5, ToothWidth = 4;
    for (int tooth = 0; tooth < ZigTeeth * ToothWidth; ++tooth) {
        const int phase = tooth % (2 * ToothWidth);
        const int rise = phase < ToothWidth ? phase : 2 * ToothWidth - phase;
        Set(canvas, ZigLeft + tooth, ZigTop + rise * ZigHeight / ToothWidth);
    }
    return canvas;
}
