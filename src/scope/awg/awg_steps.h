// The value steps of the generator: what a knob turn, a typed value or a remote command does to a parameter of the
// current output. A positive knob count lowers the value.
#pragma once

#include "scope/awg/awg_model.h"

// Decimals that a parameter is kept to.
int Awg_ParamDecimals(AwgParam param);

// The tenths that a knob count of -16..16 moves a percentage or an angle by: a fast turn goes further. The arbitrary
// editor's fine adjustment has a table of its own.
int Awg_CoarseKnobSteps(int count);
int Awg_FineKnobSteps(int count);

// Checks, rounds and sends the value that a command has stored in the current output's parameter.
void Awg_CommitParam(AwgParam param, double old);

// The arbitrary frequency and the sample rate of the current output differ by its point count: the one that changed
// sets the other.
enum class AwgRateSync : std::uint8_t { FromFrequency = 0, FromSampleRate = 1 };
void Awg_SyncArbRate(AwgRateSync kind);

// The cursor digit of a parameter of the current output, and the power of ten that a knob step there moves by.
std::uint8_t& Awg_StepDigitPtr(AwgParam param);
int Awg_StepExponent(AwgParam param);

// One knob step of `count` detents at the output's cursor digit: a step past a limit keeps the old value and reports
// it.
void Awg_KnobStepParam(AwgParam param, int count);

// The frequency-like parameters keep their cursor below a highest digit that the waveform and the frequency allow:
// the limit of the current parameter of the current output, and the cursor pulled back below it.
bool Awg_ParamIsFrequencyLike(AwgParam param);
int Awg_StepDigitLimit();
void Awg_ClampStepDigit();

// The waveform of the current output: re-checks what depends on it, switches off what it cannot do, and sends it.
void Awg_ChangeWaveform(AwgWaveform waveform);
// The phase of an output, in degrees: limited to a half turn either way, in tenths.
void Awg_SetPhase(int output, double degrees);
// The load of an output, with its amplitude and offset kept as the output gives them into the new load.
void Awg_SetLoad(int output, AwgLoad load);
void Awg_ToggleLoad(int output);
void Awg_SetOutputOn(int output, bool on);
// The pulse duty and the ramp symmetry, in percent, snapped to their resolution; each also selects its waveform.
void Awg_SetPulseDuty(int output, double percent);
// The duty that a set of `percent` gives at the output's frequency: on its resolution and clear of both ends.
float Awg_FittedPulseDuty(int output, double percent);
void Awg_SetRampSymmetry(int output, double percent);

// The modes of an output: the modulation types, then sweep and burst.
enum class AwgOutputMode : std::uint8_t { Am = 0, Fm = 1, Fsk = 2, Pm = 3, Sum = 4, Sweep = 5, Burst = 6 };
// Whether the output's waveform takes the mode; message 200 says when not, if asked to.
bool Awg_ModeAllowed(int output, AwgOutputMode mode, bool message);

// The parameters of the output's mode brought back into their limits: the pulse width of a pulse, the FM deviation or
// the FSK hop, the sweep's frequencies, the burst's cycles and period. With `withFrequency`, after a mode was switched
// on, the frequency first; it is clipped to its limit, as the report says.
void Awg_CheckModeParams(int output, bool withFrequency);

// Modulation and sweep switch on only for the waveforms that can take them; message 200 says when not. Either
// switches the other off, with frequency coupling and burst.
void Awg_SetModulationOn(int output, bool on);
void Awg_SetModulationType(int output, AwgModType type);
void Awg_SetSweepOn(int output, bool on);
void Awg_SetSweepType(int output, bool logarithmic);
// A modulation field that is not a parameter of the knob: depth, the shapes and their phase, duty, symmetry and rate.
void Awg_ApplyModulationField();

void Awg_SetFrequencyCoupling(AwgFrequencyCoupling mode);
void Awg_SetAmplitudeCoupling(bool on);
// Tracking switches the couplings off, with message 201 when one was on, and sets both phases to 0.
void Awg_SetTracking(bool on);
