// Whole pulses and edges over a trace, counted from the runs of four level zones, without the crossing lists' limit.
#pragma once

#include <array>
#include <cstddef>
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

// One run of samples in a zone: the zone 1..4 (0 for a slot not yet filled) and how many further samples of the zone
// followed the first. Samples of no zone inside a run leave it going and are not counted. A run can outlast a 16-bit
// count in a long record, so it is counted in 32 bits.
struct MeasZoneRun {
    std::int16_t zone = 0;
    std::int32_t repeat = 0;
};

// The runs entered last of one source, the newest first.
struct MeasZoneWindow {
    std::array<MeasZoneRun, 7> runs{};
    // Samples of a zone seen before the newest run began.
    std::size_t newestFrom = 0;
};

// Counts the window's pulses and edges from an empty window of runs, which it leaves holding the last seven. All four
// NotCounted when the trace has no levels to count against.
MeasEdgeCounts Meas_CountZoneRuns(std::span<const Code> samples, const MeasLevels& levels,
                                  const std::optional<MeasLevelSet>& thresholds, int zero, MeasZoneWindow& window);
