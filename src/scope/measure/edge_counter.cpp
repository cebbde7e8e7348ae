#include "scope/measure/edge_counter.h"

#include <array>
#include <cstdlib>
#include <initializer_list>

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

bool RisingEdge(const ZoneRuns& w) { return AnyOf(w, {{4, 1}, {4, 3, 2, 1}, {4, 3, 1}, {4, 2, 1}}); }
bool FallingEdge(const ZoneRuns& w) { return AnyOf(w, {{1, 4}, {1, 2, 3, 4}, {1, 3, 4}, {1, 2, 4}}); }

// Back below mid after an excursion above it. A pulse counted when it re-entered zone 2 is not counted again when
// the trace goes on down into zone 1.
bool PositivePulse(const ZoneRuns& w) {
    if (w[0] == 2) return AnyOf(w, {{2, 3, 2}, {2, 3, 4, 3, 2}});
    if (w[0] != 1) return false;
    if (AnyOf(w, {{1, 4, 1}, {1, MidZone, 4, MidZone, 1}, {1, 4, MidZone, 1}, {1, MidZone, 4, 1}})) return true;
    if (Matches(w, {1, 2, 3, 4, 3, 2, 1})) return false;
    return AnyOf(w, {{1, 2, 3, 4, MidZone, 1}, {1, MidZone, 4, 3, 2, 1}, {1, 3, 1}, {1, 2, 3, 1}, {1, 3, 2, 1}});
}

// The mirror image. A runt that dips below mid and comes back is counted once, when it re-enters zone 3.
bool NegativePulse(const ZoneRuns& w) {
    if (w[0] == 3) return AnyOf(w, {{3, 2, 3}, {3, 2, 1, 2, 3}});
    if (w[0] != 4) return false;
    if (AnyOf(w, {{4, 1, 4}, {4, MidZone, 1, MidZone, 4}, {4, MidZone, 1, 4}, {4, 1, MidZone, 4}})) return true;
    if (Matches(w, {4, 3, 2, 1, 2, 3, 4})) return false;
    return AnyOf(w, {{4, 3, 2, 1, MidZone, 4}, {4, MidZone, 1, 2, 3, 4}, {4, 2, 4}, {4, 3, 2, 4}, {4, 2, 3, 4}});
}

}  // namespace

std::optional<MeasEdgeCounts> Meas_CountPulsesAndEdges(std::span<const Code> samples, const MeasLevels& levels,
                                                       const std::optional<MeasThresholds>& thresholds, int zero) {
    if (!levels.max || !levels.min || !levels.amplitude || !thresholds) return std::nullopt;
    const int top = static_cast<int>(*levels.max + static_cast<float>(zero));
    const int bottom = static_cast<int>(*levels.min + static_cast<float>(zero));
    const int high = static_cast<int>(thresholds->high);
    const int mid = static_cast<int>(thresholds->mid);
    const int low = static_cast<int>(thresholds->low);
    const int h = Meas_Hysteresis(levels);
    const auto clear = [h](int v, int threshold) { return std::abs(v - threshold) > h; };

    MeasEdgeCounts counts;
    ZoneRuns runs{};
    for (const Code sample : samples) {
        const int v = sample;
        int zone = 0;
        if (v >= high && v <= top) {
            zone = clear(v, high) ? 4 : 0;
        } else if (v >= mid && v < high) {
            zone = clear(v, high) && clear(v, mid) ? 3 : 0;
        } else if (v >= low && v < mid) {
            zone = clear(v, mid) && clear(v, low) ? 2 : 0;
        } else if (v >= bottom && v < low) {
            zone = clear(v, low) ? 1 : 0;
        }
        if (zone == 0 || zone == runs[0]) continue;
        for (std::size_t i = runs.size() - 1; i > 0; --i) runs[i] = runs[i - 1];
        runs[0] = zone;
        counts.positivePulses += PositivePulse(runs);
        counts.negativePulses += NegativePulse(runs);
        counts.risingEdges += RisingEdge(runs);
        counts.fallingEdges += FallingEdge(runs);
    }
    return counts;
}
