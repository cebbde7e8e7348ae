// The fetch stages of triggered records.
#include "scope/acq/fetch.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <utility>

#include "scope/acq/channel_stages.h"
#include "scope/acq/engine_state.h"
#include "scope/acq/overview.h"
#include "scope/acq/pass_steps.h"
#include "scope/acq/sample_ops.h"
#include "scope/acq/sample_record.h"
#include "scope/acq/saved_copies.h"
#include "scope/acq/segmented_state.h"
#include "scope/acq/stages.h"
#include "scope/acq/status.h"
#include "scope/core/leds.h"
#include "scope/display/record_bar.h"
#include "scope/display/redraw.h"
#include "scope/horizontal/run_control.h"
#include "scope/horizontal/run_state.h"
#include "scope/hw/readout.h"
#include "scope/hw/readout_transfer.h"
#include "scope/hw/trigger_point.h"
#include "scope/math/math_request.h"
#include "scope/seams/la_hooks.h"
#include "scope/search/segment_hooks.h"

namespace {

// Makes `record` a readout of AcqRecordPoints samples whose middle lies `offset` after that of the record.
void CentreReadout(SegmentRecord& record, const StreamObject& stream, Decimation decimation, std::int64_t offset) {
    record.decimationCode = static_cast<std::uint16_t>(decimation.index);
    record.step = static_cast<std::uint16_t>(decimation.factor);
    record.length = AcqRecordPoints;
    const std::int64_t start = record.triggerAddress + offset - std::int64_t{record.step} * (record.length / 2) + 1;
    // Before a record is planned the stream has no memory, and the readout starts at its beginning.
    record.readoutStart =
        stream.recordLength > 0 ? Hw_WrapAddress(stream, static_cast<int>(start % stream.recordLength)) : 0;
}

// Records made under new settings are new to search and decoding, whatever segment they fill.
void ForgetSeenRecordsOnNewSettings(unsigned channels) {
    if (AcqHeaderRefreshPending & channels) Acq_ClearSourceStamps();
}

SegmentRecord NewestSegmentOf(const StreamObject& stream) {
    SegmentRecord record{.base = FpgaRegs.read(fpga::NewestSegmentBase)};
    // The next capture goes to the segment after this one.
    Hw_WriteWithTwin(fpga::SegmentSelect, record.base);
    const int segment = Acq_SegmentOfBase(record.base);
    std::uint32_t trigger = 0;
    Acq_ReadSegmentHeader(stream.column, segment, SegmentHeaderField::TriggerAddress, trigger);
    Acq_ReadSegmentHeader(stream.column, segment, SegmentHeaderField::Interval, record.interval);
    record.triggerAddress = static_cast<std::int32_t>(trigger);
    CentreReadout(record, stream, AcqReadoutDecimation, 0);
    return record;
}

// The trigger source goes first: its stage finds the trigger point, which then holds for all. Whether the source
// allows a search at all the re-arm step has decided.
FetchResult RunStages(const ChannelStages& stages, unsigned channels, TriggerSource trigger) {
    const unsigned source = IsChannel(trigger) ? channels & ChannelBit(ChannelOf(trigger)) : 0;
    // Where a sample falls on every display point, the trigger is the sample that the board found.
    if (AcqSourceHorizontal[0].intRatio >= 1) Acq_SetTriggerFraction(0);
    {
        using enum TriggerPointState;
        TriggerPoint& point = AcqTriggerRefinement;
        point = {.state = (point.state & (Enabled | SkipSearch)) | (source != 0 ? NewFitWanted : NoValidFit)};
    }
    FetchResult results = NothingFetched;
    for (unsigned group : {source, channels & ~source}) {
        for (int channel : ChannelsIn(group)) results += stages[channel](channel, AcqSourceHorizontal[channel]);
    }
    return results;
}

void ReadZoomWindow(const SegmentRecord& main, unsigned channels) {
    SegmentRecord zoom = main;
    CentreReadout(zoom, Acq_CurrentStream(StreamKind::Normal), AcqCtrlImages.appliedZoomDecimation,
                  Acq_ZoomReadoutOffset());
    if (zoom.step == main.step && zoom.readoutStart == main.readoutStart) {
        Hw_CopyReadoutBuffer(AcqZoomStream, AcqMainStream);
    } else {
        Hw_SetupSegmentReadout(AcqCtrlImages.appliedColumn, zoom, channels, AcqZoomStream);
    }
    for (int channel : ChannelsIn(channels)) AcqZoomDisplayRecords[channel].readout = zoom;
}

// The display records note where the main window's samples were read; the overview is read from the same record.
void NoteMainReadout(const SegmentRecord& record, unsigned channels) {
    for (int channel : ChannelsIn(channels)) AcqDisplayRecords[channel].readout = record;
    Acq_ServeOverviewRequest(record, channels);
}

void ReadMainWindow(const SegmentRecord& record, unsigned channels) {
    // The plain stage owes the new record's samples in place of the old.
    unsigned plain = 0;
    for (int channel : ChannelsIn(channels)) {
        if (AcqChannelStages[channel] == Acq_ChannelStage) plain |= ChannelBit(channel);
    }
    if (plain) Hw_CarryWidening(AcqMainStream, plain);
    Hw_SetupSegmentReadout(AcqCtrlImages.appliedColumn, record, channels, AcqMainStream);
    NoteMainReadout(record, channels);
}

// The stages of a segment whose main window has been read.
FetchResult RunSegmentStages(const SegmentRecord& record, unsigned channels, bool withZoom) {
    if (withZoom) ReadZoomWindow(record, channels);
    const bool digital = La_FetchRecord();

    FetchResult results = RunStages(AcqChannelStages, channels, AcqTriggerSource);
    if (withZoom) results += RunStages(AcqZoomChannelStages, channels, AcqTriggerSource);
    return results + (digital ? 1 : 0);
}

}  // namespace

StreamObject& Acq_CurrentStream(StreamKind kind) {
    StreamObject& stream = Hw_GetStreamObject(AcqCurrentStream());
    stream.kind = kind;
    stream.recordLength = AcqCtrlImages.appliedBlocks * static_cast<int>(fpga::BlockSize);
    return stream;
}

int Acq_SegmentOfBase(std::int32_t base) {
    const int blocks = AcqCtrlImages.appliedBlocks;
    return blocks > 0 ? base / blocks : 0;
}

SegmentRecord Acq_LatchNewestSegment() {
    StreamObject& stream = Acq_CurrentStream(StreamKind::Normal);
    const SegmentRecord record = NewestSegmentOf(stream);
    stream.records.front() = record;  // the template from which the records of the other segments are made
    Hw_SetStreamSegmentRange(stream.column, Acq_SegmentOfBase(record.base), FpgaRegs.read(fpga::SegmentsHeld), &record);
    return record;
}

FetchResult Acq_ProcessSegment(const SegmentRecord& record, bool withZoom) {
    const unsigned channels = Acq_ShownChannels();
    ReadMainWindow(record, channels);
    return RunSegmentStages(record, channels, withZoom);
}

FetchResult Acq_ProcessStoredSegment(const SegmentRecord& newest, int segment, bool withZoom) {
    StreamObject& stream = Acq_CurrentStream(StreamKind::Normal);
    const unsigned channels = Acq_ShownChannels();
    const SegmentRecord* record = nullptr;
    {
        // The readout images are the stream's while its segment is read, and the live ones come back after.
        const StreamImages lent(stream, newest, channels);
        record = Hw_ReadSegment(stream.column, segment, &AcqMainStream);
    }
    if (!record) return NothingFetched;
    NoteMainReadout(*record, channels);
    return RunSegmentStages(*record, channels, withZoom);
}

void Acq_ContinueCapture() {
    // A run that has ended waits for the next run request, which arms the capture again.
    if (!AcqNeedsProcessing || !IsAcquiring()) return;
    Fpga_AcqCommand(AcqCommand::Arm);
    AcqRearmWord = false;
}

void Acq_EndSingleShot() {
    AcqIndependentMask = Acq_RunMask(false);
    Acq_StopCapture();
    if (Acq_HoldsAverages()) {
        Acq_SaveChannelCopies();
    } else {
        Acq_DropChannelCopies();
    }
    AcqNewData = true;

    AcqRunUpdateBusy = true;
    RunState = RunMode::Stopped;
    AcqStopBadgeRequest.raise(AllStopMarks);
    Hor_SetRunStopLeds(RunMode::Stopped);
    Key_SetLed(false, Led::Single);
    Seg_SetRunState(true);
    AcqRunUpdateBusy = false;
}

void Acq_NoteNewRecord() {
    AcqReplayFlag = false;
    // The channels that this record brought are ready; the others hold what an earlier one left.
    const unsigned delivered = std::exchange(AcqRecordsDelivered, 0);
    AcqRecordReadyWord = (AcqRecordReadyWord.load() & ~AllChannelsMask) | delivered;
    RecordFreshFlag = true;
    Panel_PickRecordBarBasis();
    Math_PostUpdate(MathUpdate::FftRecompute);
}

std::int64_t Acq_RecordCentreOffset(int channel) {
    return std::int64_t{AcqSourceHorizontal[channel].trigWindowA} + AcqMemoryLength / 2;
}

std::int64_t Acq_ZoomWindowOffset() {
    const HorizontalRecord& zoom = AcqZoomHorizontal;
    const double samplesPerPoint = zoom.intRatio < 1
                                       ? static_cast<double>(zoom.interpDen) / std::max<int>(1, zoom.interpNum)
                                       : double{zoom.ratio} * AcqCtrlImages.appliedZoomDecimation.factor;
    return std::llround(AcqZoomTimebase.position * samplesPerPoint) - Acq_RecordCentreOffset(0);
}

std::int64_t Acq_ZoomReadoutOffset() {
    if (AcqZoomHorizontal.intRatio >= 1) return Acq_ZoomWindowOffset();
    // The interpolator finds its window anywhere in the readout, which can therefore stay inside the record.
    std::int64_t offset = Acq_ZoomWindowOffset();
    return Acq_ClampPosition(offset, 1, 1, AcqRecordPoints, AcqMemoryLength);
}

namespace {

// The newest triggered record, for the main window and, when asked, for the zoom window from the same capture.
FetchResult FetchTriggered(bool withZoom) {
    FetchResult results = NothingFetched;
    ForgetSeenRecordsOnNewSettings(Acq_ShownChannels());
    {
        const AcqMemoryHold hold;
        results = Acq_ProcessSegment(Acq_LatchNewestSegment(), withZoom);
    }
    if (Acq_SingleShotArmed()) {
        Acq_EndSingleShot();
    } else if (AcqNeedsProcessing) {
        Acq_ContinueCapture();
    } else {
        // The display hardware draws the record by itself, so no fit of its trigger is wanted.
        AcqTriggerRefinement.state.clear(TriggerPointState::NewFitWanted);
    }
    return results;
}

// Segmented memory takes its records a segment at a time: a set number of them, or for as long as it runs. Each
// segment is shown as it comes, or only the one on screen.
FetchResult FetchSegment() {
    return AcqSegState.flags.test(SegmentFlag::Processed) ? Acq_FetchSegmentProcessed() : Acq_FetchSegmentCapture();
}

}  // namespace

FetchResult Acq_FetchNormal() { return Acq_SegmentViewed() ? FetchSegment() : FetchTriggered(false); }
FetchResult Acq_FetchZoom() { return Acq_SegmentViewed() ? FetchSegment() : FetchTriggered(true); }

namespace {

// A finished single shot stops its channel's window; the turn goes to the next channel that still runs, and the
// instrument stops when none does.
void PassTurnOn(int channel) {
    const bool single = Acq_SingleShotArmed(channel);
    if (single) {
        AcqIndependentMask &= ~ChannelBit(channel);
        WindowRunBits |= static_cast<std::uint8_t>(ChannelBit(channel));
        AcqStopBadgeRequest.raise(StopMarkOf(channel));
    }
    // A script's single acquisition stays with the channel that it has asked for.
    if (AcqHoldFlags.test(HoldFlag::SinglePending) || Acq_StepFetchChannel()) Acq_StartChannelTurn();
    if (single && !AcqFetchSelect) Acq_EndSingleShot();
}

}  // namespace

FetchResult Acq_FetchSegmented() {
    const int channel = AcqChannelTurnWords = AcqChannelCursor;
    ForgetSeenRecordsOnNewSettings(ChannelBit(channel));
    {
        const AcqMemoryHold hold;
        StreamObject& stream = Acq_CurrentStream(StreamKind::Alternate);
        const SegmentRecord record = NewestSegmentOf(stream);
        stream.newest = Acq_SegmentOfBase(record.base);
        Hw_PushSlotRecord(&stream.slots[channel], record);
        ReadMainWindow(record, ChannelBit(channel));
    }
    // A channel that is off or has finished its single shot has nothing to show, even while the turn stays with it.
    const unsigned staged = ChannelBit(channel) & Acq_ShownChannels() & AcqIndependentMask;
    const FetchResult result = RunStages(AcqChannelStages, staged, TriggerSourceOf(channel));
    PassTurnOn(channel);
    return result;
}
