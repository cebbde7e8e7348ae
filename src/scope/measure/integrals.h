// RMS, mean and area of a trace and of its first whole period, and the flicker of that period.
#pragma once

#include <optional>
#include <span>

#include "scope/acq/code.h"
#include "scope/measure/crossings.h"

struct MeasIntegrals {
    MeasValue rms, mean, area;                 // codes, and codes times samples
    MeasValue cycleRms, cycleMean, cycleArea;  // over the first whole period
};

// `cycle` indexes `samples`. With ClipRule::Refuse a clipped trace has no RMS.
MeasIntegrals Meas_ComputeIntegrals(std::span<const Code> samples, int zero, std::optional<SampleSpan> cycle,
                                    bool rmsAllowed);

// The AC part of an RMS value: never below 0, even where rounding leaves the mean a little above the RMS.
MeasValue Meas_AcRms(MeasValue mean, MeasValue rms);

// Over the period from the list's first crossing to the one six later, whatever their kind: the depth of modulation
// in percent, and the share of the period's area above its mean.
MeasValue Meas_ComputePercentFlicker(std::span<const Code> samples, int zero, const MeasEdgeList& list);
MeasValue Meas_ComputeFlickerIndex(std::span<const Code> samples, int zero, const MeasEdgeList& list, MeasValue mean);
