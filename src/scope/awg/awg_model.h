// The generator option's settings model: waveform and parameter codes, the current output and parameter, the fields
// that each parameter edits, and what keeps the two outputs consistent (coupling and tracking).
#pragma once

#include <array>
#include <cstdint>

#include "scope/seams/awg_hooks.h"
#include "scope/storage/setup/awg_settings.h"

inline constexpr bool Awg_IsBuiltInShape(AwgWaveform w) { return w >= AwgWaveform::Sinc; }

enum class AwgLoad : std::uint8_t { FiftyOhms = 0, HighImpedance = 1 };
enum class AwgFrequencyCoupling : std::uint8_t { Off = 0, Offset = 1, Ratio = 2 };
enum class AwgTracking : std::uint8_t { Off = 0, On = 1, Inverted = 2 };

// The parameter that the knob, the numeric entry and the parameter menus edit.
enum class AwgParam : std::uint8_t {
    Frequency = 0,
    Amplitude = 1,
    Offset = 2,
    PulseWidth = 3,
    ArbFrequency = 4,
    SampleRate = 5,
    AmFrequency = 6,
    FmDeviation = 7,
    FmFrequency = 8,
    FskHop = 9,
    FskRate = 10,
    PmFrequency = 11,
    SumFrequency = 12,
    SweepStart = 13,
    SweepStop = 14,
    SweepTime = 15,
    SweepSpan = 16,
    SweepCentre = 17,
    MarkerFrequency = 18,
    BurstCycles = 19,
    BurstPeriod = 20,
    BurstDelay = 21,
    CouplingOffset = 22,
    CouplingRatio = 23,
};
inline constexpr int AwgParamCount = 24;

inline AwgChannelSettings& Awg_Output(int output) { return AwgSettingsBlock.outputs[output]; }
inline AwgWaveform Awg_WaveformOf(int output) { return AwgWaveform{Awg_Output(output).waveform}; }
inline bool Awg_IsFiftyOhms(int output) { return Awg_Output(output).highImpedance == 0; }

// The output that the generator's operations work on, and the parameter being edited.
int Awg_CurrentChannel();
void Awg_SelectChannel(int output);
AwgParam Awg_CurrentParam();
void Awg_SelectParam(AwgParam param);

// The value of a parameter of an output, widened to double; the shared coupling values for 22 and 23.
double Awg_ParamValue(int output, AwgParam param);
void Awg_SetParamValue(int output, AwgParam param, double value);
// Whether the field is a float, which the parameter menus round in single precision.
bool Awg_IsFloatParam(AwgParam param);

// The frequency that an output plays: the arbitrary frequency in rate mode, else the carrier frequency.
double Awg_ActiveFrequency(int output);

// 1 or 2: with 2 outputs the coupling and the two-output panel work.
int Awg_OutputCount();

// The modulation type that was in force when an output's modulation was last switched on or off, or its settings
// were restored: the type whose "off" a companion is sent. Noted from the output's record.
AwgModType Awg_LastModType(int output);
void Awg_NoteModType(int output);

double Awg_UpdateCoupling();
void Awg_ApplyCoupling(int output);
// True only while the Preset key runs.
inline bool AwgPresetPressed = false;
void Awg_ResetPhases();

// Rounds half away from zero to `digits` decimals in single precision, as the generator's levels are kept; returns
// 10 to the power `digits`.
float Awg_RoundToDigits(float& value, int digits);
double Awg_RoundToDigitsDouble(double& value, int digits);
