// Each icon is a rounded tile in the application's colour with a small picture of what it does.
#include "scope/script_apps/app_icons.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "platform/kit/picture_file.h"
#include "scope/display/interface_colours.h"

namespace {

using platform::kit::Bitmap;

constexpr GrColour Ink = Rgb(30, 30, 30);
constexpr GrColour Trace = Rgb(255, 230, 60);
constexpr GrColour SecondTrace = Rgb(120, 220, 255);  // a phase, a second line
constexpr GrColour TextLines = Rgb(110, 110, 160);    // the lines of a page
constexpr GrColour Pass = Rgb(60, 200, 80);
constexpr GrColour Fail = Rgb(230, 60, 50);
constexpr GrColour Screen = Rgb(20, 40, 30);
constexpr GrColour Backdrop = Colour::DarkGrey;  // the launcher's panel, behind the corners
constexpr int Corner = 9;
constexpr int Margin = 8;  // between the tile's edge and its picture

class Canvas {
public:
    Canvas() : bitmap_{AppIconWidth, AppIconHeight, std::vector<GrColour>(AppIconWidth * AppIconHeight, Backdrop)} {}

    void point(int x, int y, GrColour colour) {
        if (x >= 0 && y >= 0 && x < bitmap_.width && y < bitmap_.height) bitmap_.pixels[y * bitmap_.width + x] = colour;
    }
    void fill(int x, int y, int width, int height, GrColour colour) {
        for (int row = y; row < y + height; ++row)
            for (int column = x; column < x + width; ++column) point(column, row, colour);
    }
    // A line `thickness` pixels wide.
    void line(double x0, double y0, double x1, double y1, GrColour colour, int thickness = 2) {
        const int steps = std::max(1, static_cast<int>(std::ceil(std::hypot(x1 - x0, y1 - y0) * 2)));
        for (int step = 0; step <= steps; ++step) {
            const double t = static_cast<double>(step) / steps;
            const int x = static_cast<int>(std::lround(x0 + (x1 - x0) * t)) - thickness / 2;
            const int y = static_cast<int>(std::lround(y0 + (y1 - y0) * t)) - thickness / 2;
            fill(x, y, thickness, thickness, colour);
        }
    }
    // Joins the points of f(x) for x across [x0, x1).
    template <class Curve>
    void curve(int x0, int x1, Curve f, GrColour colour, int thickness = 2) {
        for (int x = x0; x + 1 < x1; ++x) line(x, f(x), x + 1, f(x + 1), colour, thickness);
    }
    void disc(int cx, int cy, int radius, GrColour colour) {
        for (int y = -radius; y <= radius; ++y)
            for (int x = -radius; x <= radius; ++x)
                if (x * x + y * y <= radius * radius) point(cx + x, cy + y, colour);
    }
    // The tile: rounded, lighter at the top, with a thin light rim.
    void tile(GrColour colour) {
        for (int y = 0; y < bitmap_.height; ++y) {
            const double shade = 1.25 - 0.5 * y / bitmap_.height;
            const auto scale = [shade](int channel) {
                return static_cast<std::uint8_t>(std::clamp(channel * shade, 0.0, 255.0));
            };
            const GrColour row = Rgb(scale(RedOf(colour)), scale(GreenOf(colour)), scale(BlueOf(colour)));
            for (int x = 0; x < bitmap_.width; ++x)
                if (InsideCorners(x, y, 0)) point(x, y, InsideCorners(x, y, 1) ? row : Rgb(230, 230, 230));
        }
    }
    const Bitmap& bitmap() const { return bitmap_; }

private:
    // Whether (x, y) lies inside the rounded tile shrunk by `inset`.
    bool InsideCorners(int x, int y, int inset) const {
        const int r = Corner - inset;
        const int cx = std::clamp(x, Corner, bitmap_.width - 1 - Corner);
        const int cy = std::clamp(y, Corner, bitmap_.height - 1 - Corner);
        const int dx = x - cx, dy = y - cy;
        return x >= inset && y >= inset && x < bitmap_.width - inset && y < bitmap_.height - inset &&
               dx * dx + dy * dy <= r * r;
    }
    Bitmap bitmap_;
};

constexpr double Pi = std::numbers::pi;
constexpr int Left = Margin, Right = AppIconWidth - Margin, Top = Margin, Bottom = AppIconHeight - Margin;
constexpr int Middle = AppIconHeight / 2;

void Axes(Canvas& canvas) {
    canvas.line(Left, Top, Left, Bottom, Colour::White, 1);
    canvas.line(Left, Bottom, Right, Bottom, Colour::White, 1);
}

double Sine(int x, double cycles, double amplitude) {
    return Middle - amplitude * std::sin(2 * Pi * cycles * (x - Left) / (Right - Left));
}

void GoNoGo(Canvas& canvas) {
    canvas.line(12, 32, 20, 42, Pass, 4);
    canvas.line(20, 42, 35, 18, Pass, 4);
    canvas.line(46, 19, 68, 41, Fail, 4);
    canvas.line(68, 19, 46, 41, Fail, 4);
}

void Voltmeter(Canvas& canvas) {
    canvas.fill(Left, Top, Right - Left, Bottom - Top, Screen);
    const int cx = AppIconWidth / 2, cy = Bottom - 4, radius = 30;
    for (int tick = 0; tick <= 10; ++tick) {
        const double angle = Pi * (0.85 - 0.7 * tick / 10);
        const double inner = tick % 5 == 0 ? radius - 7 : radius - 4;
        canvas.line(cx + inner * std::cos(angle), cy - inner * std::sin(angle), cx + radius * std::cos(angle),
                    cy - radius * std::sin(angle), Colour::White, 1);
    }
    const double needle = Pi * 0.38;
    canvas.line(cx, cy, cx + (radius - 3) * std::cos(needle), cy - (radius - 3) * std::sin(needle), Fail, 2);
    canvas.disc(cx, cy, 3, Colour::White);
}

void DataLog(Canvas& canvas) {
    Axes(canvas);
    const int points[] = {40, 34, 36, 28, 30, 22, 25, 18};
    for (int i = 0; i + 1 < static_cast<int>(std::size(points)); ++i)
        canvas.line(Left + 4 + i * 9, points[i], Left + 4 + (i + 1) * 9, points[i + 1], Trace, 2);
    for (int i = 0; i < static_cast<int>(std::size(points)); ++i)
        canvas.disc(Left + 4 + i * 9, points[i], 2, Colour::White);
}

void DataLogSecond(Canvas& canvas) {
    Axes(canvas);
    const int heights[] = {14, 22, 18, 30, 26, 36};
    for (int i = 0; i < static_cast<int>(std::size(heights)); ++i)
        canvas.fill(Left + 4 + i * 10, Bottom - heights[i], 7, heights[i], i % 2 ? Trace : Colour::White);
}

void Fra(Canvas& canvas) {
    Axes(canvas);
    const auto magnitude = [](int x) { return Top + 6 + 26.0 / (1 + std::exp(-(x - 48) / 5.0)); };
    const auto phase = [](int x) { return Top + 30 - 20.0 / (1 + std::exp(-(x - 48) / 7.0)); };
    canvas.curve(Left + 1, Right, magnitude, Trace);
    canvas.curve(Left + 1, Right, phase, SecondTrace);
}

void DigitalFilter(Canvas& canvas) {
    const auto noisy = [](int x) { return Sine(x, 1.5, 14) + 5 * std::sin(x * 2.3) * std::cos(x * 0.7); };
    canvas.curve(Left, Right, noisy, Rgb(170, 170, 170), 1);
    canvas.curve(
        Left, Right, [](int x) { return Sine(x, 1.5, 14); }, Trace);
}

void Mask(Canvas& canvas) {
    canvas.fill(Left, Top, Right - Left, 6, Fail);
    canvas.fill(Left, Bottom - 6, Right - Left, 6, Fail);
    canvas.fill(Left + 26, Middle - 3, 12, 6, Fail);
    canvas.curve(
        Left, Right, [](int x) { return Sine(x, 1, 13); }, Trace);
}

void Course(Canvas& canvas) {
    const int spine = AppIconWidth / 2;
    canvas.fill(Left + 2, Top + 2, spine - Left - 3, Bottom - Top - 2, Colour::White);
    canvas.fill(spine + 1, Top + 2, Right - spine - 3, Bottom - Top - 2, Colour::White);
    canvas.line(spine, Top, spine, Bottom, Ink, 2);
    for (int row = Top + 8; row < Bottom - 4; row += 6) {
        canvas.line(Left + 6, row, spine - 5, row, TextLines, 1);
        canvas.line(spine + 5, row, Right - 6, row, TextLines, 1);
    }
}

void Impedance(Canvas& canvas) {
    canvas.line(Left, Middle, 24, Middle, Colour::White, 2);
    const int peaks[] = {-9, 9, -9, 9, -9, 9};
    int x = 24;
    double y = Middle;
    for (const int peak : peaks) {
        canvas.line(x, y, x + 5, Middle + peak, Trace, 2);
        x += 5;
        y = Middle + peak;
    }
    canvas.line(x, y, x + 4, Middle, Trace, 2);
    canvas.line(x + 4, Middle, Right, Middle, Colour::White, 2);
    canvas.disc(Left, Middle, 3, Colour::White);
    canvas.disc(Right, Middle, 3, Colour::White);
}

void CanFd(Canvas& canvas) {
    const int high = Middle - 12, low = Middle + 12, rest = Middle;
    // Dominant bits pull the two wires apart; recessive ones let them meet.
    const bool bits[] = {false, true, true, false, true, false, false, true, false, true, true};
    int x = Left;
    for (const bool dominant : bits) {
        const int width = 6;
        canvas.line(x, dominant ? high : rest - 2, x + width, dominant ? high : rest - 2, Trace, 2);
        canvas.line(x, dominant ? low : rest + 2, x + width, dominant ? low : rest + 2, SecondTrace, 2);
        x += width;
    }
}

struct IconArt {
    AppId app;
    GrColour colour;
    void (*draw)(Canvas&);
};

constexpr IconArt Icons[] = {
    {AppId::GoNoGo, Rgb(40, 60, 90), GoNoGo},
    {AppId::Voltmeter, Rgb(70, 70, 80), Voltmeter},
    {AppId::DataLog, Rgb(20, 90, 140), DataLog},
    {AppId::DataLogSecond, Rgb(20, 110, 110), DataLogSecond},
    {AppId::Fra, Rgb(90, 50, 130), Fra},
    {AppId::DigitalFilter, Rgb(30, 100, 60), DigitalFilter},
    {AppId::Mask, Rgb(60, 60, 60), Mask},
    {AppId::Course, Rgb(150, 90, 30), Course},
    {AppId::Impedance, Rgb(120, 40, 60), Impedance},
    {AppId::CanFd, Rgb(30, 60, 120), CanFd},
};

}  // namespace

std::vector<std::uint8_t> App_DefaultIcon(AppId app) {
    const auto art = std::ranges::find(Icons, app, &IconArt::app);
    if (art == std::end(Icons)) return {};
    Canvas canvas;
    canvas.tile(art->colour);
    art->draw(canvas);
    return platform::kit::EncodePng(canvas.bitmap());
}
