// The acquisition of the spectrum view: its sample rate, timebase row and record length follow the stop frequency and
// the resolution bandwidth, not the user's timebase.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <optional>

#include "scope/horizontal/acquire_settings.h"
#include "scope/horizontal/horizontal_settings.h"

struct SpecSampling {
    float rate = 0;  // at most five times the stop frequency, and a rate of the column's rows
    int row = 0;     // the timebase row that takes it, after the record grew
    RecordLength length = RecordLength::Points1k;
    std::uint32_t fftLengthK = 1;  // thousands of samples in the transform
    bool rbwOutOfReach = false;    // the record holds at most a fifth of the samples the RBW needs
};

// The rate index of every timebase row of the spectrum's rate column for a record column; the rates fall with the
// row. Nothing for a record column that has no spectrum rates.
using SpecRateColumn = std::array<std::uint8_t, TimebaseCount>;
std::optional<SpecRateColumn> Spec_LoadRateColumn(int column);

// Nothing for a record column that has no spectrum rates.
std::optional<SpecSampling> Spec_PlanFor(int column, float stop, float rbw);

// The highest frequency of the instrument, by its bandwidth.
float Spec_BandwidthLimit();

// The plan in force, for the record it asks: thousands of samples that the transform takes, and whether the record
// falls short of the RBW (the info bar marks the RBW with "!").
inline std::atomic<std::uint32_t> SpecPlannedLengthK{1};
inline std::atomic<bool> SpecRecordShortOfRbw{false};

// Plans the spectrum's sampling for a record column; the sampling plan calls it in the spectrum view before it
// chooses the column again. Nothing for a column without spectrum rates.
void Spec_PlanSampling(int column);
