// The output calibration against a bench multimeter of the ZML family on the USB serial adapter: the meter's
// identity and set-up, the DC offset and amplitude searches point by point, and the file and report of a whole run.
#include "scope/awg/awg_cal_procedure.h"

#include <cmath>
#include <functional>
#include <optional>
#include <string>

#include "base/text.h"
#include "platform/board/devices.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "scope/awg/awg_calibration.h"
#include "scope/awg/awg_driver.h"
#include "scope/calibration/cal_output.h"
#include "scope/calibration/calibration.h"
#include "scope/calibration/serial_port.h"
#include "scope/storage/files/status_line.h"

namespace {

using namespace std::chrono_literals;

// The meters that the procedure knows, and what their type byte says.
enum class MeterType : int { T715 = 1, T735 = 2, T795 = 3 };
constexpr std::array<std::string_view, 3> MeterModels{"ZMLT715", "ZMLT735", "ZMLT795"};
constexpr std::string_view Family = "ZML";
constexpr std::size_t FamilySearchEnd = 45;  // the reply positions at which the family name may start

constexpr int Attempts = 5;
constexpr int MostSearchReadings = 200;
constexpr auto IdentitySettle = 900ms, RangeSettle = 900ms, ProbeSettle = 500ms, StepSettle = 200ms, ReplyWait = 100ms,
               SetBNegativeExtra = 50ms;

constexpr const char* NoMeterText = "ZML-T7XX is not exist on Com:9600,8,n,1";
constexpr const char* RateErrorText = "Config ZML-T7XX rate error!!";
constexpr const char* RangeErrorText = "Config ZML-T7XX range error!!";
constexpr const char* ReadErrorText = "Read ZML-T7XX val error!!";
constexpr std::string_view OverloadHigh = "+ -OL- \n", OverloadLow = "- -OL- \n";

constexpr std::uint8_t HighImpedance = 1;
constexpr double AfterFrequency = 1000;  // Hz: the state both outputs are left in
constexpr float AfterAmplitude = 1.0f;

// The meter type in force: it stays from one procedure to the next when an identity is not recognised.
int MeterTypeInForce = -1;
std::string CalMessage;

struct Band {
    double from, step;
};

// One kind of point search: its probe, the scale of its error, its band, and its steps by the scaled error.
struct SearchKind {
    int probe;
    double errorScale;
    double tolerance;
    std::array<int, 7> steps;  // for |e| of 300 and up, 200, 100, 50, 10, 5, below 5
};
constexpr std::array<double, 6> ErrorBounds{300, 200, 100, 50, 10, 5};

constexpr SearchKind DcFine{100, 100'000, 0.0002, {100, 100, 50, 5, 5, 2, 1}};
constexpr SearchKind DcCoarse{100, 100'000, 0.0002, {20, 20, 10, 1, 1, 1, 1}};
constexpr std::array<SearchKind, 6> AmplitudeKinds{{
    {-1000, 1'000'000, 0.0001, {10, 5, 5, 5, 1, 1, 1}},
    {1000, 100'000, 0.0002, {5, 1, 1, 1, 1, 1, 1}},
    {2000, 100'000, 0.0002, {5, 1, 1, 1, 1, 1, 1}},
    {-500, 100'000, 0.0001, {5, 1, 1, 1, 1, 1, 1}},
    {1000, 100'000, 0.0002, {5, 1, 1, 1, 1, 1, 1}},
    {2000, 100'000, 0.0002, {5, 1, 1, 1, 1, 1, 1}},
}};

int StepFor(const SearchKind& kind, double scaledError) {
    for (std::size_t i = 0; i < ErrorBounds.size(); ++i) {
        if (std::abs(scaledError) >= ErrorBounds[i]) return kind.steps[i];
    }
    return kind.steps.back();
}

void Progress(const std::string& text) {
    CalMessage = text;
    Fm_ShowStatusText(text);
}

// A reading, or nothing after five silent tries.
std::optional<std::string> ReadReply(SerialPort& port) {
    for (int attempt = 0; attempt < Attempts; ++attempt) {
        Cal_SerialFlush(port, 0, 1);
        Cal_SerialSend(port, ":VAL?\n");
        std::string reply = Cal_SerialReadLine(port, ReplyWait);
        if (!reply.empty()) return reply;
    }
    CalMessage = ReadErrorText;
    return std::nullopt;
}

// The value of a reading; an overload is `overload` with its sign.
std::optional<double> Reading(SerialPort& port, double overload) {
    const auto reply = ReadReply(port);
    if (!reply) return std::nullopt;
    if (*reply == OverloadHigh) return overload;
    if (*reply == OverloadLow) return -overload;
    return ParseReal(Trim(*reply)).value_or(0);
}

bool Confirm(SerialPort& port, const std::string& set, const std::string& query, std::string_view accepted) {
    for (int attempt = 0; attempt < Attempts; ++attempt) {
        if (attempt > 0) Cal_SerialFlush(port, 0, 1);
        Cal_SerialSend(port, set);
        Cal_SerialSend(port, query);
        const std::string reply = Cal_SerialReadLine(port, ReplyWait);
        if (std::string_view(reply).substr(0, accepted.size()) == accepted) return true;
    }
    return false;
}

std::string RangeQuery() {
    return MeterTypeInForce == static_cast<int>(MeterType::T735) ? "CONF:STAT:RANG?\n" : ":CONF:RANG?\n";
}

bool SetRange(SerialPort& port, const std::string& command, std::string_view narrowReply, std::string_view wideReply) {
    const bool numbered = MeterTypeInForce == static_cast<int>(MeterType::T735);
    if (!Confirm(port, command, RangeQuery(), numbered ? narrowReply : wideReply)) {
        CalMessage = RangeErrorText;
        return false;
    }
    platform::Sleep(RangeSettle);
    return true;
}

// Steps a correction until the meter reads the target within the band. Returns the correction.
std::optional<int> SearchPoint(SerialPort& port, const SearchKind& kind, double target, double overload,
                               const std::function<void(int)>& program, bool extraWait) {
    Cal_SerialSend(port, "*CLS\n");
    program(0);
    platform::Sleep(ProbeSettle);
    const auto first = Reading(port, 0);
    if (!first) return std::nullopt;
    Cal_SerialSend(port, "*CLS\n");
    program(kind.probe);
    platform::Sleep(ProbeSettle);
    const auto second = Reading(port, 0);
    if (!second) return std::nullopt;
    const double slope = (*second - *first) / kind.probe;
    int correction = slope != 0 ? static_cast<int>((target - *first) / std::abs(slope)) : 0;
    for (int reading = 0; reading < MostSearchReadings; ++reading) {
        program(correction);
        Cal_SerialSend(port, "*CLS\n");
        platform::Sleep(StepSettle);
        const auto value = Reading(port, overload);
        if (!value) return std::nullopt;
        const bool low = *value<target - kind.tolerance, high = *value> target + kind.tolerance;
        if (!low && !high) return correction;
        const int step = StepFor(kind, (*value - target) * kind.errorScale);
        correction += low ? step : -step;
        if (extraWait) platform::Sleep(SetBNegativeExtra);
    }
    return std::nullopt;
}

void PrepareOutput(int output) {
    AwgChannelSettings& s = Awg_Output(output);
    s.highImpedance = HighImpedance;
    s.modulation.on = 0;
    s.sweep.on = 0;
    if (s.on == 0) {
        s.on = 1;
        Awg_ApplyOutputEnables();
    }
}

// Every DC point of one output, in the order of the range types and point lists.
bool Awg_CalSearchDcOffsets(SerialPort& port, int output) {
    PrepareOutput(output);
    AwgCalBlock& block = AwgCalData[output];
    for (int rangeType = 0; rangeType < AwgRangeTypes; ++rangeType) {
        for (const bool negative : {false, true}) {
            for (const bool setB : {false, true}) {
                const int points = !setB ? AwgSetAPoints : rangeType == 2 ? AwgWideSetBPoints : AwgSetBPoints;
                const SearchKind& kind = !setB && rangeType < 2 ? DcFine : DcCoarse;
                for (int point = 0; point < points; ++point) {
                    if (point == 0 && !SetRange(port, setB ? ":CONF:VOLT:DC 10\n" : ":CONF:VOLT:DC 1\n",
                                                setB ? "3" : "2", setB ? "10" : "1")) {
                        return false;
                    }
                    const float target = (negative ? -1.0f : 1.0f) * Awg_CalDcPoint(setB, point);
                    Awg_ProgramCalDc(output, rangeType, setB, target);
                    Progress(Format("%s, %.6f, (%d), ampl_rtype:%d", negative ? "down" : "up", target,
                                    setB ? point + AwgSetAPoints - 1 : point, rangeType));
                    const double overload = point > 8 ? 5 : 0.5;
                    const auto found = SearchPoint(
                        port, kind, target, overload, [&](int c) { Awg_WriteCalDcOffset(output, c, rangeType, setB); },
                        negative && setB);
                    if (!found) return false;
                    const AwgCalDcCodes codes = Awg_CalDcCodes(output, setB, rangeType, point, *found, negative);
                    Awg_CalStoreDc(block, setB, negative, rangeType, point, codes.aim, codes.real);
                }
            }
        }
    }
    return true;
}

// The meter's AC ranges by the target: {up to, command, its number, its value}.
struct AcRange {
    double upTo;
    const char* command;
    const char* numbered;
    const char* valued;
};
constexpr std::array<AcRange, 3> AcRanges{{{0.0795, ":CONF:VOLT:AC 0.1\n", "1", "0.1"},
                                           {0.8, ":CONF:VOLT:AC 1\n", "2", "1"},
                                           {1e30, ":CONF:VOLT:AC 10\n", "3", "10"}}};

// The range last set on the meter, -1 before the first amplitude point of a search.
int AcRangeSet = -1;

// One amplitude point of a case: the meter's AC range for its target, then the search; the point's codes are stored.
bool Awg_CalSearchAmplPoint(SerialPort& port, int output, float amplitude, int amplitudeCase, int point) {
    float target = amplitude / 2;
    Awg_RoundToDigits(target, 5);
    const int wanted = target <= AcRanges[0].upTo ? 0 : target < AcRanges[1].upTo ? 1 : 2;
    if (wanted != AcRangeSet) {
        if (!SetRange(port, AcRanges[wanted].command, AcRanges[wanted].numbered, AcRanges[wanted].valued)) {
            return false;
        }
        AcRangeSet = wanted;
    }
    const double overload = static_cast<double>(amplitude) <= 0.1 ? 0.5 : 5;
    const auto found = SearchPoint(
        port, AmplitudeKinds[amplitudeCase], target, overload,
        [&](int c) { Awg_WriteCalAmplitudeCode(output, c, amplitudeCase); }, false);
    if (!found) return false;
    AwgCalBlock& block = AwgCalData[output];
    const std::int32_t aim = Awg_CalNominalAmplitudeCode(amplitudeCase, amplitude);
    const std::int32_t real = Awg_CalNominalAmplitudeCode(amplitudeCase, Awg_Output(output).amplitude) + *found;
    block.amplitudeCorrection[amplitudeCase][point] = real - aim;
    block.amplitudeAim[amplitudeCase][point] = aim;
    block.amplitudeReal[amplitudeCase][point] = real;
    return true;
}

// Every amplitude point of one output, case by case; the first point sets the meter's range.
bool Awg_CalSearchAmplitudes(SerialPort& port, int output) {
    PrepareOutput(output);
    AcRangeSet = -1;
    for (int amplitudeCase = 0; amplitudeCase < AwgAmplitudeCases; ++amplitudeCase) {
        const int rangeType = amplitudeCase % AwgRangeTypes;
        const int points = static_cast<int>(Awg_CalAmplitudePoints(rangeType).size());
        for (int point = 0; point < points; ++point) {
            const float amplitude = Awg_CalMeasuredAmplitude(rangeType, point);
            Awg_ProgramCalSquare(output, amplitude, amplitudeCase);
            const bool coarse = point < 7 && rangeType == 0;
            Progress(
                Format(coarse ? "ampl_case:%d, ref_amp:%.2f" : "ampl_case:%d, ref_amp:%.3f", amplitudeCase, amplitude));
            if (!Awg_CalSearchAmplPoint(port, output, amplitude, amplitudeCase, point)) return false;
        }
    }
    return true;
}

// The meter type that the identity names, if it names one of the family that the procedure knows.
std::optional<int> RecognisedMeter(std::string_view identity) {
    for (std::size_t at = 0; at < FamilySearchEnd && at + Family.size() <= identity.size(); ++at) {
        if (identity.substr(at, Family.size()) != Family) continue;
        const std::string_view model = identity.substr(at, MeterModels[0].size());
        for (std::size_t row = 0; row < MeterModels.size(); ++row) {
            if (model == MeterModels[row]) return static_cast<int>(row) + 1;
        }
        return std::nullopt;
    }
    return std::nullopt;
}

bool SetUpMeter(SerialPort& port, bool firstAnswered) {
    if (MeterTypeInForce <= 0) return true;
    if (!firstAnswered) Cal_SerialFlush(port, 0, 1);
    Cal_SerialSend(port, ":CONF:AUTO 0\n");
    const bool slow = MeterTypeInForce != static_cast<int>(MeterType::T795);
    if (Confirm(port, slow ? ":SENS:DET:RATE S\n" : ":SENS:DET:RATE M\n", ":SENS:DET:RATE?\n", slow ? "SLOW" : "MID")) {
        return true;
    }
    CalMessage = RateErrorText;
    Fm_ShowStatusText(RateErrorText);
    return false;
}

// Both outputs end in one known state, whatever the run did to them.
void LeaveOutputs() {
    for (int output = 0; output < AwgOutputCount; ++output) {
        AwgChannelSettings& s = Awg_Output(output);
        s.highImpedance = HighImpedance;
        s.waveform = static_cast<std::uint8_t>(AwgWaveform::Sine);
        s.frequency = AfterFrequency;
        s.amplitude = AfterAmplitude;
        s.offset = 0;
        Awg_ProgramCarrier(output);
        s.on = 0;
    }
    Awg_ApplyOutputEnables();
}

bool Measure(SerialPort& port, int selection) {
    for (int output = 0; output < AwgOutputCount; ++output) {
        if (!Awg_CalSelects(selection, output)) continue;
        if (output == 1 && selection != 1) Cal_WaitForKey("Please connect to output2 then press F2 key", Key::Side2);
        if (!Awg_CalSearchDcOffsets(port, output) || !Awg_CalSearchAmplitudes(port, output)) return false;
    }
    return true;
}

}  // namespace

int Awg_CalRunWithMeter(int selection) {
    const CalibrationRun run;
    if (selection == 0)
        Cal_WaitForKey("AWG CAL:Set DMM on CAL output1,Please press F3 key", Key::Side3);
    else if (selection == 1)
        Cal_WaitForKey("AWG CAL:Set DMM on CAL output2,Please press F4 key", Key::Side4);
    else
        Cal_WaitForKey("AWG CAL:Set DMM on CAL all output,Please press F1 key", Key::Side1);

    auto port = Cal_SerialOpen(platform::BenchSerialDevice);
    if (!port) {
        Cal_WaitForKey("Can't open device,Pleas press F2 key", Key::Side2);
        return -1;
    }
    Cal_SerialFlush(*port, 0, 1);
    Fm_ShowStatusText("Start...");
    if (!Cal_SerialApply(*port, Cal_SerialMakeTermios(B9600, 8, 0, 1))) {
        Cal_WaitForKey("Can't modify device,Pleas press F5 key", Key::Side5);
        Cal_SerialClose(*port);
        return -1;
    }
    Cal_SerialSend(*port, "*CLS\n");
    platform::Sleep(IdentitySettle);
    std::string identity;
    int attempt = 0;
    for (; attempt < Attempts && identity.empty(); ++attempt) {
        Cal_SerialFlush(*port, 0, 1);
        Cal_SerialSend(*port, "*IDN?\n");
        identity = Cal_SerialReadLine(*port, ReplyWait);
    }
    const auto recognised = identity.empty() ? std::nullopt : RecognisedMeter(identity);
    if (recognised) MeterTypeInForce = *recognised;
    if (!identity.empty() || MeterTypeInForce > 0) {
        if (!SetUpMeter(*port, attempt == 1)) {
            Cal_SerialClose(*port);
            return -1;
        }
    }

    // The stored data is reset only when there is a meter to measure with, so an unknown meter loses nothing.
    bool complete = false, searched = false;
    if (recognised) {
        Awg_CalResetAndSave(selection);
        Awg_CalClearTables(selection);
        searched = true;
        complete = Measure(*port, selection);
    }
    if (complete) {
        Awg_CalMarkSuccess(selection);
        Awg_CalSave();
        Awg_CalWriteReport();
        Cal_WaitForKey("AWG calibration success,Please press F2 key", Key::Side2);
        platform::Copy(AwgCalReport, "/tmp/disk/tmp1.csv");
    } else {
        Cal_WaitForKey(Format("%s,Please press F2 key", searched ? CalMessage.c_str() : NoMeterText), Key::Side2);
    }
    Cal_SerialClose(*port);
    LeaveOutputs();
    return 0;
}
