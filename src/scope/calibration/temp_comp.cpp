// The temperature compensation of the channel offsets: its periodic re-apply and window, and the calibration run
// that records the offsets against temperature while a cold instrument warms up.
#include "scope/calibration/temp_comp.h"

#include <algorithm>
#include <cmath>

#include "base/byte_order.h"
#include "base/casts.h"
#include "base/text.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "scope/acq/requests.h"
#include "scope/autoset/autoset_feed.h"
#include "scope/calibration/cal_files.h"
#include "scope/calibration/cal_steps.h"
#include "scope/calibration/cal_tables.h"
#include "scope/calibration/cal_window.h"
#include "scope/calibration/calibration.h"
#include "scope/core/model.h"
#include "scope/core/panel_reader.h"
#include "scope/core/reapply.h"
#include "scope/core/ui_thread.h"
#include "scope/display/redraw.h"
#include "scope/horizontal/acquire_settings.h"
#include "scope/horizontal/horizontal_record.h"
#include "scope/horizontal/horizontal_settings.h"
#include "scope/horizontal/position.h"
#include "scope/horizontal/run_control.h"
#include "scope/horizontal/scale.h"
#include "scope/hw/backup.h"
#include "scope/hw/temperature.h"
#include "scope/trigger/trigger.h"
#include "scope/trigger/trigger_settings.h"
#include "scope/ui/menu.h"
#include "scope/ui/menu_state.h"
#include "scope/ui/message_box.h"
#include "scope/vertical/channel.h"

namespace {

constexpr int RecordCount = 39;
constexpr int StepCodes = 35;        // a record is at least this much warmer than the one before
constexpr int PollsPerStep = 27000;  // of 40 ms: 18 minutes without a rise end the run
constexpr int FirstWaitPolls = 125;
constexpr int StatusEveryPolls = 128;
constexpr int AbortPresses = 3;      // more CH1 presses than this abandon the run
constexpr int ImpatientPresses = 4;  // more than this end a wait at once
constexpr int FewestRecords = 5;
constexpr int CalScale = 2;  // 2 mV/div
constexpr int CalTimebase = 19;
constexpr float MostOffset = 75;            // codes
constexpr int Small = 1024, Medium = 1536;  // 1/256 codes: 4 and 6 codes
constexpr double WarmAfterSeconds = 3000;
constexpr int ShorterWindowMinutes = 10;

bool Armed = false;

std::uint16_t TemperatureCode() { return static_cast<std::uint16_t>(TemperatureNow >> 4); }

double SecondsSinceStart() { return platform::NowSeconds() - TcStartSeconds; }

const char* OnOff(bool on) { return on ? "ON" : "OFF"; }

// ---- The calibration run

enum class RunResult { Stored, TooFew, Dropped };

bool CountsPress(int& presses) {
    const auto event = Key_TakeEvent();
    if (!event || event->key != Key::Ch1) return false;
    return ++presses > ImpatientPresses;
}

// Polls the temperature every 40 ms while `waiting` holds; false when a press ended the wait early.
template <class Waiting>
void Wait(int& polls, int& presses, int polls_at_most, Waiting waiting, int step) {
    for (int poll = 0; poll < polls_at_most && polls > 0 && waiting(); ++poll) {
        platform::Sleep(40ms);
        Hw_AverageTemperature();
        --polls;
        if (poll % StatusEveryPolls == 0) {
            Cal_ShowStatus(Format("Wait(%d,%.2f,%ld)", step, polls / 1500.0, static_cast<long>(TemperatureNow)));
        }
        if (CountsPress(presses)) return;
    }
}

// For as long as it lives the measurement thread checks each channel's level in place of measuring it, and counts the
// fresh checks, and the UI loop's autoranging steps wait.
struct LevelChecks {
    LevelChecks() { AutosetMeasuring = AutosetStepBusy = true; }
    ~LevelChecks() { AutosetMeasuring = AutosetStepBusy = false; }
    LevelChecks(const LevelChecks&) = delete;
    LevelChecks& operator=(const LevelChecks&) = delete;
};

// The measurement thread's level checks: two fresh ones of every channel, polled every 40 ms. False when they do not
// come within the bound.
bool WaitForFreshLevels() {
    constexpr int MostPolls = 250;  // 10 s: a few acquisitions at the run's timebase
    for (auto& fresh : AutorangeFresh) fresh = 0;
    const auto allFresh = [] {
        return std::all_of(AutorangeFresh.begin(), AutorangeFresh.begin() + Sys_AnalogChannelCount,
                           [](const std::atomic<int>& fresh) { return fresh >= MeasFastFreshLimit; });
    };
    for (int poll = 0; poll < MostPolls; ++poll) {
        if (allFresh()) return true;
        platform::Sleep(40ms);
    }
    return allFresh();
}

// The mean level of every channel from its 0 V code, in 1/256 codes, as the measurement thread's latest level check
// finds it, once two fresh checks have come. The acquisition runs for them and rests again afterwards.
std::optional<std::array<std::int16_t, MaxChannels>> ReadOffsets() {
    Hor_StartAndWait();
    const bool fresh = WaitForFreshLevels();
    Hor_HaltAndWait();
    if (!fresh) return std::nullopt;
    std::array<std::int16_t, MaxChannels> offsets{};
    for (int channel = 0; channel < Sys_AnalogChannelCount; ++channel) {
        const float mean = std::clamp(MeasFastMean[static_cast<std::size_t>(channel)].load(), -MostOffset, MostOffset);
        offsets[static_cast<std::size_t>(channel)] = static_cast<std::int16_t>(mean * 256);
    }
    return offsets;
}

void PresetForRun() {
    Cal_PresetTimebase(true);
    Hor_SetScale(DisplayMode::Normal, MainTimebase, MainHorizontal, CalTimebase);
    Hor_ApplyPosition(DisplayMode::Normal);
    Acq_RestartAndWait();
    Acquire.recordLength = RecordLength::Points10k;
    Cal_PresetAcquisition();
    Cal_PresetTrigger();
    for (int channel = 0; channel < Sys_AnalogChannelCount; ++channel) {
        Cal_SetChannelDefaults(channel, CalScale);
        Chan_SetDisplay(channel, true);
    }
    Trigger.sweep = Sweep::Auto;
    Trig_SetSweepMode(Sweep::Auto);
}

// A channel whose offsets stay small needs no compensation: its first record says so with a zero.
void MarkSteadyChannels(int records) {
    for (int channel = 0; channel < Sys_AnalogChannelCount; ++channel) {
        int medium = 0, large = 0;
        for (int record = 0; record < records; ++record) {
            const int size = std::abs(TempCompTableB[record].offset[channel]);
            if (size >= Medium)
                ++large;
            else if (size >= Small)
                ++medium;
        }
        if (large == 0 && medium <= 2) TempCompTableB[0].offset[channel] = 0;
    }
}

RunResult Cal_TcRun() {
    TempCompActive = false;
    Msg_EndProgress();  // its status lines have no bar
    Cal_ShowStatus("Temperature HW init.");
    PresetForRun();
    Cal_ShowStatus("Temperature Start.");
    const LevelChecks checking;
    Hor_HaltAndWait();
    platform::Sleep(200ms);
    TemperatureAveraging = true;
    int records = 0;
    bool timedOut = false;
    int target = 0;
    for (int step = 0; step < RecordCount && !timedOut; ++step) {
        // The records are single captures: the acquisition rests between them.
        Hor_HaltAndWait();
        int presses = 0, polls = PollsPerStep;
        if (step > 0) {
            Cal_ShowStatus("set 1Mohm Run");
            Hor_HaltAndWait();
            platform::Sleep(200ms);
            Wait(
                polls, presses, FirstWaitPolls, [] { return true; }, step);
            Wait(
                polls, presses, PollsPerStep, [&] { return TemperatureCode() < target; }, step);
            if (presses > AbortPresses) return RunResult::Dropped;
        }
        Cal_ShowStatus("Read RAW");
        const auto offsets = ReadOffsets();
        if (!offsets) return RunResult::Dropped;
        TempCompTableB[step] = {TemperatureCode(), *offsets};
        target = TemperatureCode() + StepCodes;
        records = step + 1;
        TempCompState.collectedB = static_cast<std::int8_t>(records);
        timedOut = polls <= 0;
    }
    if (!timedOut) return RunResult::Dropped;
    if (records < FewestRecords) return RunResult::TooFew;
    MarkSteadyChannels(records);
    TempCompValid.validB = TempCompState.collectedB;
    TempCompValid.validA = TempCompState.collectedA;
    TempCompState.collectedA = TempCompState.collectedB = -1;
    return RunResult::Stored;
}

// Shows the outcome until `key` has been pressed `presses` times.
void ShowResult(std::string_view first, std::string_view second, Key key, int presses) {
    Msg_SetParam(1, first);
    Msg_SetParam(2, second);
    Msg_SetBoxText(Message::CalibrationStatus);
    Msg_DrawBox();
    for (int press = 0; press < presses; ++press) Cal_WaitForKey({}, key);
    Msg_CloseBox();
    Disp_RequestFullRepaint();
}

}  // namespace

void Cal_TcInit() {
    // The sensor gives the first temperature, from which the running average starts.
    if (TemperatureNow == 0) Hw_InitTemperature();
    TcChannelMask = 0;
    for (int channel = 0; channel < Sys_AnalogChannelCount; ++channel) {
        if (TempCompTableB[0].offset[channel] != 0) TcChannelMask |= 1u << channel;
        if (TempCompTableA[0].offset[channel] != 0) TcChannelMask |= 1u << (channel + 4);
    }
    TcWindowMinutes = 40;
}

bool Cal_SecondsSinceStartAbove(double seconds) { return SecondsSinceStart() > seconds; }

void Cal_TcSetReference() { TemperatureAtCal = WarmTemperature; }

void Cal_TcPeriodicApply() {
    if (!TempCompActive || TempCompOffFlags.any()) return;
    // A script's run control waits for its pass: this one comes again with the next period.
    if (AcqRunControlWaiting) return;
    AcqTempCompBusy = true;
    Acq_PlainPassAndWait(AcqJob::TempCompensation);
    AcqTempCompBusy = false;
}

int Cal_TcTempAbove(int percent, std::uint16_t code) {
    const int count = TempCompValid.validB;
    if (count < 2) return -1;
    const float first = TempCompTableB[1].temperature, last = TempCompTableB[count - 1].temperature;
    const auto threshold = static_cast<std::uint16_t>(first + static_cast<float>(percent) * (last - first) / 100);
    return threshold < code ? 1 : 0;
}

void Cal_TcShortenWindow() {
    const double seconds = SecondsSinceStart();
    if (Cal_TcTempAbove(95, TemperatureCode()) == 1 && seconds + 600 < TcWindowMinutes * 60.0) {
        TcWindowMinutes = static_cast<int>(seconds / 60) + ShorterWindowMinutes;
    }
}

bool Cal_TcSaveWarmTemp() {
    constexpr Flags<SensorFault> Blocking = SensorFault::Absent | SensorFault::KeepsFailing | SensorFault::WarmCaptured;
    if (SensorFaultBits.test(Blocking) || !Cal_SecondsSinceStartAbove(WarmAfterSeconds)) return false;
    WarmTemperature = TemperatureNow;
    SensorFaultBits.raise(SensorFault::WarmCaptured);
    return true;
}

void Cal_TcMenuGuard() {
    if (Armed && MenuState.side != SideMenu::TemperatureCal) Armed = false;
}

void Cal_TcArm() {
    if (CalServiceLevel < ServiceLevel) return;
    Msg_SetParam(1, "Press \"Select\" to continue to calibrate.");
    Msg_SetParam(2, "Other key Exit.");
    Msg_Show(Message::CalibrationStatus, MessageTime::UntilClosed);
    Armed = true;
}

void Cal_TcToggle() {
    Armed = false;
    if (CalServiceLevel < ServiceLevel) return;
    TempCompState.enabled = TempCompState.enabled ? 0 : 1;
    TempCompActive = TempCompState.enabled == 1;
    Cal_ReadWriteFile(CalFileId::TempCompensation, CalFileAccess::Write);
    Menu_RequestSideItemRedraw(2);
}

bool Cal_TcArmed() { return Armed; }

void Cal_TcMenuKey(SideMenu menu, int key) {
    constexpr int ArmKey = 1, ToggleKey = 2, DeleteKey = 4;
    constexpr int PhasePageKey = 2;  // of the factory self-calibration menu
    if (CalServiceLevel < ServiceLevel) return;
    if (menu == SideMenu::SelfCalFactory) {
        // The key's table entry opens the phase page; the page's window is made here and drawn with the menu.
        if (key == PhasePageKey) Cal_ShowCalWindow(CalWindowMode::Create);
        return;
    }
    if (menu != SideMenu::TemperatureCal) return;
    if (key == ArmKey) return Cal_TcArm();
    Armed = false;
    if (key == ToggleKey) Cal_TcToggle();
    // The table goes at the next start, when the file is read again.
    if (key == DeleteKey && CalExtendedService) (void)platform::RemoveFile("/home/dso/TCompensate.dat");
}

void Cal_StartTempCalibration(SideMenu menu) {
    // Select starts the run only from the temperature page, once its first key has armed it.
    if (menu != SideMenu::TemperatureCal || !Armed) return;
    Armed = false;
    TempCalPending() = TempCalRequested;
    BackupStatus();
    Msg_SetBoxText(Message::TemperatureCalPrepare);
    Msg_DrawBox();
    // The instrument is to be switched off now, and on again once it is cold.
    for (;;) platform::Sleep(500ms);
}

void Cal_TcService() {
    if (TempCalPending() != TempCalRequested) return;
    if (SensorFaultBits.test(SensorFault::Absent | SensorFault::KeepsFailing)) {
        TempCalPending() = 0;
        ShowResult("Temperature senser error!", "Press \"Menu off\" to conitune.", Key::MenuOff, 1);
        // The backup still asks for the run; the setup auto-save writes it without the request.
        SettingsChanged = true;
        return;
    }
    BackupStatus();
    const bool spc = SpcActive;
    SpcActive = false;
    CalServiceLevel = FactoryLevel;
    TempCalRunning = true;
    const RunResult result = Cal_TcRun();
    TempCalRunning = false;
    // The run follows a power-on, before anyone could have opened the service pages.
    CalServiceLevel = NormalLevel;
    SpcActive = spc;
    Hw_RestoreBackupStatus(SetupOrigin::Calibration);
    TempCalPending() = 0;
    BackupStatus();
    Sys_ApplyAllSettings();
    TempCompActive = TempCompState.enabled == 1;
    if (result == RunResult::Stored) {
        Cal_ReadWriteFile(CalFileId::TempCompensation, CalFileAccess::Write);
        SpcMask = 0;
        Cal_ReadWriteSpc(CalFileAccess::Write);
        Cal_TcInit();
        ShowResult("TC cal. success.", "press CH1 to continue.", Key::Ch1, 1);
    } else {
        // The new table is dropped: the stored one comes back.
        Cal_ReadWriteFile(CalFileId::TempCompensation, CalFileAccess::Read);
        TempCompActive = TempCompState.enabled == 1;
        if (result == RunResult::TooFew) ShowResult("Item too less!", "please Turn off power.", Key::Ch1, 3);
    }
    // Every outcome of a run leaves the acquisition running again.
    Hor_StartAndWait();
}

std::array<std::uint8_t, 6> Cal_TcStatusRecord() {
    std::array<std::uint8_t, 6> record{};
    StoreLittleEndian<std::uint32_t>(record, SensorFaultBits.load().bits());
    StoreLittleEndian(std::span(record).subspan(4), static_cast<std::uint16_t>(TcChannelMask));
    return record;
}

bool Cal_WriteTcStatusFile() {
    const std::string_view folder = TcStatusFilePath.substr(0, TcStatusFilePath.rfind('/'));
    return platform::MakeFolders(folder) && platform::WriteFile(TcStatusFilePath, Cal_TcStatusRecord());
}

std::string Cal_TcStatusText() { return Format("TC %s", OnOff(TempCompActive)); }

std::string Cal_TcStateText() {
    return Format("T=%ld\nC=%X,Off=%X\nst=0x%X", static_cast<long>(WarmTemperature), TcChannelMask,
                  static_cast<unsigned>(TempCompOffFlags.load().bits()),
                  static_cast<unsigned>(SensorFaultBits.load().bits()));
}
