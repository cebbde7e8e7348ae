// Resampling by a rational ratio with a four-point cubic.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

// A ratio of lengths in lowest terms: `out` points for every `in` samples.
struct ReducedRatio {
    int out = 1;
    int in = 1;
    friend bool operator==(ReducedRatio, ReducedRatio) = default;
};

// Greatest common divisor by Euclid, of the magnitudes; 0 when both are 0.
int Acq_Gcd(int a, int b);

// Empty for equal lengths, which need no resampling.
std::optional<ReducedRatio> Acq_ReduceRatio(int inLength, int outLength);

// Fills `out` with `outLength` points for every `inLength` samples, starting at source[lead - 2]. Past the end of
// `source` its last sample is repeated. Equal lengths write nothing. The 32-bit words hold 16-bit samples.
void Acq_ResampleCubic16(std::span<const std::int16_t> source, std::span<std::int16_t> out, int outLength, int inLength,
                         int lead);
void Acq_ResampleCubic32(std::span<const std::int32_t> source, std::span<std::int32_t> out, int outLength, int inLength,
                         int lead);

// Shrinks or stretches all of `source` to the length of `out`.
void Acq_ResampleCubic(std::span<const std::int32_t> source, std::span<std::int32_t> out);
