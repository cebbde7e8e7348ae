// The arithmetic of the record overview bar.
#include "scope/display/record_bar_geometry.h"

#include <algorithm>
#include <cstdint>

#include "base/casts.h"

namespace {

constexpr int Centre = RecordBarWidth / 2;
constexpr int FullWidth = BarSpan{}.width;
constexpr int MinWidth = 2;
constexpr double WindowPoints = 1000;

// Far more than the bar, and small enough to add up.
int Pixels(double value) { return SaturateCast<std::int16_t>(value); }

// At least two pixels of it stay on the bar.
BarSpan SpanAround(double offset, double width) {
    const int pixels = std::max(Pixels(width), MinWidth);
    const int start = Pixels(Centre - pixels / 2.0 + offset);
    return {std::clamp(start, MinWidth - pixels, RecordBarWidth - 1 - MinWidth), pixels};
}

// `points` of a record's own display points, at the scale that makes the record FullWidth long.
double OnRecord(const RecordSpan& record, double points) {
    return points * record.samplesPerPoint * FullWidth / record.samples;
}

// The same at the scale that makes the window FullWidth long.
double OnWindow(double points) { return points * FullWidth / WindowPoints; }

}  // namespace

RecordBarGeometry PlannedBarGeometry(const RecordSpan& plan) {
    return {.band = {},
            .view = SpanAround(0, OnRecord(plan, WindowPoints)),
            .triggerX = Centre - Pixels(OnRecord(plan, plan.position))};
}

RecordBarGeometry RecordedBarGeometry(const RecordSpan& record, double timeRatio, double position) {
    const double viewWidth = OnRecord(record, WindowPoints * timeRatio);
    const double shift = position * timeRatio - record.position;
    if (viewWidth < FullWidth)
        return {.band = {},
                .view = SpanAround(OnRecord(record, shift), viewWidth),
                .triggerX = Centre - Pixels(OnRecord(record, record.position))};
    return {.band = SpanAround(-OnWindow(shift / timeRatio), FullWidth * FullWidth / viewWidth),
            .view = {},
            .triggerX = Centre - Pixels(OnWindow(position))};
}

RecordBarGeometry FftBarGeometry(int zoom, double position) {
    return {.band = {}, .view = SpanAround(OnWindow(position) / zoom, double{FullWidth} / zoom)};
}
