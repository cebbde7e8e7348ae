// The senders of the generator: each setting that changed goes to the output back-end, the built-in generator or a
// companion generator on a serial link.
#pragma once

#include <cstdint>

enum class AwgBackendKind : std::uint8_t { Companion = 0, BuiltIn = 1 };
inline AwgBackendKind AwgBackend = AwgBackendKind::BuiltIn;

void Awg_SendWaveform();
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
// Re-programs the back-end from the settings.
void Awg_ResetBackend();
