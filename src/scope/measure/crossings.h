// The places where a trace passes its low, mid and high thresholds, with a hysteresis, in strict cyclic order, and
// the timing items taken from them.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>

#include "scope/acq/code.h"
#include "scope/measure/levels.h"

// In a well-formed list each kind follows the one before it, modulo 6: one period spans six crossings.
enum class MeasCrossingKind : std::int8_t {
    RisingLow,
    RisingMid,
    RisingHigh,
    FallingHigh,
    FallingMid,
    FallingLow,
    Empty = 7,  // a slot that no crossing has filled
};
inline constexpr int CrossingKindCount = 6;  // the kinds of a cycle

// The position of a slot that no crossing has filled.
inline constexpr float EmptyCrossingPosition = 600.0f;

struct Crossing {
    MeasCrossingKind kind = MeasCrossingKind::Empty;
    float position = EmptyCrossingPosition;  // samples from the first sample searched, with the crossing's fraction
};

// The search stops once it holds this many.
inline constexpr int EdgeListCapacity = 15;

struct MeasEdgeList {
    std::array<Crossing, EdgeListCapacity> slots{};
    int count = 0;

    std::span<const Crossing> used() const { return {slots.data(), static_cast<std::size_t>(count)}; }
};

// The three thresholds of one search, in absolute codes, and the extremes beyond which codes are ignored.
struct CrossingLevels {
    float low = 0, mid = 0, high = 0;
    int top = 0, bottom = 0;
    int hysteresis = 1;
};
CrossingLevels Meas_CrossingLevels(const MeasLevels& levels, const MeasLevelSet& thresholds, int zero, bool mid2);

// The crossings found from the end of a window towards its start, from which the last-edge delays take the last
// rising or falling crossing. Kinds are named in the direction of the scan: a RisingMid here is a mid crossing that
// falls in time, a FallingMid one that rises. Positions are still samples from the first sample.
struct LastCrossingList : MeasEdgeList {};

// Forward, in time order.
MeasEdgeList Meas_FindCrossings(std::span<const Code> samples, const CrossingLevels& levels);
// Backwards; the first sample is never visited.
LastCrossingList Meas_FindLastCrossings(std::span<const Code> samples, const CrossingLevels& levels);

// Records a crossing of `threshold` that a scan met on entering a new zone at sample i: it continues the cycle of
// kinds, or moves the last low-rising or high-falling crossing to this later one, or is dropped; a full list takes no
// more. Its position is interpolated only when it is recorded: before sample i on the forward list, after it on the
// last-crossing list.
void Meas_AppendCrossing(MeasEdgeList& list, MeasCrossingKind kind, std::span<const Code> samples, int i,
                         float threshold);
void Meas_AppendLastCrossing(LastCrossingList& list, MeasCrossingKind kind, std::span<const Code> samples, int i,
                             float threshold);

// Where the trace crosses the threshold, on the straight line between sample i and the one before it (a forward
// scan; 0 at the first sample) or after it (a backward scan).
float Meas_InterpolateCrossing(std::span<const Code> samples, int i, float threshold);
float Meas_InterpolateLastCrossing(std::span<const Code> samples, int i, float threshold);

// Samples first..last, both included.
struct SampleSpan {
    int first = 0;
    int last = 0;
    int count() const { return last - first + 1; }
};
// The first whole period: from the first mid crossing to the one of the same kind six crossings later, in whole
// samples, and whether it starts on a rising or a falling crossing.
struct MeasCycle {
    MeasCrossingKind kind = MeasCrossingKind::RisingMid;  // RisingMid or FallingMid
    SampleSpan span;
};
std::optional<MeasCycle> Meas_GetFirstCycle(const MeasEdgeList& list);

// The timing items of a list, in samples, cycles a sample and percent.
// Between two mid crossings of one kind a cycle apart, or over the list's first whole cycle.
MeasValue Meas_ComputePeriod(const MeasEdgeList& list);
MeasValue Meas_ComputeFrequency(MeasValue period);
// From low to high (rising) or high to low (falling) on the first whole edge among the first ten crossings.
MeasValue Meas_ComputeRiseTime(const MeasEdgeList& list);
MeasValue Meas_ComputeFallTime(const MeasEdgeList& list);
// From a mid crossing to the next one the other way.
MeasValue Meas_ComputePositiveWidth(const MeasEdgeList& list);
MeasValue Meas_ComputeNegativeWidth(const MeasEdgeList& list);
MeasValue Meas_ComputeDutyCycle(MeasValue positiveWidth, MeasValue period);

// What the overshoots and preshoots look at: the trace, its crossings and its levels, in percent of the amplitude.
struct MeasShootContext {
    std::span<const Code> samples;
    const MeasEdgeList& list;
    const MeasLevels& levels;
    int zero;
};
MeasValue Meas_ComputeRiseOvershoot(const MeasShootContext& context);
MeasValue Meas_ComputeFallOvershoot(const MeasShootContext& context);
MeasValue Meas_ComputeRisePreshoot(const MeasShootContext& context);
MeasValue Meas_ComputeFallPreshoot(const MeasShootContext& context);
