// The arithmetic of the record overview bar.
#include "scope/display/record_bar_geometry.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>

#include "base/casts.h"

namespace {

constexpr int Centre = RecordBarWidth / 2;
constexpr int FullWidth = BarSpan{}.width;
constexpr int MinWidth = 2;
constexpr double WindowPoints = 1000;
constexpr double PixelsPerPoint = FullWidth / WindowPoints;  // of the window, when it is FullWidth long

// Far more than the bar, and small enough to add up.
int Pixels(double value) { return SaturateCast<std::int16_t>(value); }

// The last start that leaves two pixels on the bar.
constexpr int LastStart = RecordBarWidth - 1 - MinWidth;

// A span of `width` pixels centred on the bar and moved by `offset`. Its start is the centre less half the width, as
// the fixed start of a full span is (75 - 37.5): a view as wide as the band then covers it exactly, whichever basis
// it was computed from.
BarSpan Centred(double offset, double width) {
    const int pixels = std::max(Pixels(width), MinWidth);
    return {Pixels(Centre - pixels / 2.0 + offset), pixels};
}

// A view beyond either end keeps two pixels on the bar. At the left end these are its last two, not its whole width,
// which would claim that the window shows the start of the record.
BarSpan ViewAround(double offset, double width) {
    const BarSpan span = Centred(offset, width);
    return {std::clamp(span.start, MinWidth - span.width, LastStart), span.width};
}

// A band beyond either end shrinks to its two pixels at that end.
BarSpan BandAround(double offset, double width) {
    const BarSpan span = Centred(offset, width);
    if (span.start > LastStart) return {LastStart, MinWidth};
    if (span.start + span.width < MinWidth) return {0, MinWidth};
    return span;
}

// Pixels of the bar for one sample of memory, when the record is FullWidth long.
double PixelsPerSample(const RecordBarTerms& terms) { return FullWidth / terms.memoryLength; }

}  // namespace

RecordBarGeometry PlannedBarGeometry(const RecordBarTerms& terms, double ratio) {
    const double samplesPerPoint = ratio * terms.currentFactor;
    return {.band = {},
            .view = ViewAround(0, samplesPerPoint * WindowPoints * PixelsPerSample(terms)),
            .markX = Centre - Pixels(terms.position * samplesPerPoint * PixelsPerSample(terms))};
}

RecordBarGeometry RecordedBarGeometry(const RecordBarTerms& terms) {
    const double samplesPerPoint = terms.recordFactor * terms.spanValue;
    const double viewWidth = PixelsPerSample(terms) * WindowPoints * (samplesPerPoint * terms.timeRatio);
    // How far the window moved from where the record was taken, in the record's points.
    const double shift = terms.position * terms.timeRatio - terms.recordPosition;
    if (viewWidth < FullWidth) {
        // The same in points of a window that holds the whole memory.
        const auto fullPoints = static_cast<double>(static_cast<std::int64_t>(
            terms.recordFactor / terms.fullFactor * shift * (terms.spanValue / terms.fullRatio)));
        return {.band = {},
                .view = ViewAround(fullPoints * PixelsPerPoint, viewWidth),
                .markX = Centre - Pixels(terms.recordPosition * samplesPerPoint * PixelsPerSample(terms))};
    }
    const double bandWidth = terms.memoryLength * PixelsPerPoint / (samplesPerPoint * terms.timeRatio);
    const double windowPoints = terms.currentFactor * shift / terms.fullFactor / terms.timeRatio;
    return {.band = BandAround(-windowPoints * PixelsPerPoint, bandWidth),
            .view = {},
            .markX = Centre - Pixels(terms.position * PixelsPerPoint)};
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
    return {.band = {}, .view = ViewAround(position * PixelsPerPoint / zoom, double{FullWidth} / zoom)};
}
