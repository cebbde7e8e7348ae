#include "scope/apps/dlog/dlog_run.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <mutex>
#include <string>

#include "base/flags.h"
#include "base/number_format.h"
#include "base/soft_timer.h"
#include "platform/clock.h"
#include "scope/acq/code.h"
#include "scope/acq/engine.h"
#include "scope/acq/sample_record.h"
#include "scope/apps/dlog/dlog_views.h"
#include "scope/apps/dlog/gating.h"
#include "scope/apps/dlog/limit_zoom.h"
#include "scope/apps/dlog/plot_items.h"
#include "scope/apps/dlog/prepared_views.h"
#include "scope/apps/dlog/record_file.h"
#include "scope/apps/view/axis_map.h"
#include "scope/display/overlay/refresh.h"
#include "scope/display/redraw.h"
#include "scope/dmm/dmm_state.h"
#include "scope/dmm/dmm_texts.h"
#include "scope/horizontal/acquire_settings.h"
#include "scope/math/formula/formula.h"
#include "scope/math/formula/formula_edit.h"
#include "scope/math/formula/formula_eval.h"
#include "scope/math/formula_settings.h"
#include "scope/measure/measure.h"
#include "scope/storage/files/drives.h"
#include "scope/storage/files/file_errors.h"
#include "scope/storage/save_settings.h"
#include "scope/storage/setup/dlog_settings.h"
#include "scope/storage/setup/option_settings.h"
#include "scope/ui/menu_state.h"
#include "scope/ui/message_box.h"
#include "scope/ui/message_ids.h"
#include "scope/vertical/channel_settings.h"

namespace {

constexpr float MissingMeasurement = 600.0f;  // the measurements' mark for no result

// What the acquisition thread waits for before it takes a sample; the UI thread raises the key's bit.
enum class RunBit : std::uint32_t {
    Recording = 0x1,
    TriggerSeen = 0x2,
    IntervalDue = 0x4,
    SelectPressed = 0x8,
};
using enum RunBit;
// What a sample clears: all but the recording itself.
constexpr Flags<RunBit> SampleConditions = TriggerSeen | IntervalDue | SelectPressed;

struct RunTiming {
    std::uint32_t intervalTicks = 0;
    std::uint32_t remainingTicks = 0;
    bool finalPending = false;          // the wait under way is the last of the duration
    bool durationUsed = false;          // and it has run out
    platform::Duration startTime{};     // of the recording
    platform::Duration latestSample{};  // when the last sample was stamped
};

FlagWord<RunBit> RunFlags;
std::atomic<std::uint32_t> Published{0};
std::atomic<bool> StopRequested{false};
std::atomic<bool> RecordingStarted{false};
RunTiming Timing;
std::mutex TimeOffsetLock;  // the acquisition thread scrolls, the UI thread steps
double ElapsedSec = 0;
constexpr int ScrollDivisions = 9;  // the newest sample stays in the last division
SoftTimer SampleTimer;

// The bits that let a sample be taken, by the sampling mode.
Flags<RunBit> TakeableBits() {
    switch (static_cast<DlogSampleMode>(DlogSettings.sampleMode)) {
    case DlogSampleMode::Triggered: return Recording | TriggerSeen | IntervalDue;
    case DlogSampleMode::UserSelect: return Recording | IntervalDue | SelectPressed;
    default: return Recording | IntervalDue;
    }
}

DlogReading Dlog_ReadChannel(int channel) {
    const std::scoped_lock lock(AcqSampleMutex);
    const SampleRecord& record = AcqSampleRecords[static_cast<std::size_t>(channel)];
    if (!Channels[static_cast<std::size_t>(channel)].display || record.sequence == 0 || record.samples.empty())
        return {};
    // The first sample of the record, in volts at the probe tip.
    const int code = record.samples.front();
    const double divisions = (code - record.position - CentreCode) / static_cast<double>(CodesPerDivision);
    return {static_cast<float>(divisions * Acq_RecordVoltsPerDiv(record)), true};
}

// The math trace's first point, in the unit of the math scale.
DlogReading ReadMathRecord() {
    const std::scoped_lock lock(AcqSampleMutex);
    const SampleRecord& record = AcqSampleRecords.back();
    if (!record.shown || record.sequence == 0 || record.samples.empty()) return {};
    const double divisions =
        (record.samples.front() - record.position - CentreCode) / static_cast<double>(CodesPerDivision);
    return {static_cast<float>(divisions * Acq_RecordVoltsPerDiv(record)), true};
}

// A formula's next conversion after a logged point uses up the last pass of its automatic scale, which brings the
// scale and its text up to date.
constexpr int PassesAfterLoggedPoint = 1;

}  // namespace

DlogReading Dlog_ReadMath() {
    const DlogReading reading = ReadMathRecord();
    MathAutoRangePasses = PassesAfterLoggedPoint;
    return reading;
}

namespace {

DlogReading Dlog_ReadMeasurement(int entry) {
    // The entry and its value of one turn.
    const std::scoped_lock turn(MeasTextTableMutex);
    const MeasList list = Meas_SelectedEntries();
    if (entry >= list.count) return {MissingMeasurement, false};
    // Logged in the unit that the log names: volts, seconds, hertz, not the codes and samples measured.
    const MeasValue value = Meas_GetEntryValue(list.entries[static_cast<std::size_t>(entry)]);
    if (!value) return {MissingMeasurement, false};
    return {*value, true};
}

// The voltmeter's readout of its channel and mode, read back as a number.
DlogReading Dlog_ReadVoltmeter() {
    const int channel = DvmSettings.source;
    const std::string text = Meas_VoltmeterText(channel, DvmSettings.mode);
    const bool off = !Channels[static_cast<std::size_t>(channel % MaxChannels)].display;
    if (off || text.empty() || text[0] == '?' || text.starts_with("Ch")) return {0, false};
    return {static_cast<float>(std::atof(Fmt_SiTextToExponent(text).c_str())), true};
}

// The meter's last reading in volts, amperes, ohms or degrees; over its range it is not valid. Its texts are its own
// to format: they are only read here.
DlogReading Dlog_ReadMultimeter() {
    double primary = 0, fahrenheit = 0;
    {
        const std::scoped_lock lock(DmmLock);
        primary = DmmState.reading;
        fahrenheit = DmmState.readingFahrenheit;
    }
    const std::string text = Dmm_CurrentTexts().reading;
    const bool overRange = text == "OL" || text == "-OL";
    const DmmFunction function = DmmState.activeFunction;
    const bool milli = function >= DmmFunction::AcMv && function <= DmmFunction::DcMa;
    constexpr double PerMilli = 1000;
    double value = milli ? primary / PerMilli : primary;
    if (function == DmmFunction::Temperature && DmmState.fahrenheit) value = fahrenheit;
    return {static_cast<float>(value), !overRange};
}

DlogReading ReadSource(DlogSource source) {
    const int code = static_cast<int>(source);
    if (source <= DlogSource::Ch4) return Dlog_ReadChannel(code);
    if (source == DlogSource::Math) return Dlog_ReadMath();
    if (source >= DlogSource::Measurement1)
        return Dlog_ReadMeasurement(code - static_cast<int>(DlogSource::Measurement1));
    if (source == DlogSource::Expression1 || source == DlogSource::Expression2) {
        const std::scoped_lock lock(DlogExprMutex);
        const LogValue value = Expr_EvaluateLogExpression(code - static_cast<int>(DlogSource::Expression1));
        return {value.value, !value.invalid};
    }
    if (source == DlogSource::Voltmeter) return Dlog_ReadVoltmeter();
    if (source == DlogSource::Multimeter) return Dlog_ReadMultimeter();
    return {};  // the generator waves have no reader
}

// The run clock, on the monotonic clock, so that a change of the date moves no stamp.
void AppView_StartRunClock() { Timing.startTime = Timing.latestSample = platform::Now(); }

std::int64_t AppView_RunElapsedMs() {
    Timing.latestSample = platform::Now();
    return std::chrono::duration_cast<std::chrono::milliseconds>(Timing.latestSample - Timing.startTime).count();
}

// The next wait: a whole interval, or what is left of the duration. The wait that uses the duration up is the
// last; its end takes the last sample.
void ScheduleNextWait() {
    std::uint32_t wait = Timing.intervalTicks;
    if (!DlogSettings.timing.durationInfinite) {
        if (Timing.remainingTicks <= Timing.intervalTicks) {
            wait = Timing.remainingTicks;
            Timing.remainingTicks = 0;
            Timing.finalPending = true;
        } else {
            Timing.remainingTicks -= Timing.intervalTicks;
        }
    }
    SampleTimer.count = static_cast<int>(wait);
}

bool IsRecordFull() { return Dlog_Record().run.sampleCount >= DlogMostSamples; }

void ScrollTrend() {
    ElapsedSec += DlogSettings.timing.intervalSec;
    const double perDivision = AppView_TimeScaleSeconds(DlogSettings.timeDivIndex);
    const std::scoped_lock lock(TimeOffsetLock);
    if (ElapsedSec > ScrollDivisions * perDivision + DlogSettings.timeOffset)
        DlogSettings.timeOffset += DlogSettings.timing.intervalSec;
}

void Dlog_TakeDueSample() {
    const DlogSampleResult result = AppView_TakeSample(Dlog_Record(), DlogSettings.recordSet, ReadSource,
                                                       static_cast<std::uint32_t>(AppView_RunElapsedMs()));
    if (result.appended) Published.store(Dlog_Record().run.sampleCount, std::memory_order_release);
    OverlayRefreshBits.raise(OverlayRefresh::AppPlot);
    RunFlags.clear(SampleConditions);
}

constexpr int PulseWidthStepUs = 100;       // the unit of the pulse width
constexpr std::uint8_t SaveRecordMode = 2;  // the record is kept as a file when it ends
constexpr int SavedPermille = 300;
constexpr int DonePermille = 1000;

// Behind the progress box; then the file layer's error, or whether the file was written and under which name.
void SaveFinishedRecord() {
    Msg_SetBoxText(Message::PleaseWait, BoxMode::Progress);
    Msg_DrawBox();
    Dlog_SaveRecordFile();
    Msg_ShowProgress(SavedPermille);
    Msg_ShowProgress(DonePermille);
    Msg_CloseBox();
    if (Fm_ShowFileErrorMessage()) return;
    if (DlogSaveResult == DlogSaveOutcome::None) return;
    Msg_Show(DlogSaveResult == DlogSaveOutcome::Written ? Message::DataLogSaved : Message::DataLogSaveFailed,
             DlogLastRecordName);
    DlogSaveResult = DlogSaveOutcome::None;
    Fm_UpdateStorageInfo();
}

// Tells the end of a recording on the pass/fail output: low for the pulse width, then high, where it stays.
void Dlog_PulseEndOutput() {
    if (!DlogSettings.pulse.on) return;
    Acq_SetPassFailOutput(false);
    platform::Sleep(std::chrono::microseconds(PulseWidthStepUs * DlogSettings.pulse.width));
    Acq_SetPassFailOutput(true);
}

// The unit of a measurement's values, by its item: volts, volt-seconds, percent, hertz, seconds or degrees.
std::uint8_t MeasurementUnitOf(MeasItemId item) {
    enum Unit : std::uint8_t { Volt, Ampere, Hertz, Percent, Second, VoltSecond, Degree };
    constexpr std::array<std::uint8_t, MeasItemCount> Units{
        Volt,       Volt,       Volt,       Volt,       Volt,       Volt,   Volt,   Volt,   Volt,   Volt,   VoltSecond,
        VoltSecond, Percent,    Percent,    Percent,    Percent,    Hertz,  Second, Second, Second, Second, Second,
        Percent,    DlogNoUnit, DlogNoUnit, DlogNoUnit, DlogNoUnit, Second, Second, Hertz,  Second, Second, Second,
        Percent,    Second,     Second,     Second,     Second,     Second, Second, Second, Second, Degree};
    const auto index = static_cast<std::size_t>(item);
    return index < Units.size() ? Units[index] : DlogNoUnit;
}

}  // namespace

std::uint8_t Dlog_MeasurementUnit(int entry) {
    const MeasList list = Meas_SelectedEntries();
    if (entry < 0 || entry >= list.count) return DlogNoUnit;
    return MeasurementUnitOf(list.entries[static_cast<std::size_t>(entry)].item);
}

namespace {

constexpr std::uint8_t VoltUnit = 0, AmpereUnit = 1, HertzUnit = 2, PercentUnit = 3, CelsiusUnit = 7,
                       FahrenheitUnit = 8, OhmUnit = 9;

std::uint8_t VoltmeterUnit() {
    switch (DvmSettings.mode) {
    case DvmMode::Duty: return PercentUnit;
    case DvmMode::Frequency: return HertzUnit;
    default: return VoltUnit;
    }
}

std::uint8_t MultimeterUnit() {
    switch (DmmState.activeFunction) {
    case DmmFunction::AcMa:
    case DmmFunction::DcMa:
    case DmmFunction::AcA:
    case DmmFunction::DcA: return AmpereUnit;
    case DmmFunction::Ohm:
    case DmmFunction::Continuity: return OhmUnit;
    case DmmFunction::Temperature: return DmmState.fahrenheit ? FahrenheitUnit : CelsiusUnit;
    default: return VoltUnit;
    }
}

}  // namespace

void Dlog_ComputeItemUnits() {
    constexpr std::uint8_t Volt = 0, Ampere = 1;
    DlogRunData& run = Dlog_Record().run;
    for (int item = 0; item < DlogItemCount; ++item) {
        const int source = DlogSettings.liveSet.source[item];
        if (source <= static_cast<int>(DlogSource::Ch4)) {
            run.unitIndex[item] =
                Channels[static_cast<std::size_t>(source)].probeType == ProbeType::Voltage ? Volt : Ampere;
        } else if (source >= static_cast<int>(DlogSource::Measurement1)) {
            run.unitIndex[item] = Dlog_MeasurementUnit(source - static_cast<int>(DlogSource::Measurement1));
        } else if (source == static_cast<int>(DlogSource::Voltmeter)) {
            run.unitIndex[item] = VoltmeterUnit();
        } else if (source == static_cast<int>(DlogSource::Multimeter)) {
            run.unitIndex[item] = MultimeterUnit();
        }
    }
}

DlogLog& Dlog_Record() {
    static DlogLog& record = *new DlogLog;
    return record;
}

std::uint32_t Dlog_PublishedCount() { return Published.load(std::memory_order_acquire); }

void Dlog_InstallRecord(const DlogLog& log) {
    Dlog_Record() = log;
    Published.store(log.run.sampleCount, std::memory_order_release);
    OverlayRefreshBits.raise(OverlayRefresh::AppPlot);
}

void Dlog_ClearRecord() {
    AppView_ResetLog(Dlog_Record());
    Published.store(0, std::memory_order_release);
}

double Dlog_TimeOffset() {
    const std::scoped_lock lock(TimeOffsetLock);
    return DlogSettings.timeOffset;
}

void Dlog_SetTimeOffset(double seconds) {
    const std::scoped_lock lock(TimeOffsetLock);
    DlogSettings.timeOffset = seconds;
}

bool Dlog_IsRunning() { return DlogSettings.running != 0; }

bool Dlog_CheckStartConditions() {
    const DlogItemSet& live = DlogSettings.liveSet;
    if (Dlog_CountEnabledItems(live) > DlogMostShownItems) {
        Msg_Show(Message::CheckTrendAxis);
        return false;
    }
    if (Dlog_CountStatisticsItems(live) > DlogMostShownItems) {
        Msg_Show(Message::CheckHistogramInputs);
        return false;
    }
    if (!Dlog_XyRolesValid(live)) {
        Msg_Show(Message::CheckXySetup);
        return false;
    }
    if (!DlogSettings.timing.durationInfinite && DlogSettings.timing.intervalSec > DlogSettings.timing.durationSec) {
        Msg_Show(Message::IntervalAboveDuration);
        return false;
    }
    const bool select = DlogSettings.sampleMode == static_cast<std::uint8_t>(DlogSampleMode::UserSelect);
    // Also with an infinite duration: the interval must give the acquisition time to serve a sample.
    if (DlogSettings.timing.intervalSec < (select ? DlogShortestSelectInterval : DlogShortestInterval)) {
        Msg_Show(Message::IntervalBelow50ms);
        return false;
    }
    if (Acquire.recordLength != RecordLength::Points1k && Acquire.recordLength != RecordLength::Points10k) {
        Msg_Show(Message::Only1kOr10kRecord);
        return false;
    }
    return true;
}

namespace {

// About two and a half to five intervals a division: two steps above the first scale that holds an interval.
constexpr int TimeScaleStepsAboveInterval = 2;

void FitTimeScaleToInterval() {
    int index = DlogSettings.timeDivIndex;
    for (int n = 0; n < TimeScaleCount; ++n) {
        // In single precision, as the scale table is kept: 0.2 s holds an interval of 0.2 s.
        if (static_cast<float>(AppView_TimeScaleSeconds(n)) >= DlogSettings.timing.intervalSec) {
            index = n;
            break;
        }
    }
    DlogSettings.timeDivIndex =
        static_cast<std::uint8_t>(std::min(index + TimeScaleStepsAboveInterval, TimeScaleCount - 1));
}

}  // namespace

// Each row from the keywords of its stored text; a text that does not read as keywords leaves its row as it was. The
// formula editor's apply is not run here: it writes into whatever target the editor has pending, such as an edit of
// the advanced-math formula that was left unapplied.
void Dlog_CompileExpressions() {
    for (int row = 0; row < 2; ++row) {
        FormulaEdit tokens;
        if (Expr_Tokenize(tokens, Expr_StoredText(DlogExpressions.formulas[static_cast<std::size_t>(row)])) == 0)
            Expr_CompileLogExpression(tokens, row);
    }
}

void Dlog_ResetItemScales() {
    DlogItemSet& live = DlogSettings.liveSet;
    live.scale.fill(1);
    live.offset.fill(0);
    live.xyYScale.fill(1);
    live.xyXScale.fill(1);
    live.xyYOffset.fill(0);
    live.xyXOffset.fill(0);
}

// A new record is shown over its own extremes; the sigma bands, which need a prepared histogram, give way to bars.
void Dlog_ResetViewChoices() {
    DlogItemSet& live = DlogSettings.liveSet;
    live.trendRangeMode = live.xyRangeMode = live.histRangeMode = 0;
    if (live.histDisplay == 1) live.histDisplay = 0;
}

void Dlog_StartRecording() {
    RunFlags.clear();
    Published = 0;
    Dlog_DestroyGatingPanel();
    Dlog_DestroyHistLiveValue();
    AppView_ResetLog(Dlog_Record());
    Dlog_ComputeItemUnits();
    Dlog_CompileExpressions();
    Dlog_ResetItemScales();
    Dlog_ResetViewChoices();
    DlogSettings.cursors.on = 0;
    DlogPrepared = {};
    DlogSettings.recordSet = DlogSettings.liveSet;
    Dlog_SetTimeOffset(0);
    FitTimeScaleToInterval();
    PanelPaintFlags.raise(Panel::Timebase);
    ElapsedSec = 0;
    // In single precision, as the menus keep it: 0.65 s is 12 ticks.
    const float intervalTicks = DlogSettings.timing.intervalSec / static_cast<float>(TimerTickSeconds);
    Timing.intervalTicks = static_cast<std::uint32_t>(intervalTicks);
    Timing.remainingTicks =
        static_cast<std::uint32_t>(static_cast<double>(DlogSettings.timing.durationSec) / TimerTickSeconds);
    Timing.finalPending = false;
    Timing.durationUsed = false;
    AppView_StartRunClock();
    StopRequested = false;
    if (DlogSettings.saveMode == SaveRecordMode) DlogRecordOrigin = DlogOrigin::Recorded;
    Dlog_StampStartTime();
    ScheduleNextWait();
    DlogSettings.running = 1;
    RecordingStarted = true;
    RunFlags.store(Recording);
}

void Dlog_StopRecording() {
    RunFlags.clear();  // first: the acquisition thread takes no further sample
    // The gate starts again at the first sample of the new record, without a width.
    DlogSettings.gateIndex = 0;
    DlogSettings.gatePermille = 0;
    DlogSettings.gateValue = 0;
    Dlog_FreezeRanges(Dlog_Record());
    DlogPrepared = {.xy = true, .histogram = true};  // the views sort the finished record as they draw it
    Dlog_PulseEndOutput();
    RecordingStarted = false;
    DlogSettings.running = 0;
    StopRequested = false;
    Published.store(Dlog_Record().run.sampleCount, std::memory_order_release);
    Dlog_DestroyGatingPanel();
    Dlog_DestroyHistLiveValue();
    if (DlogSettings.saveMode == SaveRecordMode) SaveFinishedRecord();
    OverlayRefreshBits.raise(OverlayRefresh::AppPlot);
}

void Dlog_StartStopKey() {
    if (Dlog_IsRunning()) return Dlog_StopRecording();
    if (Dlog_CheckStartConditions()) Dlog_StartRecording();
}

void Dlog_ServiceStopRequest() {
    if (!StopRequested.exchange(false)) return;
    if (Dlog_IsRunning()) Dlog_StopRecording();
}

void Dlog_AcqHook() {
    if (!RunFlags.test(Recording) || StopRequested || IsRecordFull()) return;
    if (Timer_Expired(SampleTimer) && !Timing.durationUsed) {
        RunFlags.raise(IntervalDue);
        ScrollTrend();
        if (Timing.finalPending) {
            Timing.durationUsed = true;
        } else {
            ScheduleNextWait();
        }
    }
    // Tested on every call while the sample is due, so that a steady trigger samples every interval.
    if (RunFlags.load() == TakeableBits()) Dlog_TakeDueSample();
    if (Timing.durationUsed || IsRecordFull()) StopRequested = true;
}

void Dlog_NoteRecordForSampling() {
    if (RunFlags.testAll(Recording | IntervalDue)) RunFlags.raise(TriggerSeen);
}

namespace {

// What a recording leaves to the user: the menus, the application and run keys, and a quick save of the screen alone.
// Not the first bottom key: a recording ends by its duration. Not Select, unless the recording samples on it.
bool PassesWhileRecording(Key key) {
    constexpr std::array Passing{Key::Bottom2, Key::Bottom4, Key::Bottom5,     Key::MenuOff,
                                 Key::App,     Key::RunStop, Key::VariableKnob};
    if (key == Key::Hardcopy) return SaveRecallSettings.hardcopyAssignment == HardcopyAssignment::Image;
    return IsSideKey(key) || std::ranges::find(Passing, key) != Passing.end();
}

}  // namespace

namespace {

bool HoldsSelectKey() {
    return RecordingStarted && DlogSettings.sampleMode == static_cast<std::uint8_t>(DlogSampleMode::UserSelect);
}

}  // namespace

bool Dlog_TakeSelectKey() {
    if (!HoldsSelectKey()) return false;
    RunFlags.raise(SelectPressed);
    return true;
}

bool Dlog_RefuseKeyWhileRecording(Key key) {
    if (!RecordingStarted) return false;
    // The menus' Select hands the press back while the recording holds the key.
    if (key == Key::Select && HoldsSelectKey()) return false;
    if (PassesWhileRecording(key)) return false;
    Msg_Show(Message::TurnOffDataLogging);
    return true;
}
