// One frequency of a record without a full transform, and the gain and phase between two channels at the generator's
// frequency that the frequency-response sweeps ask for.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "scope/acq/code.h"
#include "scope/math/fft_engine.h"

// (cos w, sin w) of w = 2 pi f / fs radians a sample.
std::array<float, 2> Fft_ToneCoefficient(float frequency, float sampleRate);
// In: (cos w, sin w); out: the DFT of x at w, referred to the instant after the last sample. n < 3 leaves io.
void Fft_Goertzel(std::span<const float> x, std::array<float, 2>& io);

enum ToneState : std::uint8_t {
    ToneStartRequested = 0x02,
    ToneResultReady = 0x04,
    ToneMeasuring = 0x08,
    ToneRefused = 0x10,
};

#pragma pack(push, 4)
// The sweep record of the frequency-response analysis: the request and the results of the tone measurement, which
// the sweep applications read and write. The tone unit allocates it.
struct FraSweepRecord {
    std::uint8_t state = 0;
    std::uint8_t channelA = 0;
    std::uint8_t channelB = 1;
    std::uint8_t averageExponent = 0;  // 2^n acquisitions
    std::uint8_t impedanceMode = 0;
    std::array<std::uint8_t, 3> reserved{};
    std::int32_t averaged = 0;
    float frequency = 0;
    float sampleRate = 0;
    std::array<float, 4> a{};          // power, -, re, im
    std::array<float, 4> b{};          // the same
    std::array<float, 4> result{};     // gain (dB), phase (degrees), re and im of gain x e^(j phase)
    std::array<float, 5> impedance{};  // value, resistance, X/R, magnitude, angle in degrees
};
#pragma pack(pop)
static_assert(sizeof(FraSweepRecord) == 88 && offsetof(FraSweepRecord, result) == 52 &&
              offsetof(FraSweepRecord, impedance) == 68);

struct FftToneUnit {
    FftObject* object = nullptr;
    FraSweepRecord* record = nullptr;
};
inline FftToneUnit* FftTone = nullptr;
FftToneUnit* Fft_CreateToneUnit();

// Windows the samples like Fft_Run and measures the tone whose coefficient is in the first two floats of the output.
// Nothing is done without a window table of the object's data length.
void Fft_RunTone(FftToneUnit& unit, std::uint16_t window, const Code* samples, int offset);

// Once a turn while the acquisition runs: serves the request of the tone record.
void Fft_MeasureTone();
// The reference resistance and kind of the impedance application: 0 magnitude, 1 inductance, 2 capacitance.
struct ImpedanceSetup {
    float resistance = 1000;
    int kind = 0;
};
// What the impedance application measures against, set before it arms a measurement.
inline ImpedanceSetup ToneImpedance;
// Gain and phase (radians) of the record's result against ToneImpedance into the impedance values.
void Fft_ImpedanceFromRatio(FraSweepRecord& record);

// A twiddle table: every pair of a period, or a quarter period read by symmetry. The spectrum view's long transforms
// read theirs, SpecTwiddleTable.
struct TwiddleRecord {
    bool quarterWave = true;
    bool disabled = false;                     // lookups write nothing
    std::array<std::uint8_t, 2> unread{8, 0};  // two bytes of the record that lookups do not read
    std::uint32_t entries = 0;
    const FftBin* pairs = nullptr;
};
void Fft_GetTwiddle(const TwiddleRecord& table, std::uint32_t index, FftBin& out);
