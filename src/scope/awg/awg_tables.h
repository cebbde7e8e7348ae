// The tables that the generator plays: the carrier, of up to 16,384 codes of its 14-bit DAC, and the modulation, of
// 1000 ten-bit values; and the built-in shapes over the full 16-bit scale of their wave files.
#pragma once

#include <cstdint>
#include <span>

#include "scope/awg/awg_words.h"

inline constexpr std::uint16_t AwgLowCode = 820;  // the generated shapes span these two
inline constexpr std::uint16_t AwgHighCode = 15563;
inline constexpr std::uint16_t AwgMiddleCode = 8192;
inline constexpr std::uint16_t AwgLargestPointCode = 16383;  // of an arbitrary point
inline constexpr std::uint16_t AwgLargestModValue = 1023;
inline constexpr std::uint32_t AwgBuiltInSamples = 16384;  // of a built-in shape's file

struct AwgCarrierTable {
    std::uint32_t points = 0;
    std::uint32_t highCount = 0;  // points at the high code, for the edge generator
};

// Fills the first points of `table` for the output's waveform; `arbPoints` are its arbitrary points (codes 0..16383),
// `builtInWave` its built-in wave at driver length (0..14821).
AwgCarrierTable Awg_BuildCarrierTable(const AwgChannelSettings& s, std::span<const std::uint16_t> arbPoints,
                                      std::span<const std::uint16_t> builtInWave, std::span<std::uint16_t> table);
// The points, N of them, resampled to `out`: the same, by cubic resampling to fewer, or held to more.
void Awg_ResamplePoints(std::span<const std::uint16_t> points, std::span<std::uint16_t> out);

// Fills AwgModPoints entries for the output's modulating shape; nothing for noise.
void Awg_BuildModTable(const AwgChannelSettings& s, std::span<std::uint16_t> table);

// One of the built-in shapes, sinc to cardiac, as AwgBuiltInSamples samples from 0 to 65535.
void Awg_BuiltInShape(AwgWaveform shape, std::span<std::uint16_t> samples);
