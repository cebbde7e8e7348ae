// The limits of the generator's parameters, and the one check that brings a changed value back into them.
#pragma once

#include "scope/awg/awg_model.h"

// Lower (upper false) or upper frequency limit of an output's waveform, in Hz.
double Awg_FrequencyLimit(int output, bool upper);
double Awg_FmDeviationLimit(int output, bool upper);
double Awg_FskHopLimit(int output, bool upper);

// Which family of generator the limits and the Default levels are those of: 1 for the built-in generator and the
// smaller companions, 0 for the larger.
int Awg_ModelIndex();

// Vpp at the output's own load: the model's limits (lower while the USB port powers the companion), doubled into a
// high impedance.
float Awg_MaxAmplitude(int output);
float Awg_MinAmplitude(int output);
// The bound of the offset's magnitude at the output's amplitude.
float Awg_OffsetBound(int output);
// Brings the output's offset within that bound.
void Awg_ClampOffset(int output);

// The bounds that a parameter of an output may take, as the range check applies them; the arbitrary frequency has
// none.
struct AwgLimits {
    double lower, upper;
};
AwgLimits Awg_ParamLimits(int output, AwgParam param);

// Checks the frequency of `output`. With `revert` non-zero an out-of-range value gets `old` back; with `clamp` it is
// set to the violated limit. Returns whether it was out of range, which is reported.
bool Awg_CheckFrequency(int revert, double old, int output, bool clamp);
// After a change of waveform: the frequency brought into the new limits (reported, naming the frequency), kept as the
// user's, and the preset list on the decade below it; then the fits below.
void Awg_FitFrequency(int output);
// The pulse width checked against the frequency.
void Awg_CheckPulseWidth();
// The same for any parameter of the current output (revert: the knob's direction, 0 from a command).
bool Awg_CheckParamRange(int revert, double old, AwgParam param);

// A frequency-like parameter of an output cut to the finest digit that the output allows: whole hertz where the
// cursor stops at the hertz digit, tens of hertz where it stops at the tens.
void Awg_TruncateToStepDigit(int output, AwgParam param);

// Keep the pulse duty, the ramp symmetry and the FM deviation consistent with the frequency of the current output.
void Awg_FitPulseDuty();
void Awg_FitRampSymmetry();
void Awg_FitFmDeviation();

// Percent steps of the pulse duty and of its margin at each end, and of the ramp symmetry, at the output's frequency.
double Awg_PulseDutyStep(int output);
double Awg_PulseDutyMargin(int output);
double Awg_RampSymmetryStep(int output);
// Snaps a percentage to a resolution of 0.1, 0.5, 1, 5 or 10.
double Awg_SnapPercent(double value, double resolution);

void Awg_SweepEdgesFromCentre(int output);
void Awg_SweepCentreFromEdges(int output);
