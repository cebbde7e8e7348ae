// The meter's answers to the base instrument.
#include "scope/display/redraw.h"
#include "scope/dmm/companion_link.h"
#include "scope/dmm/dmm_autocal.h"
#include "scope/dmm/dmm_calibration.h"
#include "scope/dmm/dmm_calscreen.h"
#include "scope/dmm/dmm_display.h"
#include "scope/dmm/dmm_engine.h"
#include "scope/dmm/dmm_handcal.h"
#include "scope/dmm/dmm_measure.h"
#include "scope/dmm/dmm_texts.h"
#include "scope/dmm/dmm_verify.h"
#include "scope/dmm/dvm.h"
#include "scope/hw/presence.h"
#include "scope/psu/psu_calibration.h"
#include "scope/psu/psu_outputs.h"
#include "scope/seams/option_hooks.h"
#include "scope/storage/setup/option_settings.h"

void Opt_Start() {
    if (!HwPresence.multimeter) return;
    // The order matters: the thermocouple set-up turns the reference temperature into an EMF, and
    // that temperature is kept in the calibration file.
    Dmm_LoadCalibration();
    Dmm_SetupThermocouple();
}

void Opt_RegisterMeterMenus() {
    Psu_RegisterMenus();
    Dvm_RegisterMenus();
    Comp_RegisterMenus();
    Dmm_RegisterMenus();
    Dmm_RegisterCalibrationMenus();
    Dmm_RegisterHandCalMenus();
}

// Without a multimeter there is no thread to start, and that counts as success.
bool Opt_StartThreads() { return !HwPresence.multimeter || Dmm_StartThread(); }

void Dmm_ServiceReadouts() {
    Dmm_VerifyStep();
    Dmm_CalibrationStep();
    Dmm_HandCalService();
    Dmm_CalWindowRefresh();
    Dmm_UiService();
}

void Opt_SwitchMetersOff() {
    Dmm_SwitchDisplay(false);
    Dvm_Off();
}

// The hand tune alone does not count: only a running check, automatic calibration or averaging
// hand calibration makes this true.
bool Dmm_IsCalibrating() { return Dmm_CheckTestRunning() || Dmm_AutoCalRunning() || Dmm_HandCalRunning(); }

void Dmm_ReshowCalScreen() {
    if (!HwPresence.multimeter) return;
    // An open screen is not entered a second time; the request has it painted at its next refresh.
    // Otherwise the screen is entered here and the result of that is dropped.
    if (DmmState.calScreen) return DmmState.requests.raise(DmmRequest::RepaintCalPage);
    (void)Dmm_EnterCalibration();
}

// The meter's own strap also offers the thermocouple input.
void Dmm_ResetState() { DmmState.tempAvailable = true; }

void Opt_RequestWindowRebuild() {
    Dmm_RequestWindowRebuild();
    Dvm_RequestRecreate();
}
