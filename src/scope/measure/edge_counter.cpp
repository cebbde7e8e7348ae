#include "scope/measure/edge_counter.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <limits>
#include <vector>

#include "base/vector_clones.h"
#include "scope/measure/sample_kernels.h"

namespace {

// A pattern names the newest zones in order; 0 in a pattern matches 2 or 3.
constexpr int MidZone = 0;

bool Matches(const MeasZoneWindow& window, std::initializer_list<int> pattern) {
    std::size_t i = 0;
    for (const int zone : pattern) {
        const int run = window.runs[i++].zone;
        if (zone == MidZone ? run != 2 && run != 3 : run != zone) return false;
    }
    return true;
}

bool AnyOf(const MeasZoneWindow& window, std::initializer_list<std::initializer_list<int>> patterns) {
    for (const auto& pattern : patterns) {
        if (Matches(window, pattern)) return true;
    }
    return false;
}

// Back below mid after an excursion above it. A pulse counted when it re-entered zone 2 is not counted again when
// the trace goes on down into zone 1.
bool IsPositivePulse(const MeasZoneWindow& w) {
    if (w.runs[0].zone == 2) return AnyOf(w, {{2, 3, 2}, {2, 3, 4, 3, 2}});
    if (w.runs[0].zone != 1) return false;
    if (AnyOf(w, {{1, 4, 1}, {1, MidZone, 4, MidZone, 1}, {1, 4, MidZone, 1}, {1, MidZone, 4, 1}})) return true;
    if (Matches(w, {1, 2, 3, 4, 3, 2, 1})) return false;
    return AnyOf(w, {{1, 2, 3, 4, MidZone, 1}, {1, MidZone, 4, 3, 2, 1}, {1, 3, 1}, {1, 2, 3, 1}, {1, 3, 2, 1}});
}

// The mirror image. A runt that dips below mid and comes back is counted once, when it re-enters zone 3, and not
// again when the trace goes on up into zone 4.
bool IsNegativePulse(const MeasZoneWindow& w) {
    if (w.runs[0].zone == 3) return AnyOf(w, {{3, 2, 3}, {3, 2, 1, 2, 3}});
    if (w.runs[0].zone != 4) return false;
    if (AnyOf(w, {{4, 1, 4}, {4, MidZone, 1, MidZone, 4}, {4, MidZone, 1, 4}, {4, 1, MidZone, 4}})) return true;
    if (Matches(w, {4, 3, 2, 1, 2, 3, 4})) return false;
    return AnyOf(w, {{4, 3, 2, 1, MidZone, 4}, {4, MidZone, 1, 2, 3, 4}, {4, 2, 4}, {4, 3, 2, 4}, {4, 2, 3, 4}});
}

// An edge runs from one outer zone to the other, straight or through one or both middle zones.
bool IsRisingEdge(const MeasZoneWindow& w) {
    return w.runs[0].zone == 4 && AnyOf(w, {{4, 1}, {4, 3, 2, 1}, {4, 3, 1}, {4, 2, 1}});
}
bool IsFallingEdge(const MeasZoneWindow& w) {
    return w.runs[0].zone == 1 && AnyOf(w, {{1, 4}, {1, 2, 3, 4}, {1, 3, 4}, {1, 2, 4}});
}

void Meas_CountPositivePulse(const MeasZoneWindow& window, std::uint32_t& count) { count += IsPositivePulse(window); }
void Meas_CountNegativePulse(const MeasZoneWindow& window, std::uint32_t& count) { count += IsNegativePulse(window); }
void Meas_CountRisingEdge(const MeasZoneWindow& window, std::uint32_t& count) { count += IsRisingEdge(window); }
void Meas_CountFallingEdge(const MeasZoneWindow& window, std::uint32_t& count) { count += IsFallingEdge(window); }

// The four counting functions, in the order of the counts, each with the count it adds to.
struct EdgeCounter {
    void (*count)(const MeasZoneWindow& window, std::uint32_t& count);
    std::uint32_t MeasEdgeCounts::*field;
};
constexpr std::array<EdgeCounter, 4> EdgeCountTable{{
    {Meas_CountPositivePulse, &MeasEdgeCounts::positivePulses},
    {Meas_CountNegativePulse, &MeasEdgeCounts::negativePulses},
    {Meas_CountRisingEdge, &MeasEdgeCounts::risingEdges},
    {Meas_CountFallingEdge, &MeasEdgeCounts::fallingEdges},
}};

// The newest run's count of further samples, once `zoned` samples of a zone have been seen.
void CloseNewestRun(MeasZoneWindow& window, std::size_t zoned) {
    if (window.runs[0].zone != 0) window.runs[0].repeat = static_cast<std::int32_t>(zoned - window.newestFrom - 1);
}

// A new zone, entered at a sample with `zoned` samples of a zone before it, shifts the window by one, and each count
// looks whether it completes a pulse or an edge.
void EnterZone(MeasZoneWindow& window, int zone, std::size_t zoned, MeasEdgeCounts& counts) {
    CloseNewestRun(window, zoned);
    std::shift_right(window.runs.begin(), window.runs.end(), 1);
    window.runs[0] = {.zone = static_cast<std::int16_t>(zone), .repeat = 0};
    window.newestFrom = zoned;
    for (const EdgeCounter& counter : EdgeCountTable) counter.count(window, counts.*counter.field);
}

// The zones 1..4 below low, between low and mid, between mid and high, and from high to the top. A sample within the
// hysteresis of a threshold that bounds its zone, or outside the extremes, belongs to none (0).
template <class Value>
struct ZoneBounds {
    Value top, high, mid, low, bottom;
    // Beyond these a sample is clear of a threshold's hysteresis.
    Value aboveHigh, belowHigh, aboveMid, belowMid, aboveLow, belowLow;
};

// Without a branch, so that the compiler takes a vector of samples a step: of 16-bit samples when every bound fits 16
// bits, as it does for any real trace, else of 32-bit ones.
template <class Value>
[[gnu::always_inline]] inline std::int8_t ZoneCode(Value v, const ZoneBounds<Value>& b) {
    const bool in4 = (v >= b.high) & (v <= b.top);
    const bool in3 = (v >= b.mid) & (v < b.high) & !in4;
    const bool in2 = (v >= b.low) & (v < b.mid) & !(in4 | in3);
    const bool in1 = (v >= b.bottom) & (v < b.low) & !(in4 | in3 | in2);
    const bool clearHigh = (v > b.aboveHigh) | (v < b.belowHigh);
    const bool clearMid = (v > b.aboveMid) | (v < b.belowMid);
    const bool clearLow = (v > b.aboveLow) | (v < b.belowLow);
    // Selected in the samples' own width, which keeps a vector as wide as it can be.
    const Value zone = (in4 & clearHigh)              ? Value{4}
                       : (in3 & clearHigh & clearMid) ? Value{3}
                       : (in2 & clearMid & clearLow)  ? Value{2}
                       : (in1 & clearLow)             ? Value{1}
                                                      : Value{0};
    return static_cast<std::int8_t>(zone);
}

constexpr std::size_t ZoneLine = 128;  // samples looked at together
constexpr std::size_t ZoneWord = sizeof(std::uint64_t);

}  // namespace

namespace {

// A whole line in a loop of fixed length, which the compiler turns into a few vector steps without a call.
[[gnu::always_inline]] inline Extremes LineExtremes(const Code* data, std::size_t count) {
    if (count != ZoneLine) return Meas_FindExtremes(std::span(data, count));
    Code largest = std::numeric_limits<Code>::min(), smallest = std::numeric_limits<Code>::max();
    for (std::size_t i = 0; i < ZoneLine; ++i) {
        largest = std::max(largest, data[i]);
        smallest = std::min(smallest, data[i]);
    }
    return {largest, smallest};
}

// Only a sample whose zone differs from the last zone entered can enter one, and only where its zone differs from that
// of the sample before. A line of samples is looked at in one go: when the thresholds are in order, each zone is one
// run of codes, so a line whose least and greatest sample lie in the same zone lies in it whole. Any other line has
// the zones of its samples worked out, and the samples whose zone changes marked; only those are visited. Each visit
// is told how many samples of a zone came before it, and the return is the count over the whole window.
template <class Value, class Enter>
[[gnu::always_inline]] inline std::size_t VisitZoneChanges(std::span<const Code> samples,
                                                           const ZoneBounds<Value>& bounds, bool ordered, Enter enter) {
    alignas(ZoneWord) std::array<std::int8_t, ZoneLine + 1> zones{};  // [0]: the sample before the line
    alignas(ZoneWord) std::array<std::int8_t, ZoneLine> marks{};
    alignas(ZoneWord) std::array<std::int8_t, ZoneLine> zoned{};  // 1 for a sample of a zone
    int current = 0;
    std::size_t zonedBefore = 0;  // samples of a zone before the line
    for (std::size_t first = 0; first < samples.size(); first += ZoneLine) {
        const std::size_t count = std::min(ZoneLine, samples.size() - first);
        const Code* data = samples.data() + first;
        if (ordered) {
            const Extremes extremes = LineExtremes(data, count);
            const int zone = ZoneCode(static_cast<Value>(extremes.smallest), bounds);
            if (zone != 0 && zone == ZoneCode(static_cast<Value>(extremes.largest), bounds)) {
                if (zone != current) enter(current = zone, zonedBefore);
                zones[0] = static_cast<std::int8_t>(zone);
                zonedBefore += count;
                continue;
            }
        }
        for (std::size_t i = 0; i < count; ++i) zones[i + 1] = ZoneCode(static_cast<Value>(data[i]), bounds);
        for (std::size_t i = 0; i < count; ++i) {
            zoned[i] = static_cast<std::int8_t>(zones[i + 1] != 0);
            marks[i] = static_cast<std::int8_t>(zoned[i] & (zones[i + 1] != zones[i]));
        }
        std::fill(marks.begin() + static_cast<std::ptrdiff_t>(count), marks.end(), 0);
        std::fill(zoned.begin() + static_cast<std::ptrdiff_t>(count), zoned.end(), 0);
        // Each marked sample is a byte of 1 in its word: the lowest bit of the byte. So are the samples of a zone, and
        // the bits below a byte count those before it.
        for (std::size_t w = 0; w < ZoneLine / ZoneWord; ++w) {
            std::uint64_t word = 0, zonedWord = 0;
            std::memcpy(&word, &marks[w * ZoneWord], ZoneWord);
            std::memcpy(&zonedWord, &zoned[w * ZoneWord], ZoneWord);
            for (; word != 0; word &= word - 1) {
                const int bit = std::countr_zero(word);
                const std::size_t i = w * ZoneWord + static_cast<std::size_t>(bit) / 8;
                const int zone = zones[i + 1];
                const std::uint64_t below = (std::uint64_t{1} << bit) - 1;
                if (zone != current) enter(current = zone, zonedBefore + std::popcount(zonedWord & below));
            }
            zonedBefore += static_cast<std::size_t>(std::popcount(zonedWord));
        }
        zones[0] = zones[count];
    }
    return zonedBefore;
}

template <class Value>
ZoneBounds<Value> BoundsOf(const std::array<int, 5>& levels, int h) {
    const auto [top, high, mid, low, bottom] = levels;
    const auto v = [](int value) { return static_cast<Value>(value); };
    return {v(top),      v(high),    v(mid),     v(low),     v(bottom), v(high + h),
            v(high - h), v(mid + h), v(mid - h), v(low + h), v(low - h)};
}

}  // namespace

// The zones of a line are worked out twice as many samples a step where the processor has 256-bit lanes.
DSO_VECTOR_CLONES MeasEdgeCounts Meas_CountZoneRuns(std::span<const Code> samples, const MeasLevels& levels,
                                                    const std::optional<MeasLevelSet>& thresholds, int zero,
                                                    MeasZoneWindow& window) {
    window = {};
    if (!levels.max || !levels.min || !levels.amplitude || !thresholds) return {};
    // top, high, mid, low, bottom
    const std::array<int, 5> bounds{static_cast<int>(*levels.max + static_cast<float>(zero)),
                                    static_cast<int>(thresholds->high), static_cast<int>(thresholds->mid),
                                    static_cast<int>(thresholds->low),
                                    static_cast<int>(*levels.min + static_cast<float>(zero))};
    const int h = Meas_Hysteresis(levels);

    MeasEdgeCounts counts{0, 0, 0, 0};
    const auto enter = [&](int zone, std::size_t zoned) { EnterZone(window, zone, zoned, counts); };
    constexpr int Narrow = std::numeric_limits<std::int16_t>::max() / 2;
    const bool narrow = h < Narrow && std::ranges::all_of(bounds, [](int bound) { return std::abs(bound) < Narrow; });
    const bool ordered = bounds[3] <= bounds[2] && bounds[2] <= bounds[1];
    const std::size_t zoned = narrow ? VisitZoneChanges(samples, BoundsOf<std::int16_t>(bounds, h), ordered, enter)
                                     : VisitZoneChanges(samples, BoundsOf<int>(bounds, h), ordered, enter);
    CloseNewestRun(window, zoned);
    return counts;
}
