// Whole pulses and edges over a trace, counted from the runs of four level zones, without the crossing lists' limit.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "scope/acq/code.h"
#include "scope/measure/crossings.h"

// A count that was not measured: the trace had no levels to count against.
inline constexpr std::uint32_t NotCounted = 0xFFFF'FFFF;

// The counts of one source, in the order of the count items.
struct MeasEdgeCounts {
    std::uint32_t positivePulses = NotCounted;
    std::uint32_t negativePulses = NotCounted;
    std::uint32_t risingEdges = NotCounted;
    std::uint32_t fallingEdges = NotCounted;
};

// All four NotCounted when the trace has no levels to count against.
MeasEdgeCounts Meas_CountPulsesAndEdges(std::span<const Code> samples, const MeasLevels& levels,
                                        const std::optional<MeasLevelSet>& thresholds, int zero);
