#include "scope/measure/crossings.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>

#include "scope/measure/sample_kernels.h"

namespace {

constexpr int NoZone = 0;

// Zones 1..4 lie below low, between low and mid, between mid and high, and above high; a sample within the
// hysteresis of a threshold that it is tested against, or outside the extremes, belongs to none. Without a branch, so
// that the compiler takes a vector of samples a step.
struct ZoneLimits {
    int t0, t1, t2;
    int top, bottom, hysteresis;
};

[[gnu::always_inline]] inline std::int8_t ZoneOf(int v, const ZoneLimits& z) {
    const auto clear = [&](int threshold) { return static_cast<int>(std::abs(v - threshold) > z.hysteresis); };
    const int clear0 = clear(z.t0), clear1 = clear(z.t1), clear2 = clear(z.t2);
    // Tested from the top down: with thresholds out of order (a mid2 beyond low or high) a sample can pass more than
    // one test, and the first that it passes whole wins.
    const int in4 = static_cast<int>(v > z.t2) & static_cast<int>(v <= z.top) & clear2;
    const int in3 = static_cast<int>(v > z.t1) & static_cast<int>(v < z.t2) & clear1 & clear2 & (in4 ^ 1);
    const int in2 = static_cast<int>(v > z.t0) & static_cast<int>(v < z.t1) & clear0 & clear1 & ((in4 | in3) ^ 1);
    const int in1 = static_cast<int>(v >= z.bottom) & static_cast<int>(v < z.t0) & clear0 & ((in4 | in3 | in2) ^ 1);
    return static_cast<std::int8_t>(4 * in4 + 3 * in3 + 2 * in2 + in1);
}

// What a move from one zone to another passes, in the order passed.
struct Passed {
    MeasCrossingKind kind;
    int threshold;  // 0 low, 1 mid, 2 high
};

std::span<const Passed> PassedBetween(int from, int to) {
    using enum MeasCrossingKind;
    static constexpr Passed Up[] = {{RisingLow, 0}, {RisingMid, 1}, {RisingHigh, 2}};
    static constexpr Passed Down[] = {{FallingHigh, 2}, {FallingMid, 1}, {FallingLow, 0}};
    if (from == NoZone || from == to) return {};
    if (to > from) return std::span<const Passed>(Up).subspan(static_cast<std::size_t>(from - 1), to - from);
    return std::span<const Passed>(Down).subspan(static_cast<std::size_t>(4 - from), from - to);
}

}  // namespace

namespace {

// The rule of both lists: a crossing that continues the cycle of kinds takes the next slot; a repeated low-rising or
// high-falling crossing moves the one recorded to this later place; any other is dropped.
template <class Interpolate>
void AppendToCycle(MeasEdgeList& list, MeasCrossingKind kind, Interpolate position) {
    if (list.count == 0) {
        list.slots[0] = {kind, position()};
        list.count = 1;
        return;
    }
    Crossing& last = list.slots[static_cast<std::size_t>(list.count - 1)];
    const auto expected = static_cast<MeasCrossingKind>((static_cast<int>(last.kind) + 1) % CrossingKindCount);
    if (kind == expected) {
        if (list.count < EdgeListCapacity) list.slots[static_cast<std::size_t>(list.count++)] = {kind, position()};
    } else if (kind == last.kind && (kind == MeasCrossingKind::RisingLow || kind == MeasCrossingKind::FallingHigh)) {
        last.position = position();
    }
}

}  // namespace

void Meas_AppendCrossing(MeasEdgeList& list, MeasCrossingKind kind, std::span<const Code> samples, int i,
                         float threshold) {
    AppendToCycle(list, kind, [&] { return Meas_InterpolateCrossing(samples, i, threshold); });
}

void Meas_AppendLastCrossing(LastCrossingList& list, MeasCrossingKind kind, std::span<const Code> samples, int i,
                             float threshold) {
    AppendToCycle(list, kind, [&] { return Meas_InterpolateLastCrossing(samples, i, threshold); });
}

float Meas_InterpolateCrossing(std::span<const Code> samples, int i, float threshold) {
    if (i == 0) return 0.0f;
    const auto before = static_cast<float>(samples[static_cast<std::size_t>(i - 1)]);
    const auto at = static_cast<float>(samples[static_cast<std::size_t>(i)]);
    return static_cast<float>(i - 1) + (threshold - before) / (at - before);
}

float Meas_InterpolateLastCrossing(std::span<const Code> samples, int i, float threshold) {
    if (i == 0) return 0.0f;
    const auto after = static_cast<float>(samples[static_cast<std::size_t>(i + 1)]);
    const auto at = static_cast<float>(samples[static_cast<std::size_t>(i)]);
    return static_cast<float>(i + 1) - (threshold - after) / (at - after);
}

namespace {

constexpr int StopAfter = 13;
constexpr std::size_t ZoneLine = 64;  // samples looked at together

template <class List, class Append>
List Search(std::span<const Code> samples, const CrossingLevels& levels, bool backwards, Append append) {
    List list;
    const ZoneLimits limits{.t0 = static_cast<int>(levels.low),
                            .t1 = static_cast<int>(levels.mid),
                            .t2 = static_cast<int>(levels.high),
                            .top = levels.top,
                            .bottom = levels.bottom,
                            .hysteresis = levels.hysteresis};
    const float exact[] = {levels.low, levels.mid, levels.high};
    const std::size_t n = samples.size();
    // With the thresholds in order each zone is one run of codes, so a line of samples whose least and greatest lie in
    // the same zone lies in it whole, and only its first sample in the scan can enter it.
    const bool ordered = limits.t0 <= limits.t1 && limits.t1 <= limits.t2;
    int zone = NoZone;
    // Backwards the first sample is not visited.
    const auto visit = [&](std::size_t at, int next) {
        const int i = static_cast<int>(at);
        if (backwards && i == 0) return false;
        // Scanning backwards, a move up in the scan is a move down in time; the kinds follow the scan.
        for (const Passed& passed : PassedBetween(zone, next)) {
            append(list, passed.kind, samples, i, exact[passed.threshold]);
        }
        zone = next;
        return list.count <= StopAfter;
    };
    // Each line's zones are worked out in one go, then visited in the order of the scan.
    std::array<std::int8_t, ZoneLine> zones;
    for (std::size_t done = 0; done < n; done += ZoneLine) {
        const std::size_t count = std::min(ZoneLine, n - done);
        const std::size_t first = backwards ? n - done - count : done;
        if (ordered) {
            const Extremes extremes = Meas_FindExtremes(samples.subspan(first, count));
            const int whole = ZoneOf(extremes.smallest, limits);
            if (whole != NoZone && whole == ZoneOf(extremes.largest, limits)) {
                if (whole != zone && !visit(backwards ? first + count - 1 : first, whole)) return list;
                continue;
            }
        }
        for (std::size_t k = 0; k < count; ++k) zones[k] = ZoneOf(samples[first + k], limits);
        for (std::size_t step = 0; step < count; ++step) {
            const std::size_t k = backwards ? count - 1 - step : step;
            const int next = zones[k];
            if (next == NoZone || next == zone) continue;
            if (!visit(first + k, next)) return list;
        }
    }
    return list;
}

}  // namespace

CrossingLevels Meas_CrossingLevels(const MeasLevels& levels, const MeasLevelSet& thresholds, int zero, bool mid2) {
    return {.low = mid2 ? thresholds.mid2Low : thresholds.low,
            .mid = mid2 ? thresholds.mid2 : thresholds.mid,
            .high = mid2 ? thresholds.mid2High : thresholds.high,
            .top = static_cast<int>(levels.max.value_or(0) + static_cast<float>(zero)),
            .bottom = static_cast<int>(levels.min.value_or(0) + static_cast<float>(zero)),
            .hysteresis = Meas_Hysteresis(levels)};
}

MeasEdgeList Meas_FindCrossings(std::span<const Code> samples, const CrossingLevels& levels) {
    return Search<MeasEdgeList>(samples, levels, false, Meas_AppendCrossing);
}

LastCrossingList Meas_FindLastCrossings(std::span<const Code> samples, const CrossingLevels& levels) {
    return Search<LastCrossingList>(samples, levels, true, Meas_AppendLastCrossing);
}

namespace {

bool IsMidCrossing(MeasCrossingKind kind) {
    return kind == MeasCrossingKind::RisingMid || kind == MeasCrossingKind::FallingMid;
}

// The first slot from `from` to `last` that matches; a crossing at the very first sample starts no item.
template <class Test>
std::optional<int> FirstSlot(const MeasEdgeList& list, int from, int last, Test test) {
    for (int i = from; i <= std::min(last, list.count - 1); ++i) {
        const Crossing& crossing = list.slots[static_cast<std::size_t>(i)];
        if (test(crossing) && crossing.position != 0) return i;
    }
    return std::nullopt;
}

auto OfKind(MeasCrossingKind kind) {
    return [kind](const Crossing& crossing) { return crossing.kind == kind; };
}

float PositionAt(const MeasEdgeList& list, int slot) { return list.slots[static_cast<std::size_t>(slot)].position; }

// From a slot to the one `distance` further, when the list reaches it and, for a period, it has the same kind.
MeasValue Distance(const MeasEdgeList& list, std::optional<int> start, int distance, int lastSlot) {
    if (!start || *start + distance > std::min(lastSlot, list.count - 1)) return std::nullopt;
    const float span = PositionAt(list, *start + distance) - PositionAt(list, *start);
    if (span < 0) return std::nullopt;
    return span;
}

constexpr int LastTimingSlot = 9;

}  // namespace

std::optional<MeasCycle> Meas_GetFirstCycle(const MeasEdgeList& list) {
    for (int i = 0; i < list.count; ++i) {
        const Crossing& start = list.slots[static_cast<std::size_t>(i)];
        if (!IsMidCrossing(start.kind)) continue;
        if (i + CrossingKindCount >= list.count) return std::nullopt;
        const Crossing& end = list.slots[static_cast<std::size_t>(i + CrossingKindCount)];
        if (end.kind != start.kind) return std::nullopt;
        const int first = static_cast<int>(start.position);
        const int last = static_cast<int>(end.position);
        if (start.position == EmptyCrossingPosition || end.position == EmptyCrossingPosition) return std::nullopt;
        if (first < 0 || last < first) return std::nullopt;
        return MeasCycle{.kind = start.kind, .span = {first, last}};
    }
    return std::nullopt;
}

// The period runs between two mid crossings of one kind a cycle apart. A list too short for that, as when the
// window ends inside the second cycle's first edge, still has one cycle from its first slot (from its second when
// the first crossing lies on the window's first sample).
MeasValue Meas_ComputePeriod(const MeasEdgeList& list) {
    int start = 0;
    while (start < list.count && !IsMidCrossing(list.slots[static_cast<std::size_t>(start)].kind)) ++start;
    const int end = start + CrossingKindCount;
    if (start == list.count || end >= list.count ||
        list.slots[static_cast<std::size_t>(end)].kind != list.slots[static_cast<std::size_t>(start)].kind) {
        start = PositionAt(list, 0) == 0 ? 1 : 0;
    }
    if (start + CrossingKindCount >= list.count) return std::nullopt;
    const float first = PositionAt(list, start);
    const float last = PositionAt(list, start + CrossingKindCount);
    if (static_cast<int>(first) < 0 || static_cast<int>(last) < static_cast<int>(first)) return std::nullopt;
    return last - first;
}

MeasValue Meas_ComputeFrequency(MeasValue period) {
    if (!period || *period == 0) return std::nullopt;
    return 1 / *period;
}

namespace {
constexpr int EdgeSpan = 2;   // low to high
constexpr int WidthSpan = 3;  // mid to mid
}  // namespace

MeasValue Meas_ComputeRiseTime(const MeasEdgeList& list) {
    return Distance(list, FirstSlot(list, 0, LastTimingSlot, OfKind(MeasCrossingKind::RisingLow)), EdgeSpan,
                    LastTimingSlot);
}

MeasValue Meas_ComputeFallTime(const MeasEdgeList& list) {
    return Distance(list, FirstSlot(list, 0, LastTimingSlot, OfKind(MeasCrossingKind::FallingHigh)), EdgeSpan,
                    LastTimingSlot);
}

MeasValue Meas_ComputePositiveWidth(const MeasEdgeList& list) {
    return Distance(list, FirstSlot(list, 0, LastTimingSlot, OfKind(MeasCrossingKind::RisingMid)), WidthSpan,
                    LastTimingSlot);
}

MeasValue Meas_ComputeNegativeWidth(const MeasEdgeList& list) {
    return Distance(list, FirstSlot(list, 0, LastTimingSlot, OfKind(MeasCrossingKind::FallingMid)), WidthSpan,
                    LastTimingSlot);
}

MeasValue Meas_ComputeDutyCycle(MeasValue positiveWidth, MeasValue period) {
    constexpr float Percent = 100;
    if (!period || *period == 0 || !positiveWidth) return std::nullopt;
    return *positiveWidth / *period * Percent;
}

namespace {

constexpr float Percent = 100;

// The excursion beyond a level after (or before) an edge, searched over half the edge's length, inside the samples.
struct ShootSearch {
    std::span<const Code> samples;
    int level;    // absolute code of the settled level
    int start;    // the sample of the crossing
    int limit;    // how far the walk to the level may go
    int half;     // how many samples the extreme is looked for in
    int outward;  // +1 past the high level, -1 past the low level
    int step;     // +1 after an edge, -1 before it
};

std::optional<int> FindShootExtreme(const ShootSearch& search) {
    const int n = static_cast<int>(search.samples.size());
    int k = std::clamp(search.start, 0, n - 1);
    const auto code = [&](int i) { return static_cast<int>(search.samples[static_cast<std::size_t>(i)]); };
    const auto inside = [&](int i) { return (code(i) - search.level) * search.outward < 0; };
    while (inside(k) && k != search.limit) {
        const int next = k + search.step;
        if (next < 0 || next >= n) return std::nullopt;
        k = next;
    }
    if (search.step < 0 && k <= 0) return std::nullopt;
    int extreme = code(k);
    for (int i = k; i != k + search.step * std::max(search.half, 1) && i >= 0 && i < n; i += search.step) {
        extreme = search.outward > 0 ? std::max(extreme, code(i)) : std::min(extreme, code(i));
    }
    return extreme;
}

}  // namespace

namespace {

// Overshoots look after the first crossing of the level's edge, preshoots before the second one. `outward` is +1 past
// the high level and -1 past the low one.
MeasValue Shoot(const MeasShootContext& c, MeasCrossingKind kind, int outward, bool before) {
    const MeasLevels& levels = c.levels;
    const MeasEdgeList& list = c.list;
    if (!levels.amplitude || *levels.amplitude == 0 || c.samples.empty()) return std::nullopt;
    const float amplitude = *levels.amplitude;
    const auto share = [amplitude](float excess) { return std::max(excess, 0.0f) / amplitude * Percent; };
    const MeasValue& level = outward > 0 ? levels.high : levels.low;
    const auto start = FirstSlot(list, before ? 1 : 0, before ? LastTimingSlot : 8, OfKind(kind));
    if (!level || !start) return std::nullopt;
    if (!before && levels.twoLevel) {
        const MeasValue& extreme = outward > 0 ? levels.max : levels.min;
        if (!extreme) return std::nullopt;
        return share((*extreme - *level) * static_cast<float>(outward));
    }
    if (!before && *start + 1 >= list.count) return std::nullopt;
    const int half =
        list.count > 3 ? (static_cast<int>(PositionAt(list, 3)) - static_cast<int>(PositionAt(list, 2))) >> 1 : 0;
    // The walk stops at the level's whole code; the excursion is measured from the level itself.
    const int code = static_cast<int>(*level) + c.zero;
    const auto extreme = FindShootExtreme({.samples = c.samples,
                                           .level = code,
                                           .start = static_cast<int>(PositionAt(list, *start)),
                                           .limit = before ? 0 : static_cast<int>(PositionAt(list, *start + 1)),
                                           .half = half,
                                           .outward = outward,
                                           .step = before ? -1 : 1});
    // An overshoot whose extreme is code 0 has no size.
    if (!extreme || (!before && *extreme == 0)) return std::nullopt;
    const float settled = *level + static_cast<float>(c.zero);
    return share((static_cast<float>(*extreme) - settled) * static_cast<float>(outward));
}

}  // namespace

MeasValue Meas_ComputeRiseOvershoot(const MeasShootContext& context) {
    return Shoot(context, MeasCrossingKind::RisingHigh, 1, false);
}

MeasValue Meas_ComputeFallOvershoot(const MeasShootContext& context) {
    return Shoot(context, MeasCrossingKind::FallingLow, -1, false);
}

MeasValue Meas_ComputeRisePreshoot(const MeasShootContext& context) {
    return Shoot(context, MeasCrossingKind::RisingLow, -1, true);
}

MeasValue Meas_ComputeFallPreshoot(const MeasShootContext& context) {
    return Shoot(context, MeasCrossingKind::FallingHigh, 1, true);
}
