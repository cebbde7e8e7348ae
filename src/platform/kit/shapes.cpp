// Points, lines, rectangles, polygons, ellipses and arcs. The work done is bounded by the size of the drawable,
// however large the figure.
#include <numbers>

#include "platform/kit/objects.h"

using namespace platform::kit;

namespace {

// Far beyond any drawable, and small enough that sums of coordinates cannot overflow.
constexpr int FarAway = 1 << 24;
// Clamping each value before it is added keeps every sum small: two clamped values give at most 2
// * 16,777,216 = 33,554,432, well inside an int.
int Near(int coordinate) { return std::clamp(coordinate, -FarAway, FarAway); }

void DrawLine(Canvas& canvas, GrXy from, GrXy to, GrPixel pixel) {
    WalkLine(from, to, canvas.bounds(), [&](int x, int y) { canvas.plot(x, y, pixel); });
}

void DrawPolyline(Canvas& canvas, std::span<const GrXy> points, GrPixel pixel) {
    for (size_t i = 1; i < points.size(); ++i) DrawLine(canvas, points[i - 1], points[i], pixel);
}

// Where the edges of a closed polygon cross a row, from left to right.
std::vector<double> Crossings(std::span<const GrXy> points, int y) {
    std::vector<double> crossings;
    // Starting from the last point makes the closing edge the first one tested. The list must not
    // be empty; GrFillPoly sees to that.
    GrXy a = points.back();
    for (const GrXy b : points) {
        // An edge owns its upper end but not its lower one: from y 0 to y 10 it crosses rows 0 to
        // 9. A corner shared by two edges is thus not counted twice on the way down, the number of
        // crossings is even, and a level edge never reaches the division by b.y - a.y.
        if ((a.y <= y) != (b.y <= y))
            crossings.push_back(a.x + (double(y) - a.y) * (double(b.x) - a.x) / (double(b.y) - a.y));
        a = b;
    }
    std::ranges::sort(crossings);
    return crossings;
}

struct Ellipse {
    GrXy centre;
    int radiusX, radiusY;

    // The half pixel added to each radius keeps the division away from zero and makes radius 0 a
    // single pixel. With radius 3, dx 3 gives 3 / 3.5 and is inside, dx 4 is outside.
    bool contains(int dx, int dy) const {
        const double x = dx / (radiusX + 0.5), y = dy / (radiusY + 0.5);
        return x * x + y * y <= 1;
    }
    // For a pixel already inside: it is on the edge when the next one outwards, sideways or up and
    // down, is outside.
    bool onEdge(int dx, int dy) const { return !contains(std::abs(dx) + 1, dy) || !contains(dx, std::abs(dy) + 1); }
};

// Draws the pixels of an ellipse for which wanted(ellipse, dx, dy) holds.
template <typename Wanted>
void DrawEllipse(DrawableId drawable, GcId gc, int x, int y, int radiusX, int radiusY, Wanted wanted) {
    if (radiusX < 0 || radiusY < 0) return;
    const Ellipse e{{Near(x), Near(y)}, Near(radiusX), Near(radiusY)};
    WithCanvas(drawable, gc, [&](Canvas& canvas, const Context& context) {
        // Only the part of the ellipse's box that lies on the canvas is scanned, so a huge radius
        // costs no more than the canvas has pixels.
        const GrBox box = Intersection(
            {e.centre.x - e.radiusX, e.centre.y - e.radiusY, 2 * e.radiusX + 1, 2 * e.radiusY + 1}, canvas.bounds());
        for (int row = box.y; row < box.y + box.height; ++row) {
            for (int column = box.x; column < box.x + box.width; ++column) {
                const int dx = column - e.centre.x, dy = row - e.centre.y;
                if (e.contains(dx, dy) && wanted(e, dx, dy)) canvas.plotInside(column, row, context.foreground);
            }
        }
    });
}

// The angle from one direction to another, counter-clockwise on the screen, from 0 up to a full turn.
double Sweep(GrXy from, GrXy to) {
    // Screen rows grow downwards while atan2 expects y to grow upwards, hence the minus signs.
    const double angle = std::atan2(-double(to.y), to.x) - std::atan2(-double(from.y), from.x);
    // Takes off whole turns, also negative ones. From (1, 0) to (0, 1), which is down on the
    // screen, the difference is -pi/2 and the result 3*pi/2.
    return angle - 2 * std::numbers::pi * std::floor(angle / (2 * std::numbers::pi));
}

}  // namespace

void GrPoint(DrawableId drawable, GcId gc, int x, int y) { GrFillRect(drawable, gc, x, y, 1, 1); }

void GrLine(DrawableId drawable, GcId gc, int x1, int y1, int x2, int y2) {
    WithCanvas(drawable, gc, [&](Canvas& canvas, const Context& context) {
        DrawLine(canvas, {x1, y1}, {x2, y2}, context.foreground);
    });
}

void GrRect(DrawableId drawable, GcId gc, int x, int y, int width, int height) {
    if (width <= 0 || height <= 0) return;
    // The last column and row, not the ones after: x 10 and width 5 give right 14.
    const int right = Near(x) + Near(width) - 1, bottom = Near(y) + Near(height) - 1;
    // The first corner is repeated because GrPoly leaves its figure open.
    const GrXy corners[] = {{x, y}, {right, y}, {right, bottom}, {x, bottom}, {x, y}};
    GrPoly(drawable, gc, corners);
}

void GrFillRect(DrawableId drawable, GcId gc, int x, int y, int width, int height) {
    WithCanvas(drawable, gc, [&](Canvas& canvas, const Context& context) {
        canvas.fill({x, y, width, height}, context.foreground);
    });
}

void GrPoly(DrawableId drawable, GcId gc, std::span<const GrXy> points) {
    WithCanvas(drawable, gc,
               [&](Canvas& canvas, const Context& context) { DrawPolyline(canvas, points, context.foreground); });
}

void GrFillPoly(DrawableId drawable, GcId gc, std::span<const GrXy> points) {
    if (points.empty()) return;
    WithCanvas(drawable, gc, [&](Canvas& canvas, const Context& context) {
        const GrBox bounds = canvas.bounds();
        const auto [top, bottom] = std::ranges::minmax(points, {}, &GrXy::y);
        for (int y = std::max(top.y, bounds.y); y <= std::min(bottom.y, bounds.y + bounds.height - 1); ++y) {
            const std::vector<double> crossings = Crossings(points, y);
            // Neighbouring crossings enclose the inside. The triangle (0,0), (10,0), (0,10)
            // crosses row 5 at 0 and 5, so columns 0 to 5 are filled.
            for (size_t i = 0; i + 1 < crossings.size(); i += 2) {
                // Rounding inwards keeps to columns between the crossings. For 3.2 and 3.7 this
                // gives left 4 and right 3, a width of 0.
                const int left = Near(static_cast<int>(std::ceil(crossings[i])));
                const int right = Near(static_cast<int>(std::floor(crossings[i + 1])));
                canvas.fill({left, y, right - left + 1, 1}, context.foreground);
            }
        }
        // The outline adds what the crossings leave out, such as the bottom row: a box from y 0 to
        // y 10 has crossings on rows 0 to 9 only.
        DrawPolyline(canvas, points, context.foreground);
        DrawLine(canvas, points.back(), points.front(), context.foreground);
    });
}

void GrEllipse(DrawableId drawable, GcId gc, int x, int y, int radiusX, int radiusY) {
    DrawEllipse(drawable, gc, x, y, radiusX, radiusY,
                [](const Ellipse& e, int dx, int dy) { return e.onEdge(dx, dy); });
}

void GrFillEllipse(DrawableId drawable, GcId gc, int x, int y, int radiusX, int radiusY) {
    DrawEllipse(drawable, gc, x, y, radiusX, radiusY, [](const Ellipse&, int, int) { return true; });
}

void GrArc(DrawableId drawable, GcId gc, int x, int y, int radiusX, int radiusY, GrXy start, GrXy end,
           GrArcStyle style) {
    const double sweep = Sweep(start, end);
    DrawEllipse(drawable, gc, x, y, radiusX, radiusY, [&](const Ellipse& e, int dx, int dy) {
        // Equal directions mean the whole ellipse, not an empty arc. The centre has no direction,
        // so it is let in by hand. From (1,0) to (0,-1) the sweep is pi/2: pixel (1,-1) at pi/4 is
        // in, (0,1) at 3*pi/2 is not.
        const bool inSector = sweep == 0 || (dx == 0 && dy == 0) || Sweep(start, {dx, dy}) <= sweep;
        return inSector && (style == GrArcStyle::Pie || e.onEdge(dx, dy));
    });
}
