// RMS, mean and area of a trace and of its first whole period, and the flicker of that period.
#pragma once

#include <optional>
#include <span>

#include "scope/acq/code.h"
#include "scope/measure/crossings.h"

// Sums are of (code - zero); `cycle` indexes `samples` and is the list's first whole period (Meas_GetFirstCycle).
// With ClipRule::Refuse a clipped trace has no RMS: `rmsAllowed` is false then.
MeasValue Meas_ComputeRms(std::span<const Code> samples, int zero, bool rmsAllowed);
MeasValue Meas_ComputeCycleRms(std::span<const Code> samples, int zero, std::optional<SampleSpan> cycle,
                               bool rmsAllowed);

// The area in codes times samples, and the mean in codes.
struct MeasMeanArea {
    MeasValue mean, area;
};
MeasMeanArea Meas_ComputeMeanArea(std::span<const Code> samples, int zero);
MeasMeanArea Meas_ComputeCycleMeanArea(std::span<const Code> samples, int zero, std::optional<SampleSpan> cycle);
// The means alone, for the voltmeter's readings.
MeasValue Meas_ComputeMean(std::span<const Code> samples, int zero);
MeasValue Meas_ComputeCycleMean(std::span<const Code> samples, int zero, std::optional<SampleSpan> cycle);

// The AC part of an RMS value: never below 0, even where rounding leaves the mean a little above the RMS.
MeasValue Meas_AcRms(MeasValue mean, MeasValue rms);

// Over the period from the list's first crossing to the one six later, whatever their kind: the depth of modulation
// in percent, and the share of the period's area above its mean.
MeasValue Meas_ComputePercentFlicker(std::span<const Code> samples, int zero, const MeasEdgeList& list);
MeasValue Meas_ComputeFlickerIndex(std::span<const Code> samples, int zero, const MeasEdgeList& list, MeasValue mean);
