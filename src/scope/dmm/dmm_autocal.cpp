/*
 * Runs the automatic multimeter calibration as a state machine that walks a fixed table of steps,
 * driving an external calibrator over a serial port. Dmm_AutoCalStart takes the port and prepares
 * the first step; repeated calls of Dmm_CalibrationStep then take one sample each until the
 * average holds, turn it into a constant in DmmCalibration and move on. After a function's last
 * step a verification phase may run, and a change of input socket halts the run until
 * Dmm_AutoCalResume. The progress is shared in State. Constants are written as they are found, but
 * saved only when the whole table is done.
 */
#include "scope/dmm/dmm_autocal.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <vector>

#include "base/text.h"
#include "platform/board/meter.h"
#include "platform/clock.h"
#include "scope/calibration/serial_port.h"
#include "scope/dmm/dmm_calibration.h"
#include "scope/dmm/dmm_calibrator.h"
#include "scope/dmm/dmm_chip.h"
#include "scope/dmm/dmm_measure.h"
#include "scope/dmm/dmm_verify.h"
#include "scope/hw/presence.h"
#include "scope/ui/message_box.h"
#include "scope/ui/message_ids.h"

namespace {

using F = DmmFunction;
using platform::meter::CodeSpan;
using platform::meter::LargestCode;

// Above these the AC zero steps take the average as 0.
constexpr std::int64_t AcMvZeroLimit = LargestCode, AcCurrentZeroLimit = 10'000'000;
// Kept between consecutive calibrator commands, and before the output is switched to operate.
constexpr platform::Duration CommandPause = 10us;
// Finish puts this and the thermocouple type below into DmmState, whatever was chosen before the
// run.
constexpr float CalibrationReferenceTemp = 23;
constexpr Thermocouple CalibrationThermocouple = Thermocouple::K;

// The kind decides both the commands that Output sends and the constant that Compute derives.
enum class StepKind { Zero, Gain, Continuity };
enum class Socket { Volts, Milliamps, Amps };

// One calibration point. Ranges count from 1, as the slot arithmetic (base + range - 1) expects.
// The value is read for gain steps only, and its sign is that of the calibrator's output.
struct CalStep {
    F function;
    int range;
    StepKind kind;
    double value;         // of a gain step: the reading in the range's unit at the calibrator's output
    const char* command;  // the output; a zero step's is "OUT 0V" or its like
};

// Resistance, continuity and both voltage functions share the volts socket. In the order of the
// table a complete run therefore stops for two cable changes: V to mA before DcMa, and mA to A
// before DcA.
Socket SocketOf(F function) {
    if (function == F::DcMa || function == F::AcMa) return Socket::Milliamps;
    if (function == F::DcA || function == F::AcA) return Socket::Amps;
    return Socket::Volts;
}

const char* SocketName(Socket socket) {
    return socket == Socket::Milliamps ? "mA" : socket == Socket::Amps ? "A" : "V";
}

// Readings at the gain points, in the range's unit: 48mV, 480mV and 4.8V each read 4.8 on their
// own range. DcV range 4 is driven with 960V and reads 9.6, so its unit equals that of range 3,
// where 480V reads 4.8. In the table below, the steps of a function must stay together, and a
// range's zero step must come before its gain steps, because the gain is computed with the stored
// zero.
constexpr double Full = 4.8, TopFull = 9.6;

// clang-format off
const std::vector<CalStep> Steps{
    {F::Ohm, 1, StepKind::Zero, 0, "OUT 0OHM\n"}, {F::Ohm, 2, StepKind::Zero, 0, "OUT 0OHM\n"},
    {F::Ohm, 3, StepKind::Zero, 0, "OUT 0OHM\n"}, {F::Ohm, 4, StepKind::Zero, 0, "OUT 0OHM\n"},
    {F::Ohm, 5, StepKind::Zero, 0, "OUT 0OHM\n"}, {F::Ohm, 6, StepKind::Zero, 0, "OUT 0OHM\n"},
    {F::Ohm, 7, StepKind::Zero, 0, "OUT 0OHM\n"},
    {F::Ohm, 1, StepKind::Gain, Full, "OUT 48OHM\n"}, {F::Ohm, 2, StepKind::Gain, Full, "OUT 480OHM\n"},
    {F::Ohm, 3, StepKind::Gain, Full, "OUT 4.8KOHM\n"}, {F::Ohm, 4, StepKind::Gain, Full, "OUT 48KOHM\n"},
    {F::Ohm, 5, StepKind::Gain, Full, "OUT 480KOHM\n"}, {F::Ohm, 6, StepKind::Gain, Full, "OUT 4.8MOHM\n"},
    {F::Ohm, 7, StepKind::Gain, Full, "OUT 48MOHM\n"},
    {F::Continuity, 1, StepKind::Continuity, 0, "OUT 16OHM\n"},
    {F::DcMv, 1, StepKind::Zero, 0, "OUT 0V\n"}, {F::DcMv, 2, StepKind::Zero, 0, "OUT 0V\n"},
    {F::DcMv, 1, StepKind::Gain, Full, "OUT 48mV\n"}, {F::DcMv, 1, StepKind::Gain, -Full, "OUT -48mV\n"},
    {F::DcMv, 2, StepKind::Gain, Full, "OUT 480mV\n"}, {F::DcMv, 2, StepKind::Gain, -Full, "OUT -480mV\n"},
    {F::DcV, 1, StepKind::Zero, 0, "OUT 0V\n"}, {F::DcV, 2, StepKind::Zero, 0, "OUT 0V\n"},
    {F::DcV, 3, StepKind::Zero, 0, "OUT 0V\n"}, {F::DcV, 4, StepKind::Zero, 0, "OUT 0V\n"},
    {F::DcV, 1, StepKind::Gain, Full, "OUT 4.8V\n"}, {F::DcV, 1, StepKind::Gain, -Full, "OUT -4.8V\n"},
    {F::DcV, 2, StepKind::Gain, Full, "OUT 48V\n"}, {F::DcV, 2, StepKind::Gain, -Full, "OUT -48V\n"},
    {F::DcV, 3, StepKind::Gain, Full, "OUT 480V\n"}, {F::DcV, 3, StepKind::Gain, -Full, "OUT -480V\n"},
    {F::DcV, 4, StepKind::Gain, TopFull, "OUT 960V\n"}, {F::DcV, 4, StepKind::Gain, -TopFull, "OUT -960V\n"},
    {F::AcMv, 1, StepKind::Zero, 0, "OUT 0V\n"}, {F::AcMv, 2, StepKind::Zero, 0, "OUT 0V\n"},
    {F::AcMv, 1, StepKind::Gain, Full, "OUT 48mV\n"}, {F::AcMv, 2, StepKind::Gain, Full, "OUT 480mV\n"},
    {F::AcV, 1, StepKind::Zero, 0, "OUT 0V\n"}, {F::AcV, 2, StepKind::Zero, 0, "OUT 0V\n"},
    {F::AcV, 3, StepKind::Zero, 0, "OUT 0V\n"},
    {F::AcV, 1, StepKind::Gain, Full, "OUT 4.8V\n"}, {F::AcV, 2, StepKind::Gain, Full, "OUT 48V\n"},
    {F::AcV, 3, StepKind::Gain, Full, "OUT 480V\n"},
    {F::DcMa, 1, StepKind::Zero, 0, "OUT 0A\n"}, {F::DcMa, 2, StepKind::Zero, 0, "OUT 0A\n"},
    {F::DcMa, 1, StepKind::Gain, Full, "OUT 48mA\n"}, {F::DcMa, 1, StepKind::Gain, -Full, "OUT -48mA\n"},
    {F::DcMa, 2, StepKind::Gain, Full, "OUT 480mA\n"}, {F::DcMa, 2, StepKind::Gain, -Full, "OUT -480mA\n"},
    {F::AcMa, 1, StepKind::Zero, 0, "OUT 0A\n"}, {F::AcMa, 2, StepKind::Zero, 0, "OUT 0A\n"},
    {F::AcMa, 1, StepKind::Gain, Full, "OUT 48mA\n"}, {F::AcMa, 2, StepKind::Gain, Full, "OUT 480mA\n"},
    {F::DcA, 1, StepKind::Zero, 0, "OUT 0A\n"},
    {F::DcA, 1, StepKind::Gain, Full, "OUT 4.8A\n"}, {F::DcA, 1, StepKind::Gain, -Full, "OUT -4.8A\n"},
    {F::AcA, 1, StepKind::Zero, 0, "OUT 0A\n"}, {F::AcA, 1, StepKind::Gain, Full, "OUT 4.8A\n"},
};
// clang-format on

struct Run {
    // A failure does not end the run: the remaining steps are still done, and Finish passes the
    // flag to the conclusion.
    bool running = false, waitingForCable = false, failed = false;
    bool verifying = false;  // the function just calibrated is being checked
    // Index into Steps. It is advanced as soon as a step is measured, so during verification and a
    // cable wait it already names the next step, or equals Steps.size() after the last.
    std::size_t step = 0;
    DmmAverager averager;
    std::optional<SerialPort> port;
    std::string result;
};
// The one run there can be. Starting replaces it as a whole, while closing leaves the step, the
// failure flag and the result in place.
Run State;

// Without a port the line is dropped silently, and the caller is not told.
void Send(std::string_view line) {
    if (State.port) Cal_SerialSend(*State.port, line);
}

void Standby() {
    if (State.port) Dmm_CalibratorStandby(*State.port);
}

// An AC gain step sets the amplitude first and then 600HZ. The other steps except continuity, AC
// zero steps included, go to 0HZ first, so that a frequency left by an earlier AC point is gone
// before the new level is set.
void Output(const CalStep& step) {
    const bool ac = Dmm_IsAc(step.function);
    if (step.kind == StepKind::Continuity) {
        Send(step.command);
    } else if (ac && step.kind == StepKind::Gain) {
        Send(step.command);
        platform::Sleep(CommandPause);
        Send("OUT 600HZ\n");
    } else {
        Send("OUT 0HZ\n");
        platform::Sleep(CommandPause);
        Send(step.command);
    }
    platform::Sleep(CommandPause);
    if (State.port) Dmm_CalibratorOperate(*State.port);
}

// The calibrator is in standby while the meter changes function and range, and its output comes
// back only as the last act, once the meter is configured for it.
void Dmm_CalPrepareStep() {
    const CalStep& step = Steps[State.step];
    Standby();
    // The averager's extremes need no reset: with rounds at 0, the first full batch overwrites
    // them.
    State.averager.samples = State.averager.rounds = 0;
    State.averager.sum = 0;
    DmmState.activeFunction = DmmState.selectedFunction = step.function;
    // A function's steps are its calibration points in order, so the screen names the point being calibrated.
    const auto first = std::ranges::find(Steps, step.function, &CalStep::function);
    // For example, DcMv starts at index 15 of the table, so step 17, its 48mV point, is shown as
    // point 2.
    DmmState.calPoint = static_cast<int>(State.step - static_cast<std::size_t>(first - Steps.begin()));
    DmmState.manualRange = false;
    DmmState.autoRange = step.range;
    Dmm_RestartMeter();
    Dmm_ConfigFunction(step.function, step.range);
    DmmState.settleCount = 0;
    Output(step);
}

// Ends a finished or a stopped run alike, and saves nothing. The verification phase was given the
// port, so it is stopped before the calibrator is released.
void Close() {
    Dmm_VerifyStopPhase();
    Dmm_CalibratorRelease(State.port);
    State.running = State.waitingForCable = State.verifying = false;
    Dmm_RestartMeter();
}

void Finish() {
    Dmm_SignalOperator();
    Close();
    DmmState.thermocouple = CalibrationThermocouple;
    DmmState.referenceTemp = CalibrationReferenceTemp;
    Dmm_SetupThermocouple();
    // Must come before the conclusion, so that a failed save counts as a failed run.
    if (!Dmm_SaveCalibration()) State.failed = true;
    State.result = Dmm_VerifyConclude(State.failed);
}

// After a function's last step and its check: the next function, behind a cable change where its socket differs.
void GoOn(F previous) {
    // Checked first, because the next lines index Steps with the step.
    if (State.step == Steps.size()) return Finish();
    const Socket before = SocketOf(previous), after = SocketOf(Steps[State.step].function);
    if (before == after) return Dmm_CalPrepareStep();
    State.waitingForCable = true;
    Dmm_ShowCableChange(SocketName(before), SocketName(after));
}

// False when no constant could be derived; the slot then keeps its former value.
bool Compute(const CalStep& step, std::int64_t average) {
    switch (step.kind) {
    case StepKind::Zero: return Dmm_CalComputeZero(step.function, step.range, average);
    case StepKind::Gain: return Dmm_CalComputeGain(step.function, step.range, step.value, average);
    case StepKind::Continuity: return Dmm_CalComputeContinuity(average);
    }
    return false;
}

// Stores into a gain slot only a gain that is a number and not 0.
bool StoreGain(int slot, double gain) {
    if (!std::isfinite(gain) || gain == 0) return false;
    DmmCalibration.slots[slot] = gain;
    return true;
}

}  // namespace

// Codes in the upper part of the span stand for negative readings: CodeSpan - 5 becomes -5. A code
// that is already negative passes unchanged.
std::int64_t Dmm_SignedMainCode(std::int64_t code) { return code > LargestCode ? code - CodeSpan : code; }

// An RMS code beyond the largest counts as 0 instead of pulling the average up.
std::int64_t Dmm_ClippedRms(std::int64_t rms) { return rms > LargestCode ? 0 : rms; }

namespace {

// The count falls back when a batch sets a new extreme, since the rounds then start over.
void ShowAveraging(const DmmAverager& a) {
    for (std::size_t i = 0; i < a.sample.size(); ++i)
        DmmAverageText.lines[i] =
            Format("Avger[%d] = %lld    ", static_cast<int>(i), static_cast<long long>(a.sample[i]));
    DmmAverageText.summary = Format("Average = %lld    ", static_cast<long long>(a.sum));
    DmmAverageText.count = a.rounds * AverageSamples + a.samples;
}

}  // namespace

// Each call does one thing: it takes a sample, or closes a full batch and compares its mean with
// the extremes so far. AverageRounds batches in a row must bring no new extreme after the one that
// set it, which counts as the first. One more batch is then collected, and it alone gives the
// result. Further calls after that return true with the same result.
bool Dmm_AverageStep(DmmAverager& a, const std::function<std::int64_t()>& read) {
    if (a.samples < AverageSamples) {
        const std::int64_t code = read();
        a.sample[static_cast<std::size_t>(a.samples++)] = code;
        a.sum += code;
    } else if (a.rounds < AverageRounds) {
        a.mean = static_cast<std::int32_t>(static_cast<double>(a.sum) * 0.1);
        a.sum = 0;
        const auto mean = static_cast<float>(a.mean);
        if (a.rounds == 0) {
            // Reached by the first batch only, as the increment below lifts a restarted count to 1
            // at once. The extremes can therefore widen during a step but not narrow.
            a.lowest = a.highest = mean;
        } else if (mean > a.highest) {
            a.highest = mean;
            a.rounds = 0;
        } else if (mean < a.lowest) {
            a.lowest = mean;
            a.rounds = 0;
        }
        a.samples = 0;
        ++a.rounds;
    }
    ShowAveraging(a);
    if (a.samples != AverageSamples || a.rounds != AverageRounds) return false;
    // The sum is that of the final batch, as closing a round cleared it. The integer division
    // drops the fraction.
    a.result = a.sum / AverageSamples;
    return true;
}

// Stores the offset that cancels the reading at zero input. An average of 12 gives -12; the DC
// functions also store +12 for the negative side. False for functions without a zero constant.
bool Dmm_CalComputeZero(DmmFunction function, int range, std::int64_t average) {
    const auto zero = static_cast<std::int32_t>(average);
    switch (function) {
    case F::DcV:
    case F::DcMv:
    case F::DcMa:
    case F::DcA: {
        // The zero reading with its sign: a positive code has it added, a negative one's magnitude has it taken off.
        const DcConstants slots = Dmm_DcConstants(function, range);
        DmmCalibration.slots[slots.zeroPositive] = -zero;
        DmmCalibration.slots[slots.zeroNegative] = zero;
        return true;
    }
    case F::AcV: DmmCalibration.slots[dmmslot::AcVZero + range - 1] = -zero; return true;
    case F::AcMv:
        DmmCalibration.slots[dmmslot::AcMvZero + range - 1] = average > AcMvZeroLimit ? 0 : -zero;
        return true;
    case F::AcMa:
        DmmCalibration.slots[dmmslot::AcMaZero + range - 1] = average > AcCurrentZeroLimit ? 0 : -zero;
        return true;
    case F::AcA: DmmCalibration.slots[dmmslot::AcAZero] = average > AcCurrentZeroLimit ? 0 : -zero; return true;
    case F::Ohm: DmmCalibration.slots[dmmslot::OhmZero + range - 1] = -zero; return true;
    default: return false;
    }
}

// Finds the factor that turns counts into the expected value. The gain slot is changed only on
// success, so a failed step keeps the former gain. The zero must be stored already, as it enters
// the counts.
bool Dmm_CalComputeGain(DmmFunction function, int range, double value, std::int64_t average) {
    // The counts that the reading scales, with the zero offset where the measurement applies it.
    switch (function) {
    case F::DcV:
    case F::DcMv:
    case F::DcMa:
    case F::DcA: {
        const DcConstants slots = Dmm_DcConstants(function, range);
        // The sign of the measured average, not that of the value, picks the gain slot.
        const bool negative = average < 0;
        const int slot = negative ? slots.gainNegative : slots.gainPositive;
        const double before = DmmCalibration.slots[slot];
        // With a gain of 1 the measurement's own scaling yields plain zero-corrected counts. The
        // former gain would otherwise be multiplied into them and spoil the quotient.
        DmmCalibration.slots[slot] = 1;
        // Adding CodeSpan undoes Dmm_SignedMainCode for a negative average. With 480000 counts, a
        // value of -4.8 then gives a gain of -0.00001.
        const double counts = Dmm_ScaleDc(slots, negative ? average + CodeSpan : average);
        DmmCalibration.slots[slot] = before;
        // The pair of the average's sign reads with that sign.
        return counts > 0 && StoreGain(slot, (negative ? -1 : 1) * std::abs(value) / counts);
    }
    case F::AcV:
    case F::AcMv:
    case F::AcMa:
    case F::AcA: {
        int zero = dmmslot::AcAZero, gain = dmmslot::AcAGain;
        if (function == F::AcV) zero = dmmslot::AcVZero + range - 1, gain = dmmslot::AcVGain + range - 1;
        if (function == F::AcMv) zero = dmmslot::AcMvZero + range - 1, gain = dmmslot::AcMvGain + range - 1;
        if (function == F::AcMa) zero = dmmslot::AcMaZero + range - 1, gain = dmmslot::AcMaGain + range - 1;
        const double before = DmmCalibration.slots[gain];
        DmmCalibration.slots[gain] = 1;
        const double counts = Dmm_ScaleAc(zero, gain, Dmm_ClippedRms(average));
        DmmCalibration.slots[gain] = before;
        return counts > 0 && StoreGain(gain, value / counts);
    }
    case F::Ohm: {
        // With a zero offset of -200, an average of 480200 leaves 480000 counts, and 4.8 / 480000
        // stores 0.00001.
        const double counts = static_cast<double>(average + Dmm_CalZero(dmmslot::OhmZero + range - 1));
        return counts > 0 && StoreGain(dmmslot::OhmGain + range - 1, value / counts);
    }
    default: return false;
    }
}

// Keeps the average itself, measured at the calibrator's 16OHM output, as the continuity count;
// there is no scaling.
bool Dmm_CalComputeContinuity(std::int64_t average) {
    if (average <= 0) return false;
    DmmCalibration.slots[dmmslot::ContinuityCount] = static_cast<double>(average);
    return true;
}

// Works backwards from a reading that was trimmed by hand: the gain becomes the one that makes
// this raw count read as the trimmed value. Only the gain changes, the zero stays.
bool Dmm_CalibrateFromTrimmedReading(DmmFunction function, int range, double trimmed, std::int64_t rawCount) {
    const bool ac = Dmm_IsAc(function);
    const std::int64_t average = ac ? Dmm_ClippedRms(rawCount) : Dmm_SignedMainCode(rawCount);
    // A zero count fixes no gain, and a trimmed value of the opposite sign cannot be reached by
    // scaling.
    if (average == 0 || !std::isfinite(trimmed) || (trimmed < 0) != (average < 0)) return false;
    // Brings the reading back to the range's unit, as in the table's gain steps: with a scale of
    // 10, a trimmed 48 becomes 4.8.
    const double scale = function == F::Ohm ? Dmm_OhmScale(range) : Dmm_RangeMultiplier(function, range);
    return Dmm_CalComputeGain(function, range, trimmed / scale, average);
}

// Index 2 gives 0.01; an index outside the table gives 0, a step that changes nothing.
double Dmm_HandTuneStep(int index) {
    constexpr std::array<double, 7> Steps{0.0001, 0.001, 0.01, 0.1, 1, 10, 100};
    return index >= 0 && index < static_cast<int>(Steps.size()) ? Steps[static_cast<std::size_t>(index)] : 0;
}

// Takes over the port. The state is cleared first, so the port and the running flag must be set
// after that, and both before the first step is prepared.
void Dmm_AutoCalStart(SerialPort port) {
    State = {};
    State.port = std::move(port);
    State.running = true;
    DmmState.calScreen = true;
    Dmm_VerifyClear();
    (void)Dmm_CalPassMarker(PassMarkerAction::Remove);
    Dmm_CalPrepareStep();
}

// The step was advanced before the wait began, so preparing it starts the first point on the new
// socket. Does nothing unless a cable change is pending.
void Dmm_AutoCalResume() {
    if (!State.running || !State.waitingForCable) return;
    State.waitingForCable = false;
    Msg_CloseBox();
    Dmm_CalPrepareStep();
}

// Constants already computed stay in DmmCalibration, but are not saved here.
void Dmm_AutoCalStop() {
    if (State.running) Close();
}

// One sample of the step's average; once the average holds still, its constant. True then.
bool Dmm_CalMeasureStep() {
    const CalStep& step = Steps[State.step];
    const bool ac = Dmm_IsAc(step.function);
    const auto read = [ac] { return ac ? Dmm_ClippedRms(Dmm_ReadRms()) : Dmm_SignedMainCode(Dmm_ReadMain()); };
    if (!Dmm_AverageStep(State.averager, read)) return false;
    DmmState.rawCount = State.averager.result;
    // The result is used even if no constant comes of it: the run goes on and only the flag
    // remembers.
    if (!Compute(step, State.averager.result)) State.failed = true;
    // A reading through the new constant, for the screen.
    Dmm_TakeReading();
    // Only now, because the reading above still needs the calibrator's output.
    Standby();
    return true;
}

// To be called again and again while a run is on; it returns at once when idle or waiting for the
// cable, and otherwise advances the check or the measurement by one call.
void Dmm_CalibrationStep() {
    if (!State.running || State.waitingForCable) return;
    if (State.verifying) {
        if (Dmm_VerifyPhaseRunning()) return;
        State.verifying = false;
        // The step already points past the function just checked, hence the one before it.
        return GoOn(Steps[State.step - 1].function);
    }
    if (!Dmm_CalMeasureStep()) return;
    const F function = Steps[State.step].function;
    ++State.step;
    // The size is compared first, so that Steps is not read beyond its end.
    const bool functionDone = State.step == Steps.size() || Steps[State.step].function != function;
    if (!functionDone) return Dmm_CalPrepareStep();
    // Where no check begins for the function, the run goes straight on.
    if (State.port && Dmm_VerifyBeginPhase(function, *State.port)) {
        State.verifying = true;
        return;
    }
    GoOn(function);
}

// Stays true through cable waits and verification.
bool Dmm_AutoCalRunning() { return State.running; }

bool Dmm_AutoCalWaitingForCable() { return State.running && State.waitingForCable; }

// Empty from the start of a run until Finish has concluded it, and so also after a run that was
// stopped.
std::string Dmm_AutoCalResult() { return State.result; }
