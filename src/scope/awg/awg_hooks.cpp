/*
 * Starts the generator option in a fixed order, with the arbitrary points flattened before the
 * settings are restored, and reports whether either output is switched on.
 */
#include "scope/seams/awg_hooks.h"

#include "scope/awg/awg_backend.h"
#include "scope/awg/awg_builtin_waves.h"
#include "scope/awg/awg_calibration.h"
#include "scope/awg/awg_driver.h"
#include "scope/awg/fgen_module.h"
#include "scope/hw/presence.h"

void Awg_Start() {
    Awg_ProtectBuiltinWaves();
    Awg_FgenDetect();
    Awg_FgenLoadAll();
    Awg_FgenApplyAll();
    Awg_AllocWaveBuffers();
    Awg_RestoreSettings(false);
    if (HwPresence.generator) Awg_ResetBackend();
}

bool Awg_IsAnyOutputOn() { return Awg_Output(0).on == 1 || Awg_Output(1).on == 1; }
