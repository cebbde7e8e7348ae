// The built-in generator's side of the senders. A sender never validates: the limits are checked before it is called.
#include "scope/awg/awg_backend.h"

#include "scope/awg/awg_driver.h"
#include "scope/awg/awg_model.h"

namespace {

bool BuiltIn() { return AwgBackend == AwgBackendKind::BuiltIn; }

}  // namespace

void Awg_SendWaveform() {
    if (BuiltIn()) Awg_ApplyWaveform();
}

// A new frequency needs a new table length as well as a new increment.
void Awg_SendFrequency() { Awg_SendWaveform(); }

void Awg_SendAmplitude() {
    if (BuiltIn()) Awg_ApplyLevels();
}

void Awg_SendOffset() { Awg_SendAmplitude(); }
void Awg_SendLoad() { Awg_SendAmplitude(); }

void Awg_SendPhase() {
    if (BuiltIn()) Awg_ApplyPhases();
}

void Awg_SendPhaseSync() {
    if (BuiltIn()) Awg_ApplyPhaseSync();
}

void Awg_SendOutputState() {
    if (BuiltIn()) Awg_WriteOutputEnables();
}

void Awg_SendDuty() {
    if (BuiltIn()) Awg_ApplyPulse();
}

void Awg_SendSymmetry() {
    if (BuiltIn()) Awg_ApplySymmetry();
}

void Awg_SendModulation() {
    if (BuiltIn()) Awg_ApplyModulation();
}

void Awg_SendAmDepth() {
    if (BuiltIn()) Awg_ApplyAmDepth();
}

void Awg_ResetBackend() {
    if (!BuiltIn()) return;
    Awg_RestoreSettings(true);
    Awg_ProgramAll();
}
