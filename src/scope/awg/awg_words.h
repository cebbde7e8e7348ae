// The words of the generator's registers, worked out from an output's settings: table lengths, phase increments, start
// phases, modulation and deviation increments, AM gain and bias, range bits and level codes.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "scope/awg/awg_model.h"

inline constexpr double AwgClock = 200e6;  // Hz
inline constexpr std::uint32_t AwgModPoints = 1000;
inline constexpr std::uint32_t AwgDcPoints = 4000;
inline constexpr std::uint32_t AwgLargestTable = 16384;

enum class AwgMode : std::uint8_t { Table = 0, Am = 1, Fm = 2, Noise = 3, Fsk = 4 };

// The carrier runs at the full clock: its divider is always 0.
inline constexpr std::uint32_t AwgCarrierDivider = 0;

struct AwgCarrierWords {
    std::uint32_t points = 0;
    std::uint32_t incrementHigh = 0;  // whole points a clock
    std::uint32_t incrementLow = 0;   // the fraction in 2^-32
    std::uint32_t durationWhole = 0;  // clock ticks a point, for the edge generator
    std::uint32_t durationFraction = 0;
};

struct AwgModWords {
    std::uint32_t increment = 0;  // 5 whole bits, 27 fraction bits
    std::uint32_t points = AwgModPoints;
};

// Samples a period at the full clock, rounded down to one significant digit: 10 .. 10,000.
std::uint32_t Awg_PointsFromFrequency(double frequency);
std::uint32_t Awg_CarrierPoints(const AwgChannelSettings& s);
AwgCarrierWords Awg_ComputeCarrierWords(const AwgChannelSettings& s);
std::uint32_t Awg_PhaseWord(float degrees, std::uint32_t points);

AwgModShape Awg_ModShape(const AwgChannelSettings& s);
double Awg_ModRate(const AwgChannelSettings& s);
AwgModWords Awg_ComputeModWords(const AwgChannelSettings& s);
std::uint32_t Awg_ModPhaseWord(const AwgChannelSettings& s);
AwgMode Awg_ModeOf(const AwgChannelSettings& s);
// The rate of the noise that modulates, in Hz, by the rate index.
double Awg_NoiseRate(std::uint8_t index);

struct AwgAmWords {
    std::uint32_t gain = 0;
    std::uint32_t bias = 0;
};
AwgAmWords Awg_AmWordsOf(float depthPercent);
// FM and sweep: the swing; FSK: the hop frequency itself. 0 when neither applies.
std::uint64_t Awg_DeviationWordOf(const AwgChannelSettings& s, std::uint32_t carrierPoints);

// The edge generator's point durations across a modulation, in clock ticks: whole ticks and a fraction byte.
inline constexpr int AwgPeriodEntries = 1024;
struct AwgPeriodEntry {
    std::uint32_t whole = 0;
    std::uint32_t fraction = 0;
};
std::vector<AwgPeriodEntry> Awg_BuildPeriodTable(const AwgChannelSettings& s, std::uint32_t carrierPoints);

// The levels of an output: the source's amplitude and offset, their range and the two DAC codes.
struct AwgLevelCodes {
    bool smallRange = false;
    bool largeRange = false;
    int amplitudeCase = 0;  // the range type, plus 3 for a large offset
    std::uint32_t amplitudeCode = 0;
    std::uint32_t offsetCode = 0;
};
// Corrections of the output calibration, added to the nominal codes.
struct AwgLevelCorrections {
    double amplitude = 0;
    double offset = 0;
};
float Awg_SourceAmplitude(const AwgChannelSettings& s);
float Awg_SourceOffset(const AwgChannelSettings& s);
int Awg_RangeType(float sourceAmplitude);
AwgLevelCodes Awg_LevelCodesOf(const AwgChannelSettings& s, AwgLevelCorrections corrections = {});
// The nominal DAC codes of an amplitude case, before truncation: for an amplitude of the source, and for an offset.
double Awg_NominalAmplitudeCode(int amplitudeCase, double sourceAmplitude, bool noise);
double Awg_NominalOffsetCode(int amplitudeCase, double sourceOffset);
// The range bits of an amplitude case alone.
bool Awg_CaseSmallRange(int amplitudeCase);
bool Awg_CaseLargeRange(int amplitudeCase);
