// Resampling by a rational ratio with a four-point cubic.
#pragma once

#include <cstdint>
#include <span>

// Fills `out` with `outLength` points for every `inLength` samples, starting at source[lead - 2]. Past the end of
// `source` its last sample is repeated. Equal lengths write nothing. The 32-bit words hold 16-bit samples.
void Acq_ResampleCubic16(std::span<const std::int16_t> source, std::span<std::int16_t> out, int outLength, int inLength,
                         int lead);
void Acq_ResampleCubic32(std::span<const std::int32_t> source, std::span<std::int32_t> out, int outLength, int inLength,
                         int lead);

// Shrinks or stretches all of `source` to the length of `out`.
void Acq_ResampleCubic(std::span<const std::int32_t> source, std::span<std::int32_t> out);
