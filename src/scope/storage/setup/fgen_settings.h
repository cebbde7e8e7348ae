// The settings of the simple function generator module's two outputs, and the state of their frequency entries.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

inline constexpr int FgenOutputCount = 2;

enum class FgenWaveform : std::int16_t { Sine = 0, Square = 1, Triangle = 2 };
inline constexpr int FgenWaveformCount = 3;

// A sine amplitude above the mark stands for full scale, whose levels come from the calibration.
inline constexpr std::int16_t FgenFullScaleMark = 126;

struct FgenWaveSettings {
    double frequency = 1000;       // Hz
    std::int16_t amplitude = 127;  // level code
    std::int16_t offset = 0;       // offset units: mV = offset x the offset scale
    std::int16_t duty = 50;        // %, of the square
    std::uint8_t padding[2]{};
};
static_assert(sizeof(FgenWaveSettings) == 16);

struct FgenOutputSettings {
    std::array<FgenWaveSettings, FgenWaveformCount> waves{};
    std::int16_t waveform = 0;    // FgenWaveform
    std::int16_t offsetTrim = 0;  // offset units; output 1's serves both outputs
    std::uint8_t lowRange = 0;    // 1: the one-tenth range
    std::uint8_t padding[3]{};
};
static_assert(sizeof(FgenOutputSettings) == 56);
static_assert(offsetof(FgenOutputSettings, waveform) == 48 && offsetof(FgenOutputSettings, lowRange) == 52);

// The state of the frequency entry of an output.
struct FgenEntryState {
    double userFrequency = 0;  // Hz, what "User" restores
    std::uint8_t preset = 5;   // 0 "User", 1..8 the decades from 1 Hz
    std::uint8_t cursor = 4;   // 1..8: the digit of 10^(7 - cursor), 8 the tenths
    std::uint8_t padding[6]{};
};
static_assert(sizeof(FgenEntryState) == 16);

inline std::array<FgenOutputSettings, FgenOutputCount> FgenOutputs{};
inline std::array<FgenEntryState, FgenOutputCount> FgenEntry{};
