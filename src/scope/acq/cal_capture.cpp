#include "scope/acq/cal_capture.h"

#include <algorithm>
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

namespace {

constexpr int InterleavedRate = 0;
constexpr int MaxLevelRate = 3;
constexpr int TenThousandPointColumn = 15;
constexpr int MinWindowPoints = 200;
constexpr float NotMeasuredMean = -1;
constexpr int NotMeasuredPeak = 255;
// Level and window captures take 10k points and trigger in their middle.
constexpr int CentredTriggerOffset = -5000;

CalMeasureRequest AcqCalMeasureRequest;  // written by the requester before its pass
CalMeasureRequest AcqCalMeasureState;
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

bool IsValid(const CalMeasureRequest& request) {
    const bool hasRate =
        request.kind == CalCapture::Peak || (request.rateIndex >= 0 && request.rateIndex <= MaxLevelRate);
    return hasRate && request.channel >= 0 && request.channel < Sys_AnalogChannelCount;
}

bool MeasuresPair() {
    return AcqCalMeasureState.kind == CalCapture::Level && AcqCalMeasureState.rateIndex == InterleavedRate;
}

int CaptureColumn(const CalMeasureRequest& request, int usersColumn) {
    if (request.kind != CalCapture::Peak) return TenThousandPointColumn + std::max(request.rateIndex - 1, 0);
    // The first column of the user's record length; 100k records are searched with 10k.
    const int length = Acq_ColumnMemoryLength(usersColumn);
    if (length == RecordPoints(RecordLength::Points100k)) return TenThousandPointColumn;
    const int column = Acq_ColumnForZoom(usersColumn, false);
    return column - (Acq_GetRangeClass(column, RangeClass::RateCeiling) - 1);
}

void PlanCapture(const CalMeasureRequest& request) {
    const bool stillOwn = Borrowed && Borrowed->ownColumn == AcqCtrlImages.plannedColumn;
    const int usersColumn = stillOwn ? Borrowed->usersColumn : AcqCtrlImages.plannedColumn;
    const int column = CaptureColumn(request, usersColumn);
    Borrowed = {usersColumn, column};
    Hw_SetupSampleClock(column);
    Acq_ApplyRateIndex(request.kind == CalCapture::Peak ? CalPeakClockPreset(request.timebase, request.column)
                                                        : request.rateIndex);

    AcqCtrlImages.appliedColumn = column;
    AcqCtrlImages.appliedDepth = Acq_ColumnMemoryLength(column);
    AcqCtrlImages.appliedDecimation = Acq_PreDecimation(column, request.timebase, request.timebase);
    Hw_SetImageSlot16(Acq_ColumnReadoutLength(column));
    Hw_SetCountImage(ReadoutLength());
}

// A peak capture triggers in the middle of the record of the user's length.
int CaptureTriggerOffset(CalCapture kind) {
    return kind == CalCapture::Peak ? -AcqCtrlImages.appliedDepth / 2 : CentredTriggerOffset;
}

void Acq_CalProgramCapture() {
    Fpga_StopAndWait();
    Fpga_RestartAcquisition();
    PlanCapture(AcqCalMeasureState);
    Fpga_WriteMemBlockSize();
    Fpga_WriteImage6();
    Fpga_WriteImages7And8();
    FpgaRegs.write(fpga::PreTrigger, CaptureTriggerOffset(AcqCalMeasureState.kind));
    FpgaRegs.write(fpga::PostTrigger, CaptureTriggerOffset(AcqCalMeasureState.kind));
    Fpga_WriteSegmentCount(1);
    Fpga_WriteAuxChannelMask(0);
    Fpga_WriteLastSegmentBase(1, AcqCtrlImages.appliedBlocks * fpga::BlockSize);
    Hw_WriteWithTwin(fpga::SegmentSelect, 0);

    const auto usersControl = AcqCtrlImages.control.load();
    Hw_SetAcqCtrlImageBit(AcqControl::Roll, false);
    Hw_SetAcqCtrlImageBit(AcqControl::CalibrationCapture, AcqCalMeasureState.kind == CalCapture::Level);
    Fpga_AcqCommand(AcqCommand::Write);
    Fpga_AcqCommand(AcqCommand::Arm);
    AcqCtrlImages.control.store(usersControl);
    AcqFetchSelect = FetchAllChannels;
}

void RestoreUsersPlan() {
    if (!Borrowed) return;
    if (Borrowed->ownColumn == AcqCtrlImages.plannedColumn) Hw_SetupSampleClock(Borrowed->usersColumn);
    Borrowed.reset();
    Fpga_StopAndWait();
    Acq_ApplyRateIndex(AcqCtrlImages.plannedRateIndex);
    Acq_ReplanRecord();
    Fpga_WriteTrigOffsetA();
    Fpga_WriteTrigOffsetB();
}

float Mean(std::span<const std::uint8_t> samples) {
    const auto sum = std::accumulate(samples.begin(), samples.end(), std::int64_t{0});
    return static_cast<float>(sum) / static_cast<float>(samples.size());
}

void Acq_CalMeasureLevel(int channel) {
    const auto samples = AcqMainStream.samples(channel);
    const auto [lowest, highest] = std::ranges::minmax(samples);
    CalChannelMean[channel ^ 1] = Mean(samples);
    CalChannelSpan[channel ^ 1] = highest - lowest;
    CalChannelLowest[channel ^ 1] = lowest;
    CalChannelHighest[channel ^ 1] = highest;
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
    CalPeakSpan = highest - lowest;
}

void Report(bool measured) {
    Measured = measured;
    AcqCalMeasureSem.post();
}

FetchResult Acq_CalFetchStage() {
    const CalMeasureRequest& request = AcqCalMeasureState;
    AcqFetchSelect = 0;
    if (request.kind == CalCapture::None) return NothingFetched;
    const int partner = request.channel ^ 1;
    {
        const AcqMemoryHold hold;
        const unsigned channels = ChannelBit(request.channel) | (MeasuresPair() ? ChannelBit(partner) : 0);
        Hw_SetupSegmentReadout(AcqCtrlImages.appliedColumn, Acq_LatchNewestSegment(), channels, AcqMainStream);
    }
    if (request.kind == CalCapture::Level) Acq_CalMeasureLevel(request.channel);
    if (MeasuresPair()) Acq_CalMeasureLevel(partner);
    if (request.kind == CalCapture::Window) Acq_CalMeasureWindow(request.channel, request.timebase);
    if (request.kind == CalCapture::Peak) Acq_CalMeasurePeak(request.channel);
    Acq_RestartCapture();
    Report(true);
    // Shown or not, the capture is the calibration's one channel.
    return request.show ? 1 : NothingFetched;
}

// An interleaved capture shows the record of its two converter cores side by side: the first half from the lower
// channel's samples, the second half from the higher one's.
void WidenPair(std::span<Code> out, int channel) {
    const int lower = std::min(channel, channel ^ 1);
    const std::size_t half = out.size() / 2;
    Acq_WidenSamples(out.first(half), AcqMainStream.samples(lower).first(half));
    Acq_WidenSamples(out.subspan(half), AcqMainStream.samples(lower + 1).first(out.size() - half));
}

void Acq_CalFinishStage() {
    const int channel = AcqCalMeasureState.channel;
    const CalCapture kind = AcqCalMeasureState.kind;
    // A window capture is shown alone, without the traces of the channels that it interrupted.
    if (kind == CalCapture::Window) Acq_ClearChannelDisplays();
    const auto samples = AcqChannelWorkBuffers[channel].first(ReadoutLength());
    if (MeasuresPair()) {
        WidenPair(samples, channel);
    } else {
        Acq_WidenSamples(samples, AcqMainStream.samples(channel));
    }

    const int wholeStep = ReadoutLength() / WindowPoints;
    const auto timebaseStep =
        static_cast<int>(CalWindowWidth(AcqCalMeasureState.timebase, AcqCtrlImages.appliedColumn));
    const int step = kind == CalCapture::Level ? wholeStep : std::clamp(timebaseStep, 1, wholeStep);
    // At less than a sample a point the timebase has no window of its own: the record's first samples, one a point.
    const bool fromStart = kind != CalCapture::Level && timebaseStep < 1;
    const int first = fromStart ? 0 : (ReadoutLength() - step * WindowPoints) / 2;
    const WindowGeometry geometry{
        .firstSample = first, .lastSample = first + step * WindowPoints - 1, .stepWhole = step};

    WaveWindowDesc* window = Acq_GetWindowRecord(WaveWindow::Full);
    Acq_BeginWindowUpdate(WaveWindow::Full);
    window->channelMask = static_cast<std::uint8_t>(ChannelBit(channel));
    window->source = TraceSource::Ch1;
    WindowSamples buffers{};
    buffers[channel] = samples.data();
    Hw_ProgramWaveWindow(*window, buffers, &geometry, ReadoutLength());
    Acq_EndWindowUpdate(WaveWindow::Full);
}

// In place of the pipeline's own pair, until the next selection of the pipeline.
void Acq_InstallCalStages() {
    AcqStageCallbacks.fetch = Acq_CalFetchStage;
    AcqStageCallbacks.finish = Acq_CalFinishStage;
}

// Until the capture replaces them, the results say that nothing was measured. A level capture also drops the report
// of a capture that ended after its requester had last looked, so that its wait sees only its own.
void Acq_CalSetupLevel() {
    CalChannelMean.fill(NotMeasuredMean);
    AcqCalMeasureSem.waitFor(0us);
    Acq_InstallCalStages();
}

void Acq_CalSetupWindow() { Acq_InstallCalStages(); }

void Acq_CalSetupPeak() {
    CalPeakMax = CalPeakMin = CalPeakSpan = NotMeasuredPeak;
    Acq_InstallCalStages();
}

struct CalSetup {
    CalCapture kind;
    void (*setUp)();
};
constexpr CalSetup CalSetups[]{
    {CalCapture::Level, Acq_CalSetupLevel},
    {CalCapture::Window, Acq_CalSetupWindow},
    {CalCapture::Peak, Acq_CalSetupPeak},
};

}  // namespace

void Acq_InitCalMeasureSem() {
    while (AcqCalMeasureSem.waitFor(0us)) {
    }
}

void Acq_RequestCalMeasure(const CalMeasureRequest& request) {
    Acq_InitCalMeasureSem();
    AcqCalMeasureRequest = request;
    AcqRequest.raise(AcqJob::CalMeasure);
}

bool Acq_WaitCalMeasure(platform::Duration limit) { return AcqCalMeasureSem.waitFor(limit) && Measured; }

bool Acq_CalMeasureActive() { return AcqCalMeasureState.kind != CalCapture::None; }

void Acq_StartCalMeasure() {
    AcqNeedsProcessing = true;
    AcqCalMeasureState = IsValid(AcqCalMeasureRequest) ? AcqCalMeasureRequest : CalMeasureRequest{};
    const auto setUp = std::ranges::find(CalSetups, AcqCalMeasureState.kind, &CalSetup::kind);
    if (setUp == std::end(CalSetups)) {
        AcqCalMeasureState = {};
        RestoreUsersPlan();
        Report(false);
        return;
    }
    // The capture overwrites the stored record, and its length is not the user's.
    Acq_ForgetRecords();
    setUp->setUp();
    Acq_CalProgramCapture();
}
