#include "scope/measure/delay.h"

#include <algorithm>

#include "scope/measure/measure_result.h"

namespace {

using enum MeasCrossingKind;

// The crossings that a delay measures between: the first source's first crossing of `from` to the second source's
// first or last crossing of `to`.
struct DelayDefinition {
    MeasCrossingKind from;
    MeasCrossingKind to;
    bool last;           // the second source's last such crossing instead of its first
    int sameSourceStep;  // slots on from the first crossing when both sources are one
};

// The lowest slot of that kind; with `skipStart` a crossing at the very first sample does not count.
std::optional<int> FirstOfKind(const MeasEdgeList& list, MeasCrossingKind kind, bool skipStart) {
    for (int i = 0; i < list.count; ++i) {
        const Crossing& crossing = list.slots[static_cast<std::size_t>(i)];
        if (crossing.kind == kind && (!skipStart || crossing.position != 0)) return i;
    }
    return std::nullopt;
}

float PositionAt(const MeasEdgeList& list, int slot) { return list.slots[static_cast<std::size_t>(slot)].position; }

// The backward scan names the kinds in its own direction: a rise in time is a fall in the scan.
MeasCrossingKind ScanKind(MeasCrossingKind kind) { return kind == RisingMid ? FallingMid : RisingMid; }

MeasValue Delay(const DelayDefinition& definition, const DelaySource& first, const DelaySource& second) {
    if (!first.main || !second.mid2) return std::nullopt;
    const auto start = FirstOfKind(*first.main, definition.from, true);
    if (!start) return std::nullopt;
    const float from = PositionAt(*first.main, *start);

    if (definition.last) {
        if (!second.mid2Levels) return std::nullopt;
        const LastCrossingList last = Meas_FindLastCrossings(second.samples, *second.mid2Levels);
        const auto end = FirstOfKind(last, ScanKind(definition.to), true);
        if (!end) return std::nullopt;
        return PositionAt(last, *end) - from;
    }
    if (first.code == second.code) {
        const int end = std::min(*start + definition.sameSourceStep, EdgeListCapacity - 1);
        if (end >= second.mid2->count) return std::nullopt;
        return PositionAt(*second.mid2, end) - from;
    }
    const auto end = FirstOfKind(*second.mid2, definition.to, true);
    if (!end) return std::nullopt;
    return PositionAt(*second.mid2, *end) - from;
}

}  // namespace

MeasValue Meas_DelayFRR(const DelaySource& a, const DelaySource& b) {
    return Delay({RisingMid, RisingMid, false, 6}, a, b);
}
MeasValue Meas_DelayFRF(const DelaySource& a, const DelaySource& b) {
    return Delay({RisingMid, FallingMid, false, 9}, a, b);
}
MeasValue Meas_DelayFFR(const DelaySource& a, const DelaySource& b) {
    return Delay({FallingMid, RisingMid, false, 3}, a, b);
}
MeasValue Meas_DelayFFF(const DelaySource& a, const DelaySource& b) {
    return Delay({FallingMid, FallingMid, false, 6}, a, b);
}
MeasValue Meas_DelayLRR(const DelaySource& a, const DelaySource& b) {
    return Delay({RisingMid, RisingMid, true, 0}, a, b);
}
MeasValue Meas_DelayLRF(const DelaySource& a, const DelaySource& b) {
    return Delay({RisingMid, FallingMid, true, 0}, a, b);
}
MeasValue Meas_DelayLFR(const DelaySource& a, const DelaySource& b) {
    return Delay({FallingMid, RisingMid, true, 0}, a, b);
}
MeasValue Meas_DelayLFF(const DelaySource& a, const DelaySource& b) {
    return Delay({FallingMid, FallingMid, true, 0}, a, b);
}

MeasValue Meas_ComputePhase(const DelaySource& first, const DelaySource& second) {
    constexpr float FullTurn = 360;
    constexpr float HalfTurn = 180;
    if (!first.period || *first.period == 0 || !first.main || !second.mid2) return std::nullopt;
    if (first.code == second.code) return 0.0f;
    const auto isMid = [](const Crossing& c) { return c.kind == RisingMid || c.kind == FallingMid; };
    const auto used = first.main->used();
    const auto start = std::find_if(used.begin(), used.end(), isMid);
    if (start == used.end()) return std::nullopt;
    const auto end = FirstOfKind(*second.mid2, start->kind, false);
    if (!end) return std::nullopt;
    float degrees = (PositionAt(*second.mid2, *end) - start->position) / *first.period * FullTurn;
    if (degrees > HalfTurn) {
        degrees -= FullTurn;
    } else if (degrees < -HalfTurn) {
        degrees += FullTurn;
    }
    return degrees;
}

MeasValue Meas_ComputeTwoSourceItem(MeasItemId item, const DelaySource& first, const DelaySource& second) {
    if (!IsDelayItem(item) && item != MeasItemId::Phase) return std::nullopt;
    return DelayMeasurementTable[Meas_DelayTableEntry(item)](first, second);
}
