// The arithmetic of the record overview bar.
#include "scope/display/record_bar_geometry.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>

#include "base/casts.h"

namespace {

constexpr int Centre = RecordBarWidth / 2;
constexpr int FullWidth = RecordBarGeometry{}.bandWidth;
constexpr int MinWidth = 2;
constexpr double WindowPoints = 1000;
constexpr double PixelsPerPoint = FullWidth / WindowPoints;  // of the window, when it is FullWidth long

// Far more than the bar, and small enough to add up.
int Pixels(double value) { return SaturateCast<std::int16_t>(value); }

// The last start that leaves two pixels on the bar, and the ends that a span may reach.
constexpr int LastStart = RecordBarWidth - 1 - MinWidth;
constexpr int BandLimit = RecordBarWidth - 1;
constexpr int ViewLowest = -1, ViewHighest = RecordBarWidth;

struct Span {
    int start, width;
};

// A span of `width` pixels centred on the bar and moved by `offset`. Its start is the centre less the whole pixels of
// half its width, so an odd width leans right of the centre.
Span Centred(double offset, double width) {
    const int pixels = std::max(Pixels(width), MinWidth);
    return {Pixels(Centre - pixels / 2 + offset), pixels};
}

// A view beyond either end keeps two pixels on the bar. At the left end these are its last two, not its whole width,
// which would claim that the window shows the start of the record.
RecordBarGeometry ViewAround(double offset, double width, RecordBarGeometry geometry = {}) {
    const Span span = Centred(offset, width);
    geometry.viewStart = std::clamp(span.start, MinWidth - span.width, LastStart);
    geometry.viewWidth = span.width;
    geometry.viewEnd = std::clamp(geometry.viewStart + span.width, ViewLowest, ViewHighest);
    return geometry;
}

// A band beyond either end shrinks to its two pixels at that end.
RecordBarGeometry BandAround(double offset, double width, RecordBarGeometry geometry = {}) {
    const Span span = Centred(offset, width);
    geometry.bandWidth = span.width;
    if (span.start > LastStart) {
        geometry.bandStart = LastStart;
        geometry.bandEnd = std::min(LastStart + span.width, BandLimit);
    } else if (span.start + span.width < MinWidth) {
        geometry.bandEnd = MinWidth;
        geometry.bandStart = std::max(MinWidth - span.width, 0);
    } else {
        geometry.bandStart = span.start;
        geometry.bandEnd = span.start + span.width;
    }
    return geometry;
}

// Pixels of the bar for one sample of memory, when the record is FullWidth long.
double PixelsPerSample(const RecordBarTerms& terms) { return FullWidth / terms.memoryLength; }

}  // namespace

RecordBarGeometry PlannedBarGeometry(const RecordBarTerms& terms, double ratio) {
    const double samplesPerPoint = ratio * terms.currentFactor;
    RecordBarGeometry geometry = ViewAround(0, samplesPerPoint * WindowPoints * PixelsPerSample(terms));
    geometry.markX = Centre - Pixels(terms.position * samplesPerPoint * PixelsPerSample(terms));
    return geometry;
}

RecordBarGeometry RecordedBarGeometry(const RecordBarTerms& terms) {
    const double samplesPerPoint = terms.recordFactor * terms.spanValue;
    const double viewWidth = PixelsPerSample(terms) * WindowPoints * (samplesPerPoint * terms.timeRatio);
    // How far the window moved from where the record was taken, in the record's points.
    const double shift = terms.position * terms.timeRatio - terms.recordPosition;
    RecordBarGeometry geometry;
    if (viewWidth < FullWidth) {
        // The same in points of a window that holds the whole memory.
        const auto fullPoints = static_cast<double>(static_cast<std::int64_t>(
            terms.recordFactor / terms.fullFactor * shift * (terms.spanValue / terms.fullRatio)));
        geometry = ViewAround(fullPoints * PixelsPerPoint, viewWidth);
        geometry.markX = Centre - Pixels(terms.recordPosition * samplesPerPoint * PixelsPerSample(terms));
        return geometry;
    }
    const double bandWidth = terms.memoryLength * PixelsPerPoint / (samplesPerPoint * terms.timeRatio);
    const double windowPoints = terms.currentFactor * shift / terms.fullFactor / terms.timeRatio;
    geometry = BandAround(-windowPoints * PixelsPerPoint, bandWidth);
    geometry.markX = Centre - Pixels(terms.position * PixelsPerPoint);
    return geometry;
}

std::optional<int> FftBarZoom(int length, int zoomIndex) {
    constexpr std::array OfZoomLength{1, 2, 5, 10, 20};
    constexpr std::array Of10k{1, 2, 5, 10, 25};
    constexpr std::array OfLong{1, 2, 5, 10, 25, 50, 100, 250};
    constexpr int ZoomLength = 1000, ShortLength = 10'000, LongLength = 100'000;
    if (length == ZoomLength) return ClampedAt(OfZoomLength, zoomIndex);
    if (length == ShortLength) return ClampedAt(Of10k, zoomIndex);
    if (length >= LongLength) return ClampedAt(OfLong, zoomIndex);
    return std::nullopt;
}

RecordBarGeometry FftBarGeometry(int zoom, double position) {
    return ViewAround(position * PixelsPerPoint / zoom, double{FullWidth} / zoom);
}
