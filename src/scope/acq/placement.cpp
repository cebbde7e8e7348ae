#include "scope/acq/placement.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>

#include "base/casts.h"
#include "scope/acq/rate_tables.h"
#include "scope/acq/redisplay.h"
#include "scope/acq/sample_ops.h"
#include "scope/acq/sinx.h"
#include "scope/horizontal/sampling_plan.h"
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

float TimePerDivision(int index) {
    return static_cast<float>(NanosecondsPerDivision(std::clamp(index, 0, TimebaseCount - 1)));
}

float TimeRatio(const WindowPlan& window, const DisplayRecord& record) {
    return TimePerDivision(window.state.timebase) / TimePerDivision(record.timebaseIndex);
}

// Samples of a readout with this step for each display point, in single precision as the record keeps its ratios: as
// many as a readout holds at most, since more could not be read for one point. A record without a ratio is taken as
// one sample a point. `leastPerPoint` is the fewest samples a point that the record is taken to have been acquired
// with.
float ReadRatio(const WindowPlan& window, const DisplayRecord& record, int step, float leastPerPoint = 0) {
    const float acquired = std::max(record.samplesPerPoint, leastPerPoint);
    const float ratio = static_cast<float>(record.preDecimation) * acquired * TimePerDivision(window.state.timebase) /
                        (static_cast<float>(step) * TimePerDivision(record.timebaseIndex));
    return ratio > 0 ? std::min(ratio, static_cast<float>(window.readoutLength)) : 1;
}

// Display points from the middle of the record to the middle of the window.
int64_t WindowOffset(const WindowPlan& window, const DisplayRecord& record) {
    return window.state.position - SaturateCast<int64_t>(record.horizontalPosition / TimeRatio(window, record));
}

int64_t Trunc(double value) { return SaturateCast<int64_t>(value); }

// The pixels of `points` display points, rounded up.
int PixelsOf(int64_t points) { return static_cast<int>((points * WindowPixels + WindowPoints - 1) / WindowPoints); }

constexpr int LastPixel = WindowPixels - 1;
constexpr int LastPoint = WindowPoints - 1;

// What a window shows of a record: its class, the samples of the readout (before they are held to the samples read)
// and the pixels that they take. `shown` counts the display points of the window that the data cover.
struct ShownPart {
    Overlap overlap = Overlap::None;
    float firstSample = 0;
    float lastSample = 0;
    int firstPixel = 0;
    int lastPixel = 0;
    int64_t shown = 0;
};

// The window and the record on one axis: that of the record span when it is wide, that of the window when not.
struct Axes {
    Range data;
    Range window;
};

// A readout of `length` samples at `ratio` samples a point, whose middle lies `overshoot` display points before the
// middle of the window. Where the readout could follow the window, that is the part of the window beyond the data;
// a record no wider than the window is read whole, and its middle is then the middle of the record.
struct Readout {
    float length;
    float ratio;
    int overshoot;

    // The sample at the start of a point of the window.
    float at(int64_t point) const {
        return length / 2 + static_cast<float>(point - HalfWindowPoints + overshoot) * ratio;
    }
    // The first and last samples of the window.
    float windowFirst() const { return at(0); }
    float windowLast() const { return at(WindowPoints) - 1; }
    float samplesOf(int64_t points) const { return static_cast<float>(points) * ratio; }
};

bool IsWithin(int64_t point, int64_t first, int64_t last) { return point >= first && point <= last; }

// A record of 1000 points or more: the window lies within it, or hangs over one of its ends. The samples shown run
// from one edge of the window for a window's width, and the data end where they end. A record of exactly 1000 points
// is no exception: were only as many samples taken as the record covers points, from the window's first sample on,
// the samples of the window's first points would be drawn over the pixels of its last ones.
ShownPart WideRecordPart(const Axes& axes, const Readout& readout) {
    const int64_t span = axes.data.last + 1;
    const auto [start, end] = axes.window;
    const bool startIn = IsWithin(start, 0, span - 1);
    const bool endIn = IsWithin(end, 0, span - 1);
    const float windowSamples = readout.samplesOf(WindowPoints);
    if (startIn && endIn) {
        return {Overlap::WindowInside, readout.windowFirst(), readout.windowLast(), 0, LastPixel, WindowPoints};
    }
    if (endIn) {
        const int64_t shown = end + 1;
        const float first = readout.windowFirst();
        const float last = first + windowSamples - 1;
        return {Overlap::WindowOverStart, first, last, WindowPixels - PixelsOf(shown), LastPixel, shown};
    }
    if (startIn) {
        const int64_t shown = span - start;
        const float last = readout.windowLast();
        const float first = last - windowSamples + 1;
        return {Overlap::WindowOverEnd, first, last, 0, PixelsOf(shown) - 1, shown};
    }
    return {};
}

// A record of fewer than 1000 points: it lies within the window, or hangs over one of its ends.
ShownPart NarrowRecordPart(const Axes& axes, const Readout& readout) {
    const auto [start, end] = axes.data;
    const int64_t span = end - start + 1;
    const float first = readout.at(start);
    const float last = readout.at(end + 1) - 1;
    if (IsWithin(start, 0, LastPoint) && IsWithin(end, 0, LastPoint)) {
        const int firstPixel = PixelsOf(start);
        return {Overlap::RecordInside, first, last, firstPixel, firstPixel + PixelsOf(span) - 1, span};
    }
    if (IsWithin(end, 0, LastPoint)) {
        const int64_t shown = end + 1;
        const float from = last - readout.samplesOf(shown) + 1;
        return {Overlap::RecordOverLeft, from, last, 0, PixelsOf(shown) - 1, shown};
    }
    if (IsWithin(start, 0, LastPoint)) {
        // Up to the sample at the window's right edge, so that the trace reaches it.
        const int64_t shown = WindowPoints - start;
        const float to = first + readout.samplesOf(shown);
        return {Overlap::RecordOverRight, first, to, WindowPixels - PixelsOf(shown), LastPixel, shown};
    }
    return {};
}

// The display points that a record shown through them covers.
Range ShownPoints(const ShownPart& part) {
    switch (part.overlap) {
    case Overlap::None: return {0, 0};
    case Overlap::WindowOverEnd: return {0, part.shown - 1};
    case Overlap::WindowOverStart: return {WindowPoints - part.shown, LastPoint};
    default: return {0, LastPoint};
    }
}

// A sparse record is shown through its interpolated display points, which take the place of the samples.
void ShowThroughPoints(ShownPart part, DisplayRecord& record) {
    const Range points = ShownPoints(part);
    if (part.overlap != Overlap::WindowOverStart && part.overlap != Overlap::WindowOverEnd) {
        part.firstPixel = 0;
        part.lastPixel = part.overlap == Overlap::None ? 0 : LastPixel;
    }
    record.window = {.firstSample = static_cast<std::int32_t>(points.first),
                     .lastSample = static_cast<std::int32_t>(points.last),
                     .stepWhole = 1,
                     .stepSixteenths = 0,
                     .firstPixel = part.firstPixel,
                     .lastPixel = part.lastPixel};
    WindowResult& result = record.result;
    result.dataFirst = static_cast<int>(points.first);
    result.dataLast = static_cast<int>(points.last);
    result.spanPoints = result.recordSamples = points.last == points.first ? 0 : static_cast<int>(points.size());
}

// A window that misses the record shows its first sample at its first pixel, which draws nothing.
WindowGeometry NothingShown(Q4 step) {
    return {.firstSample = 0,
            .lastSample = 0,
            .stepWhole = static_cast<std::int32_t>(step.whole),
            .stepSixteenths = static_cast<std::int32_t>(step.sixteenths),
            .firstPixel = 0,
            .lastPixel = 0};
}

// A record shown through whole samples: the samples from the first to the last that the window shows, at least the
// first of the record and at most its last. `length` is the record's held length on the stream in force, else a
// readout's; the samples read lie at the end of the readout, after a cleared head, and no sample of that head is shown.
void ShowSamples(const ShownPart& part, int readoutLength, int length, DisplayRecord& record) {
    const Q4 step = Hw_RatioToQ4(record.shownRatio);
    if (part.overlap == Overlap::None) {
        record.window = NothingShown(step);
        return;
    }
    const int64_t head = readoutLength - length;
    const Range held{readoutLength - record.readout.length, readoutLength - 1};
    const int64_t first = std::max(head + std::max<int64_t>(Trunc(part.firstSample), 0), held.first);
    // A last sample before the record is kept as it is, and not taken for one past its end.
    const int64_t last = std::min(head + std::min<int64_t>(Trunc(part.lastSample), length - 1), held.last);
    record.window = {.firstSample = static_cast<std::int32_t>(first),
                     .lastSample = static_cast<std::int32_t>(std::max(first, last)),
                     .stepWhole = static_cast<std::int32_t>(step.whole),
                     .stepSixteenths = static_cast<std::int32_t>(step.sixteenths),
                     .firstPixel = part.firstPixel,
                     .lastPixel = part.lastPixel};
}

// A roll record fills from the end of its span, so that its data may start inside the window.
Overlap ClassifyRoll(Range data, Range window, bool wide) {
    const bool overStart = window.first < data.first;
    const bool overEnd = window.last > data.last;
    if (data.within(window).size() < 1) return Overlap::None;
    if (!wide) {
        if (data.first >= window.first && data.last <= window.last) return Overlap::RecordInside;
        return data.first < window.first ? Overlap::RecordOverRight : Overlap::RecordOverLeft;
    }
    if (overStart && overEnd) return Overlap::RollDataInside;
    if (overStart) return Overlap::RollWindowOverStart;
    if (overEnd) return Overlap::RollWindowOverEnd;
    return Overlap::WindowInside;
}

// The display points of a roll record shown through them: those that its data cover where the window hangs over
// them, and otherwise the whole window.
Range RollPointsShown(Overlap overlap, Range covered) {
    switch (overlap) {
    case Overlap::RollDataInside:
    case Overlap::RollWindowOverEnd:
    case Overlap::RollWindowOverStart: return covered;
    default: return {0, LastPoint};
    }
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

// The decimation at which a window reads a stored record.
Decimation ReadDecimation(const WindowPlan& window, const DisplayRecord& record) {
    const bool halved = window.readoutLength < Acq_ColumnReadoutLength(Acq_ColumnForZoom(record.column, false));
    return Acq_PreDecimation(Acq_ColumnForZoom(record.column, halved), record.timebaseIndex, window.state.timebase);
}

// A roll record and a window on one axis, in display points at `ratio` samples of `step` a point. The data fill the
// end of the record's span. A wide record is counted from the start of its span; one no wider than the window sits
// in the middle of it and is counted from the start of the window.
struct RollAxes {
    bool wide = false;
    int64_t span = 0;        // points of the whole record
    int64_t dataPoints = 0;  // of them, those of the data
    Range data;
    Range window;
};

RollAxes RollAxesOf(const WindowPlan& window, const DisplayRecord& record, int heldSamples, int step, float ratio) {
    // The span counts the whole points of the record; its data take at least one, rounded to the nearest.
    const int64_t span = Trunc(Acq_ColumnMemoryLength(record.column) / step / ratio);
    const int64_t dataPoints = std::max<int64_t>(1, std::llround(heldSamples / step / ratio));
    const bool wide = span > WindowPoints;
    const int64_t windowStart = WindowOffset(window, record) + (span - WindowPoints) / 2;
    const int64_t origin = wide ? 0 : windowStart;
    return {.wide = wide,
            .span = span,
            .dataPoints = dataPoints,
            .data = {span - dataPoints - origin, span - 1 - origin},
            .window = {windowStart - origin, windowStart - origin + LastPoint}};
}

// The pixels of `points` display points, rounded down.
int64_t PixelsDown(int64_t points) { return points * WindowPixels / WindowPoints; }

// The samples and pixels of a roll record whose readout holds `readLength` samples at its end, as its placement read
// them for the window. Where the data start inside the window they are shown from their first sample read, and where
// they end inside it up to its last.
WindowGeometry RollSamplesShown(Overlap overlap, const RollAxes& axes, int readoutLength, int readLength, float ratio) {
    const auto [dataFirst, dataLast] = axes.data;
    const auto [windowFirst, windowLast] = axes.window;
    const auto samplesOf = [ratio](int64_t points) { return Trunc(static_cast<float>(points) * ratio); };
    const int64_t lastOfReadout = readoutLength - 1;
    const int64_t firstRead = readoutLength - readLength;
    const int64_t startPixel = PixelsDown(dataFirst - windowFirst);
    const int64_t endPixel = WindowPixels - PixelsDown(windowLast - dataLast) - 1;
    const float middle = readoutLength / 2;
    const float halfWindow = HalfWindowPoints * ratio;
    struct {
        int64_t firstSample, lastSample, firstPixel, lastPixel;
    } shown{0, lastOfReadout, 0, LastPixel};
    switch (overlap) {
    case Overlap::WindowInside:
    case Overlap::WindowWellInside:
        shown.firstSample = Trunc(middle - halfWindow);
        shown.lastSample = Trunc(middle - 1 + halfWindow);
        break;
    case Overlap::RollWindowOverEnd:
        shown.lastPixel = endPixel;
        shown.firstSample = readoutLength - samplesOf(dataLast - windowFirst + 1);
        break;
    case Overlap::RollWindowOverStartWhole:
        shown.lastSample = lastOfReadout - samplesOf(dataLast - windowLast);
        [[fallthrough]];
    case Overlap::RollWindowOverStart:
        shown.firstPixel = startPixel;
        shown.firstSample = firstRead;
        break;
    case Overlap::RollDataInside:
        shown.firstPixel = startPixel;
        shown.lastPixel = endPixel;
        shown.firstSample = readoutLength - samplesOf(dataLast - dataFirst + 1);
        break;
    case Overlap::RecordInside:
        shown.firstPixel = startPixel;
        shown.lastPixel = PixelsDown(dataFirst - windowFirst + axes.data.size());
        shown.firstSample = firstRead;
        break;
    case Overlap::RecordOverLeftWhole:
        shown.lastSample = Trunc(static_cast<float>(lastOfReadout) - static_cast<float>(dataLast - windowLast) * ratio);
        [[fallthrough]];
    case Overlap::RecordOverLeft:
        shown.firstPixel = startPixel;
        shown.firstSample = firstRead;
        break;
    case Overlap::RecordOverRight:
        shown.lastPixel = endPixel;
        shown.firstSample =
            Trunc(static_cast<float>(lastOfReadout) - static_cast<float>(dataLast - windowFirst + 1) * ratio + 1);
        break;
    default: shown = {0, 0, 0, 0};
    }
    return {.firstSample = static_cast<std::int32_t>(std::max<int64_t>(shown.firstSample, 0)),
            .lastSample = static_cast<std::int32_t>(std::max<int64_t>(shown.lastSample, 0)),
            .firstPixel = static_cast<std::int32_t>(std::min<int64_t>(shown.firstPixel, LastPixel)),
            .lastPixel = static_cast<std::int32_t>(std::min<int64_t>(shown.lastPixel, LastPixel))};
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

std::int64_t Acq_ClampFractionalOffset(std::int64_t& offset, int num, int den, int readoutLength,
                                       std::int64_t recordLength, std::int64_t emptyTail, std::int64_t& length) {
    const auto pointsOf = [num, den](int64_t samples) { return samples * num / den; };
    const int64_t centredFirst = (recordLength - readoutLength) / 2;
    const int64_t centredLast = centredFirst + readoutLength - 1;
    const int64_t lastData = recordLength - emptyTail - 1;
    // Samples by which a readout in the middle runs past the data towards their start; 0 or less where it does not.
    const int64_t beyondData = centredLast - lastData;
    int64_t points = offset;
    std::optional<int64_t> cut;
    const auto moveTo = [&](int64_t limit) {
        cut = points - limit;
        points = limit;
    };
    length = readoutLength;
    if (points > 0) {
        if (points > pointsOf(centredFirst)) moveTo(pointsOf(centredFirst));
    } else if (beyondData < 1) {
        if (points < pointsOf(beyondData)) moveTo(pointsOf(beyondData));
    } else if (lastData < readoutLength - 1) {
        // Fewer data than a readout: all of them are read.
        length = recordLength - emptyTail;
        if (readoutLength < recordLength) {
            const int64_t limit = pointsOf(centredFirst);
            cut = points - limit + int64_t{num} * (readoutLength - lastData - 1) / den;
            points = limit;
        }
    } else {
        moveTo(pointsOf(beyondData));
    }
    const int64_t product = points * den;
    offset = cut ? *cut : product % num;
    return product / num;
}

namespace {

// Display points from the middle of a readout of `length` samples at its end, starting `first` samples into the
// record, to the middle of the window.
int OvershootOf(const WindowPlan& window, const DisplayRecord& record, int64_t first, int length, int step,
                float samplesPerPoint) {
    const int depth = Acq_ColumnMemoryLength(record.column);
    const int64_t centre = first + int64_t{length - window.readoutLength / 2} * step - depth / 2;
    return SaturateCast<int>(WindowOffset(window, record) - std::llround(static_cast<float>(centre) / samplesPerPoint));
}

// A readout within the held data: it never takes samples that were not taken with the record.
int64_t WithinHeldData(int64_t first, int length, int step, int depth, int heldSamples) {
    return std::clamp<int64_t>(first, depth - heldSamples, depth - int64_t{length} * step);
}

// A roll record shown through fewer samples than points: the readout lies in the middle of the record, moved towards
// the window as far as the data go, and takes all of the data where they are shorter than a readout.
ReadoutPlacement PlaceSparseRoll(const WindowPlan& window, const DisplayRecord& record, int heldSamples,
                                 Decimation decimation, float ratio) {
    const int step = decimation.factor;
    const int depth = Acq_ColumnMemoryLength(record.column);
    const Fraction points = Hw_DecimationFraction(static_cast<float>(ratio));
    const int64_t recordLength = depth / step;
    const int64_t emptyTail = (depth - heldSamples) / step;
    int64_t offset = WindowOffset(window, record);
    int64_t length = 0;
    const int64_t moved = Acq_ClampFractionalOffset(offset, points.numerator, points.denominator, window.readoutLength,
                                                    recordLength, emptyTail, length);
    const int64_t start = length == window.readoutLength ? (recordLength - length) / 2 + moved : emptyTail;
    // Where the window lies after the middle, a readout may reach back before the data: it is held to them.
    const int shownLength = SaturateCast<int>(std::min<int64_t>(length, heldSamples / step));
    const int64_t first = WithinHeldData(start * step, shownLength, step, depth, heldSamples);
    return {.decimationCode = decimation.index,
            .step = step,
            .length = shownLength,
            .first = static_cast<int>(first),
            .result = {.overshoot = OvershootOf(window, record, first, shownLength, step, ratio * step)}};
}

// Display points that a record of `samples` spans at `ratio` of them a point.
int64_t RecordSpan(int64_t samples, float ratio) { return Trunc(static_cast<float>(samples) / ratio); }

// The samples of memory by which a readout moves from the middle of a record towards a window `points` display points
// from it, at `ratio` read samples a point, each `step` samples of memory. It moves within `room`, the read samples of
// the record that it leaves out; `points` then holds the display points cut off.
int64_t ShiftWithinRecord(int64_t& points, int64_t room, float ratio, int step) {
    const int64_t limit = Trunc(static_cast<float>(room / 2) / ratio);
    const int64_t held = std::clamp(points, -limit, limit);
    points -= held;
    return Trunc(static_cast<float>(held * step) * ratio);
}

// The same at fewer samples than points, `grid` points to its samples. Where nothing is cut off, `points` holds the
// display points of the conversion's remainder.
int64_t ShiftSparseWithinRecord(int64_t& points, int64_t room, Fraction grid) {
    const bool cut = std::abs(points) > Acq_PositionLimit(grid.numerator, grid.denominator, 0, room);
    const std::int32_t samples = Acq_ClampPosition(points, grid.numerator, grid.denominator, 0, room);
    if (!cut) points /= grid.denominator;
    return samples;
}

// The WindowResult of a roll record's placement. A wide record is counted from the start of its span, with the
// data at its end; one no wider than the window sits in the middle of the window's 1000 points, which then lie
// `offset` points from them.
WindowResult RollResultOf(const RollAxes& axes, int64_t offset, Overlap overlap, int64_t recordSamples, int overshoot) {
    Range data = axes.data;
    Range window = axes.window;
    if (!axes.wide) {
        data.last = axes.span / 2 + HalfWindow - 1;
        data.first = data.last - axes.dataPoints + 1;
        window = {offset, offset + LastPoint};
    }
    return {.overlap = overlap,
            .dataFirst = SaturateCast<int>(data.first),
            .dataLast = SaturateCast<int>(data.last),
            .windowFirst = SaturateCast<int>(window.first),
            .windowLast = SaturateCast<int>(window.last),
            .spanPoints = SaturateCast<int>(axes.span),
            .recordSamples = SaturateCast<int>(recordSamples),
            .overshoot = overshoot};
}

bool IsFractionallyPlaced(Overlap overlap) {
    switch (overlap) {
    case Overlap::WindowInside:
    case Overlap::RollWindowOverEnd:
    case Overlap::RollWindowOverStart:
    case Overlap::RollDataInside: return true;
    default: return false;
    }
}

}  // namespace

ReadoutPlacement Acq_PlanReadout(const WindowPlan& window, const DisplayRecord& record, int heldSamples) {
    const int depth = Acq_ColumnMemoryLength(record.column);
    const Decimation decimation = ReadDecimation(window, record);
    const int step = decimation.factor;
    const float ratio = ReadRatio(window, record, step);
    const int length = std::min(window.readoutLength, heldSamples / step);
    const int64_t recordSamples = depth / step;

    // A record wider than the window is read where the window lies, as far as the readout stays within the record;
    // one no wider is read from its middle, and the window's offset is then all overshoot.
    int64_t overshoot = WindowOffset(window, record);
    const int64_t room = recordSamples - length;
    int64_t shift = 0;  // samples of memory
    if (RecordSpan(recordSamples, ratio) > WindowPoints) {
        const Fraction grid = Hw_DecimationFraction(static_cast<float>(ratio));
        shift = ratio >= 1 ? ShiftWithinRecord(overshoot, room, ratio, step)
                           : ShiftSparseWithinRecord(overshoot, room, grid) * step;
    }
    const int64_t centred = (depth - int64_t{length} * step) / 2 + shift;
    const int64_t first = WithinHeldData(centred, length, step, depth, heldSamples);
    // Held to the data of a part-filled record, the readout moves away from the window by as much again.
    if (first != centred) overshoot = OvershootOf(window, record, first, length, step, ratio * step);
    return {.decimationCode = decimation.index,
            .step = step,
            .length = length,
            .first = static_cast<int>(first),
            .result = {.overshoot = SaturateCast<int>(overshoot)}};
}

ReadoutPlacement Acq_PlanReadoutKind16(const WindowPlan& window, const DisplayRecord& record, int heldSamples) {
    const Decimation decimation = ReadDecimation(window, record);
    const int step = decimation.factor;
    // A roll record holds a sample for every point of its screen at the least: it is never interpolated.
    constexpr float RollSamplesPerPoint = 1;
    const float ratio = ReadRatio(window, record, step, RollSamplesPerPoint);
    const RollAxes axes = RollAxesOf(window, record, heldSamples, step, ratio);
    Overlap overlap = ClassifyRoll(axes.data, axes.window, axes.wide);
    if (ratio < 1) {
        // Fewer samples than points: the interpolator takes its samples from around the window, which is then
        // always within a wider readout. A window that starts before the data of a full record takes the readout
        // that a record of another layout would.
        const bool full = heldSamples == Acq_ColumnMemoryLength(record.column);
        const bool fractional = IsFractionallyPlaced(overlap) && !(full && overlap == Overlap::RollWindowOverStart);
        ReadoutPlacement placement = fractional ? PlaceSparseRoll(window, record, heldSamples, decimation, ratio)
                                                : Acq_PlanReadout(window, record, heldSamples);
        placement.result = RollResultOf(axes, WindowOffset(window, record),
                                        overlap == Overlap::WindowInside ? Overlap::WindowWellInside : overlap,
                                        Acq_ColumnMemoryLength(record.column) / step, placement.result.overshoot);
        return placement;
    }

    // Offsets count from the first sample of a whole record; the data start `heldSamples` before its end.
    const int depth = Acq_ColumnMemoryLength(record.column);
    const auto samplesOf = [ratio](int64_t points) { return Trunc(static_cast<float>(points) * ratio); };
    const int64_t fromData = Trunc(static_cast<float>(axes.window.first - axes.data.first) * ratio * step);
    const auto [dataFirst, dataLast] = axes.data;
    const auto [windowFirst, windowLast] = axes.window;
    // The whole segment is read where the window starts before the data at the rate that they were taken with.
    const bool wholeSegment = step == record.preDecimation && record.column == window.currentStream;
    int64_t length = 0;
    int64_t first = depth - heldSamples;
    switch (overlap) {
    case Overlap::WindowInside:
        length = samplesOf(WindowPoints);
        first += fromData;
        if (length < window.readoutLength) {
            // A readout's worth about the window, which the display can then move over.
            first -= (window.readoutLength - length) / 2 * step;
            length = window.readoutLength;
            overlap = Overlap::WindowWellInside;
        }
        break;
    case Overlap::RollWindowOverEnd:
    case Overlap::RecordOverRight:
        length = samplesOf(dataLast - windowFirst + 1);
        first += fromData;
        break;
    case Overlap::RollWindowOverStart:
    case Overlap::RecordOverLeft:
        length = samplesOf(windowLast - dataFirst + 1);
        if (wholeSegment) {
            length = heldSamples / step;
            overlap =
                overlap == Overlap::RecordOverLeft ? Overlap::RecordOverLeftWhole : Overlap::RollWindowOverStartWhole;
        }
        break;
    case Overlap::RollDataInside: length = samplesOf(dataLast - dataFirst + 1); break;
    case Overlap::RecordInside: length = heldSamples / step; break;
    default: break;
    }
    return {.decimationCode = decimation.index,
            .step = step,
            .length = SaturateCast<int>(length),
            .first = SaturateCast<int>(first),
            .result = RollResultOf(axes, WindowOffset(window, record), overlap, depth / step, 0)};
}

float Acq_WindowSamplesPerPoint(int timebase, const DisplayRecord& record) {
    if (record.readout.step == 0) return 1;
    // In single precision, as the record keeps its ratios. A record without a ratio is taken as one sample a point.
    const float exact = static_cast<float>(record.preDecimation) * record.samplesPerPoint * TimePerDivision(timebase) /
                        (static_cast<float>(record.readout.step) * TimePerDivision(record.timebaseIndex));
    return exact > 0 ? exact : 1;
}

void Acq_PlanRecordExpansion(const WindowPlan& window, DisplayRecord& record) {
    if (record.readout.step == 0) return;
    record.timeRatio = TimePerDivision(window.state.timebase) / TimePerDivision(record.timebaseIndex);
    const float ratio = Acq_WindowSamplesPerPoint(window.state.timebase, record);
    // A point takes whole samples up to a readout's length; a ratio just above it is kept as it is.
    const bool beyondReadout = Trunc(ratio) > window.readoutLength;
    record.shownRatio = beyondReadout ? static_cast<float>(window.readoutLength) : ratio;
    record.wholeRatio = beyondReadout ? window.readoutLength : static_cast<int>(ratio);
    if (Trunc(ratio) >= 1) {
        record.expansion = record.firstExpansion = record.secondExpansion = 1;
        return;
    }

    const Fraction points = Hw_DecimationFraction(record.shownRatio);
    record.shownGrid = {.num = points.numerator, .den = points.denominator};
    record.expansion = static_cast<float>(points.numerator) / static_cast<float>(points.denominator);
    record.firstExpansion = std::min(record.expansion, MaxFirstExpansion);
    record.secondExpansion = record.expansion / record.firstExpansion;
}

void Acq_PlanDisplayWindow(const WindowPlan& window, DisplayRecord& record) {
    const int step = record.readout.step;
    if (step == 0) return;
    if (record.layoutCode == AcqLayout::Roll) return Acq_PlanDisplayWindowKind16(window, record);

    const float ratio = record.shownRatio;  // as the expansion left it
    const int recordSamples = Acq_ColumnMemoryLength(record.column) / step;
    const int64_t span = std::max<int64_t>(1, std::llround(recordSamples / ratio));
    const bool wide = span >= WindowPoints;
    // The record's own length on the stream in force; a record of another stream is taken as a readout's.
    const int length = record.column == window.currentStream ? record.recordLength : window.readoutLength;
    const Readout readout{.length = static_cast<float>(length), .ratio = ratio, .overshoot = record.result.overshoot};
    const int64_t offset = WindowOffset(window, record);
    const int64_t windowStart = offset + (span - WindowPoints) / 2;
    const Axes axes = wide ? Axes{{0, span - 1}, {windowStart, windowStart + LastPoint}}
                           : Axes{{-windowStart, span - 1 - windowStart}, {0, LastPoint}};
    ShownPart part = wide ? WideRecordPart(axes, readout) : NarrowRecordPart(axes, readout);
    if (part.overlap == Overlap::WindowInside && Trunc(ratio * WindowPoints) < length) {
        part.overlap = Overlap::WindowWellInside;
    }

    WindowResult& result = record.result;
    result = {.overlap = part.overlap,
              .dataFirst = SaturateCast<int>(axes.data.first),
              .dataLast = SaturateCast<int>(axes.data.last),
              .windowFirst = SaturateCast<int>(axes.window.first),
              .windowLast = SaturateCast<int>(axes.window.last),
              .spanPoints = SaturateCast<int>(span),
              .recordSamples = recordSamples,
              .overshoot = result.overshoot};
    if (part.overlap == Overlap::None) part = {};

    if (record.wholeRatio == 0) {
        ShowThroughPoints(part, record);
    } else {
        ShowSamples(part, window.readoutLength, length, record);
    }
}

void Acq_PlanDisplayWindowKind16(const WindowPlan& window, DisplayRecord& record) {
    const auto stored = Acq_StoredSegment(record);
    if (!stored) return;
    const int heldSamples = stored->length * stored->step;
    const int step = record.readout.step;
    if (step == 0) return;
    const float ratio = record.shownRatio;
    const RollAxes axes = RollAxesOf(window, record, heldSamples, step, ratio);

    // The class and the axes are those that the readout placement stored.
    WindowResult& result = record.result;
    // Nothing was read: a roll record before its first samples, or one that its readout cannot hold.
    const bool nothingRead = record.readout.length <= 0 || record.readout.length > window.readoutLength;
    if (result.overlap == Overlap::None || nothingRead) {
        record.window = NothingShown(record.wholeRatio == 0 ? Q4{1, 0} : Hw_RatioToQ4(record.shownRatio));
        return;
    }

    const Range covered = axes.data.within(axes.window);
    const Range shown{covered.first - axes.window.first, covered.last - axes.window.first};
    if (record.wholeRatio == 0) {
        const Range points = RollPointsShown(result.overlap, shown);
        record.window = GeometryOf(points, points, 1);
        result.dataFirst = static_cast<int>(points.first);
        result.dataLast = static_cast<int>(points.last);
        result.spanPoints = result.recordSamples = points.first == points.last ? 0 : static_cast<int>(points.size());
        return;
    }
    record.window = RollSamplesShown(result.overlap, axes, window.readoutLength, record.readout.length, ratio);
    const Q4 q4 = Hw_RatioToQ4(record.shownRatio);
    record.window.stepWhole = static_cast<std::int32_t>(q4.whole);
    record.window.stepSixteenths = static_cast<std::int32_t>(q4.sixteenths);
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

namespace {

bool IsInWindow(int64_t point) { return IsWithin(point, 0, LastPoint); }

// The window offset moves a record narrower than the window from its middle; one of a single point lies on the
// point before the middle.
void PlaceNarrowRecord(RecordView& view, int64_t points, int64_t offset, double perPoint) {
    if (points <= 0) return;
    if (points == 1) {
        view.firstPoint = SaturateCast<int>(HalfWindowPoints - 1 - offset);
        view.points = IsInWindow(view.firstPoint) ? 1 : 0;
        return;
    }
    const int64_t first = (WindowPoints - points) / 2 - offset;
    const int64_t last = first + points - 1;
    view.firstPoint = SaturateCast<int>(first);
    if (IsWithin(first, 1 - points, 0)) {
        view.firstPoint = 0;
        view.start = SaturateCast<int>(Trunc(static_cast<double>(-first) * perPoint));
    }
    if (IsInWindow(first) || IsInWindow(last))
        view.points = SaturateCast<int>(std::min<int64_t>(last, LastPoint) - std::max<int64_t>(first, 0) + 1);
}

// The first sample of a redrawn record's work buffer that the window shows, by its window result, where the window
// starts inside the record. `shown` are the record's points in the window, from its first point on; `endsInside` says
// whether the record ends inside the window.
int64_t RedrawnWindowStart(const ChannelWindowInput& record, int64_t points, int64_t shown, bool endsInside,
                           double perPoint) {
    const WindowResult& result = record.result;
    const double middle = record.length / 2;
    const bool oneWindowWide = points < WindowPoints + 1;
    switch (OverlapGroup(result.overlap)) {
    case Overlap::WindowInside:
        if (result.overlap != Overlap::WindowWellInside) return 0;
        // The zoom screen's main window reads the whole record, from its middle.
        if (record.zoomScreen) return (record.length - Trunc(WindowPoints * perPoint)) / 2;
        return Trunc(middle - (HalfWindowPoints - result.overshoot) * perPoint);
    case Overlap::WindowOverStart: return oneWindowWide ? Trunc(middle - HalfWindowPoints * perPoint) : 0;
    case Overlap::WindowOverEnd: {
        const auto shownSamples = static_cast<double>(Trunc(static_cast<double>(shown) * perPoint));
        if (!endsInside || (record.zoomScreen && oneWindowWide))
            return record.length - static_cast<int64_t>(shownSamples);
        if (oneWindowWide) return Trunc(middle + HalfWindowPoints * perPoint - shownSamples);
        return Trunc(middle + (result.overshoot + HalfWindowPoints) * perPoint -
                     static_cast<double>(Trunc(WindowPoints * perPoint)));
    }
    default: return 0;
    }
}

// A record at least as wide as the window: the window shows its points w .. w + 999, w = (points - 1000) / 2, and
// the record lies from -offset on.
void PlaceWideRecord(RecordView& view, const ChannelWindowInput& record, int64_t points, double perPoint) {
    const int64_t w = (points - WindowPoints) / 2;
    const int64_t wLast = w + LastPoint;
    const int64_t first = -static_cast<int64_t>(record.offset);
    const int64_t last = points - record.offset - 1;
    if (first < w && w <= last) {
        // Samples from the one at the window's first point; of a redrawn record as its readout was placed.
        view.start =
            SaturateCast<int>(record.redrawn ? RedrawnWindowStart(record, points, last - w + 1, last < wLast, perPoint)
                                             : Trunc(static_cast<double>(w - first) * perPoint));
    }
    if (IsWithin(first, w, wLast)) {
        view.firstPoint = SaturateCast<int>(first - w);
    } else if (last >= w && first <= wLast) {
        view.firstPoint = 0;
    }
    if (IsWithin(first, w, wLast) || IsWithin(last, w, wLast) || (first < w && last > wLast))
        view.points = SaturateCast<int>(std::min(last, wLast) - std::max(first, w) + 1);
}

// A tail record's data end at the end of its buffer, and at the window's right edge unless it was redrawn.
void PlaceTailRecord(RecordView& view, const ChannelWindowInput& record, int count, int64_t points, double perPoint) {
    const WindowResult& result = record.result;
    if (!record.redrawn) {
        const bool narrow = points < WindowPoints;
        view.points = narrow ? static_cast<int>(points) : WindowPoints;
        view.firstPoint = WindowPoints - view.points;
        view.start = record.length - (narrow ? count : SaturateCast<int>(Trunc(WindowPoints * perPoint)));
        return;
    }
    if (record.throughPoints) {
        view.points = static_cast<int>(points);
        if (points != 0) view.firstPoint = view.start = result.dataFirst;
        return;
    }
    if (record.nothingRead) return;
    view.start = record.length - count;
    switch (OverlapGroup(result.overlap)) {
    case Overlap::WindowInside:
        view.firstPoint = 0;
        view.points = WindowPoints;
        if (result.overlap == Overlap::WindowWellInside)
            view.start += SaturateCast<int>(Trunc((count - WindowPoints * perPoint) / 2));
        return;
    case Overlap::RecordInside:
    case Overlap::RollDataInside:
        view.firstPoint = result.dataFirst - result.windowFirst;
        view.points = result.dataLast - result.dataFirst + 1;
        return;
    case Overlap::RecordOverLeft:
    case Overlap::RollWindowOverStart:
        view.firstPoint = result.dataFirst - result.windowFirst;
        view.points = result.windowLast - result.dataFirst + 1;
        return;
    case Overlap::RecordOverRight:
    case Overlap::RollWindowOverEnd:
        view.firstPoint = 0;
        view.points = result.dataLast - result.windowFirst + 1;
        return;
    default: return;  // a window that shows none of it
    }
}

}  // namespace

ChannelWindow Acq_PlaceChannelWindow(const ChannelWindowInput& record) {
    const WindowResult& result = record.result;
    ChannelWindow placed;
    if (record.throughPoints) {
        placed.count = record.redrawn && result.recordSamples != WindowPoints ? result.spanPoints : WindowPoints;
    } else {
        placed.count = record.tail ? record.held : record.length;
    }
    RecordView& view = placed.view;
    view.samplesPerPoint = record.ratio;
    view.samplesPerDiv = PointsPerDivision * record.ratio;
    const double perPoint = std::max(record.ratio, 1.0f);
    int64_t points = Trunc(placed.count / perPoint);
    if (record.redrawn && !record.throughPoints && !record.tail) points = result.spanPoints;

    if (record.tail) {
        PlaceTailRecord(view, record, placed.count, points, perPoint);
    } else if (points < WindowPoints && record.throughPoints) {
        view.points = static_cast<int>(points);
        if (points != 0) view.firstPoint = view.start = result.dataFirst;
    } else if (record.zoomScreen && points < 2) {
        view.firstPoint = HalfWindowPoints - 1 - record.offset;
        view.points = IsInWindow(view.firstPoint) ? 1 : 0;
    } else if (points < WindowPoints) {
        PlaceNarrowRecord(view, points, record.offset, perPoint);
    } else {
        PlaceWideRecord(view, record, points, perPoint);
    }
    view.span = SaturateCast<int>(Trunc(view.points * perPoint));
    return placed;
}

namespace {

// A zoom record shown through its display points covers those of the window from its first to its last.
void PlaceZoomPoints(RecordView& view, int64_t points, int first, int last) {
    view.firstPoint = view.start = first;
    if (points > 1) {
        if (last < 0 || first > LastPoint) view.firstPoint = 0;
        if (IsInWindow(first) || IsInWindow(last)) view.points = std::min(last, LastPoint) - std::max(0, first) + 1;
    } else if (IsInWindow(first)) {
        view.points = 1;
    }
}

// A redrawn zoom record at least as wide as the window, by its window result. `fromStart` counts the window's points
// from the record's first to the window's end, where the record starts inside the window.
void PlaceRedrawnWideZoom(RecordView& view, const ZoomWindowInput& zoom, int64_t points, int64_t h, int64_t last,
                          double perPoint) {
    const WindowResult& result = zoom.result;
    const int64_t fromStart = zoom.offset + points / 2 + HalfWindowPoints;
    const double middle = zoom.length / 2;
    const int64_t fromOvershoot =
        static_cast<int64_t>(middle) - Trunc((HalfWindowPoints - result.overshoot) * perPoint);
    const int64_t shown = last - h + 1;
    switch (OverlapGroup(result.overlap)) {
    case Overlap::WindowInside:
        view.firstPoint = 0;
        view.points = WindowPoints;
        view.start = result.overlap == Overlap::WindowWellInside ? SaturateCast<int>(fromOvershoot) : 0;
        return;
    case Overlap::WindowOverStart:
        view.points = SaturateCast<int>(fromStart);
        view.firstPoint = WindowPoints - view.points;
        view.start = SaturateCast<int>(std::max<int64_t>(fromOvershoot, 0));
        return;
    case Overlap::WindowOverEnd:
        view.firstPoint = 0;
        view.points = SaturateCast<int>(shown);
        view.start = SaturateCast<int>(std::max<int64_t>(
            points < WindowPoints + 1 ? zoom.length - Trunc(static_cast<double>(shown) * perPoint)
                                      : Trunc(middle + (result.overshoot + HalfWindowPoints) * perPoint -
                                              static_cast<double>(Trunc(WindowPoints * perPoint))),
            0));
        return;
    case Overlap::RollWindowOverEnd:
        view.firstPoint = 0;
        view.points = SaturateCast<int>(shown);
        view.start = SaturateCast<int>(std::max<int64_t>(zoom.length - Trunc(view.points * perPoint), 0));
        return;
    case Overlap::RollWindowOverStart:
        view.points = SaturateCast<int>(fromStart);
        view.firstPoint = WindowPoints - view.points;
        if (result.overlap == Overlap::RollWindowOverStart)
            view.start = SaturateCast<int>(std::max<int64_t>(zoom.length - Trunc(view.points * perPoint), 0));
        return;
    default: return;
    }
}

}  // namespace

RecordView Acq_PlaceZoomWindow(const ZoomWindowInput& zoom) {
    const double perPoint = std::max(zoom.ratio, 1.0f);
    RecordView view{.samplesPerPoint = static_cast<float>(perPoint),
                    .samplesPerDiv = static_cast<float>(PointsPerDivision * perPoint)};
    const WindowGeometry& geometry = zoom.geometry;
    const int64_t geometrySamples = int64_t{geometry.lastSample} - geometry.firstSample + 1;
    int64_t count = zoom.length;
    if (zoom.throughPoints) {
        count = WindowPoints;
        if (zoom.redrawn && zoom.result.recordSamples != WindowPoints) {
            count = zoom.result.recordSamples;
        } else if (!zoom.redrawn && geometrySamples != WindowPoints) {
            count = geometrySamples;
        }
    }
    int64_t points = Trunc(static_cast<double>(count) / perPoint);
    if (zoom.redrawn && !zoom.throughPoints) points = zoom.result.spanPoints;

    if (points < WindowPoints && zoom.throughPoints) {
        if (zoom.redrawn) {
            PlaceZoomPoints(view, points, zoom.result.dataFirst, zoom.result.dataLast);
        } else {
            PlaceZoomPoints(view, points, geometry.firstSample, geometry.lastSample);
        }
    } else if (points < WindowPoints) {
        PlaceNarrowRecord(view, points, zoom.offset, perPoint);
    } else {
        const int64_t h = (points - WindowPoints) / 2;
        const int64_t last = points - zoom.offset - 1;
        const int64_t shownInWindow = Trunc(static_cast<double>(geometrySamples) / perPoint);
        if (zoom.redrawn) {
            PlaceRedrawnWideZoom(view, zoom, points, h, last, perPoint);
        } else if (shownInWindow <= LastPoint) {
            // The zoom readout holds less than a window: it shows where its first sample lies.
            view.start = geometry.firstSample;
            const int64_t q = Trunc(geometry.firstSample / perPoint);
            if (IsWithin(q, h, h + LastPoint)) {
                view.firstPoint = SaturateCast<int>(q - h);
            } else if (q + shownInWindow - 1 >= h && q <= h + LastPoint) {
                view.firstPoint = 0;
            }
            view.points = SaturateCast<int>(shownInWindow);
        } else {
            const ChannelWindowInput record{.length = zoom.length, .ratio = zoom.ratio, .offset = zoom.offset};
            PlaceWideRecord(view, record, points, perPoint);
            view.start = -zoom.offset < h
                             ? SaturateCast<int>(Trunc(perPoint * static_cast<double>(std::min(h, last) + zoom.offset)))
                             : 0;
        }
    }
    view.span = SaturateCast<int>(Trunc(view.points * perPoint));
    return view;
}

namespace {

// The expansions of the 1-2-5 series that are not whole, with their display points for every `den` samples.
struct FractionalExpansion {
    float expansion;
    InterpolationGrid grid;
};
constexpr std::array<FractionalExpansion, 3> FractionalExpansions{{
    {1.25f, {.num = 5, .den = 4}},
    {2.5f, {.num = 5, .den = 2}},
    {12.5f, {.num = 25, .den = 2}},
}};

int64_t FloorDivide(int64_t a, int64_t b) { return a / b - (a % b != 0 && (a < 0) != (b < 0) ? 1 : 0); }

}  // namespace

InterpolationGrid Acq_ExpansionGrid(float expansion) {
    for (const FractionalExpansion& row : FractionalExpansions)
        if (expansion == row.expansion) return row.grid;
    return {.num = SaturateCast<int>(expansion), .den = 1};
}

InterpolationStart Acq_InterpolationStart(const InterpolationGrid& grid, int shift, int fraction, int64_t samples) {
    const int64_t num = grid.num;
    const int64_t den = grid.den;
    // The display point of the middle sample, counted from the first point, then the samples up to it.
    const int64_t fractionPoints = (num * fraction + den * FractionUnit / 2) / (den * FractionUnit);
    const int64_t distance = (fractionPoints - shift + HalfWindow - 1) * den;
    const int64_t before = FloorDivide(distance, num);
    return {.firstSample = samples / 2 - 1 - before, .phase = static_cast<int>(distance - before * num)};
}

bool Acq_InterpolateWindow(std::span<const Code> samples, std::span<Code> scratch, Code fill, int shift, int fraction,
                           InterpolationGrid& grid, std::span<Code> points) {
    const InterpolationStart start = Acq_InterpolationStart(grid, shift, fraction, std::ssize(samples));
    // The samples that the window's points lie between, and the filter's taps on either side of them.
    const auto length = static_cast<int>(WindowPoints * std::min(grid.den, grid.num) / grid.num + SinxTaps);
    const auto source =
        Acq_PrepareInterpolatedRange(samples, scratch, SaturateCast<int>(start.firstSample - SinxLead), length, fill)
            .window;
    if (source.empty()) return false;
    grid.phase = start.phase;
    const auto window = points.first(WindowPoints);
    if (grid.den > 1)
        Acq_InterpolateSinxStep(source, window, grid.phase, grid.num, grid.den);
    else
        Acq_InterpolateSinx(source, window, grid.phase, grid.num);
    return true;
}
