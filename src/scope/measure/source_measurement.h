// Every single-source item of one trace, computed from its samples alone.
#pragma once

#include <optional>
#include <span>

#include "scope/acq/code.h"
#include "scope/acq/sample_record.h"
#include "scope/measure/crossings.h"
#include "scope/measure/edge_counter.h"
#include "scope/measure/measure_result.h"

struct MeasPassSettings {
    MeasTopBaseMethod method = MeasTopBaseMethod::Auto;
    MeasRefLevelWork reference;
    ClipRule clipRule = ClipRule::Clamp;
};

struct SourceMeasurement {
    MeasResult result;
    MeasLevels levels;
    std::optional<MeasLevelSet> thresholds;
    MeasEdgeList crossings;      // with the mid level
    MeasEdgeList mid2Crossings;  // with the second source's mid level, for the delays
    MeasZoneWindow zoneRuns;     // of the last count of pulses and edges
    MeasEdgeCounts edgeCounts;
};

// Every item of one source's samples, in the order of a channel's pass. `samples` are those of the gate window, and
// every time is counted from its first sample. `zero` is the 0 V code. `reused`, a pass over the same samples with the
// same method and levels, lends its levels, crossings and period.
SourceMeasurement Meas_MeasureSamples(std::span<const Code> samples, int zero, const MeasPassSettings& settings,
                                      const SourceMeasurement* reused = nullptr);

// The extremes, top and base, thresholds and both crossing lists of the samples.
void Meas_FindLevelsAndCrossings(SourceMeasurement& measurement, std::span<const Code> samples, int zero,
                                 const MeasPassSettings& settings);

// Under the strict rule a clipped trace has no RMS.
bool Meas_IsRmsAllowed(const MeasLevels& levels, ClipRule rule);

// What every item of a record is measured from: its levels, its crossing lists and its period.
SourceMeasurement Meas_MeasureLevelsAndPeriod(std::span<const Code> samples, int zero,
                                              const MeasPassSettings& settings);

// Whether two sets of reference levels are the same relative levels; absolute ones never compare equal.
bool Meas_RefLevelsEqual(const MeasRefLevelWork& a, const MeasRefLevelWork& b);

// Refills the source's window of zone runs and its four counts, from its levels over the samples.
void Meas_CountPulsesAndEdges(SourceMeasurement& source, std::span<const Code> samples, int zero);
// The four counts of the pass into its result, from its levels over the same samples: none without levels.
void Meas_StoreEdgeCounts(SourceMeasurement& measurement, std::span<const Code> samples, int zero);

// The math source's samples: every step of a channel's pass. A record whose sources have no data (over range) leaves
// the last results as they stand.
SourceMeasurement Meas_MeasureMathSamples(const SampleRecord& record, std::span<const Code> samples, int zero,
                                          const MeasPassSettings& settings, const SourceMeasurement& last);

// What a delay needs of a measured source.
std::optional<CrossingLevels> Meas_Mid2Levels(const SourceMeasurement& measurement, int zero);
