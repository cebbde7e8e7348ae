// The built-in wave files: one shape each of sinc to cardiac, 16384 signed 16-bit little-endian samples over the full
// scale and no header, in the instrument's built-in wave folder.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "scope/awg/awg_model.h"

inline constexpr const char* AwgBuiltInWaveFolder = "/home/dso/AWG/Built-in_Wave/";
inline constexpr std::size_t AwgBuiltInWaveBytes = 32768;

// The file manager's current folder is the built-in wave folder, which it keeps out of saves, recalls, renames and
// deletes; Awg_ProtectBuiltinWaves names the folder to it.
bool Awg_InBuiltinWaveFolder();
void Awg_ProtectBuiltinWaves();

// "SINC.BAW" and so on; empty for a waveform that is not a built-in shape.
std::string Awg_BuiltInWaveName(AwgWaveform waveform);
// The bytes of a built-in wave file, as the project makes them.
std::vector<std::uint8_t> Awg_BuiltInWaveFile(AwgWaveform waveform);
// The entries 0..14821 of a file's samples, resampled to `points`; nothing when the file is not a whole wave.
std::optional<std::vector<std::uint16_t>> Awg_BuiltInWaveEntries(std::span<const std::uint8_t> file,
                                                                 std::uint32_t points);
// The same from the file of the output's waveform. Without a whole file the last wave stays, and the result is false.
bool Awg_LoadBuiltinWave(int output, std::uint32_t points);
// The built-in wave at driver length of each output, which the carrier table plays.
std::span<const std::uint16_t> Awg_BuiltInWave(int output);
