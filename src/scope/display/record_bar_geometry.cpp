// The arithmetic of the record overview bar.
#include "scope/display/record_bar_geometry.h"

#include <algorithm>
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

// At least two pixels of it stay on the bar: a span beyond the left end keeps its last two pixels there, not its
// whole width, which would claim that it reaches into the record.
BarSpan SpanAround(double offset, double width) {
    const int pixels = std::max(Pixels(width), MinWidth);
    const int start = Pixels(Centre - pixels / 2.0 + offset);
    return {std::clamp(start, MinWidth - pixels, RecordBarWidth - 1 - MinWidth), pixels};
}

// Pixels of the bar for one sample of memory, when the record is FullWidth long.
double PixelsPerSample(const RecordBarTerms& terms) { return FullWidth / terms.memoryLength; }

}  // namespace

RecordBarGeometry PlannedBarGeometry(const RecordBarTerms& terms, double ratio) {
    const double samplesPerPoint = ratio * terms.currentFactor;
    return {.band = {},
            .view = SpanAround(0, samplesPerPoint * WindowPoints * PixelsPerSample(terms)),
            .triggerX = Centre - Pixels(terms.position * samplesPerPoint * PixelsPerSample(terms))};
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
                .view = SpanAround(fullPoints * PixelsPerPoint, viewWidth),
                .triggerX = Centre - Pixels(terms.recordPosition * samplesPerPoint * PixelsPerSample(terms))};
    }
    const double bandWidth = terms.memoryLength * PixelsPerPoint / (samplesPerPoint * terms.timeRatio);
    const double windowPoints = terms.currentFactor * shift / terms.fullFactor / terms.timeRatio;
    return {.band = SpanAround(-windowPoints * PixelsPerPoint, bandWidth),
            .view = {},
            .triggerX = Centre - Pixels(terms.position * PixelsPerPoint)};
}

RecordBarGeometry FftBarGeometry(int zoom, double position) {
    return {.band = {}, .view = SpanAround(position * PixelsPerPoint / zoom, double{FullWidth} / zoom)};
}
