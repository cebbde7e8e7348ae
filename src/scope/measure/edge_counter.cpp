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

// The last seven zones entered, the newest first. 0 is a slot not yet filled.
using ZoneRuns = std::array<int, 7>;

// A pattern names the newest zones in order; 0 in a pattern matches 2 or 3.
constexpr int MidZone = 0;

bool Matches(const ZoneRuns& runs, std::initializer_list<int> pattern) {
    std::size_t i = 0;
    for (const int zone : pattern) {
        const int run = runs[i++];
        if (zone == MidZone ? run != 2 && run != 3 : run != zone) return false;
    }
    return true;
}

bool AnyOf(const ZoneRuns& runs, std::initializer_list<std::initializer_list<int>> patterns) {
    for (const auto& pattern : patterns) {
        if (Matches(runs, pattern)) return true;
    }
    return false;
}

// Back below mid after an excursion above it. A pulse counted when it re-entered zone 2 is not counted again when
// the trace goes on down into zone 1.
bool Meas_CountPositivePulse(const ZoneRuns& w) {
    if (w[0] == 2) return AnyOf(w, {{2, 3, 2}, {2, 3, 4, 3, 2}});
    if (w[0] != 1) return false;
    if (AnyOf(w, {{1, 4, 1}, {1, MidZone, 4, MidZone, 1}, {1, 4, MidZone, 1}, {1, MidZone, 4, 1}})) return true;
    if (Matches(w, {1, 2, 3, 4, 3, 2, 1})) return false;
    return AnyOf(w, {{1, 2, 3, 4, MidZone, 1}, {1, MidZone, 4, 3, 2, 1}, {1, 3, 1}, {1, 2, 3, 1}, {1, 3, 2, 1}});
}

// The mirror image. A runt that dips below mid and comes back is counted once, when it re-enters zone 3.
bool Meas_CountNegativePulse(const ZoneRuns& w) {
    if (w[0] == 3) return AnyOf(w, {{3, 2, 3}, {3, 2, 1, 2, 3}});
    if (w[0] != 4) return false;
    if (AnyOf(w, {{4, 1, 4}, {4, MidZone, 1, MidZone, 4}, {4, MidZone, 1, 4}, {4, 1, MidZone, 4}})) return true;
    if (Matches(w, {4, 3, 2, 1, 2, 3, 4})) return false;
    return AnyOf(w, {{4, 3, 2, 1, MidZone, 4}, {4, MidZone, 1, 2, 3, 4}, {4, 2, 4}, {4, 3, 2, 4}, {4, 2, 3, 4}});
}

// An edge runs from one outer zone to the other, however often noise turns the trace back between them: entering
// the top zone is a rising edge when the outer zone entered last is the bottom one, and the mirror image a falling
// edge.
constexpr int BottomZone = 1, TopZone = 4;
constexpr bool Meas_CountRisingEdge(int zone, int lastOuter) { return zone == TopZone && lastOuter == BottomZone; }
constexpr bool Meas_CountFallingEdge(int zone, int lastOuter) { return zone == BottomZone && lastOuter == TopZone; }

// The pulses that entering a zone counts, by the last seven zones entered: every window of zones as a base-5 number
// whose lowest digit is the newest zone. Worked out once from the patterns above.
constexpr int ZoneDigits = 5;
constexpr std::uint32_t WindowStates = 78'125;  // 5^7
enum Counted : std::uint8_t { CountsPositivePulse = 1, CountsNegativePulse = 2 };

const std::vector<std::uint8_t>& CountsByWindow() {
    static const std::vector<std::uint8_t> table = [] {
        std::vector<std::uint8_t> counted(WindowStates);
        for (std::uint32_t state = 0; state < WindowStates; ++state) {
            ZoneRuns runs{};
            for (std::uint32_t rest = state, i = 0; i < runs.size(); ++i, rest /= ZoneDigits)
                runs[i] = static_cast<int>(rest % ZoneDigits);
            counted[state] = static_cast<std::uint8_t>((Meas_CountPositivePulse(runs) ? CountsPositivePulse : 0) |
                                                       (Meas_CountNegativePulse(runs) ? CountsNegativePulse : 0));
        }
        return counted;
    }();
    return table;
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
// the zones of its samples worked out, and the samples whose zone changes marked; only those are visited.
template <class Value, class Enter>
[[gnu::always_inline]] inline void VisitZoneChanges(std::span<const Code> samples, const ZoneBounds<Value>& bounds,
                                                    bool ordered, Enter enter) {
    alignas(ZoneWord) std::array<std::int8_t, ZoneLine + 1> zones{};  // [0]: the sample before the line
    alignas(ZoneWord) std::array<std::int8_t, ZoneLine> marks{};
    int current = 0;
    for (std::size_t first = 0; first < samples.size(); first += ZoneLine) {
        const std::size_t count = std::min(ZoneLine, samples.size() - first);
        const Code* data = samples.data() + first;
        if (ordered) {
            const Extremes extremes = LineExtremes(data, count);
            const int zone = ZoneCode(static_cast<Value>(extremes.smallest), bounds);
            if (zone != 0 && zone == ZoneCode(static_cast<Value>(extremes.largest), bounds)) {
                if (zone != current) enter(current = zone);
                zones[0] = static_cast<std::int8_t>(zone);
                continue;
            }
        }
        for (std::size_t i = 0; i < count; ++i) zones[i + 1] = ZoneCode(static_cast<Value>(data[i]), bounds);
        for (std::size_t i = 0; i < count; ++i)
            marks[i] = static_cast<std::int8_t>((zones[i + 1] != 0) & (zones[i + 1] != zones[i]));
        std::fill(marks.begin() + static_cast<std::ptrdiff_t>(count), marks.end(), 0);
        // Each marked sample is a byte of 1 in its word: the lowest bit of the byte.
        for (std::size_t w = 0; w < ZoneLine / ZoneWord; ++w) {
            std::uint64_t word = 0;
            std::memcpy(&word, &marks[w * ZoneWord], ZoneWord);
            for (; word != 0; word &= word - 1) {
                const std::size_t i = w * ZoneWord + static_cast<std::size_t>(std::countr_zero(word)) / 8;
                const int zone = zones[i + 1];
                if (zone != current) enter(current = zone);
            }
        }
        zones[0] = zones[count];
    }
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
DSO_VECTOR_CLONES std::optional<MeasEdgeCounts> Meas_CountPulsesAndEdges(std::span<const Code> samples,
                                                                         const MeasLevels& levels,
                                                                         const std::optional<MeasLevelSet>& thresholds,
                                                                         int zero) {
    if (!levels.max || !levels.min || !levels.amplitude || !thresholds) return std::nullopt;
    // top, high, mid, low, bottom
    const std::array<int, 5> bounds{static_cast<int>(*levels.max + static_cast<float>(zero)),
                                    static_cast<int>(thresholds->high), static_cast<int>(thresholds->mid),
                                    static_cast<int>(thresholds->low),
                                    static_cast<int>(*levels.min + static_cast<float>(zero))};
    const int h = Meas_Hysteresis(levels);

    MeasEdgeCounts counts;
    const std::vector<std::uint8_t>& countsByWindow = CountsByWindow();
    std::uint32_t window = 0;
    int lastOuter = 0;
    const auto enter = [&](int zone) {
        window = (window * ZoneDigits + static_cast<std::uint32_t>(zone)) % WindowStates;
        const std::uint8_t counted = countsByWindow[window];
        counts.positivePulses += (counted & CountsPositivePulse) != 0;
        counts.negativePulses += (counted & CountsNegativePulse) != 0;
        if (zone == TopZone || zone == BottomZone) {
            counts.risingEdges += Meas_CountRisingEdge(zone, lastOuter);
            counts.fallingEdges += Meas_CountFallingEdge(zone, lastOuter);
            lastOuter = zone;
        }
    };
    constexpr int Narrow = std::numeric_limits<std::int16_t>::max() / 2;
    const bool narrow = h < Narrow && std::ranges::all_of(bounds, [](int bound) { return std::abs(bound) < Narrow; });
    const bool ordered = bounds[3] <= bounds[2] && bounds[2] <= bounds[1];
    if (narrow) {
        VisitZoneChanges(samples, BoundsOf<std::int16_t>(bounds, h), ordered, enter);
    } else {
        VisitZoneChanges(samples, BoundsOf<int>(bounds, h), ordered, enter);
    }
    return counts;
}
