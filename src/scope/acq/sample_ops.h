// Small operations on runs of samples.
#pragma once

#include <cstdint>
#include <span>

#include "scope/acq/code.h"

// Widens as many 8-bit samples as both have room for, one after the other.
void Acq_WidenSamples(std::span<Code> out, std::span<const std::uint8_t> samples);
// The same for the stages' records, a vector of samples a step: first the samples after the last whole group of
// eight, then the groups from the start. A record far larger than the caches is widened straight to memory.
void Acq_WidenSamplesNeon(std::span<Code> out, std::span<const std::uint8_t> samples);

// The readout moves samples in groups of four: the smallest multiple of 4 that holds `n` (n >= 0).
constexpr int Acq_RoundUpTo4(int n) { return n % 4 == 0 ? n : n - n % 4 + 4; }

// Copies as many samples as both have room for.
void Acq_CopySamples16(std::span<Code> out, std::span<const Code> samples);

// Exponential averaging over 2^exponent records. Unless `seeded`, the samples only start the accumulator.
void Acq_AverageSamples(bool seeded, std::span<Code> samples, std::span<std::uint16_t> accumulator, int exponent);

// How far a position may move either way, at `numerator` positions to `denominator` samples, for a readout of
// `first` samples to stay inside a record of `last`: half their difference.
constexpr std::int64_t Acq_PositionLimit(int numerator, int denominator, std::int64_t first, std::int64_t last) {
    return std::int64_t{numerator} * ((last - first) / 2) / denominator;
}

// Holds a position within Acq_PositionLimit and returns the samples that the held part comes to. `position` is left
// with the part cut off, or, where nothing was cut, with the remainder of the conversion (in positions times
// `denominator`).
std::int32_t Acq_ClampPosition(std::int64_t& position, int numerator, int denominator, std::int64_t first,
                               std::int64_t last);

// Adds `offset` and limits to the converter's range. Returns the offset, for the next run of samples.
int Acq_OffsetClampSamples(std::span<Code> samples, int offset);

// Copies a window's points, limited to the converter's range.
void Acq_ClampDisplayPoints(std::span<const Code> points, std::span<Code> out);

// For the dots style: zeroes the interpolated points and leaves the real samples, `num` points for `den` of them.
void Acq_KeepSamplePoints(std::span<Code> points, int phase, int num, int den);

// From one vertical setting to another.
struct VerticalMap {
    int fromGround = CentreCode;
    int toGround = CentreCode;
    float gain = 1;  // old volts per division over new; negative to invert
    // Both settings are steps of the 1-2-5 series at the same fine percent, so that a gain above 1 is a whole number
    // of halves and is applied exactly; otherwise it is applied in single precision.
    bool seriesSteps = true;
};

// Takes samples from one vertical setting to another; `out` may be `samples`.
void Acq_MapPoints(std::span<Code> out, std::span<const Code> samples, const VerticalMap& map);
