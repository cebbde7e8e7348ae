// What the channel stages share.
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "platform/board/display_registers.h"
#include "scope/acq/display_record.h"
#include "scope/horizontal/horizontal_record.h"
#include "scope/hw/sample_filters.h"

// The part of the readout that a plan puts in its window.
WindowGeometry PlannedGeometry(const HorizontalRecord& plan);

// What a header refresh publishes as the channel's samples a division at once: the plan's samples, or the 100 display
// points of a stage that fills the window by interpolation.
enum class HeaderScale : std::uint8_t { PlannedSamples, DisplayPoints };

// When the channel's header refresh is pending, takes it: the channel's main and zoom records say with which settings
// they are now taken, and the published record takes the plan's samples a point at once.
void Acq_RefreshRecordHeader(int channel, const HorizontalRecord& plan);
// Notes the settings in force in the channel's records, if they have changed, and counts the update.
void Acq_CountRecord(int channel, const HorizontalRecord& plan, HeaderScale scale = HeaderScale::PlannedSamples);

// A header refresh's parts: the channel's vertical settings and its plan noted in one of its records, which is left
// empty; and, once both records are noted, the refresh told to the publish with the samples a point now planned.
void Acq_NoteRecordSettings(DisplayRecord& record, int channel, const HorizontalRecord& plan);
void Acq_NoteHeaderRefreshed(int channel, float samplesPerPoint);
// The first sample of the window at the newest end of a roll record of `length` samples.
int Acq_RollWindowStart(int length, float samplesPerPoint);

// Averages the readout in the main or the zoom record with the ones before it.
void Acq_AverageMainRecord(int channel);
void Acq_AverageZoomRecord(int channel);
int Acq_AverageExponent(int channel);

// Where between two samples the trigger was last found, in 1/4096 sample, for the channel stages to note in their
// records. It is shared by the channels, and it stands for a record in which no crossing is found, so that such a
// record is placed as the one before it.
inline std::uint16_t AcqTriggerFraction = 0;
// The fetch sets it before the channel stages run: to 0 where the trigger is taken on a whole sample.
inline void Acq_SetTriggerFraction(std::uint16_t fraction) { AcqTriggerFraction = fraction; }

// The two coefficients of each channel's display filter, as its last filtering made them from the filter's
// frequencies at the rate of the points: the low-pass's smoothing or the high-pass's feedback first; the band-pass's
// bandwidth first and the cosine of its centre second. Acquisition thread only.
struct FilterCoefficients {
    float first = 0;
    float second = 0;
};
inline std::array<FilterCoefficients, MaxChannels> AcqFilterCoefs{};

// Runs the channel's display filter over samples taken at `sampleRate`, if it is on. `ground` is the code that a
// filter without DC swings around.
void Acq_FilterChannelPoints(int channel, std::span<Code> samples, float sampleRate, int ground);

// The display filters of the channels in `channels` over their points in `points`, in place: each at the rate at which
// its main record's readout took the points, around the ground line they were taken with. Each record has its own
// rate, since a split window runs on a timebase of its own: by another channel's rate the filter would cut elsewhere
// than its frequency. A channel whose filter is off, or whose points are empty, is left alone.
void Acq_ApplyDisplayFilters(unsigned channels, const std::array<std::span<Code>, MaxChannels>& points);

// A filter that takes out the DC, and the samples put back around `ground` within the converter's range.
void Acq_FilterOffsetClamp(std::span<Code> samples, float coefficient, int ground);
void Acq_FilterBandOffsetClamp(std::span<Code> samples, BandPassCoefs coefficients, int ground);
