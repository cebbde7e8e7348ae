// The supply's calibration run: 41 settings of each output, measured by the bench meter.
#include <cmath>
#include <optional>
#include <string>

#include "base/text.h"
#include "platform/board/devices.h"
#include "platform/clock.h"
#include "scope/calibration/calibration.h"
#include "scope/calibration/serial_port.h"
#include "scope/psu/psu_calibration.h"
#include "scope/psu/psu_link.h"
#include "scope/storage/files/status_line.h"

namespace {

constexpr auto ReplyWait = 100ms;
constexpr platform::Duration ClearPause = 900ms, RangePause = 900ms, PointSettle = 500ms;
constexpr int Attempts = 5;
// The regulator's code counts 10 mV steps and a setting is 100 mV, so setting 33 (3.3 V) is code
// 330.
constexpr int CodesPerSetting = 10;
constexpr std::string_view Success = "[Success]";

// T735 is asked for its range in another way, T795 runs at another rate, and None stops the run
// before anything is measured.
enum class Model { None, T715, T735, T795 };

// Shared by the steps below: a step that fails leaves its reason here, and Psu_Calibrate shows it
// at the end. Psu_CalibrateOutput also builds its progress line in it, so each error path has to
// set its own text again.
std::string FailureText;

// The reply of a query, tried up to five times.
std::string Ask(SerialPort& port, std::initializer_list<std::string_view> lines, std::size_t keep = 100,
                bool flushFirst = false) {
    for (int attempt = 0; attempt < Attempts; ++attempt) {
        // The flush before a repeat keeps a late answer to the previous attempt from being taken
        // for this one. With flushFirst, what was left by earlier commands is dropped before the
        // first attempt too.
        if (attempt > 0 || flushFirst) Cal_SerialFlush(port, 0, 1);
        for (const std::string_view line : lines) Cal_SerialSend(port, std::string(line) + "\n");
        const std::string reply = std::string(Trim(Cal_SerialReadLine(port, ReplyWait)));
        if (!reply.empty()) return reply.substr(0, keep);
    }
    // Empty means that no attempt got an answer; the callers treat it as a failed query.
    return {};
}

Model Identify(SerialPort& port) {
    const std::string identity = Ask(port, {"*IDN?"}, 100, true);
    const std::size_t at = identity.find("ZML");
    // The name may start anywhere from position 0 to 44. A reply of "X,ZMLT735" gives position 2,
    // and the seven characters from there are the model. The npos test also protects substr, which
    // throws when it starts past the end.
    if (at == std::string::npos || at > 44) return Model::None;
    const std::string model = identity.substr(at, 7);
    if (model == "ZMLT715") return Model::T715;
    if (model == "ZMLT735") return Model::T735;
    if (model == "ZMLT795") return Model::T795;
    return Model::None;
}

// Sets the rate and asks for it back, so true means that the meter confirmed it: "MID" for T795,
// "SLOW" for the others. Only as many characters as the expected word has are compared, and an
// empty reply never matches.
bool SetRate(SerialPort& port, Model model) {
    const bool mid = model == Model::T795;
    const std::string want = mid ? "MID" : "SLOW";
    for (int attempt = 0; attempt < Attempts; ++attempt) {
        if (attempt > 0) Cal_SerialFlush(port, 0, 1);
        Cal_SerialSend(port, mid ? ":SENS:DET:RATE M\n" : ":SENS:DET:RATE S\n");
        Cal_SerialSend(port, ":SENS:DET:RATE?\n");
        const std::string reply = std::string(Trim(Cal_SerialReadLine(port, ReplyWait)));
        // Some of the family answer in capitals.
        if (EqualsIgnoringCase(reply.substr(0, want.size()), want)) return true;
    }
    return false;
}

// Works like SetRate, by setting and asking back. T735 is asked with the state query and has to
// answer with a leading 3; the other models answer with the range itself, a leading 10.
bool SetRange(SerialPort& port, Model model) {
    const bool byState = model == Model::T735;
    for (int attempt = 0; attempt < Attempts; ++attempt) {
        if (attempt > 0) Cal_SerialFlush(port, 0, 1);
        Cal_SerialSend(port, ":CONF:VOLT:DC 10\n");
        Cal_SerialSend(port, byState ? "CONF:STAT:RANG?\n" : ":CONF:RANG?\n");
        const std::string reply = std::string(Trim(Cal_SerialReadLine(port, ReplyWait)));
        if (byState ? reply.starts_with("3") : reply.starts_with("10")) return true;
    }
    return false;
}

// The regulator at the uncorrected code of point n, (1.0 + 0.1 n) V, and on.
void Psu_CalPointOn(int point, int output) {
    // Psu_CodeFor is left out on purpose: it would apply the present factor, and the reading would
    // then no longer show the regulator's own error. Point 23 gives (10 + 23) * 10 = 330.
    Psu_SetVoltageCode(output, (LowestSetting + point) * CodesPerSetting);
    Psu_SetOutputEnable(output, true);
}

void Psu_CalPointOff(int output) { Psu_SetOutputEnable(output, false); }

void Psu_MarkCalibrated() {
    for (PsuChannelCalibration& channel : PsuCalibration.channel) {
        // The zeros come first because the copy brings no terminator, and Psu_CalStatus reads the
        // array as a C string.
        channel.status.fill(0);
        std::ranges::copy(Success, channel.status.begin());
    }
}

// Each setting's factor makes the regulator give the setting's voltage.
bool Psu_CalibrateOutput(SerialPort& port, int output, Model model) {
    if (!SetRange(port, model)) {
        FailureText = "Config ZML-T7XX range error!!";
        return false;
    }
    platform::Sleep(RangePause);
    for (int point = 0; point < PsuSettingCount; ++point) {
        Psu_CalPointOn(point, output);
        const double target = (LowestSetting + point) / 10.0;
        FailureText = Format("PWR Output%d, %d, %.1f", output + 1, point, target);
        Fm_ShowStatusText(FailureText);
        platform::Sleep(PointSettle);
        const std::string reply = Ask(port, {":VAL?"}, 100, true);
        // Switched off before the reply is judged, so that the error returns below also leave the
        // output off.
        Psu_CalPointOff(output);
        const auto reading = ParseReal(Trim(reply));
        // A reading that is missing, not a number or not positive would make a factor of no use.
        if (!reading || !(*reading > 0)) {
            FailureText = "Read ZML-T7XX val error!!";
            return false;
        }
        // If the meter reads 3.2 V at the 3.3 V point, the factor is 3.3 / 3.2 = 1.03125, and
        // Psu_CodeFor later turns 330 into 340.
        const auto factor = static_cast<float>(target / static_cast<float>(*reading));
        // A positive reading can still be so small that the quotient overflows to infinity, or so
        // large that the factor becomes 0.
        if (!std::isfinite(factor) || factor <= 0) {
            FailureText = "Read ZML-T7XX val error!!";
            return false;
        }
        PsuCalibration.channel[output].factors[point] = factor;
    }
    return true;
}

}  // namespace

// Runs the whole dialogue with the user and the meter. False means that the serial port could not
// be opened or set up; how the measurement itself ended is told only by the closing message.
bool Psu_Calibrate() {
    const CalibrationRun run;
    Cal_WaitForKey("PWR CAL:Set DMM on CAL all output,Please press F1 key", VerticalKey);
    auto port = Cal_SerialOpen(platform::BenchSerialDevice);
    if (!port) {
        Cal_WaitForKey("Can't open device,Pleas press F2 key", TriggerLevelKey);
        return false;
    }
    Fm_ShowStatusText("Start...");
    if (!Cal_SerialApply(*port, Cal_SerialMakeTermios(B9600, 8, 0, 1))) {
        Cal_WaitForKey("Can't modify device,Pleas press F5 key", ContinueKey);
        Cal_SerialClose(*port);
        return false;
    }
    Cal_SerialSend(*port, "*CLS\n");
    platform::Sleep(ClearPause);
    const Model model = Identify(*port);
    bool done = false;
    // Stands if no known model answers; the later steps replace it with their own reason.
    FailureText = "ZML-T7XX is not exist on Com:9600,8,n,1";
    if (model != Model::None) {
        Cal_SerialSend(*port, ":CONF:AUTO 0\n");
        if (!SetRate(*port, model)) {
            FailureText = "Config ZML-T7XX rate error!!";
        } else if (Psu_CalibrateOutput(*port, 0, model)) {
            // The user has to move the meter's leads here, so the second output is measured only
            // after the first has gone through.
            Cal_WaitForKey("Please connect to output2 then press F2 key", TriggerLevelKey);
            done = Psu_CalibrateOutput(*port, 1, model);
        }
    }
    if (done) {
        // Marked before saving, so that the status is already in the calibration data when it is
        // saved.
        Psu_MarkCalibrated();
        done = Psu_SaveCalibration();
        if (!done) FailureText = "PWRCAL.dat could not be written";
    }
    Cal_WaitForKey(done ? "PWR calibration success,Please press F2 key" : FailureText + ",Please press F2 key",
                   TriggerLevelKey);
    Cal_SerialClose(*port);
    return true;
}

// An output other than 0 reads the second channel, so the index stays within the two channels.
std::string Psu_CalStatus(int output) { return PsuCalibration.channel[output == 0 ? 0 : 1].status.data(); }
