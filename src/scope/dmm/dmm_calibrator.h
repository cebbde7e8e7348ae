// The calibrator on the USB serial adapter: opening it in remote, its identity, and the commands that the meter's
// calibration and check test give it. Every wait for its answers is bounded.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "scope/calibration/serial_port.h"

// 1 and 2 for the two models that answer, 0 for none.
inline int CalibratorKind = 0;
// The last output command and its frequency, for the calibration screen.
inline std::string CalibratorLastOutput;

// The calibrator on the USB serial adapter, in remote and identified; nullopt, with the prompt shown, when not there.
std::optional<SerialPort> Dmm_CalibratorOpen();
// Asks for the identity until a reply comes, within a limit; sets and returns the kind.
int Dmm_CalibratorIdentify(SerialPort& port);
void Dmm_CalibratorRemote(SerialPort& port);
void Dmm_CalibratorLocal(SerialPort& port);
void Dmm_CalibratorQueryComplete(SerialPort& port);
void Dmm_CalibratorClearStatus(SerialPort& port);
void Dmm_CalibratorSelectDc(SerialPort& port);
// An output command, kept as the last output.
void Dmm_CalibratorOutput(SerialPort& port, std::string_view command);
// These two wait until the calibrator has done it.
void Dmm_CalibratorOperate(SerialPort& port);
void Dmm_CalibratorStandby(SerialPort& port);
// Until the calibrator says it has done what it was told, within a limit.
void Dmm_CalibratorWaitComplete(SerialPort& port);
// The check's frequencies by index 0..10, 30 Hz to 100 kHz, with their names; another index sends nothing.
inline constexpr int CalibratorFrequencyCount = 11;
void Dmm_CalibratorSetFrequency(SerialPort& port, int index);
std::string_view Dmm_CalibratorFrequencyName(int index);
// The frequency of the calibration's AC points.
void Dmm_CalibratorSet600Hz(SerialPort& port);
// Standby, 0 V, local, and the port closed.
void Dmm_CalibratorRelease(std::optional<SerialPort>& port);
