// Whole pulses and edges over a trace, counted from the runs of four level zones, without the crossing lists' limit.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "scope/acq/code.h"
#include "scope/measure/crossings.h"

struct MeasEdgeCounts {
    std::uint32_t positivePulses = 0;
    std::uint32_t negativePulses = 0;
    std::uint32_t risingEdges = 0;
    std::uint32_t fallingEdges = 0;
};

// Empty when the trace has no levels to count against.
std::optional<MeasEdgeCounts> Meas_CountPulsesAndEdges(std::span<const Code> samples, const MeasLevels& levels,
                                                       const std::optional<MeasLevelSet>& thresholds, int zero);
