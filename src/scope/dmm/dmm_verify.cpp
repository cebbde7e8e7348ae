/*
 * Checks the meter against an external calibrator: it walks a table of ranges and points, has the
 * calibrator give each nominal value, compares the reading with a percent tolerance and writes a
 * CSV report. One shared State drives both forms of the check, the full test that owns its serial
 * port and the phase that checks one function through a port lent by the calibration.
 * Dmm_VerifyStep must be called repeatedly and does at most one short step per call. A cable
 * change suspends it until Dmm_CheckTestResume. The verdict is kept as a marker file, and the
 * shown result is read back from that file.
 */
#include "scope/dmm/dmm_verify.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <ctime>
#include <map>
#include <optional>
#include <vector>

#include "base/text.h"
#include "platform/board/devices.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "scope/calibration/calibration.h"
#include "scope/calibration/serial_port.h"
#include "scope/core/system_menus.h"
#include "scope/dmm/dmm_autocal.h"
#include "scope/dmm/dmm_calibrator.h"
#include "scope/dmm/dmm_calscreen.h"
#include "scope/dmm/dmm_chip.h"
#include "scope/dmm/dmm_display.h"
#include "scope/dmm/dmm_engine.h"
#include "scope/dmm/dmm_handcal.h"
#include "scope/dmm/dmm_measure.h"
#include "scope/hw/presence.h"
#include "scope/hw/rtc.h"
#include "scope/seams/option_hooks.h"
#include "scope/ui/menu.h"
#include "scope/ui/menu_form.h"
#include "scope/ui/message_box.h"

namespace {

using F = DmmFunction;

constexpr platform::Duration StepPeriod = 200ms;
// With a step of 200 ms this gives each point, and each frequency of an AC point, about 5 s before
// its reading is judged.
constexpr int StepsPerPoint = 25;
constexpr int FrequencyCount = 3;
// The check runs at 50 Hz, 100 Hz and 1 kHz: the calibrator's frequencies from this one on.
constexpr int FirstFrequency = 1;
// Caps the names in State.failures. A range adds its name at most once per visit, so one pass over
// the table, with fewer named ranges than this, stays below it.
constexpr int LongestFailureList = 31;
constexpr platform::Duration StopLimit = 2s;
constexpr platform::Duration FrequencyPause = 1ms;
constexpr int OperatorBeep = 500;  // x 100 us: the beep at a cable change and at the end of a run
constexpr const char* PassMarker = "/home/dso/Disk/DMMCalPass";
constexpr const char* ReportPath = "/home/dso/DMM_REPORT.csv";

// Ac ranges repeat each point at every frequency and skip the DC selection; Ohm and Dc ranges take
// each point once. Only Dc ranges read table entries from 10 on as negative.
enum class Kind { Ohm, Dc, Ac };
// Where two neighbouring ranges of the table differ in socket, the run halts for the operator. The
// table therefore keeps ranges of one socket together, which leaves two halts: V to mA and mA to
// A.
enum class Socket { Volts, Milliamps, Amps };

// One range of the test, in the order it is visited.
struct TestRange {
    F function;
    int range;
    Kind kind;
    // Fills two columns of the report, so it must hold one comma: "50,OHM" or "50mV,". The rows
    // below the first of a scale print a bare comma to keep the columns aligned.
    const char* label;     // of the report; AC labels take the frequency
    const char* failName;  // nullptr: a failure there does not fail the run
    double fullScale;      // in the unit of the label
    // Separate from readingScale because the meter reads ohms in ohms but millivolts in
    // millivolts. For 50K, 25 goes out as 25000 ohm and a reading of 25000 comes back as 25; for
    // 50 mV, 25 goes out as 0.025 V and the reading of 25 stays as it is.
    double toOutput;       // label unit to the calibrator's V, A or ohm
    double readingScale;   // reading to label units
    char unit;             // of the calibrator: V, A or R
    // Indexes for Nominal, in the order visited; DC ranges take both signs of a magnitude one
    // after the other. The report sorts its own copy.
    std::vector<int> points;
    double tolerance;     // percent
    const char* section;  // of the report; nullptr: not reported
    // Takes five arguments in a fixed order: section, scale, value, deviation and verdict. A
    // changed format must still accept two strings, two floating-point numbers and a string.
    const char* rowFormat;
    Socket socket;
};

// clang-format off
const std::vector<TestRange> Ranges{
    {F::Ohm, 1, Kind::Ohm, "50,OHM", nullptr, 50, 1, 1, 'R', {1, 4, 9}, 0.28, "OHM", "%s,%s,,,%.3f,,%.3f,%s\n", Socket::Volts},
    {F::Ohm, 2, Kind::Ohm, "500,OHM", "OHM_500", 500, 1, 1, 'R', {1, 4, 9}, 0.28, "OHM", "%s,%s,,,%.2f,,%.4f,%s\n", Socket::Volts},
    {F::Ohm, 3, Kind::Ohm, "5K,OHM", "OHM_5K", 5, 1e3, 1e-3, 'R', {1, 4, 9}, 0.28, "OHM", "%s,%s,,,%.4f,,%.4f,%s\n", Socket::Volts},
    {F::Ohm, 4, Kind::Ohm, "50K,OHM", "OHM_50K", 50, 1e3, 1e-3, 'R', {1, 4, 9}, 0.28, "OHM", "%s,%s,,,%.3f,,%.4f,%s\n", Socket::Volts},
    {F::Ohm, 5, Kind::Ohm, "500K,OHM", "OHM_500K", 500, 1e3, 1e-3, 'R', {1, 4, 9}, 0.28, "OHM", "%s,%s,,,%.2f,,%.4f,%s\n", Socket::Volts},
    {F::Ohm, 6, Kind::Ohm, "5M,OHM", "OHM_5M", 5, 1e6, 1e-6, 'R', {1, 4, 9}, 0.465, "OHM", "%s,%s,,,%.4f,,%.4f,%s\n", Socket::Volts},
    {F::Ohm, 7, Kind::Ohm, "50M,OHM", nullptr, 50, 1e6, 1e-6, 'R', {1, 4, 9}, 0.465, nullptr, "", Socket::Volts},
    {F::DcMv, 1, Kind::Dc, "50mV,", "DCmV_50mV", 50, 1e-3, 1, 'V', {1, 11, 4, 14, 9, 19}, 0.085, "DCV", "%s,%s,,,%.3f,,%.4f,%s\n", Socket::Volts},
    {F::DcMv, 2, Kind::Dc, "500mV,", "DCmV_500mV", 500, 1e-3, 1, 'V', {1, 11, 4, 14, 9, 19}, 0.085, "DCV", "%s,%s,,,%.2f,,%.4f,%s\n", Socket::Volts},
    {F::DcV, 1, Kind::Dc, "5V,", "DCV_5V", 5, 1, 1, 'V', {1, 11, 4, 14, 9, 19}, 0.085, "DCV", "%s,%s,,,%.4f,,%.4f,%s\n", Socket::Volts},
    {F::DcV, 2, Kind::Dc, "50V,", "DCV_50V", 50, 1, 1, 'V', {1, 11, 4, 14, 9, 19}, 0.085, "DCV", "%s,%s,,,%.3f,,%.4f,%s\n", Socket::Volts},
    {F::DcV, 3, Kind::Dc, "500V,", "DCV_500V", 500, 1, 1, 'V', {1, 11, 4, 14, 9, 19}, 0.085, "DCV", "%s,%s,,,%.2f,,%.4f,%s\n", Socket::Volts},
    {F::DcV, 4, Kind::Dc, "1000V,", "DCV_1000V", 1000, 1, 1, 'V', {1, 11, 4, 14, 9, 19}, 0.1, "DCV", "%s,%s,,,%.1f,,%.4f,%s\n", Socket::Volts},
    {F::AcMv, 1, Kind::Ac, "50mV,%s", "ACmV_50mV", 50, 1e-3, 1, 'V', {1, 4, 9}, 1.05, "ACV", "%s,%s,,,%.3f,,%.4f,%s\n", Socket::Volts},
    {F::AcMv, 2, Kind::Ac, "500mV,%s", "ACmV_500mV", 500, 1e-3, 1, 'V', {1, 4, 9}, 1.05, "ACV", "%s,%s,,,%.2f,,%.4f,%s\n", Socket::Volts},
    {F::AcV, 1, Kind::Ac, "5V,%s", "ACV_5V", 5, 1, 1, 'V', {1, 4, 9}, 1.05, "ACV", "%s,%s,,,%.4f,,%.4f,%s\n", Socket::Volts},
    {F::AcV, 2, Kind::Ac, "50V,%s", "ACV_50V", 50, 1, 1, 'V', {1, 4, 9}, 1.05, "ACV", "%s,%s,,,%.3f,,%.4f,%s\n", Socket::Volts},
    {F::AcV, 3, Kind::Ac, "500V,%s", "ACV_500V", 500, 1, 1, 'V', {1, 4, 9, 10}, 1.05, "ACV", "%s,%s,,,%.2f,,%.4f,%s\n", Socket::Volts},
    {F::DcMa, 1, Kind::Dc, "50mA,", "DCmA_50mA", 50, 1e-3, 1, 'A', {1, 11, 4, 14, 9, 19}, 0.425, "DCA", "%s,%s,,,%.3f,,%.4f,%s\n", Socket::Milliamps},
    {F::DcMa, 2, Kind::Dc, "500mA,", "DCmA_500mA", 500, 1e-3, 1, 'A', {1, 11, 4, 14, 9, 19}, 0.425, "DCA", "%s,%s,,,%.2f,,%.4f,%s\n", Socket::Milliamps},
    {F::AcMa, 1, Kind::Ac, "50mA,%s", "ACmA_50mA", 50, 1e-3, 1, 'A', {1, 4, 9}, 1.05, "ACA", "%s,%s,,,%.3f,,%.4f,%s\n", Socket::Milliamps},
    {F::AcMa, 2, Kind::Ac, "500mA,%s", "ACmA_500mA", 500, 1e-3, 1, 'A', {1, 4, 9}, 1.05, "ACA", "%s,%s,,,%.2f,,%.4f,%s\n", Socket::Milliamps},
    {F::DcA, 1, Kind::Dc, "10A,", "DCA_10A", 10, 1, 1, 'A', {2, 12, 4, 14, 9, 19}, 0.425, "DCA", "%s,%s,,,%.4f,,%.4f,%s\n", Socket::Amps},
    {F::AcA, 1, Kind::Ac, "10A,%s", "ACA_10A", 10, 1, 1, 'A', {2, 4, 9}, 2.1, "ACA", "%s,%s,,,%.4f,,%.4f,%s\n", Socket::Amps},
};
// clang-format on

// The report's sections, and the order of its ranges.
constexpr std::array<const char*, 5> Sections{"OHM", "DCV", "ACV", "DCA", "ACA"};

// Entry i of a range's table: a tenth of the label at a time, the DC entries from 10 on negated; the 1000 V range
// from 500 V in 50 V steps, 10 A in 1 A steps, and the 500 V AC range's eleventh entry 700 V.
double Nominal(const TestRange& r, int point) {
    // Point 14 of the 50 mV DC range gives i = 4 and a negative sign, so -50 x 5 / 10 = -25. Point
    // 1 of the 1000 V range gives 500 + 50 = 550, and point 12 of 10 A DC gives -3. No result is
    // zero, which Deviation needs for its division.
    const int i = point % 10;
    const double sign = point >= 10 && r.kind == Kind::Dc ? -1 : 1;
    if (r.function == F::AcV && r.range == 3 && point == 10) return 700;
    if (r.function == F::DcV && r.range == 4) return sign * (500 + 50 * i);
    if (r.function == F::DcA || r.function == F::AcA) return sign * (i + 1);
    return sign * r.fullScale * (i + 1) / 10;
}

// Positive when the reading is under the nominal value.
double Deviation(double nominal, float value) {
    // Both operands are narrowed to float before the subtraction. Nominal 2.5 with a reading of
    // 2.49 gives about 0.4 percent, beyond the 0.28 of the 5K range. With a negative nominal the
    // sign of the result compares magnitudes: -24.9 for -25 is also positive.
    return static_cast<float>((static_cast<float>(nominal) - value) / static_cast<float>(nominal) * 100);
}

// Within the tolerance; a deviation that is no number fails.
bool Passes(double deviation, double tolerance) { return std::abs(deviation) <= tolerance; }

// The whole progress of a run or phase. Position is range, pointIndex and frequency together;
// failures, anyFailure and results outlive a phase, so that several phases add up to one verdict
// and one report.
struct Run {
    bool running = false, waitingForCable = false, anyFailure = false, rangeFailed = false;
    // Must be below Ranges.size() whenever Current is called; it equals the size once a full run
    // has ended.
    std::size_t range = 0;
    std::size_t pointIndex = 0;
    int frequency = 0;
    int steps = 0;
    // Earliest time of the next step. It is set from the current time at each step, so a late call
    // delays the following steps and does not make them catch up.
    platform::Duration nextStep{0};
    std::vector<std::string> failures;
    // Point 4 at the third frequency has the key 4 x 3 + 2 = 14. DC and ohm points use frequency
    // 0. A repeated point overwrites its earlier value.
    std::map<std::pair<std::size_t, int>, float> results;  // (range, point x FrequencyCount + frequency)
    std::optional<SerialPort> port;
    // Not owned. While it is null, the functions that drive the calibrator send nothing.
    SerialPort* link = nullptr;  // the port of the run: its own, or the calibration's during a phase
    std::pair<std::size_t, std::size_t> programmed{};  // the range and point that the calibrator was last given
    std::optional<DmmFunction> phase;                  // the one function that a phase of the calibration checks
    std::string result;
};
Run State;

const TestRange& Current() { return Ranges[State.range]; }

void Operate() {
    if (State.link) Dmm_CalibratorOperate(*State.link);
}

void Standby() {
    if (State.link) Dmm_CalibratorStandby(*State.link);
}

// Nine significant digits without trailing zeros: 2.5 on the 5K range becomes "OUT 2500OHM", and
// 25 on the 50 mV range "OUT 0.025V".
std::string OutputCommand(const TestRange& r, double value) {
    const double output = value * r.toOutput;
    const char* unit = r.unit == 'R' ? "OHM" : r.unit == 'A' ? "A" : "V";
    return Format("OUT %.9g%s\n", output, unit);
}

// Programs the calibrator for the current position and ends with its output on. Recording the
// position in State.programmed lets Dmm_VerifyStep send only a frequency when an AC point merely
// moves to its next one.
void Dmm_VerifySetPoint() {
    const TestRange& r = Current();
    const double value = Nominal(r, r.points[State.pointIndex]);
    CalibratorLastOutput.clear();
    State.programmed = {State.range, State.pointIndex};
    if (!State.link) return;
    // Resistance ranges come through here too, since only AC is excluded.
    if (r.kind != Kind::Ac) Dmm_CalibratorSelectDc(*State.link);
    Dmm_CalibratorOutput(*State.link, OutputCommand(r, value));
    if (r.kind == Kind::Ac) Dmm_CalibratorSetFrequency(*State.link, FirstFrequency + State.frequency);
    Operate();
}

// The next frequency of an AC point that the calibrator already gives: the frequency alone.
void NextFrequency() {
    if (!State.link) return;
    Dmm_CalibratorSetFrequency(*State.link, FirstFrequency + State.frequency);
    platform::Sleep(FrequencyPause);
    Operate();
}

// Puts the meter on the range under test with manual ranging off. The function and range are
// stored before the restart and the chip is configured after it; the calibrator is not touched, so
// Dmm_VerifySetPoint has to follow.
void SetUpRange() {
    const TestRange& r = Current();
    DmmState.activeFunction = r.function;
    DmmState.selectedFunction = r.function;
    DmmState.manualRange = false;
    DmmState.autoRange = r.range;
    Dmm_RestartMeter();
    Dmm_ConfigFunction(r.function, r.range);
    DmmState.settleCount = 0;
}

const char* SocketName(Socket socket) {
    switch (socket) {
    case Socket::Volts: return "V";
    case Socket::Milliamps: return "mA";
    case Socket::Amps: return "A";
    }
    return "";
}

}  // namespace

// The file is empty and only its existence counts. Remove returns false also when there was no
// marker to remove.
bool Dmm_CalPassMarker(PassMarkerAction action) {
    switch (action) {
    case PassMarkerAction::Create: return platform::WriteFile(PassMarker, {});
    case PassMarkerAction::Test: return platform::IsFile(PassMarker);
    case PassMarkerAction::Remove: return platform::IsFile(PassMarker) && platform::RemoveFile(PassMarker);
    }
    return false;
}

namespace {

void Dmm_WriteReport() {
    std::tm clock{};
    Hw_ReadRtc(clock);
    int year = clock.tm_year + 1900;
    // A clock outside 2022 to 2037 is taken as unset for the report, which then prints the year as
    // 22 but keeps the month, day and time as read.
    if (year < 2022 || year > 2037) year = 2022;
    std::string text = Format("DMM REPORT,,,DATE:,%02d/%.2d/%.2d %.2d:%.2d\n\nFUNCTION,,SCALE,,,MEASURE,,,CHECK\n\n",
                              year % 100, clock.tm_mon + 1, clock.tm_mday, clock.tm_hour, clock.tm_min);
    for (const char* section : Sections) {
        bool first = true;
        for (std::size_t n = 0; n < Ranges.size(); ++n) {
            const TestRange& r = Ranges[n];
            if (!r.section || std::string_view(r.section) != section) continue;
            std::vector<int> points = r.points;
            // Ascending indexes put the positive DC points first, 1, 4, 9, and then the negative
            // ones, 11, 14, 19.
            std::ranges::sort(points);
            const int frequencies = r.kind == Kind::Ac ? FrequencyCount : 1;
            for (int f = 0; f < frequencies; ++f) {
                bool firstOfScale = true;
                for (const int point : points) {
                    const auto found = State.results.find({n, point * FrequencyCount + f});
                    // A point that was not measured is reported as 0, which makes its deviation
                    // 100 percent and its row FAIL.
                    const float value = found == State.results.end() ? 0.0f : found->second;
                    const double nominal = Nominal(r, point);
                    const double deviation = Deviation(nominal, value);
                    const std::string scale =
                        firstOfScale
                            ? Format(r.label, std::string(Dmm_CalibratorFrequencyName(FirstFrequency + f)).c_str())
                            : ",";
                    // The verdict is worked out again from the stored value. It also covers ranges
                    // without a failName, so a row can say FAIL in a run that passes, as with 50
                    // ohm.
                    text += Format(r.rowFormat, first ? section : "", scale.c_str(), value, deviation,
                                   Passes(deviation, r.tolerance) ? "PASS" : "FAIL");
                    first = firstOfScale = false;
                }
            }
        }
    }
    (void)platform::WriteFile(ReportPath, std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

// Ends a full run only; a phase stops in Advance before it gets here. The result comes from the
// marker on disk, so a marker that could not be written shows as ERROR.
void Finish() {
    Dmm_SignalOperator();
    State.running = false;
    Dmm_CalibratorRelease(State.port);
    if (!State.anyFailure) (void)Dmm_CalPassMarker(PassMarkerAction::Create);
    State.result = Dmm_CalPassMarker(PassMarkerAction::Test) ? "PASS" : "ERROR";
    Dmm_RestartMeter();
    Dmm_WriteReport();
}

// Stores the value in label units and judges it. The first failing point names the range, and
// rangeFailed keeps later points from naming it again. Ranges without a failName never set
// rangeFailed and so cannot fail the run.
void Dmm_VerifyRecordPoint(double reading) {
    const TestRange& r = Current();
    const int point = r.points[State.pointIndex];
    const auto value = static_cast<float>(reading * r.readingScale);
    State.results[{State.range, point * FrequencyCount + State.frequency}] = value;
    const double deviation = Deviation(Nominal(r, point), value);
    if (!Passes(deviation, r.tolerance) && r.failName && !State.rangeFailed) {
        State.rangeFailed = true;
        if (State.failures.size() < LongestFailureList) State.failures.emplace_back(r.failName);
    }
    if (State.rangeFailed) State.anyFailure = true;
}

// Moves to the next point, frequency or range; false at the end of the run or at a cable change.
bool Advance() {
    const TestRange& r = Current();
    // Frequency moves fastest, then the point, then the range. The increment happens for AC only,
    // so other kinds stay at frequency 0.
    if (r.kind == Kind::Ac && ++State.frequency < FrequencyCount) return true;
    State.frequency = 0;
    if (++State.pointIndex < r.points.size()) return true;
    State.pointIndex = 0;
    State.rangeFailed = false;
    // A phase ends where the next range has another function, which works because the table keeps
    // the ranges of a function together. They also share a socket, so a phase never reaches a
    // cable change. State.range stays on the last range checked.
    const bool phaseDone =
        State.phase && (State.range + 1 == Ranges.size() || Ranges[State.range + 1].function != *State.phase);
    if (phaseDone) {
        State.running = false;
        State.phase.reset();
        return false;
    }
    if (++State.range == Ranges.size()) {
        Finish();
        return false;
    }
    // r still refers to the range just finished, as it is bound to the table entry, while Current
    // already gives the new one.
    const Socket before = r.socket, after = Current().socket;
    SetUpRange();
    if (before == after) return true;
    // The meter is already on the new range, but the calibrator gets its new point only from
    // Dmm_CheckTestResume, after the operator has moved the cable.
    State.waitingForCable = true;
    Dmm_ShowCableChange(SocketName(before), SocketName(after));
    return false;
}

// The lock is held just for the copy, because the reading is shared with other threads.
double Reading() {
    const std::scoped_lock lock(DmmLock);
    return DmmState.reading;
}

// The meter's thread has let go of the chip.
bool StopMeter() {
    Dmm_SwitchDisplay(false);
    // The thread resets the meter after it has stopped polling: the chip is free once the stop request is served.
    return platform::WaitFor("the meter's thread to stop", StopLimit,
                             [] { return !DmmState.running && !DmmState.requests.test(DmmRequest::Stop); });
}

}  // namespace

// The 500 units of 100 us make a beep of 50 ms.
void Dmm_SignalOperator() { Dmm_Beeper(OperatorBeep); }

void Dmm_ShowCableChange(const char* from, const char* to) {
    Dmm_SignalOperator();
    Msg_ShowText(Format(" Change the cable from %s to %s, then press F4 (Next).", from, to), MessageTime::UntilClosed);
}

bool Dmm_StopMeterForCalibration() { return StopMeter(); }

// Shows the verdict of the last run from the marker. If the meter's thread does not stop within
// the limit, it returns false and the calibration screen is not raised.
bool Dmm_EnterCalibration() {
    State.result = Dmm_CalPassMarker(PassMarkerAction::Test) ? "PASS" : "ERROR";
    if (!StopMeter()) return false;
    // The meter's window goes before the screen comes, so that its close request does not close the screen.
    Dmm_RedrawOnRequest();
    Dmm_ResetMeter();
    DmmState.calScreen = true;
    DmmState.requests.raise(DmmRequest::Paint);
    return true;
}

void Dmm_CheckTestStart(SerialPort port) {
    // A run starts afresh: what an earlier run found does not fail this one.
    State = {};
    State.port = std::move(port);
    // Points into State itself, so State.port must be filled first and neither may be replaced
    // while the run uses the link.
    State.link = &*State.port;
    State.running = true;
    DmmState.calScreen = true;
    (void)Dmm_CalPassMarker(PassMarkerAction::Remove);
    SetUpRange();
    Dmm_VerifySetPoint();
    State.nextStep = platform::Now() + StepPeriod;
}

// Does nothing unless a run waits for its cable. The step count was cleared before the halt, so
// the new point gets its full 25 steps.
void Dmm_CheckTestResume() {
    if (!State.running || !State.waitingForCable) return;
    State.waitingForCable = false;
    Msg_CloseBox();
    Dmm_VerifySetPoint();
}

// Stops without a verdict: no report is written and the result stays empty, and the marker removed
// at the start is not put back.
void Dmm_CheckTestStop() {
    if (!State.running) return;
    State.running = State.waitingForCable = false;
    Dmm_CalibratorRelease(State.port);
    Dmm_RestartMeter();
}

bool Dmm_CheckTestWaitingForCable() { return State.running && State.waitingForCable; }

// Takes a reading every 200 ms, but only the one standing after the 25th step is judged; the
// earlier ones let the point settle.
void Dmm_VerifyStep() {
    if (!State.running || State.waitingForCable || platform::Now() < State.nextStep) return;
    State.nextStep = platform::Now() + StepPeriod;
    Dmm_TakeReading();
    if (++State.steps < StepsPerPoint) return;
    State.steps = 0;
    // The reading is already in DmmState, so the output can go off before it is recorded. It then
    // stays off through a cable change, at the end of a run and while the next range is set up.
    Standby();
    Dmm_VerifyRecordPoint(Reading());
    if (!Advance()) return;
    const bool samePoint = State.programmed == std::pair{State.range, State.pointIndex};
    // The second and third frequencies of an AC point keep the programmed amplitude. A new point
    // or range differs from State.programmed and is sent in full.
    if (Current().kind == Kind::Ac && samePoint)
        NextFrequency();
    else
        Dmm_VerifySetPoint();
}

// False during a phase, so that the calibration's own checks do not appear as a check test; still
// true while the test waits for a cable.
bool Dmm_CheckTestRunning() { return State.running && !State.phase; }

// Call it before the first phase of a calibration, as Dmm_VerifyBeginPhase keeps the results and
// failures already gathered.
void Dmm_VerifyClear() { State = {}; }

// Starts at the function's first range in the table and returns false, with State unchanged, if
// there is none. The port stays the caller's and must outlive the phase, because only its address
// is kept.
bool Dmm_VerifyBeginPhase(DmmFunction function, SerialPort& port) {
    const auto first = std::ranges::find(Ranges, function, &TestRange::function);
    if (first == Ranges.end()) return false;
    State.range = static_cast<std::size_t>(first - Ranges.begin());
    State.pointIndex = 0;
    State.frequency = 0;
    State.steps = 0;
    State.rangeFailed = false;
    State.link = &port;
    State.phase = function;
    State.running = true;
    SetUpRange();
    Dmm_VerifySetPoint();
    State.nextStep = platform::Now() + StepPeriod;
    return true;
}

bool Dmm_VerifyPhaseRunning() { return State.running && State.phase; }

// Drops the borrowed port but keeps the results and failures for Dmm_VerifyConclude.
void Dmm_VerifyStopPhase() {
    State.running = false;
    State.phase.reset();
    State.link = nullptr;
}

// Closes a series of phases: a failed point or a failed calibration keeps the marker from being
// created. The report covers the whole table, with functions that were not checked shown as 0 and
// FAIL.
std::string Dmm_VerifyConclude(bool calibrationFailed) {
    if (!State.anyFailure && !calibrationFailed) (void)Dmm_CalPassMarker(PassMarkerAction::Create);
    State.result = Dmm_CalPassMarker(PassMarkerAction::Test) ? "PASS" : "ERROR";
    State.link = nullptr;
    Dmm_WriteReport();
    return State.result;
}

std::string Dmm_CheckTestResult() { return State.result; }

const std::vector<std::string>& Dmm_CheckTestFailures() { return State.failures; }

// The tests run left to right, so the meter is stopped only when it is fitted and no other run is
// active. An empty result means that no run may start.
std::optional<SerialPort> Dmm_OpenCalibratorForRun() {
    if (!HwPresence.multimeter || Dmm_AutoCalRunning() || Dmm_CheckTestRunning() || !StopMeter()) return {};
    Dmm_RestartMeter();
    return Dmm_CalibratorOpen();
}

namespace {

bool WaitingForOperator() { return Dmm_AutoCalWaitingForCable() || Dmm_CheckTestWaitingForCable(); }

void RedrawCalKeys() {
    for (int key = 1; key <= SideKeyCount; ++key) Menu_RequestSideItemRedraw(key);
}

// The fourth key: "Next" after a cable change, the stop of a run, or the start of the check test.
void NextStartOrStop() {
    constexpr int OwnKey = 4;
    // Has to come first: a run that waits for its cable also counts as running and would otherwise
    // be stopped by this key.
    if (WaitingForOperator()) {
        Dmm_AutoCalRunning() ? Dmm_AutoCalResume() : Dmm_CheckTestResume();
        Menu_RequestSideItemRedraw(OwnKey);
    } else if (Dmm_AutoCalRunning() || Dmm_CheckTestRunning()) {
        // Only one of the two can be running when the key is pressed; Dmm_CheckTestStop returns at
        // once if it is not the check test.
        Dmm_AutoCalStop();
        Dmm_CheckTestStop();
    } else if (auto port = Dmm_OpenCalibratorForRun()) {
        Dmm_CheckTestStart(std::move(*port));
    } else {
        return;
    }
    RedrawCalKeys();
}

}  // namespace

void Dmm_RegisterCalibrationMenus() {
    if (!HwPresence.multimeter) return;
    // Captured by value in the key callbacks, since they are called after this function has
    // returned.
    const auto running = [] { return Dmm_CheckTestRunning() || Dmm_AutoCalRunning(); };
    Menu_Register(
        SideMenuDef{.id = SideMenu::DmmCal,
                    .title = N_("Dmm Cal"),
                    .keys = {{
                        {.label = [] { return Dmm_LabelWithState("Auto", Dmm_AutoCalRunning()); },
                         .labelColour = [=] { return std::optional(running() ? DmmHeldKeyText : DmmKeyText); },
                         .note = Dmm_AutoCalResult,
                         .verbatim = true,
                         .greyed = running,
                         .press =
                             [] {
                                 // Without a port the press changes nothing and the keys are not
                                 // redrawn.
                                 if (auto port = Dmm_OpenCalibratorForRun()) {
                                     Dmm_AutoCalStart(std::move(*port));
                                     RedrawCalKeys();
                                 }
                             }},
                        {},
                        {},
                        {.label =
                             [] {
                                 // Asked before the running states, in the same order as
                                 // NextStartOrStop, so that the label matches what the key does.
                                 if (WaitingForOperator()) return std::string("Next");
                                 if (Dmm_AutoCalRunning()) return std::string("Auto Stop");
                                 return std::string(Dmm_CheckTestRunning() ? "Check Stop" : "Check test");
                             },
                         // A run's own key is blue: "Next" waits for a cable only while one runs.
                         .labelColour = [=] { return std::optional(running() ? DmmRunningKeyText : DmmKeyText); },
                         .note = Dmm_CheckTestResult,
                         .verbatim = true,
                         .press = NextStartOrStop},
                        {.label = N_("Go Back"),
                         .greyed = running,
                         // The meter's close request takes the screen down in the meter's own pass; a calibrator
                         // that a hand page still holds is let go.
                         .press =
                             [] {
                                 Dmm_HandCalClose();
                                 DmmState.requests.raise(DmmRequest::Close);
                             },
                         .opens = SideMenu::SystemPage5},
                    }},
                    .back = Dmm_CalPageBack});
    // The calibration pages show their screen from entry until Go Back.
    Menu_RegisterKey(
        SideMenu::SystemPage5, ServicePageKey::MultimeterCal,
        {.label = N_("DMM Cal"), .press = [] { (void)Dmm_EnterCalibration(); }, .opens = SideMenu::DmmCal});
}
