/*
 * Turns the samples of one trace into its single-source results. Levels are found first,
 * thresholds are derived from them, and the crossings are searched at those thresholds; the
 * timing, cycle, shoot and flicker items then read what the pass has already stored in its
 * SourceMeasurement. A full pass either runs that first stage itself or borrows its outcome from
 * an earlier pass over the same samples. Pulse and edge counts go back to the samples with the
 * levels and thresholds.
 */
#include "scope/measure/source_measurement.h"

#include "scope/measure/integrals.h"

void Meas_FindLevelsAndCrossings(SourceMeasurement& m, std::span<const Code> samples, int zero,
                                 const MeasPassSettings& settings) {
    using enum MeasItemId;
    MeasResult& r = m.result;
    // This assignment replaces the whole of levels, so the top and base search, which is handed
    // the same object, has to come after it.
    m.levels = Meas_ComputeMaxMin(samples, zero, settings.clipRule);
    Meas_ComputeTopBase(samples, zero, settings.method, settings.clipRule, m.levels);
    r[PeakToPeak] = m.levels.peakToPeak;
    r[Max] = m.levels.max;
    r[Min] = m.levels.min;
    r[Amplitude] = m.levels.amplitude;
    r[High] = m.levels.high;
    r[Low] = m.levels.low;

    m.thresholds = Meas_ComputeRefLevels(m.levels, zero, settings.reference, m.thresholds);
    // Without thresholds both crossing lists stay as the caller passed them in, which for a newly
    // made measurement means empty.
    if (m.thresholds) {
        m.mid2Crossings = Meas_FindCrossings(samples, Meas_CrossingLevels(m.levels, *m.thresholds, zero, true));
        m.crossings = Meas_FindCrossings(samples, Meas_CrossingLevels(m.levels, *m.thresholds, zero, false));
    }
}

// Under Refuse both extremes must have a value: a trace with a max but no min gets no RMS. Under
// Clamp the levels are not looked at.
bool Meas_IsRmsAllowed(const MeasLevels& levels, ClipRule rule) {
    return rule == ClipRule::Clamp || (levels.max && levels.min);
}

namespace {

// What a pass lends another over the same samples: its levels, crossings, period and frequency.
SourceMeasurement LentBy(const SourceMeasurement& pass) {
    using enum MeasItemId;
    // Zone runs and edge counts are not lent, since the borrowing pass counts them again through
    // Meas_StoreEdgeCounts.
    SourceMeasurement m{.levels = pass.levels,
                        .thresholds = pass.thresholds,
                        .crossings = pass.crossings,
                        .mid2Crossings = pass.mid2Crossings};
    // Exactly the items that a borrowing pass skips computing; one missing here would stay unset
    // in its result.
    for (const MeasItemId item : {PeakToPeak, Max, Min, Amplitude, High, Low, Period, Frequency})
        m.result[item] = pass.result[item];
    return m;
}

}  // namespace

SourceMeasurement Meas_MeasureLevelsAndPeriod(std::span<const Code> samples, int zero,
                                              const MeasPassSettings& settings) {
    SourceMeasurement m;
    Meas_FindLevelsAndCrossings(m, samples, zero, settings);
    m.result[MeasItemId::Period] = Meas_ComputePeriod(m.crossings);
    return m;
}

bool Meas_RefLevelsEqual(const MeasRefLevelWork& a, const MeasRefLevelWork& b) {
    // Mode is tested on both sides, so two identical sets with a nonzero mode still compare
    // unequal.
    return a.mode == 0 && b.mode == 0 && a.high == b.high && a.low == b.low && a.mid == b.mid && a.mid2 == b.mid2;
}

SourceMeasurement Meas_MeasureSamples(std::span<const Code> samples, int zero, const MeasPassSettings& settings,
                                      const SourceMeasurement* reused) {
    SourceMeasurement m = reused ? LentBy(*reused) : SourceMeasurement{};
    MeasResult& r = m.result;
    using enum MeasItemId;
    // With a lent pass, the method and reference levels in settings are never read; only the clip
    // rule still counts, for the RMS items.
    if (!reused) Meas_FindLevelsAndCrossings(m, samples, zero, settings);

    const bool rmsAllowed = Meas_IsRmsAllowed(m.levels, settings.clipRule);
    const std::optional<MeasCycle> first = Meas_GetFirstCycle(m.crossings);
    // Stays empty when the crossings hold no full cycle, and the cycle items are still called with
    // that.
    const std::optional<SampleSpan> cycle = first ? std::optional(first->span) : std::nullopt;
    r[Rms] = Meas_ComputeRms(samples, zero, rmsAllowed);
    r[CycleRms] = Meas_ComputeCycleRms(samples, zero, cycle, rmsAllowed);
    const MeasMeanArea whole = Meas_ComputeMeanArea(samples, zero);
    r[Mean] = whole.mean;
    r[Area] = whole.area;
    const MeasMeanArea period = Meas_ComputeCycleMeanArea(samples, zero, cycle);
    r[CycleMean] = period.mean;
    r[CycleArea] = period.area;
    const MeasShootContext shoot{.samples = samples, .list = m.crossings, .levels = m.levels, .zero = zero};
    r[RiseOvershoot] = Meas_ComputeRiseOvershoot(shoot);
    r[FallOvershoot] = Meas_ComputeFallOvershoot(shoot);
    r[RisePreshoot] = Meas_ComputeRisePreshoot(shoot);
    r[FallPreshoot] = Meas_ComputeFallPreshoot(shoot);
    if (!reused) {
        // Period is stored before frequency and duty cycle, which both read it back from the
        // result.
        r[Period] = Meas_ComputePeriod(m.crossings);
        r[Frequency] = Meas_ComputeFrequency(r[Period]);
    }
    r[RiseTime] = Meas_ComputeRiseTime(m.crossings);
    r[FallTime] = Meas_ComputeFallTime(m.crossings);
    r[PositiveWidth] = Meas_ComputePositiveWidth(m.crossings);
    r[NegativeWidth] = Meas_ComputeNegativeWidth(m.crossings);
    r[DutyCycle] = Meas_ComputeDutyCycle(r[PositiveWidth], r[Period]);
    Meas_StoreEdgeCounts(m, samples, zero);

    r[PercentFlicker] = Meas_ComputePercentFlicker(samples, zero, m.crossings);
    // Takes the mean of the whole span stored above, so it must follow that step.
    r[FlickerIndex] = Meas_ComputeFlickerIndex(samples, zero, m.crossings, r[Mean]);
    return m;
}

void Meas_CountPulsesAndEdges(SourceMeasurement& source, std::span<const Code> samples, int zero) {
    source.edgeCounts = Meas_CountZoneRuns(samples, source.levels, source.thresholds, zero, source.zoneRuns);
}

void Meas_StoreEdgeCounts(SourceMeasurement& measurement, std::span<const Code> samples, int zero) {
    using enum MeasItemId;
    MeasResult& r = measurement.result;
    Meas_CountPulsesAndEdges(measurement, samples, zero);
    const MeasEdgeCounts& counts = measurement.edgeCounts;
    // The member pointer picks which of the four counts goes into the item, so that all pass the
    // same validity check.
    const auto count = [&](MeasItemId item, std::uint32_t MeasEdgeCounts::*field) {
        // A float holds whole numbers exactly up to 16777216; a count of 16777217 would be stored
        // as 16777216.
        const auto n = static_cast<float>(counts.*field);
        r[item] = Meas_IsInvalidValue(item, n) ? std::nullopt : MeasValue(n);
    };
    count(PositivePulses, &MeasEdgeCounts::positivePulses);
    count(NegativePulses, &MeasEdgeCounts::negativePulses);
    count(PositiveEdges, &MeasEdgeCounts::risingEdges);
    count(NegativeEdges, &MeasEdgeCounts::fallingEdges);
}

SourceMeasurement Meas_MeasureMathSamples(const SampleRecord& record, std::span<const Code> samples, int zero,
                                          const MeasPassSettings& settings, const SourceMeasurement& last) {
    // Checked before the samples are touched; otherwise a full pass runs with nothing lent, and
    // last is ignored.
    if (record.flags.test(SampleFlag::Invalid)) return last;
    return Meas_MeasureSamples(samples, zero, settings);
}

std::optional<CrossingLevels> Meas_Mid2Levels(const SourceMeasurement& measurement, int zero) {
    if (!measurement.thresholds) return std::nullopt;
    // The final true selects the second source's mid level, as for mid2Crossings, so zero must be
    // the one that list was found with.
    return Meas_CrossingLevels(measurement.levels, *measurement.thresholds, zero, true);
}
