// The check test of the meter against the calibrator on the USB serial adapter: every range at its test points,
// compared with the calibrator's output, with a report in DMM_REPORT.csv. It runs a step each UI turn.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "scope/calibration/serial_port.h"
#include "scope/dmm/dmm_state.h"

// The file that says the last check or calibration passed.
enum class PassMarkerAction { Create, Test, Remove };
// True when the action succeeded: made, there, or removed.
bool Dmm_CalPassMarker(PassMarkerAction action);

// A run's calibrator: with the meter stopped and its chip reset, the calibrator's port; empty when it is not there
// (it says so) or a run goes on.
std::optional<SerialPort> Dmm_OpenCalibratorForRun();
// Starts the check on the calibrator's port, from its first range: the pass marker goes until the check passes.
void Dmm_CheckTestStart(SerialPort port);
// Goes on after a cable change.
void Dmm_CheckTestResume();
// Ends a run, with the calibrator released.
void Dmm_CheckTestStop();
bool Dmm_CheckTestWaitingForCable();
// One step of a check run, each UI turn.
void Dmm_VerifyStep();
bool Dmm_CheckTestRunning();
// "PASS", "ERROR", or empty before the first run.
std::string Dmm_CheckTestResult();
// The ranges that failed in the last check, by name, at most 31.
const std::vector<std::string>& Dmm_CheckTestFailures();
void Dmm_RegisterCalibrationMenus();

// The calibration checks each function as soon as it is calibrated, on its own port: the results gather over the
// phases, and the end of the calibration concludes them as the end of a check run does.
void Dmm_VerifyClear();
// False for a function that the check does not visit.
bool Dmm_VerifyBeginPhase(DmmFunction function, SerialPort& port);
bool Dmm_VerifyPhaseRunning();
void Dmm_VerifyStopPhase();
// The pass marker unless a range or the calibration failed, the report, and "PASS" or "ERROR" by the marker.
std::string Dmm_VerifyConclude(bool calibrationFailed);

// The beep that calls the operator back.
void Dmm_SignalOperator();
void Dmm_ShowCableChange(const char* from, const char* to);
// False when the meter's thread did not let go of the chip in time.
bool Dmm_StopMeterForCalibration();
// Opens the calibration screen: the meter off and reset, the result of the last run from its marker.
bool Dmm_EnterCalibration();
