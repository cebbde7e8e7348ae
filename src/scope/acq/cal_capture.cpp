#include "scope/acq/cal_capture.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <numeric>
#include <optional>

#include "platform/threads.h"
#include "scope/acq/engine.h"
#include "scope/acq/engine_state.h"
#include "scope/acq/fetch.h"
#include "scope/acq/pass_steps.h"
#include "scope/acq/rate_tables.h"
#include "scope/acq/sample_ops.h"
#include "scope/acq/stages.h"
#include "scope/acq/wave_windows.h"
#include "scope/core/model.h"
#include "scope/hw/acq_images.h"
#include "scope/hw/display_images.h"
#include "scope/hw/streams.h"
#include "scope/search/segment_settings.h"

namespace {

constexpr int InterleavedRange = 1;  // rate index 0
constexpr int MaxRange = 4;
constexpr int TenThousandPointColumn = 15;
constexpr int MinWindowPoints = 200;
constexpr float NotMeasuredMean = -1;
constexpr int NotMeasuredPeak = 255;
// Level and window captures take 10k points and trigger in their middle.
constexpr int CentredTriggerOffset = -5000;
// What the fetch stage answers once it has measured a capture.
constexpr FetchResult CaptureTaken = 1;

std::atomic<std::uint32_t> AcqCalMeasureRequest{0};  // written by the requester before its pass
std::uint32_t AcqCalMeasureState = 0;

// What the set-ups choose for the capture's programming.
struct CalCaptureSetup {
    int clockPreset = 0;  // the rate index
    int triggerOffsetA = 0;
    int triggerOffsetB = 0;
    int triggerOffsetC = 0;     // kept beside the two that are written, at the same value
    Flags<AcqControl> options;  // set in the control image for the capture
};
CalCaptureSetup CalSetup;
std::atomic<bool> Measured{false};
platform::Semaphore& AcqCalMeasureSem = *new platform::Semaphore;

// The user's record column, while a capture has planned one of its own.
struct BorrowedPlan {
    int usersColumn;
    int ownColumn;
};
std::optional<BorrowedPlan> Borrowed;

// The captures' two tables, by timebase (the row) and record column. An entry is what the column gives at that
// timebase: the samples a display point, which the window capture's width is counted in, and the rate that the peak
// capture's clock is set to.
float CalWindowWidth(int timebase, int column) { return Acq_SamplesPerPoint(column, timebase); }
int CalPeakClockPreset(int timebase, int column) { return Acq_RateIndex(column, timebase); }

CalCapture Kind() { return CalMeasureKind(AcqCalMeasureState); }
int Channel() { return static_cast<int>(cal_measure::Channel.get(AcqCalMeasureState)); }
int Range() { return static_cast<int>(cal_measure::Range.get(AcqCalMeasureState)); }
int Timebase() { return static_cast<int>(cal_measure::Index.get(AcqCalMeasureState)); }
int Column() { return static_cast<int>(cal_measure::Column.get(AcqCalMeasureState)); }

bool IsValid(std::uint32_t request) {
    const int range = static_cast<int>(cal_measure::Range.get(request));
    const bool hasRate =
        CalMeasureKind(request) == CalCapture::Peak || (range >= InterleavedRange && range <= MaxRange);
    return hasRate && static_cast<int>(cal_measure::Channel.get(request)) < Sys_AnalogChannelCount;
}

bool MeasuresPair() { return Kind() == CalCapture::Level && Range() == InterleavedRange; }

// The sample-clock set-ups of a peak capture, by the length of the user's record; the capture takes the column of the
// last. A 100k record is searched at 10k, after the set-up of its own first column.
struct PeakClockSetups {
    int memoryLength;
    int leading;  // set up first, or NoLeadingSetup
    int column;
};
constexpr int NoLeadingSetup = -1;
constexpr std::array<PeakClockSetups, 5> PeakSetups{{
    {10'000'000, NoLeadingSetup, 0},
    {1'000'000, NoLeadingSetup, 6},
    {100'000, 12, TenThousandPointColumn},
    {10'000, NoLeadingSetup, TenThousandPointColumn},
    {1000, NoLeadingSetup, 21},
}};

const PeakClockSetups* PeakSetupsFor(int usersColumn) {
    const int length = Acq_ColumnMemoryLength(usersColumn);
    const auto row = std::ranges::find(PeakSetups, length, &PeakClockSetups::memoryLength);
    return row == PeakSetups.end() ? nullptr : &*row;
}

// The sample-clock set-up of a capture, which is the record column it takes. Level and window captures at clock
// presets 1 to 3 take the 10k column of that clock; preset 0 sets no clock up, and the capture keeps the user's
// column, as a peak capture does at a record length without set-ups.
std::optional<int> ClockSetup(int usersColumn) {
    if (Kind() != CalCapture::Peak) {
        const int preset = CalRangeRate(Range());
        if (preset == 0) return std::nullopt;
        return TenThousandPointColumn + preset - 1;
    }
    const PeakClockSetups* setups = PeakSetupsFor(usersColumn);
    if (!setups) return std::nullopt;
    return setups->column;
}

void PlanCapture() {
    const bool stillOwn = Borrowed && Borrowed->ownColumn == AcqCtrlImages.plannedColumn;
    const int usersColumn = stillOwn ? Borrowed->usersColumn : AcqCtrlImages.plannedColumn;
    const std::optional<int> setup = ClockSetup(usersColumn);
    const int column = setup.value_or(usersColumn);
    Borrowed = {usersColumn, column};
    if (Kind() == CalCapture::Peak) {
        const PeakClockSetups* setups = PeakSetupsFor(usersColumn);
        if (setups && setups->leading != NoLeadingSetup) Hw_SetupSampleClock(setups->leading);
    }
    if (setup) Hw_SetupSampleClock(*setup);
    Acq_ApplyRateIndex(CalSetup.clockPreset);

    AcqCtrlImages.appliedColumn = column;
    AcqMemoryLength = Acq_ColumnMemoryLength(column);
    AcqReadoutDecimation = Acq_PreDecimation(column, Timebase(), Timebase());
    Acq_SetDecimation(AcqReadoutDecimation.index);
    Hw_SetImageSlot16(Acq_ColumnReadoutLength(column));
    Hw_SetCountImage(AcqRecordPoints);
}

void Acq_CalProgramCapture() {
    PlanCapture();
    Hw_ClearImageB9();
    // The capture is laid out in memory as its own record column says.
    const int column = AcqCtrlImages.appliedColumn;
    Fpga_WriteMemoryModeFlag(Hw_GetStreamObject(column).memoryMode);
    Hw_SetSegmentedFlagImage(column < RecordColumnCount && SegmentStatSettings.on);
    Hw_ApplyDecimationMode();
    Hw_ApplyDecimationFactor();
    Fpga_WriteMemBlockSize();
    FpgaRegs.write(fpga::PreTrigger, CalSetup.triggerOffsetA);
    FpgaRegs.write(fpga::PostTrigger, CalSetup.triggerOffsetB);
    Fpga_WriteImage6();
    Fpga_WriteImages7And8();
    Fpga_WriteSegmentCount(1);
    Fpga_WriteAuxChannelMask(0);
    Fpga_WriteLastSegmentBase(1, AcqCtrlImages.appliedBlocks * fpga::BlockSize);
    Hw_WriteWithTwin(fpga::SegmentSelect, 0);

    const auto usersControl = AcqCtrlImages.control.load();
    Hw_SetAcqCtrlImageBit(AcqControl::Roll, false);
    Hw_SetAcqCtrlImageBit(AcqControl::CalibrationCapture, CalSetup.options.test(AcqControl::CalibrationCapture));
    Fpga_AcqCommand(AcqCommand::Write);
    Acq_StartCapture();
    AcqCtrlImages.control.store(usersControl);
}

void RestoreUsersPlan() {
    if (!Borrowed) return;
    if (Borrowed->ownColumn == AcqCtrlImages.plannedColumn) Hw_SetupSampleClock(Borrowed->usersColumn);
    Borrowed.reset();
    Fpga_StopAndWait();
    Acq_ApplyRateIndex(AcqCtrlImages.plannedRateIndex);
    Acq_ReplanRecord();
    Acq_ApplyChannelFilters();
    Fpga_WriteTrigOffsetA();
    Fpga_WriteTrigOffsetB();
}

float Mean(std::span<const std::uint8_t> samples) {
    const auto sum = std::accumulate(samples.begin(), samples.end(), std::int64_t{0});
    return static_cast<float>(sum) / static_cast<float>(samples.size());
}

// The mean and span of one channel's record, in the slot of its converter core.
void MeasureChannelLevel(int channel) {
    const auto samples = AcqMainStream.samples(channel);
    const auto [lowest, highest] = std::ranges::minmax(samples);
    CalChannelMean[channel ^ 1] = Mean(samples);
    CalChannelSpan[channel ^ 1] = static_cast<std::int16_t>(highest - lowest);
    CalChannelLowest[channel ^ 1] = lowest;
    CalChannelHighest[channel ^ 1] = highest;
}

// At the interleaved range the partner channel was captured too, and is measured into the slot of `channel`.
void Acq_CalMeasureLevel(int channel, int range) {
    MeasureChannelLevel(channel);
    if (range == InterleavedRange) MeasureChannelLevel(channel ^ 1);
}

void Acq_CalMeasureWindow(int channel, int timebase) {
    const auto samples = AcqMainStream.samples(channel);
    const float samplesPerPoint = std::max(CalWindowWidth(timebase, AcqCtrlImages.appliedColumn), 1.0f);
    const auto width = std::min(static_cast<std::size_t>(MinWindowPoints * samplesPerPoint), samples.size());
    CalWindowMean = Mean(samples.subspan((samples.size() - width) / 2, width));
}

void Acq_CalMeasurePeak(int channel) {
    const auto [lowest, highest] = std::ranges::minmax(AcqMainStream.samples(channel));
    CalPeakMax = highest;
    CalPeakMin = lowest;
    CalPeakSpan = static_cast<std::int16_t>(highest - lowest);
}

void Report(bool measured) {
    Measured = measured;
    AcqCalMeasureSem.post();
}

FetchResult Acq_CalFetchStage() {
    AcqFetchSelect = 0;
    if (!(AcqCalMeasureState & cal_measure::Pending)) return NothingFetched;
    const int channel = Channel();
    const int partner = channel ^ 1;
    {
        const AcqMemoryHold hold;
        const unsigned channels = ChannelBit(channel) | (MeasuresPair() ? ChannelBit(partner) : 0);
        // The partner core sampled the channel's input, so it is read out with the channel's display gain; the
        // partner's own scale gets its gain back for its own records.
        const std::uint32_t partnersGain = ChannelScalingImages[partner].gain;
        if (MeasuresPair()) Hw_WriteChannelGain(partner, ChannelScalingImages[channel].gain);
        Hw_SetupSegmentReadout(AcqCtrlImages.appliedColumn, Acq_LatchNewestSegment(), channels, AcqMainStream);
        if (MeasuresPair()) Hw_WriteChannelGain(partner, partnersGain);
    }
    if (Kind() == CalCapture::Level) Acq_CalMeasureLevel(channel, Range());
    if (Kind() == CalCapture::Window) Acq_CalMeasureWindow(channel, Timebase());
    if (Kind() == CalCapture::Peak) Acq_CalMeasurePeak(channel);
    Acq_RestartCapture();
    AcqCalMeasureState &= ~cal_measure::Pending;
    Report(true);
    return CaptureTaken;
}

// An interleaved capture shows the record of its two converter cores side by side: the first half from the lower
// channel's samples, the second half from the higher one's.
void WidenPair(std::span<Code> out, int channel) {
    const int lower = std::min(channel, channel ^ 1);
    const std::size_t half = out.size() / 2;
    Acq_WidenSamples(out.first(half), AcqMainStream.samples(lower).first(half));
    Acq_WidenSamples(out.subspan(half), AcqMainStream.samples(lower + 1).first(out.size() - half));
}

// Only a capture asked to be shown is drawn: the range search's captures pass through settings that it leaves at once.
StageWord Acq_CalFinishStage(StageWord fetched) {
    if (!(AcqCalMeasureState & cal_measure::Show)) return fetched;
    const int channel = Channel();
    const CalCapture kind = Kind();
    // A window capture is shown alone, without the traces of the channels that it interrupted.
    if (kind == CalCapture::Window) Acq_ClearChannelDisplays();
    const auto samples = AcqChannelWorkBuffers[channel].first(AcqRecordPoints);
    if (MeasuresPair()) {
        WidenPair(samples, channel);
    } else {
        Acq_WidenSamples(samples, AcqMainStream.samples(channel));
    }

    const int wholeStep = AcqRecordPoints / WindowPoints;
    const auto timebaseStep = static_cast<int>(CalWindowWidth(Timebase(), AcqCtrlImages.appliedColumn));
    const int step = kind == CalCapture::Level ? wholeStep : std::clamp(timebaseStep, 1, wholeStep);
    // At less than a sample a point the timebase has no window of its own: the record's first samples, one a point.
    const bool fromStart = kind != CalCapture::Level && timebaseStep < 1;
    const int first = fromStart ? 0 : (AcqRecordPoints - step * WindowPoints) / 2;
    const WindowGeometry geometry{
        .firstSample = first, .lastSample = first + step * WindowPoints - 1, .stepWhole = step};

    AcqWindowRecord* window = Acq_GetWindowRecord(WaveWindow::Full);
    Acq_BeginWindowUpdate(WaveWindow::Full);
    window->channelMask = static_cast<std::uint8_t>(ChannelBit(channel));
    window->source = TraceSource::Ch1;
    WindowSamples buffers{};
    buffers[channel] = samples.data();
    Hw_ProgramWaveWindow(*window, buffers, &geometry, AcqRecordPoints);
    Acq_EndWindowUpdate(WaveWindow::Full);
    return fetched;
}

// Each set-up starts the acquisition again with nothing to fetch, before the capture is programmed. The restart halts
// a free-running board first.
void RestartWithoutFetching() {
    AcqFetchSelect = 0;
    Fpga_RestartAcquisition();
}

// In place of the pipeline's own pair, until the next selection of the pipeline.
void Acq_InstallCalStages() {
    AcqFetchStage = Acq_CalFetchStage;
    AcqFinishStage = Acq_CalFinishStage;
}

// Level and window captures take the rate of their range and trigger in the middle of their 10k points.
void SetUpCentredCapture(Flags<AcqControl> options) {
    AcqCalMeasureState |= cal_measure::Pending | cal_measure::SetUp;
    CalSetup = {.clockPreset = CalRangeRate(Range()),
                .triggerOffsetA = CentredTriggerOffset,
                .triggerOffsetB = CentredTriggerOffset,
                .triggerOffsetC = CentredTriggerOffset,
                .options = options};
}

// Until the capture replaces them, the results say that nothing was measured. A level capture also drops the report
// of a capture that ended after its requester had last looked, so that its wait sees only its own.
void Acq_CalSetupLevel() {
    SetUpCentredCapture(AcqControl::CalibrationCapture);
    RestartWithoutFetching();
    CalChannelMean.fill(NotMeasuredMean);
    // The capture waits stopped, with nothing to fetch, until it is programmed.
    Acq_StopCapture();
    AcqCalMeasureSem.waitFor(0us);
    Acq_InstallCalStages();
}

void Acq_CalSetupWindow() {
    SetUpCentredCapture({});
    RestartWithoutFetching();
    Acq_InstallCalStages();
}

// A peak capture triggers in the middle of a record of the user's length.
void Acq_CalSetupPeak() {
    const int centred = -AcqMemoryLength / 2;
    CalSetup = {.clockPreset = CalPeakClockPreset(Timebase(), Column()),
                .triggerOffsetA = centred,
                .triggerOffsetB = centred,
                .triggerOffsetC = centred};
    AcqCalMeasureState |= cal_measure::Pending | cal_measure::SetUp;
    RestartWithoutFetching();
    CalPeakMax = CalPeakMin = CalPeakSpan = NotMeasuredPeak;
    Acq_InstallCalStages();
}

struct CalSetupStep {
    CalCapture kind;
    void (*setUp)();
};
constexpr CalSetupStep CalSetups[]{
    {CalCapture::Level, Acq_CalSetupLevel},
    {CalCapture::Window, Acq_CalSetupWindow},
    {CalCapture::Peak, Acq_CalSetupPeak},
};

}  // namespace

void Acq_InitCalMeasureSem() {
    while (AcqCalMeasureSem.waitFor(0us)) {
    }
}

void Acq_RequestCalMeasure(std::uint32_t request) {
    Acq_InitCalMeasureSem();
    AcqCalMeasureRequest = request;
    AcqRequest.raise(AcqJob::CalMeasure);
}

bool Acq_WaitCalMeasure(platform::Duration limit) { return AcqCalMeasureSem.waitFor(limit) && Measured; }

bool Acq_CalMeasureActive() { return Kind() != CalCapture::None; }

void Acq_StartCalMeasure() {
    AcqNeedsProcessing = true;
    const std::uint32_t request = AcqCalMeasureRequest;
    AcqCalMeasureState = IsValid(request) ? request : 0;
    const auto setUp = std::ranges::find(CalSetups, Kind(), &CalSetupStep::kind);
    if (setUp == std::end(CalSetups)) {
        AcqCalMeasureState = 0;
        RestoreUsersPlan();
        Report(false);
        return;
    }
    // The capture overwrites the stored record, and its length is not the user's.
    Acq_ForgetRecords();
    setUp->setUp();
    Acq_CalProgramCapture();
}

void Acq_SetSamplingPhase(SamplingMode, int) {}
