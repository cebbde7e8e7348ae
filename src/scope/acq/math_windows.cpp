// The window geometry of math and FFT traces: of a source described by its length, position and ratio, of a source
// that arrives in time-stamped blocks, and of a math object from its point count.
#include "scope/acq/math_windows.h"

#include <algorithm>
#include <cmath>

#include "base/casts.h"
#include "base/flags.h"
#include "scope/cursor/cursor_geometry.h"
#include "scope/horizontal/horizontal_settings.h"
#include "scope/hw/ratio.h"

namespace {

constexpr int Columns = platform::display::WaveColumns;
constexpr int LastColumn = Columns - 1;
constexpr int Points = WindowPoints;
constexpr int HalfPoints = Points / 2;
constexpr int FractionBits = 10;  // the finer fraction of the ratio, when the 4-bit step is not asked for

// Towards zero; a source far off the window lies beyond any column, and is held at the ends of the range.
int Trunc(double x) { return SaturateCast<int>(std::trunc(x)); }

// Display points as columns of the full window, rounding up.
int Pixels(int points) { return Cursor_PermilleToPixel(WindowKind::Single, points, Rounding::Up); }

Overlap Variant(Overlap overlap) { return static_cast<Overlap>(static_cast<int>(overlap) + 1); }

void SetColumns(WindowGeometry& geometry, int first, int last) {
    geometry.firstPixel = first;
    geometry.lastPixel = last;
}

void SetRatio(WindowGeometry& geometry, float ratio) {
    const Q4 step = Hw_RatioToQ4(ratio);
    geometry.stepWhole = static_cast<std::int32_t>(step.whole);
    geometry.stepSixteenths = static_cast<std::int32_t>(step.sixteenths);
}

// A record at least as wide as the window: the window shows record points a .. a + 999.
Overlap PlaceWideSource(int half, int n, int position, double r, WindowGeometry& g, WindowResult& result, int& k) {
    const int shift = n > Points ? position : 0;
    const int a = (n - Points) / 2 + position;
    const int b = a + Points - 1;
    result.windowFirst = a;
    result.windowLast = b;
    const auto inside = [n](int point) { return point >= 0 && point <= n - 1; };
    const int first = Trunc(half / 2.0 - (HalfPoints - shift) * r);
    const int last = Trunc(half / 2.0 - 1 + (HalfPoints + shift) * r);
    if (inside(a) && inside(b)) {
        g.firstSample = first;
        g.lastSample = last;
        SetColumns(g, 0, LastColumn);
        return Trunc(r * Points) < half ? Overlap::WindowWellInside : Overlap::WindowInside;
    }
    if (inside(b)) {
        k = b + 1;
        g.firstSample = first;
        g.lastSample = Trunc(first + (n > Points ? Points : k) * r - 1);
        SetColumns(g, Columns - Pixels(k), LastColumn);
        return Overlap::WindowOverStart;
    }
    if (inside(a)) {
        k = n - a;
        g.lastSample = last;
        g.firstSample = Trunc(last - (n > Points ? Points : k) * r + 1);
        SetColumns(g, 0, Pixels(k) - 1);
        return Overlap::WindowOverEnd;
    }
    return Overlap::None;
}

// A record narrower than the window: it lies on display points a .. a + n - 1.
Overlap PlaceNarrowSource(int half, int n, int position, double r, WindowGeometry& g, WindowResult& result, int& k) {
    const int a = (Points - n) / 2 - position;
    const int b = a + n - 1;
    result.windowFirst = 0;
    result.windowLast = Points - 1;
    const auto inside = [](int point) { return point >= 0 && point <= Points - 1; };
    const int first = Trunc(half / 2.0 - n * r / 2);
    const int last = Trunc(half / 2.0 - 1 + n * r / 2);
    if (inside(a) && inside(b)) {
        g.firstSample = first;
        g.lastSample = last;
        const int firstColumn = Pixels(a);
        SetColumns(g, firstColumn, firstColumn + Pixels(std::min(b, Points - 1) - std::max(a, 0) + 1) - 1);
        return Overlap::RecordInside;
    }
    if (inside(b)) {
        k = b + 1;
        g.lastSample = last;
        g.firstSample = Trunc(last - k * r + 1);
        SetColumns(g, 0, Pixels(k) - 1);
        return Overlap::RecordOverLeft;
    }
    if (inside(a)) {
        k = Points - a;
        g.firstSample = first;
        g.lastSample = Trunc(first + k * r);
        SetColumns(g, Columns - Pixels(k), LastColumn);
        return Overlap::RecordOverRight;
    }
    return Overlap::None;
}

// A trace drawn from interpolated points is addressed by display point, one a point.
void UsePointIndexes(Overlap overlap, int k, WindowGeometry& g, WindowResult& result) {
    g.stepWhole = 1;
    g.stepSixteenths = 0;
    switch (overlap) {
    case Overlap::None: g.firstSample = g.lastSample = 0; break;
    case Overlap::WindowOverStart:
        g.firstSample = Points - k;
        g.lastSample = Points - 1;
        break;
    case Overlap::WindowOverEnd:
        g.firstSample = 0;
        g.lastSample = k - 1;
        break;
    default:
        g.firstSample = 0;
        g.lastSample = Points - 1;
        SetColumns(g, 0, LastColumn);
    }
    g.firstSample = std::max(g.firstSample, 0);
    g.lastSample = std::min(g.lastSample, Points - 1);
    const int covered = g.firstSample == g.lastSample ? 0 : g.lastSample - g.firstSample + 1;
    result.spanPoints = result.recordSamples = covered;
}

}  // namespace

void Acq_MathSourceWindow(MathWindowContext& context) {
    const MathSourceDesc& source = context.source;
    WindowGeometry& geometry = context.geometry;
    WindowResult& result = context.result;
    const int half = source.length / 2;
    const double r = source.ratio > 0 ? source.ratio : 1;  // a ratio of 0 would place nothing anywhere
    // The display points the record spans, held where the placing's sums stay within an integer: far beyond any
    // window, a record of a vanishing ratio shows its middle samples across the window all the same.
    constexpr int MostSpanPoints = 1 << 28;
    const int n = std::clamp(Trunc(half / r + 0.5), 1, MostSpanPoints);
    geometry = {0, 0, 0, 0, 0, 0};
    result = {};
    int k = 0;
    // A source placed further out than its length and the window's shows nothing wherever it lies: held there, its
    // position cannot overflow the placing.
    const int reach = n + Points;
    const int position = std::clamp(source.position, -reach, reach);
    result.overlap = n >= Points ? PlaceWideSource(half, n, position, r, geometry, result, k)
                                 : PlaceNarrowSource(half, n, position, r, geometry, result, k);
    if (result.overlap == Overlap::None) geometry = {0, 0, 0, 0, 0, 0};
    result.spanPoints = n;
    result.recordSamples = half;
    if (r >= 1) {
        SetRatio(geometry, static_cast<float>(r));
        geometry.firstSample = std::max(geometry.firstSample, 0);
        geometry.lastSample = std::min(geometry.lastSample, half - 1);
    } else {
        UsePointIndexes(result.overlap, k, geometry, result);
    }
    result.dataFirst = geometry.firstSample;
    result.dataLast = geometry.lastSample;
}

void Acq_MathSegmentWindow(MathWindowContext& context, MathWindowObject& object) {
    const MathWindowObject& source = context.segmentSource;
    WindowGeometry& geometry = context.geometry;
    WindowResult& result = context.result;
    result.overlap = Overlap::None;
    if (!source.active) return;
    const bool hasBlock = source.block >= 0 && source.block < static_cast<int>(source.blocks.size());
    const MathBlock block = hasBlock ? source.blocks[static_cast<std::size_t>(source.block)] : MathBlock{};
    const double ts = static_cast<double>(source.samplesPerPoint) * source.sampleInterval;
    const double to = static_cast<double>(object.samplesPerPoint) * object.sampleInterval;
    // Without a time base for either side there is nothing to place.
    double r = ts > 0 && to > 0 ? to / ts : 0;
    if (block.count != 0 && block.count < r) r = block.count;
    const int ri = Trunc(r);

    const double t0 = source.windowStart + block.first * ts;
    const double t1 = t0 + block.count * ts;
    const double w0 = object.windowStart;
    const double w1 = object.windowEnd;
    WindowGeometry g{0, 0, 0, 0, 0, 0};
    int firstPoint = 0, lastPoint = 0;
    Overlap overlap = Overlap::None;
    if (r <= 0 || w0 >= t1 || w1 <= t0) {
        overlap = Overlap::None;
    } else if (w0 <= t0 && w1 >= t1) {  // the window covers the data
        g.firstSample = block.first;
        g.lastSample = block.first + block.count - 1;
        const int d = Trunc((t0 - w0) / to);
        const int e = Trunc(block.count / r);
        firstPoint = d;
        lastPoint = e > 0 ? d + e - 1 : d;
        SetColumns(g, Pixels(d), Pixels(d) + Pixels(e) - 1);
        overlap = Overlap::WindowOverStart;
    } else if (w0 > t0 && w1 > t1) {  // the data start before the window and end inside it
        const int u = Trunc((t1 - w0) / to);
        g.firstSample = ri > 0 ? Trunc((w0 - source.windowStart) / ts) : 0;
        g.lastSample = ri > 0 ? block.first + block.count - 1 : u - 1;
        firstPoint = 0;
        lastPoint = u > 0 ? u - 1 : 0;
        SetColumns(g, 0, Pixels(u) - 1);
        overlap = Overlap::WindowOverEnd;
    } else if (w0 < t0 && w1 < t1) {  // the data start inside the window and end after it
        const int d = Trunc((t0 - w0) / to);
        g.firstSample = ri > 0 ? block.first : std::max(d - 1, 0);
        g.lastSample = ri > 0 ? block.first + Trunc((w1 - t0) / ts) : Points - 1;
        firstPoint = d;
        lastPoint = Points - 1;
        SetColumns(g, Pixels(d), LastColumn);
        overlap = Overlap::RecordInside;
    } else {  // the window lies inside the data
        // The samples under the window, to the nearest sample, as the times are floats; a block of one sample a
        // point that starts at the window shows 0 .. 999.
        g.firstSample = ri > 0 ? Trunc((w0 - source.windowStart) / ts + 0.5) : 0;
        g.lastSample = ri > 0 ? g.firstSample + Trunc(Points * r + 0.5) - 1 : Points - 1;
        firstPoint = 0;
        lastPoint = Points - 1;
        SetColumns(g, 0, LastColumn);
        overlap = Overlap::WindowInside;
    }
    lastPoint = std::max(lastPoint, firstPoint);
    g.lastSample = std::max(g.lastSample, g.firstSample);
    g.lastPixel = std::min(g.lastPixel, LastColumn);
    if (ri > 0) {
        const Q4 step = Hw_RatioToQ4(static_cast<float>(r));
        g.stepWhole = static_cast<std::int32_t>(step.whole);
        const bool fine = (object.flags & static_cast<std::uint32_t>(MathWindowFlag::FineFraction)) != 0;
        g.stepSixteenths = fine ? static_cast<std::int32_t>(step.sixteenths)
                                : Trunc((1 << FractionBits) * r + 0.5) - (ri << FractionBits);
    } else {
        g.stepWhole = 1;
        g.stepSixteenths = 0;
    }
    geometry = g;
    result.dataFirst = firstPoint;
    result.dataLast = lastPoint;
    object.geometryUpdated = true;
    object.ratioUsed = static_cast<float>(r);
    result.overlap = ri == 0 ? Variant(overlap) : overlap;
}

bool Acq_MathWindowGeometry(const MathWindowObject& object, WindowGeometry& geometry) {
    const int n = object.pointCount;
    if (n == 0) return false;
    float r = object.samplesPerPoint > 0 ? object.samplesPerPoint : 1;
    const int start = object.startIndex;
    const int points = Trunc(n / static_cast<double>(r) + 0.5);
    int first = start, last = start + n - 1;
    const bool rightAligned = start != 0;
    // A trace that fills the window would start a column left of it.
    const int firstColumn = rightAligned ? std::max(LastColumn - Pixels(points), 0) : 0;
    const int lastColumn = std::min(rightAligned ? LastColumn : Pixels(points) - 1, LastColumn);
    if ((object.flags & static_cast<std::uint32_t>(MathWindowFlag::RatioApplies)) == 0) {
        r = 1;
        if (rightAligned) {
            last = object.recordLength - 1;
            first = last - points + 1;
        } else {
            first = 0;
            last = points - 1;
        }
    }
    geometry = {.firstSample = first, .lastSample = last, .firstPixel = firstColumn, .lastPixel = lastColumn};
    SetRatio(geometry, r);
    return true;
}
