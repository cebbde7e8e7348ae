// The calibration of the EXT trigger input's comparator against a slow triangle from a function generator: for each
// trigger condition, the level code at which the instrument triggers at the triangle's centre.
#include "scope/calibration/trigger_cal.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <string>

#include "base/casts.h"
#include "base/text.h"
#include "platform/board/devices.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "platform/log.h"
#include "scope/acq/cal_capture.h"
#include "scope/acq/display_mode.h"
#include "scope/acq/engine.h"
#include "scope/acq/requests.h"
#include "scope/calibration/cal_files.h"
#include "scope/calibration/cal_steps.h"
#include "scope/calibration/cal_tables.h"
#include "scope/calibration/calibration.h"
#include "scope/calibration/serial_port.h"
#include "scope/core/model.h"
#include "scope/core/reapply.h"
#include "scope/horizontal/horizontal_record.h"
#include "scope/horizontal/horizontal_settings.h"
#include "scope/horizontal/run_control.h"
#include "scope/horizontal/scale.h"
#include "scope/hw/backup.h"
#include "scope/hw/front_end.h"
#include "scope/storage/files/status_line.h"
#include "scope/trigger/trigger.h"
#include "scope/trigger/trigger_level.h"
#include "scope/trigger/trigger_settings.h"
#include "scope/vertical/channel.h"

namespace {

constexpr int DisplayScale = 7;  // 100 mV/div
// Failures starts each step at 1 and is counted up before the comparison, so 14 misses in a step
// are tolerated (count 15) and the 15th (count 16) fails it.
constexpr int MaxFailures = 15;
// Bounds each of the two approaches of a step on its own. A signal whose error never falls into
// the accepted band ends the step after this many rounds instead of looping on.
constexpr int ApproachRounds = 400;
constexpr int MeasureAttempts = 10;
constexpr int ConfirmAttempts = 20;
constexpr float MissedError = 100;  // codes: a trigger this far from the centre missed the triangle
constexpr std::string_view StepRecordPath = "/home/dso/CALTRIGGERINFO.DAT";
constexpr std::size_t StepRecordSize = 100;

constexpr int SlowTimebase = 10;  // the 5 kHz pass, whose capture takes the longer window

// `frequencyText` is what the generator is sent and `frequency` is what its reply must parse to,
// so both have to state the same value. `kilohertz` serves only the prompts and the step texts.
struct Pass {
    TriggerReject reject;
    int timebase;
    int kilohertz;
    const char* frequencyText;
    double frequency;
};
constexpr Pass Passes[]{{TriggerReject::Off, 9, 50, "50e+3", 50000},
                        {TriggerReject::Hf, SlowTimebase, 5, "5e+3", 5000}};

// Shared by the measurements of one step. Cal_TrigCalPass sets it back to 1 before each condition,
// so misses do not add up over the whole run.
int Failures = 0;

// As the step texts name the display channel's input.
const char* ImpedanceName(Impedance impedance) {
    static constexpr std::array<const char*, 3> Names{"1MOhm", "75Ohm", "50Ohm"};
    return ClampedAt(Names, Index(impedance));
}

// One capture of the display channel around the trigger: 0, or -1 after ten attempts without one. A negative kind
// ends the measurement mode instead.
int Cal_TrigMeasure(int kind) {
    // Undoes the CalRunning = true that Cal_TrigCalPass sets for each step. TriggerCal makes this
    // call once at its end, whether the run passed or failed.
    if (kind < 0) {
        CalRunning = false;
        Cal_AcquirePass(NoCalChannel);
        return 0;
    }
    const int window = MainTimebase.index == SlowTimebase ? 2 : 1;
    for (int attempt = 0; attempt < MeasureAttempts; ++attempt) {
        // The request is made again for each attempt and stands before the restart, so that the
        // restarted acquisition already finds the kind and the window it is to measure.
        Hw_RequestCalPathB(kind, window, MainTimebase.index);
        Acq_RestartAndWait();
        if (Acq_WaitCalMeasure(120ms)) return 0;
    }
    return -1;
}

// The trigger's distance from the centre in codes, with `source`'s level DAC at `code` and a capture of kind `mode`.
// `missed` is set when no capture came or the trigger lay outside the triangle; the result then means nothing. Only
// the EXT input has a level DAC of its own to set: any other source counts as missed.
float Cal_TrigMeasureAt(int code, TriggerSource source, bool& missed, int mode) {
    // `missed` is only ever set here, never cleared, so the caller has to hand it over as false
    // for each measurement.
    if (source != TriggerSource::Ext) {
        missed = true;
        return static_cast<float>(code);
    }
    Hw_SetStateControl(StateControl::ExtPosition, 0);
    Hw_SetStateControl(StateControl::ExtLevel, code);
    // Lets the new level take effect before the capture; without the pause the error could still
    // belong to the code set before.
    platform::Sleep(20ms);
    if (Cal_TrigMeasure(mode) != 0) {
        missed = true;
        return static_cast<float>(code);
    }
    // The centre of the triangle is code 128. A window mean of 131 gives an error of 3; a mean of
    // 20 gives -108, which is beyond MissedError and counts as a miss.
    const float error = CalWindowMean - 128;
    if (std::abs(error) > MissedError) missed = true;
    return error;
}

// Counts a missed measurement. False once there have been too many.
bool Missed() { return ++Failures <= MaxFailures; }

// The level code where the error crosses 0, from a point just above the centre and one just below it, into the
// source's entry. False when the step failed.
bool Cal_TrigFindLevel(TriggerSource source) {
    // The search begins 200 codes below the entry now in the table. Cal_TrigLevelEntry chooses by
    // the live trigger settings, so slope, coupling and noise reject must be set before this call
    // and stay as they are until the result is stored.
    int x = Cal_TrigLevelEntry(source) - 200;
    std::optional<std::pair<int, float>> above, below;
    for (int round = 0; round < ApproachRounds && !above; ++round) {
        bool missed = false;
        const float e = Cal_TrigMeasureAt(x, source, missed, 0);
        if (missed) {
            if (!Missed()) return false;
            x -= 20;
        } else if (e > 10) {
            // The error grows with the code. Far above the centre the search goes down by 20,
            // within 10 codes of it by 2, and at 0.5 or less it has gone too far and climbs by 20.
            // Only an error above 0.5 and up to 1 is accepted as the upper point.
            x -= 20;
        } else if (e > 1) {
            x -= 2;
        } else if (e <= 0.5f) {
            x += 20;
        } else {
            above = {x, e};
        }
    }
    // The approach from below begins at the upper point. An error of -0.5 or more there sends it
    // down by 100 at once, and it then climbs by 20 and by 2 until the error lies from -1 to just
    // under -0.5.
    int y = above ? above->first : x;
    for (int round = 0; round < ApproachRounds && above && !below; ++round) {
        bool missed = false;
        const float e = Cal_TrigMeasureAt(y, source, missed, 0);
        if (missed) {
            y += 10;  // only the approach from above counts the misses
        } else if (e < -10) {
            y += 20;
        } else if (e < -1) {
            y += 2;
        } else if (e < -0.5f) {
            below = {y, e};
        } else {
            y -= 100;
        }
    }
    if (!above || !below || above->second == below->second) return Missed() && false;
    const auto [xA, eA] = *above;
    const auto [xB, eB] = *below;
    // Straight line through both points, solved for error 0. The divisor exceeds 1, since eA is
    // above 0.5 and eB below -0.5. With xA = 120, eA = 0.8, xB = 100 and eB = -0.7 it is (80 + 84)
    // / 1.5 = 109.3, which is cut to 109.
    const float crossing = (static_cast<float>(xB) * eA - static_cast<float>(xA) * eB) / (eA - eB);
    const int x0 = SaturateCast<int>(std::trunc(crossing));
    bool ignored = false;
    // Made for its side effect: it leaves the level DAC at the code found. The error and a miss
    // are both disregarded, so this measurement cannot fail the step.
    Cal_TrigMeasureAt(x0, source, ignored, 0);
    Cal_TrigLevelEntry(source) = SaturateCast<std::int16_t>(x0);
    return true;
}

// The leading digit is 0 when a step begins and 1 once its level is found, so after a failure the
// record still carries a 0 and the text of the step that did not finish.
void Cal_WriteTrigStepRecord(std::string_view text, int state) {
    std::string record = Format("%d", state).append(text).append(" 'Fail'");
    // Fixes the length: a shorter record is filled with NUL bytes and a longer one is cut.
    record.resize(StepRecordSize, '\0');
    // Like the step it records, a record that cannot be written does not stop the calibration.
    (void)platform::WriteFile(StepRecordPath, AsBytes(record));
}

std::string Query(SerialPort& port, std::string_view keyword) {
    Cal_SerialSend(port, Format("%s?\r\n", std::string(keyword).c_str()));
    platform::Sleep(50ms);
    std::string reply = Cal_SerialReadLine(port, 0ms);
    // Drops the last character of the line, whatever it is. The check matters because pop_back on
    // an empty string is undefined; no reply stays an empty string, which the callers compare like
    // any other.
    if (!reply.empty()) reply.pop_back();
    return reply;
}

bool Cal_GenSwitchOutput(SerialPort& port) {
    // A command set without an output command has nothing to switch, which counts as success.
    // Otherwise the command is sent once and only the query is repeated.
    if (CalGenCommands.output.size() < 2) return true;
    Cal_SerialSend(port, Format("%s %s\r\n", CalGenCommands.output.data(), CalGenCommands.outputOn.data()));
    for (int attempt = 0; attempt < ConfirmAttempts; ++attempt) {
        if (EqualsIgnoringCase(Trim(Query(port, CalGenCommands.output)), CalGenCommands.outputReply)) return true;
    }
    return false;
}

bool SetGenerator(SerialPort& port, const Pass& pass) {
    Cal_ShowStatus(Format("Func Signal: %d kHz", pass.kilohertz));
    const CalGenCommandSet& c = CalGenCommands;
    const std::string line = Format("%s %s;%s %s;%s %s\r\n", c.function.data(), c.ramp.data(), c.frequency.data(),
                                    pass.frequencyText, c.amplitude.data(), "3.0");
    // Each attempt sends the whole line again and reads all three settings back. With 1.5 s after
    // the line and 50 ms in each query, a generator that never confirms holds this loop for more
    // than half a minute.
    for (int attempt = 0; attempt < ConfirmAttempts; ++attempt) {
        Cal_SerialSend(port, line);
        platform::Sleep(1500ms);
        const bool function = EqualsIgnoringCase(Trim(Query(port, c.function)), c.ramp);
        // Compared as a number, not as text, so the generator may write the frequency in another
        // form than it was sent. 50000 and 5000 are exact in a double, so equality works.
        const bool frequency = ParseReal(Trim(Query(port, c.frequency))) == pass.frequency;
        const bool amplitude = ParseReal(Trim(Query(port, c.amplitude))) == 3.0;
        if (function && frequency && amplitude) return true;
    }
    return false;
}

// `text` is a format that takes a long, two strings and a long, in the order Cal_TrigCalPass
// passes them; a new text has to keep these four conversions.
struct Condition {
    const char* text;
    bool ac;
    bool noise;
};

// Both signal passes of the current slope for `source`, with the display channel at `scale`. False when a step
// failed.
bool Cal_TrigCalPass(TriggerSource source, int scale, std::optional<SerialPort>& port) {
    Trig_StoreLevel(TriggerSource::Ext, LevelKind::Main, 0);
    Trigger.type = TriggerType::Edge;
    Trigger.extLevel = 0;
    Trigger.sweep = Sweep::Normal;
    Trigger.source = source;
    ChannelSettings& ch1 = Channels[0];
    ch1.scaleIndex = scale;
    ch1.coupling = Coupling::Dc;
    ch1.scaleMode = ScaleMode::Coarse;
    ch1.invert = 0;
    ch1.bandwidthLimit = 0;
    ch1.position = 0;
    ch1.probeIndex = ProbeIndex1X;
    ch1.expandCenter = 0;
    Hw_ResetDisplayMode();
    MainTimebase.position = 0;
    Chan_ApplyToHardware(0);
    for (const Pass& pass : Passes) {
        Trigger.reject = pass.reject;
        Hor_SetScale(DisplayMode::Normal, MainTimebase, MainHorizontal, pass.timebase);
        Sys_ReapplyHorizontal();
        Trig_ApplyEdgeSetup(SharedTriggerSlot, Trigger);
        if (port) {
            if (!SetGenerator(*port, pass)) return false;
        } else {
            Cal_WaitForKey(Format("EXT ,function generator:triangle %d kHz,1.2V,set completed then press Trigger "
                                  "Level key",
                                  pass.kilohertz),
                           TriggerLevelKey);
            Fm_ClearStatusText();
        }
        const bool hfReject = pass.reject == TriggerReject::Hf;
        const Condition dcOff{"Set CAL Trigger Level CH%ld DC Noise OFF,(%s,%s,%ldKHz,)", false, false};
        const Condition acOff{"Set CAL Trigger Level CH%ld AC Noise OFF,(%s,%s,%ldKHz)", true, false};
        const Condition acOn{"Set CAL Trigger Level CH%ld AC Noise ON,(%s,%s,%ldKHz)", true, true};
        const Condition dcOn{"Set CAL Trigger Level CH%ld DC Noise ON,(%s,%s,%ldKHz)", false, true};
        // The 50 kHz pass measures four conditions and the 5 kHz pass two, since AC coupling is
        // left out there. That makes six table entries for a slope and twelve for a run.
        std::vector<Condition> steps{dcOff};
        if (!hfReject) steps.insert(steps.end(), {acOff, acOn});
        steps.push_back(dcOn);
        for (const Condition& step : steps) {
            Trigger.coupling = step.ac    ? TriggerCoupling::Ac
                               : hfReject ? TriggerCoupling::HfReject
                                          : TriggerCoupling::Dc;
            Trigger.noiseReject = step.noise ? 1 : 0;
            // Coupling and noise reject must reach the hardware before the search, because the
            // same two fields select the table entry that the result goes into.
            Trig_ApplyEdgeSetup(SharedTriggerSlot, Trigger);
            const std::string text = Format(step.text, 5L, ImpedanceName(ch1.impedance), Cal_ScaleName(ch1.scaleIndex),
                                            static_cast<long>(pass.kilohertz));
            if (port) Cal_ShowStatus(text);
            Failures = 1;
            Cal_WriteTrigStepRecord(text, 0);
            CalRunning = true;
            if (!Cal_TrigFindLevel(source)) return false;
            Cal_WriteTrigStepRecord(text, 1);
        }
    }
    return true;
}

// The rising and the falling slope of `source`, then the table file.
bool Cal_TrigExtCalibrate(std::optional<SerialPort>& port, TriggerSource source) {
    for (int channel = 0; channel < Sys_AnalogChannelCount; ++channel) {
        Channels[channel].scaleIndex = DisplayScale;
        Chan_ApplyToHardware(channel);
    }
    if (CalServiceLevel == ServiceLevel) {
        Cal_WaitForKey("Set CAL EXT please change the tool,then press Auto CAL STD Level key", ContinueKey);
    }
    for (const Slope slope : {Slope::Rising, Slope::Falling}) {
        Trigger.slope = slope;
        if (!Cal_TrigCalPass(source, DisplayScale, port)) {
            Fm_ShowStatusText("External CAL. Trigger Fail!!");
            return false;
        }
    }
    // Reached only when both slopes passed, so a failed run never touches the file with a
    // half-measured table.
    Cal_ReadWriteFile(CalFileId::Trigger, CalFileAccess::Write);
    platform::Sleep(1s);
    return true;
}

}  // namespace

// The reference stays bound to the entry chosen at the time of the call. After a change of slope,
// coupling or noise reject it has to be fetched again.
std::int16_t& Cal_TrigLevelEntry(TriggerSource source) {
    const auto coupling = Index(Trigger.coupling);
    const int ac = coupling == 1 || coupling > 2 ? 1 : 0;
    int filter = 0;
    if (coupling == 2 || (coupling > 2 && Trigger.reject == TriggerReject::Hf)) filter = 1;
    if (coupling > 2 && Trigger.reject == TriggerReject::Lf) filter = 2;
    const int noise = Trigger.noiseReject == 1 ? 1 : 0;
    const int row = std::clamp(Index(source), 0, Index(TriggerSource::Line));
    // Twelve columns: filter 0 to 2 in steps of four, noise reject in steps of two, AC as the
    // lowest bit. Filter 1 with noise reject and no AC is column 4 + 2 + 0 = 6.
    return ExtTrigCalTable[Trigger.slope == Slope::Rising ? 0 : 1][row][4 * filter + 2 * noise + ac];
}

int TriggerCal(SideMenu menu, int key) {
    constexpr int OwnKey = 2;
    if (menu != SideMenu::SelfCal || key != OwnKey) return -1;
    if (Hor_IsStopped() || Sys_AnalogChannelCount == 4) return -1;
    BackupStatus();
    Acq_ClearChannelDisplays();
    std::optional<SerialPort> port;
    if (CalServiceLevel == FactoryLevel) {
        port = Cal_SerialOpen(platform::BenchSerialDevice);
        if (!port) {
            platform::Trace("TriggerCal: %s", std::strerror(errno));
            Cal_WaitForKey("Can't open device.press F5", ContinueKey);
            return -1;
        }
        const bool applied = Cal_SerialApply(*port, Cal_SerialMakeTermios(B9600, 8, 0, 1));
        Cal_GenModelReset();
        Cal_SerialSend(*port, "*IDN?\n");
        platform::Sleep(50ms);
        const std::string identity = Cal_SerialReadLine(*port, 100ms);
        // The fields of the reply are offered one by one, as the model may stand in any of them.
        // The reset above keeps a model from an earlier run from being taken for this one.
        for (const std::string_view field : Split(Trim(identity), ',')) {
            Cal_GenModelFromIdn(field);
        }
        Cal_GenCommandSet();
        if (!applied) {
            Cal_SerialClose(*port);
            Cal_WaitForKey("Can't modify device.press F5", ContinueKey);
            return -1;
        }
    }
    Chan_SetDisplay(0, true);
    Chan_SetDisplay(1, true);
    Trigger.type = TriggerType::Edge;
    Trigger.coupling = TriggerCoupling::Dc;
    Trigger.slope = Slope::Rising;
    Trigger.sweep = Sweep::Normal;
    Trig_ApplyType(SharedTriggerSlot, Trigger);
    Acq_RestartAndWait();
    Acq_ClearChannelDisplays();
    // A copy of the whole table, since each step writes its entry as soon as it is found. A
    // failure in a late step thus also takes back the entries of the earlier ones.
    const auto stored = ExtTrigCalTable;
    bool passed = !port || Cal_GenSwitchOutput(*port);
    passed = passed && Cal_TrigExtCalibrate(port, TriggerSource::Ext);
    if (!passed) ExtTrigCalTable = stored;
    // From here on passed and failed runs share the clean-up; the result is looked at only after
    // the user's settings are back and the acquisition runs again.
    Cal_TrigMeasure(-1);
    if (port) Cal_SerialClose(*port);
    Hw_RestoreBackupStatus(SetupOrigin::Calibration);
    Sys_ApplyAllSettings();
    Acq_RestartAndWait();
    if (!passed) return -1;
    Cal_WaitForKey("Cal. Trigger Level Succeed,Please press Trigger Level key to exit!!", TriggerLevelKey);
    Fm_ClearStatusText();
    return 0;
}
