#include "scope/acq/placement.h"

#include <algorithm>
#include <cmath>

#include "base/casts.h"
#include "scope/acq/rate_tables.h"
#include "scope/acq/sinx.h"
#include "scope/hw/ratio.h"

namespace {

using std::int64_t;

constexpr int HalfWindow = WindowPoints / 2;
constexpr int FractionUnit = 4096;

// First to last, both included.
struct Range {
    int64_t first = 0;
    int64_t last = 0;

    int64_t size() const { return last - first + 1; }
    Range within(Range other) const { return {std::max(first, other.first), std::min(last, other.last)}; }
};

// The ratios are short decimals. Without this, the error of a float would turn 1 into 0.99999994 and so into 0.
double ToSixDigits(double value) {
    if (!(value > 0)) return 0;
    const double scale = std::pow(10.0, 5 - std::floor(std::log10(value)));
    return std::round(value * scale) / scale;
}

double TimeRatio(const WindowPlan& window, const DisplayRecord& record) {
    const auto time = [](int index) { return NanosecondsPerDivision(std::clamp(index, 0, TimebaseCount - 1)); };
    return static_cast<double>(time(window.timebase)) / static_cast<double>(time(record.timebaseIndex));
}

// Samples of a readout with this step for each display point. A record never shrinks to less than a point.
double ReadRatio(const WindowPlan& window, const DisplayRecord& record, int step) {
    const double ratio =
        ToSixDigits(double{record.samplesPerPoint} * record.preDecimation * TimeRatio(window, record) / step);
    return ratio > 0 ? std::min<double>(ratio, window.readoutLength) : 1;
}

// Display points from the middle of the record to the middle of the window.
int64_t WindowOffset(const WindowPlan& window, const DisplayRecord& record) {
    return window.position - SaturateCast<int64_t>(record.horizontalPosition / TimeRatio(window, record));
}

int PixelsOf(int64_t points) { return static_cast<int>((points * WindowPixels + WindowPoints - 1) / WindowPoints); }

Overlap Classify(Range data, Range window, bool wide, bool roll) {
    const bool overStart = window.first < data.first;
    const bool overEnd = window.last > data.last;
    if (data.within(window).size() < 1) return Overlap::None;
    if (!wide) {
        if (data.first >= window.first && data.last <= window.last) return Overlap::RecordInside;
        return (data.first < window.first) != roll ? Overlap::RecordOverLeft : Overlap::RecordOverRight;
    }
    if (overStart && overEnd) return Overlap::RollDataInside;
    if (overStart) return roll ? Overlap::RollWindowOverStart : Overlap::WindowOverStart;
    if (overEnd) return roll ? Overlap::RollWindowOverEnd : Overlap::WindowOverEnd;
    return Overlap::WindowInside;
}

// `shown` are points of the window.
WindowGeometry GeometryOf(Range shown, Range samples, float ratio) {
    const Q4 step = Hw_RatioToQ4(ratio);
    const int pixels = PixelsOf(shown.size());
    const int firstPixel = std::min(PixelsOf(shown.first), WindowPixels - pixels);
    return {.firstSample = static_cast<std::int32_t>(samples.first),
            .lastSample = static_cast<std::int32_t>(std::max(samples.first, samples.last)),
            .stepWhole = static_cast<std::int32_t>(step.whole),
            .stepSixteenths = static_cast<std::int32_t>(step.sixteenths),
            .firstPixel = firstPixel,
            .lastPixel = firstPixel + pixels - 1};
}

}  // namespace

MemoryPlace Acq_MemoryPlaceOf(const SegmentRecord& readout, int segmentSize) {
    // Readout addresses wrap round the segment; the readout lies within half a segment of the centre.
    std::int64_t first = std::int64_t{readout.readoutStart} - readout.triggerAddress;
    if (segmentSize > 0) {
        if (first > segmentSize / 2) first -= segmentSize;
        if (first < -segmentSize / 2) first += segmentSize;
    }
    return {.first = first, .step = std::max<int>(readout.step, 1)};
}

ReadoutPlacement Acq_PlaceReadout(const WindowPlan& window, const DisplayRecord& record, int heldSamples) {
    const int depth = Acq_ColumnMemoryLength(record.column);
    const bool halved = window.readoutLength < Acq_ColumnReadoutLength(Acq_ColumnForZoom(record.column, false));
    const Decimation decimation =
        Acq_PreDecimation(Acq_ColumnForZoom(record.column, halved), record.timebaseIndex, window.timebase);
    const int step = decimation.factor;
    const double samplesPerPoint = ReadRatio(window, record, step) * step;
    const int length = std::min(window.readoutLength, heldSamples / step);

    // The readout follows the window for as long as it stays within the data; the window may go on from there.
    const int64_t offset = WindowOffset(window, record);
    const auto wanted = SaturateCast<int64_t>(static_cast<double>(offset) * samplesPerPoint);
    const int64_t first =
        std::clamp<int64_t>(wanted + (depth - length * step) / 2, depth - heldSamples, depth - length * step);
    const int64_t centre = first + int64_t{length - window.readoutLength / 2} * step - depth / 2;
    return {.decimationCode = decimation.index,
            .step = step,
            .length = length,
            .first = static_cast<int>(first),
            .overshoot = SaturateCast<int>(offset - std::llround(static_cast<double>(centre) / samplesPerPoint))};
}

void Acq_PlanRecordExpansion(const WindowPlan& window, DisplayRecord& record) {
    if (record.readout.step == 0) return;
    const double ratio = ReadRatio(window, record, record.readout.step);
    record.timeRatio = static_cast<float>(TimeRatio(window, record));
    record.shownRatio = static_cast<float>(ratio);
    record.wholeRatio = static_cast<int>(ratio);
    if (record.wholeRatio >= 1) {
        record.expansion = record.firstExpansion = record.secondExpansion = 1;
        return;
    }

    const Fraction points = Hw_DecimationFraction(record.shownRatio);
    record.shownGrid = {.num = points.numerator, .den = points.denominator};
    record.expansion = static_cast<float>(points.numerator) / static_cast<float>(points.denominator);
    record.firstExpansion = std::min(record.expansion, MaxFirstExpansion);
    record.secondExpansion = record.expansion / record.firstExpansion;
}

void Acq_PlanDisplayWindow(const WindowPlan& window, DisplayRecord& record, int heldSamples) {
    const int step = record.readout.step;
    if (step == 0) return;
    const bool roll = record.layoutCode == AcqLayout::Roll;
    const double ratio = ReadRatio(window, record, step);
    const auto pointsOf = [&](int samples) { return std::max<int64_t>(1, std::llround(samples / step / ratio)); };
    const int depth = Acq_ColumnMemoryLength(record.column);
    const int64_t span = pointsOf(depth);
    const bool wide = roll ? span > WindowPoints : span >= WindowPoints;

    // Points count from the start of a wide record, and otherwise from the start of the window.
    const int64_t windowStart = WindowOffset(window, record) + (span - WindowPoints) / 2;
    const int64_t origin = wide ? 0 : windowStart;
    const Range data{span - pointsOf(heldSamples) - origin, span - 1 - origin};
    const Range visible{windowStart - origin, windowStart - origin + WindowPoints - 1};

    WindowResult& result = record.result;
    result = {.overlap = Classify(data, visible, wide, roll),
              .dataFirst = SaturateCast<int>(data.first),
              .dataLast = SaturateCast<int>(data.last),
              .windowFirst = SaturateCast<int>(visible.first),
              .windowLast = SaturateCast<int>(visible.last),
              .spanPoints = SaturateCast<int>(span),
              .recordSamples = depth / step,
              .overshoot = result.overshoot};
    if (result.overlap == Overlap::WindowInside && ratio * WindowPoints < window.readoutLength) {
        result.overlap = Overlap::WindowWellInside;
    }
    if (result.overlap == Overlap::None) {
        record.window = {0, 0, 1, 0, 0, 0};
        return;
    }

    const Range covered = data.within(visible);
    const Range shown{covered.first - visible.first, covered.last - visible.first};
    if (record.wholeRatio == 0) {
        record.window = GeometryOf(shown, shown, 1);
        result.dataFirst = static_cast<int>(shown.first);
        result.dataLast = static_cast<int>(shown.last);
        result.spanPoints = result.recordSamples = static_cast<int>(shown.size());
        return;
    }
    const Range held{window.readoutLength - record.readout.length, window.readoutLength - 1};
    const auto sampleAt = [&](int64_t point) {
        const double fromMiddle = static_cast<double>(point - HalfWindow + result.overshoot) * ratio;
        return std::clamp(window.readoutLength / 2 + SaturateCast<int64_t>(fromMiddle), held.first, held.last + 1);
    };
    // Where the data end inside the window they are shown to their last sample, whatever the rounding of the points.
    const Range samples{covered.first == data.first ? held.first : std::min(sampleAt(shown.first), held.last),
                        covered.last == data.last ? held.last : sampleAt(shown.last + 1) - 1};
    record.window = GeometryOf(shown, samples, record.shownRatio);
}

RecordView Acq_ViewOfRecord(const DisplayRecord& record) {
    const WindowGeometry& window = record.window;
    RecordView view{.samplesPerPoint = record.shownRatio, .samplesPerDiv = PointsPerDivision * record.shownRatio};
    if (window.lastSample == 0 && window.lastPixel == 0) return view;

    const float samplesPerPoint = std::max(record.shownRatio, 1.0f);
    const int samples = window.lastSample - window.firstSample + 1;
    view.points =
        std::clamp(static_cast<int>(std::lround(static_cast<float>(samples) / samplesPerPoint)), 1, WindowPoints);
    view.firstPoint = window.lastPixel == WindowPixels - 1
                          ? WindowPoints - view.points
                          : std::min(window.firstPixel * WindowPoints / WindowPixels, WindowPoints - view.points);
    view.start = window.firstSample;
    view.span = samples;
    return view;
}

bool Acq_InterpolateWindow(std::span<const Code> samples, Code fill, int shift, int fraction, InterpolationGrid& grid,
                           std::span<Code> points) {
    const int64_t num = grid.num;
    const int64_t den = grid.den;
    // The display point of the middle sample, then its distance from the first point in 1/num of a sample.
    const int64_t fractionPoints = (num * fraction + den * FractionUnit / 2) / (den * FractionUnit);
    const int64_t distance = (fractionPoints - shift + HalfWindow - 1) * den;
    const int64_t phase = (distance % num + num) % num;
    const int64_t firstSample = std::ssize(samples) / 2 - 1 - (distance - phase) / num;

    std::array<Code, WindowPoints + 2 * SinxTaps> scratch;
    // The samples that the window's points lie between, and the filter's taps on either side of them.
    const auto length = static_cast<int>(WindowPoints * std::min(den, num) / num + SinxTaps);
    const auto source =
        Acq_PrepareInterpolatedRange(samples, scratch, SaturateCast<int>(firstSample - SinxLead), length, fill);
    if (source.empty()) return false;
    grid.phase = static_cast<int>(phase);
    Acq_InterpolateSinxStep(source, points.first(WindowPoints), grid.phase, grid.num, grid.den);
    return true;
}
