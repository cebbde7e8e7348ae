/*
 * Appends samples to the fixed-size log and keeps ranges and statistics up to date as they arrive,
 * so no pass over old samples is needed. AppView_TakeSample reads the sources and hands one
 * reading per item to AppView_AppendSample, which updates the running state through the Note
 * functions, stores the values and advances the indices last. The hasValid flag steers this: an
 * item's first valid sample overwrites its ranges, later ones widen them.
 */
#include "scope/apps/dlog/sample_log.h"

#include <cmath>

namespace {

// Clears the running state of one item; its trend, XY and histogram limits are left as they stand.
void ResetItem(DlogRunData& run, int i) {
    run.rangeMax[i] = run.rangeMin[i] = 0;
    run.rangeMaxInvalid[i] = run.rangeMinInvalid[i] = 0;
    run.hasValid[i] = 0;
    run.unitIndex[i] = DlogNoUnit;
    run.validCount[i] = 0;
    run.statMax[i] = run.statMin[i] = run.statMean[i] = run.statVariance[i] = run.statStdDev[i] = 0;
    for (auto& flags : run.statNotAvailable) flags[i] = 0;
    run.trendAxis[i] = {};
    run.histRange[i].max = run.histRange[i].min = 0;
    run.histRange[i].invalid[0] = run.histRange[i].invalid[1] = 0;
}

// An invalid sample counts as 0 for the plot range, never for the statistics.
void NoteInvalid(DlogRunData& run, int i) {
    if (!run.hasValid[i]) {
        run.rangeMax[i] = run.rangeMin[i] = 0;
        run.rangeMaxInvalid[i] = run.rangeMinInvalid[i] = 1;
        run.histRange[i].max = run.histRange[i].min = 0;
        run.histRange[i].invalid[0] = run.histRange[i].invalid[1] = 1;
    }
    // Valid samples 3 and 5 followed by an invalid one give a plot range of 0 to 5 with the
    // minimum marked invalid. The histogram range stays 3 to 5.
    if (run.rangeMax[i] < 0) run.rangeMax[i] = 0, run.rangeMaxInvalid[i] = 1;
    if (run.rangeMin[i] > 0) run.rangeMin[i] = 0, run.rangeMinInvalid[i] = 1;
}

// Replaces the zeros left by earlier invalid samples instead of widening them: an invalid sample
// and then 3 give the range 3 to 3, not 0 to 3.
void NoteFirstValid(DlogRunData& run, int i, float v) {
    run.rangeMax[i] = run.rangeMin[i] = v;
    run.rangeMaxInvalid[i] = run.rangeMinInvalid[i] = 0;
    run.histRange[i].max = run.histRange[i].min = v;
    run.histRange[i].invalid[0] = run.histRange[i].invalid[1] = 0;
    run.statMax[i] = run.statMin[i] = run.statMean[i] = v;
    run.statVariance[i] = run.statStdDev[i] = 0;
    for (auto& flags : run.statNotAvailable) flags[i] = 0;
    run.hasValid[i] = 1;
}

void NoteValid(DlogRunData& run, int i, float v) {
    if (v > run.rangeMax[i]) run.rangeMax[i] = v, run.rangeMaxInvalid[i] = 0;
    if (v > run.histRange[i].max) run.histRange[i].max = v;
    if (v < run.rangeMin[i]) run.rangeMin[i] = v, run.rangeMinInvalid[i] = 0;
    if (v < run.histRange[i].min) run.histRange[i].min = v;
    if (v > run.statMax[i]) run.statMax[i] = v;
    if (v < run.statMin[i]) run.statMin[i] = v;
}

// The running population variance, in single precision.
void AddToStatistics(DlogRunData& run, int i, float v) {
    const std::uint32_t n = ++run.validCount[i];
    const auto count = static_cast<float>(n);
    // Relies on validCount starting at 0 after a reset. At n = 1 the old mean is weighted with 0
    // and drops out.
    run.statMean[i] = (run.statMean[i] * (count - 1) + v) / count;
    if (n > 1) {
        const float d = v - run.statMean[i];
        // The deviation is taken from the new mean, hence the factor count. For 2, 4, 6 the
        // variance goes 0, then 2 x 1 / 2 = 1, then (1 x 4 + 3 x 4) / 6 = 2.67.
        run.statVariance[i] =
            (run.statVariance[i] * ((count - 1) * (count - 1)) + count * (d * d)) / (count * (count - 1));
        run.statStdDev[i] = std::sqrt(run.statVariance[i]);
    }
}

}  // namespace

void AppView_ResetLog(DlogLog& log) {
    log.run.sampleCount = 0;
    log.run.writeIndex = 0;
    for (int i = 0; i < DlogItemCount; ++i) ResetItem(log.run, i);
    log.run.xyAxis = {};
    log.samples.values.fill(0);
    log.samples.flags.fill(0);
    log.samples.times.fill(0);
}

bool AppView_AppendSample(DlogLog& log, std::uint32_t timeMs, const PerDlogItem<DlogReading>& readings) {
    DlogRunData& run = log.run;
    const std::uint32_t p = run.writeIndex;
    // Tested before the first write, so a full log stays unchanged.
    if (p >= DlogMostSamples) return false;
    log.samples.times[p] = timeMs;
    for (int i = 0; i < DlogItemCount; ++i) {
        const DlogReading& reading = readings[i];
        if (!reading.valid) {
            NoteInvalid(run, i);
        } else if (run.hasValid[i]) {
            NoteValid(run, i, reading.value);
        } else {
            NoteFirstValid(run, i, reading.value);
        }
        // Item 2's sample 5 goes to 2 x 10000 + 5 = 20005.
        const std::size_t at = static_cast<std::size_t>(i) * DlogMostSamples + p;
        // The value is stored even when it is not valid; the flag beside it tells the two apart.
        log.samples.values[at] = reading.value;
        log.samples.flags[at] = reading.valid ? DlogValid : DlogInvalid;
        if (reading.valid) AddToStatistics(run, i, reading.value);
    }
    for (DlogHistRange& range : run.histRange) {
        range.maxCopy = range.max;
        range.minCopy = range.min;
        range.invalid[2] = range.invalid[0];
        range.invalid[3] = range.invalid[1];
    }
    run.writeIndex = p + 1;
    run.sampleCount = p + 1;
    return true;
}

DlogSampleResult AppView_TakeSample(DlogLog& log, const DlogItemSet& items, const DlogReader& read,
                                    std::uint32_t timeMs) {
    // Items that share a source get the same reading within a sample, and the reader is called
    // once for it.
    std::array<std::optional<DlogReading>, DlogSourceCount> bySource{};
    PerDlogItem<DlogReading> readings{};
    // Copied before appending, which sets hasValid; the comparison below needs the earlier state.
    PerDlogItem<std::uint8_t> hadValid = log.run.hasValid;
    for (int i = 0; i < DlogItemCount; ++i) {
        const std::uint8_t code = items.source[i];
        // The item keeps its default reading and is logged as invalid.
        if (code >= DlogSourceCount) continue;  // not valid
        auto& reading = bySource[code];
        if (!reading) {
            const auto source = static_cast<DlogSource>(code);
            const bool hasReader = source != DlogSource::WaveA1 && source != DlogSource::WaveA2;
            reading = hasReader ? read(source) : DlogReading{};
        }
        readings[i] = *reading;
    }
    DlogSampleResult result;
    result.appended = AppView_AppendSample(log, timeMs, readings);
    // When the log was full nothing changed, so this stays false for every item.
    for (int i = 0; i < DlogItemCount; ++i) result.firstValid |= !hadValid[i] && log.run.hasValid[i];
    return result;
}
