#include "scope/measure/source_measurement.h"

#include "scope/measure/edge_counter.h"
#include "scope/measure/integrals.h"

SourceMeasurement Meas_RunChannelPipeline(std::span<const Code> samples, int zero, const MeasPassSettings& settings) {
    SourceMeasurement m;
    MeasResult& r = m.result;
    using enum MeasItemId;
    m.levels = Meas_ComputeMaxMin(samples, zero, settings.clipRule);
    Meas_ComputeTopBase(samples, zero, settings.method, settings.clipRule, m.levels);
    r[PeakToPeak] = m.levels.peakToPeak;
    r[Max] = m.levels.max;
    r[Min] = m.levels.min;
    r[Amplitude] = m.levels.amplitude;
    r[High] = m.levels.high;
    r[Low] = m.levels.low;

    m.thresholds = Meas_ComputeRefLevels(m.levels, zero, settings.reference);
    if (m.thresholds) {
        m.mid2Crossings = Meas_FindCrossings(samples, Meas_CrossingLevels(m.levels, *m.thresholds, zero, true));
        m.crossings = Meas_FindCrossings(samples, Meas_CrossingLevels(m.levels, *m.thresholds, zero, false));
    }

    const bool rmsAllowed = settings.clipRule == ClipRule::Clamp || (m.levels.max && m.levels.min);
    const MeasIntegrals integrals = Meas_ComputeIntegrals(samples, zero, Meas_GetFirstCycle(m.crossings), rmsAllowed);
    r[Rms] = integrals.rms;
    r[CycleRms] = integrals.cycleRms;
    r[Mean] = integrals.mean;
    r[CycleMean] = integrals.cycleMean;
    r[Area] = integrals.area;
    r[CycleArea] = integrals.cycleArea;

    const MeasShoots shoots = Meas_ComputeShoots(samples, m.crossings, m.levels, zero);
    r[RiseOvershoot] = shoots.riseOvershoot;
    r[FallOvershoot] = shoots.fallOvershoot;
    r[RisePreshoot] = shoots.risePreshoot;
    r[FallPreshoot] = shoots.fallPreshoot;

    const MeasTiming timing = Meas_ComputeTiming(m.crossings);
    r[Frequency] = timing.frequency;
    r[Period] = timing.period;
    r[RiseTime] = timing.riseTime;
    r[FallTime] = timing.fallTime;
    r[PositiveWidth] = timing.positiveWidth;
    r[NegativeWidth] = timing.negativeWidth;
    r[DutyCycle] = timing.dutyCycle;

    if (const auto counts = Meas_CountPulsesAndEdges(samples, m.levels, m.thresholds, zero)) {
        r[PositivePulses] = static_cast<float>(counts->positivePulses);
        r[NegativePulses] = static_cast<float>(counts->negativePulses);
        r[PositiveEdges] = static_cast<float>(counts->risingEdges);
        r[NegativeEdges] = static_cast<float>(counts->fallingEdges);
    }

    r[PercentFlicker] = Meas_ComputePercentFlicker(samples, zero, m.crossings);
    r[FlickerIndex] = Meas_ComputeFlickerIndex(samples, zero, m.crossings, r[Mean]);
    return m;
}

SourceMeasurement Meas_RunMathPipeline(const SampleRecord& record, std::span<const Code> samples, int zero,
                                       const MeasPassSettings& settings, const SourceMeasurement& last) {
    if (record.flags.test(SampleFlag::Invalid)) return last;
    return Meas_RunChannelPipeline(samples, zero, settings);
}

std::optional<CrossingLevels> Meas_Mid2Levels(const SourceMeasurement& measurement, int zero) {
    if (!measurement.thresholds) return std::nullopt;
    return Meas_CrossingLevels(measurement.levels, *measurement.thresholds, zero, true);
}
