// The extremes of a trace, its two settled levels (top and base) and the thresholds of the timing items.
#pragma once

#include <span>

#include "scope/acq/code.h"
#include "scope/measure/measure_result.h"
#include "scope/measure/measure_settings.h"
#include "scope/measure/sample_kernels.h"

// Codes 4..252 are inside the converter's range; the others are clipped.
inline constexpr int LowestValidCode = 4;
inline constexpr int HighestValidCode = 252;

// Amplitudes in codes from the 0 V code.
struct MeasLevels {
    MeasValue max, min, peakToPeak;
    MeasValue high, low, amplitude;
    bool twoLevel = false;  // the histogram has two clear plateaus, as for a pulse train
};

// Max, min and peak to peak; none of them without samples. `zero` is the 0 V code.
MeasLevels Meas_ComputeMaxMin(std::span<const Code> samples, int zero, ClipRule rule);
// High, low and amplitude, after the max and min of the same samples.
void Meas_ComputeTopBase(std::span<const Code> samples, int zero, MeasTopBaseMethod method, ClipRule rule,
                         MeasLevels& levels);

// Absolute codes. Empty when the amplitude is missing or the levels lie closer than 10 codes.
struct MeasLevelSet {
    float low = 0;
    float mid = 0;
    float mid2 = 0;  // the mid level of a second source in a delay
    float high = 0;
    // The low and high that the crossings with mid2 are taken with: refreshed from low and high on every pass, also
    // when a mode other than the relative one keeps the four thresholds.
    float mid2Low = 0;
    float mid2High = 0;
};
// The mode of levels in tenths of a percent of the amplitude.
inline constexpr std::uint8_t RelativeRefLevels = 0;

// The reference levels that a pass works with, in tenths of a percent of the amplitude: taken from the settings once a
// turn, so that a change in the middle of a pass does not mix two sets.
struct MeasRefLevelWork {
    std::uint8_t mode = RelativeRefLevels;  // the only mode the settings hold
    std::int32_t high = 900;
    std::int32_t low = 100;
    std::int32_t mid = 500;
    std::int32_t mid2 = 500;
};
MeasRefLevelWork Meas_LoadRefLevels(const MeasRefLevelsRecord& levels);

// The two working records of the measurement thread: the settings' levels, loaded at the start of every turn that
// measures, and the voltmeter's fixed levels. Only that thread touches them.
struct MeasWorkingRefLevels {
    MeasRefLevelWork global;
    MeasRefLevelWork voltmeter;
};
inline MeasWorkingRefLevels MeasRefLevelRecords;
// Both records back to 10, 50 and 90 % of the amplitude, at the measurement reset.
void Meas_SetDefaultRefLevels();

// The thresholds of the relative levels. With another mode the four thresholds are those of `previous`, the set
// the source had, and only the copies that go with mid2 are refreshed from them.
std::optional<MeasLevelSet> Meas_ComputeRefLevels(const MeasLevels& levels, int zero, const MeasRefLevelWork& reference,
                                                  const std::optional<MeasLevelSet>& previous = std::nullopt);

// The hysteresis of the crossing searches: 1 % of the amplitude, at least one code.
int Meas_Hysteresis(const MeasLevels& levels);
