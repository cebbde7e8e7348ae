// The senders of the generator: each setting that changed goes to the output back-end, the built-in generator or a
// companion generator on a serial link.
#pragma once

#include <cstdint>

#include "scope/seams/awg_hooks.h"

enum class AwgBackendKind : std::uint8_t { Companion = 0, BuiltIn = 1 };
inline AwgBackendKind AwgBackend = AwgBackendKind::BuiltIn;

// A saved copy of the selection, for the applications that drive the built-in generator for a while: Save copies the
// selection into it, Restore copies it back (the built-in generator until a first save).
enum class AwgBackendCopy : std::uint8_t { Save = 0, Restore = 1 };
void Awg_SaveRestoreBackend(AwgBackendCopy mode);

// The waveform, and for a square, pulse or ramp its duty, width or symmetry.
void Awg_SendFunction();
void Awg_SendFrequency();
void Awg_SendAmplitude();
void Awg_SendOffset();
void Awg_SendPhase();
void Awg_SendPhaseSync();
void Awg_SendOutputState();
void Awg_SendLoad();
void Awg_SendDuty();
void Awg_SendSymmetry();
void Awg_SendModulation();
void Awg_SendAmDepth();
void Awg_SendCouplingMode();
// These two only ever reach a companion.
void Awg_SendAmplitudeCoupling();
void Awg_SendTracking();
void Awg_SendOutputAmplitude(int output);  // these two address the output given
void Awg_SendOutputOffset(int output);
void Awg_SendPulseWidth();
void Awg_SendArbApply();
void Awg_SendOutput1State();
void Awg_SendOutput2State();
void Awg_SendCouplingOffset();
void Awg_SendCouplingRatio();
// Burst, sweep and modulation parameters; burst, the marker, PM and sum are the companion's alone.
void Awg_SendBurstState();
void Awg_SendBurstMode();
void Awg_SendBurstCycles();
void Awg_SendBurstPeriod();
void Awg_SendBurstPhase();
void Awg_SendBurstTrigger();
void Awg_SendBurstDelay();
void Awg_SendGatePolarity();
void Awg_SendSweepState();
void Awg_SendSweepStart();
void Awg_SendSweepStop();
void Awg_SendSweepCentre();
void Awg_SendSweepSpan();
void Awg_SendSweepSpacing();
void Awg_SendSweepTime();
void Awg_SendMarkerFrequency();
void Awg_SendMarkerState();
void Awg_SendAmFrequency();
void Awg_SendFmFrequency();
void Awg_SendFmDeviation();
void Awg_SendFskHop();
void Awg_SendFskRate();
void Awg_SendPmFrequency();
void Awg_SendPmDeviation();
void Awg_SendSumFrequency();
void Awg_SendSumAmplitude();
