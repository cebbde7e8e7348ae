// The acquisition of the spectrum view: its sample rate, timebase row and record length follow the stop frequency and
// the resolution bandwidth, not the user's timebase.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>

#include "scope/calibration/cal_tables.h"
#include "scope/horizontal/acquire_settings.h"
#include "scope/horizontal/horizontal_settings.h"
#include "scope/math/spectrum_settings.h"
#include "scope/math/spectrum_state.h"

struct SpecSampling {
    float rate = 0;  // at most five times the stop frequency, and a rate of the column's rows
    int row = 0;     // the timebase row that takes it, after the record grew
    RecordLength length = RecordLength::Points1k;
    std::uint32_t fftLengthK = 1;  // thousands of samples in the transform
    bool rbwOutOfReach = false;    // the record holds at most a fifth of the samples the RBW needs
};

// The rate index of every timebase row of one rate column; the rates fall with the row.
using SpecRateColumn = std::array<std::uint8_t, TimebaseCount>;

inline constexpr std::uint8_t SpecNoColumn = 0xFF;

// What the sampling plan works from and where its results go: the rows of the rate column in use, the rate and
// bandwidth tables, and the timebase row and record length that the acquisition is programmed with.
struct SpecSamplingPlanRecord {
    std::uint8_t count = 0;  // timebase rows
    std::uint8_t column = SpecNoColumn;
    std::uint8_t bandwidthCount = 0;
    std::uint32_t recordLength = 0;  // points
    SpecRateColumn list{};
    const Bandwidth* bandwidthClass = nullptr;
    std::span<const float> rates;
    std::span<const float> bandwidths;
    std::int8_t* rowOut = nullptr;
    RecordLength* lengthModeOut = nullptr;
};
inline SpecSamplingPlanRecord SpecSamplingPlan;

// The highest frequency of the instrument by its bandwidth class.
inline constexpr std::array<float, 4> SpecBandwidthTable{70e6f, 100e6f, 200e6f, 300e6f};

// Fills the plan record: its tables and outputs, and no rate column yet.
void Spec_InitSamplingPlan();
// The rate indices of every row of a rate column.
void Spec_LoadRateColumn(SpecSamplingPlanRecord& plan, int column);

// The plan for a sampling index, a stop frequency and an RBW, from the plan record's tables; it loads the rate column
// the index asks for. Nothing for an index without a step of the 1-2-5 cycle.
std::optional<SpecSampling> Spec_PlanFor(SpecSamplingPlanRecord& plan, int samplingIndex, float stop, float rbw);

// The highest frequency of the instrument, by its bandwidth.
float Spec_BandwidthLimit();

// Plans the spectrum's sampling for a sampling index and puts the grid the new rate takes on the edited state; the
// sampling plan calls it in the spectrum view before it chooses the column again. Nothing for an index without a
// step of the 1-2-5 cycle.
void Spec_PlanSampling(SpectrumState& state, SpecSamplingPlanRecord& plan, SpectrumSettingsRecord& settings,
                       int samplingIndex);
