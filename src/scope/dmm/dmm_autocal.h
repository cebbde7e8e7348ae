// The meter's automatic calibration against the calibrator on the USB serial adapter: function by function it applies
// zeros and near full-scale values, averages the chip's raw results until they hold still, and turns each average into
// a zero offset, a gain or the continuity count. It runs a sample each UI turn and ends by writing DMMCAL.dat.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>

#include "platform/board/panel.h"
#include "scope/calibration/serial_port.h"
#include "scope/dmm/dmm_state.h"

// Rounds of ten samples until ten rounds in a row keep their mean within the band of the means so far; then one more
// round, whose mean is the result.
inline constexpr int AverageSamples = 10, AverageRounds = 10;
struct DmmAverager {
    int samples = 0, rounds = 0;
    std::array<std::int64_t, AverageSamples> sample{};
    std::int64_t sum = 0;
    std::int32_t mean = 0;
    float lowest = 0, highest = 0;
    std::int64_t result = 0;
};
// What the calibration screen shows of the averaging: the samples of the current round, their running sum, and the
// samples taken for the current average.
struct DmmAverageDisplay {
    std::array<std::string, AverageSamples> lines{};
    std::string summary;
    int count = 0;
};
inline DmmAverageDisplay DmmAverageText;

// One call of the averager: a sample, or the evaluation of a full round. True once the result is there.
bool Dmm_AverageStep(DmmAverager& averager, const std::function<std::int64_t()>& read);
// The chip's codes as the averager counts them: DC above the top of the scale negative, RMS there 0.
std::int64_t Dmm_SignedMainCode(std::int64_t code);
std::int64_t Dmm_ClippedRms(std::int64_t rms);

// Stores the constant of one calibration step from its average: a zero step (the calibrator at zero) or a value step
// at `value` (the reading in the range's unit that the calibrator's output gives). False, with nothing stored, when
// the average gives no usable gain.
bool Dmm_CalComputeZero(DmmFunction function, int range, std::int64_t average);
bool Dmm_CalComputeGain(DmmFunction function, int range, double value, std::int64_t average);
bool Dmm_CalComputeContinuity(std::int64_t average);

// The hand tune: the gain of a value point that makes the reading from `rawCount` read `trimmed` (the shown reading
// with the operator's offset, in the function's unit). False, with nothing stored, for a raw count of 0 or a
// reading of the other sign.
bool Dmm_CalibrateFromTrimmedReading(DmmFunction function, int range, double trimmed, std::int64_t rawCount);
// The hand tune's steps by index 0..6; any other index steps by 0.
double Dmm_HandTuneStep(int index);

// Starts the run on the calibrator's port, from the first step: the pass marker goes until the run ends well.
void Dmm_AutoCalStart(SerialPort port);
// Goes on after a cable change.
void Dmm_AutoCalResume();
// Ends the run: the constants so far stay, the file is not written.
void Dmm_AutoCalStop();
// One sample of the current step's average, and its constant once the average holds; true then.
bool Dmm_CalMeasureStep();
// One step of the run, each UI turn.
void Dmm_CalibrationStep();
bool Dmm_AutoCalRunning();
bool Dmm_AutoCalWaitingForCable();
// "ERROR" after a run that could not calibrate a step or write the file; empty otherwise.
std::string Dmm_AutoCalResult();
