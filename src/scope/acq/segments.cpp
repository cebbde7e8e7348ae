// Capturing into segmented memory, and reading stored segments for other threads.
#include "scope/acq/segments.h"

#include <algorithm>
#include <mutex>

#include "scope/acq/engine_state.h"
#include "scope/acq/fetch.h"
#include "scope/acq/overview.h"
#include "scope/acq/pass_steps.h"
#include "scope/acq/publish.h"
#include "scope/acq/redisplay.h"
#include "scope/acq/sample_ops.h"
#include "scope/acq/sample_record.h"
#include "scope/acq/stages.h"
#include "scope/display/redraw.h"
#include "scope/hw/readout.h"
#include "scope/hw/windows.h"
#include "scope/search/segment_settings.h"
#include "scope/search/segment_views.h"

namespace {

constexpr int MaxStatisticsSegments = 29'000;

int HeldSegments(const SegmentedState& state) {
    const StreamObject* stream = state.stream;
    return stream ? std::min<int>(state.segmentCount, stream->count) : 0;
}

// The segment count setting tells the segments that the capture has taken: those in the stream's ring, up to as many
// as were asked for.
void Acq_UpdateSegmentCountSetting(const SegmentedState& state, const StreamObject& stream) {
    const auto held = static_cast<std::uint16_t>(std::min<int>(state.segmentCount, stream.count));
    if (SegmentStatSettings.captured == held) return;
    SegmentStatSettings.captured = held;
    PanelPaintFlags.raise(Panel::SegmentInfo);
}

void DescribeSegmentRecord(int channel) {
    SampleRecord& record = AcqSegmentSampleRecords[channel];
    Acq_DescribeAcquisition(record, AcqDisplayRecords[channel]);
    record.count = record.recordLength = AcqDisplayRecords[channel].recordLength;
    Acq_SetMainView(record, Acq_MainView(AcqSampleRecords[channel]));
    record.samplesPerPoint = AcqDisplayRecords[channel].samplesPerPoint;
    record.samplesPerDiv = PointsPerDivision * record.samplesPerPoint;
}

}  // namespace

SegmentCaptureStep Acq_SegmentCaptureStep(const SegmentedState& state, const StreamObject& stream, int wanted) {
    if (stream.count < wanted || state.flags.test(SegmentFlag::Continuous)) return SegmentCaptureStep::GoesOn;
    return SegmentCaptureStep::Complete;
}

namespace {

// The last segment is in: the instrument stops and the segments are shown as any stored ones are.
FetchResult EndSegmentCapture() {
    Acq_EndSingleShot();
    Acq_CloseSegmentCapture();
    AcqChannelRedisplay |= RedisplayFor(Redisplay::Main) | (IsZoomed() ? RedisplayFor(Redisplay::Zoom) : 0);
    return SegmentShown;
}

// The segments that a capture of a set number takes: no more than the ring holds.
int WantedSegments(const StreamObject& stream) { return std::min<int>(AcqSegState.segmentCount, stream.capacity()); }

}  // namespace

// Every segment is shown as it comes, so each fetch has one to finish.
FetchResult Acq_FetchSegmentCapture() {
    {
        const AcqMemoryHold hold;
        SegmentedState_SetStream(AcqSegState, Acq_CurrentStream(StreamKind::Normal));
        Acq_ProcessSegment(Acq_LatchNewestSegment());
    }
    Acq_UpdateSegmentCountSetting(AcqSegState, *AcqSegState.stream);
    SegmentedState_SetShownSegment(AcqSegState, std::max(HeldSegments(AcqSegState) - 1, 0));
    if (!AcqNeedsProcessing) return SegmentShown;
    if (Acq_SegmentCaptureStep(AcqSegState, *AcqSegState.stream, AcqSegState.segmentCount) ==
        SegmentCaptureStep::Complete)
        return EndSegmentCapture();
    Acq_ContinueCapture();
    return SegmentShown;
}

FetchResult Acq_FetchSegmentProcessed() {
    if (AcqSegState.flags.test(SegmentFlag::HardwareCounts)) return Acq_FetchSegmentReadout();
    int segment = 0;
    {
        const AcqMemoryHold hold;
        StreamObject& stream = Acq_CurrentStream(StreamKind::Normal);
        if (AcqHeaderRefreshPending & Acq_ShownChannels()) {
            SegmentedState_SetStream(AcqSegState, stream);
            Acq_ClearSourceStamps();
        }
        const SegmentRecord newest = Acq_LatchNewestSegment();
        segment = Acq_SegmentOfBase(newest.base);
        // Only the segment on screen goes through the stages; the first one makes the display records.
        if (segment == 0 || segment == AcqSegState.currentSegment) Acq_ProcessSegment(newest);
    }
    const StreamObject& stream = Acq_CurrentStream(StreamKind::Normal);
    Acq_UpdateSegmentCountSetting(AcqSegState, stream);
    if (Acq_SegmentCaptureStep(AcqSegState, stream, WantedSegments(stream)) == SegmentCaptureStep::Complete)
        return EndSegmentCapture();
    SegmentedState_SetReferenceTime(AcqSegState, (segment + 1) % std::max(stream.capacity(), 1));
    Acq_ContinueCapture();
    return SegmentCaptureGoesOn;
}

FetchResult Acq_FetchSegmentReadout() {
    const AcqMemoryHold hold;
    StreamObject& stream = Acq_CurrentStream(StreamKind::Normal);
    SegmentedState_SetStream(AcqSegState, stream);
    const SegmentRecord newest = Acq_LatchNewestSegment();
    Acq_UpdateSegmentCountSetting(AcqSegState, stream);
    if (stream.count < WantedSegments(stream)) {
        // The display records must describe the capture in case it is stopped half way.
        if (AcqHeaderRefreshPending & Acq_ShownChannels()) Acq_ProcessSegment(newest);
        return SegmentCaptureGoesOn;
    }
    // The board is still writing the last of them.
    if (Hw_ReadAcqStatus().test(fpga::StatusBit::Busy)) return SegmentCaptureGoesOn;
    AcqSegState.currentSegment = std::min<int>(AcqSegState.currentSegment, HeldSegments(AcqSegState) - 1);
    // The segment on screen goes through the stages, when it can be read; the capture ends either way.
    Acq_ProcessStoredSegment(newest, SegmentedState_CurrentSlot(AcqSegState, stream));
    SegmentedState_SetShownSegment(AcqSegState, AcqSegState.currentSegment);
    return EndSegmentCapture();
}

void Acq_CloseSegmentCapture() {
    StreamObject& stream = *AcqSegState.stream;
    for (int segment = 0; segment < HeldSegments(AcqSegState); ++segment) {
        const int slot = ConvSegmentedSegID(AcqSegState, segment, stream);
        Acq_ReadSegmentHeader(stream.column, slot, SegmentHeaderField::Interval, stream.records[slot].interval);
    }
    SegmentedState_UpdateTimeStamp(AcqSegState);
    SegmentedState_UpdateTimeStampNoCheck(AcqDigitalSegState);  // the digital channels were taken in the same segments
    Acq_UpdateSegmentCountSetting(AcqSegState, stream);
    AcqSegState.channelMask = Acq_ShownChannels();
    AcqSegState.flags.raise(SegmentFlag::Complete);
    Seg_CaptureInfoTexts();
    PanelPaintFlags.raise(Panel::SegmentInfo);
}

void Acq_LoadRequestedSegment() {
    const AcquiredScaling scaling(IsAcquiring() ? 0 : AcqSegmentLoadRecord.channels);
    SegmentReadMode = DigitalReadMode::PlaceForLoad;
    Hw_SeekSegmentCursor(AcqSegmentLoadRecord, AcqSegState);
}

bool Acq_SegmentStatisticsDue(const SegmentedState& state) {
    return state.stream && AcqCurrentStream() < RecordColumnCount && state.viewFlag && !IsAcquiring() &&
           !AcqSnapshotRequest.any();
}

void Acq_ReadSegmentStatistics(SegmentedState& state) {
    if (state.statistics.take(SegmentStatistics::Start)) {
        state.statisticsRemaining = state.statisticsCount = std::min(HeldSegments(state), MaxStatisticsSegments);
        state.statistics.clear(SegmentStatistics::SegmentReady);
    }
    const unsigned channels = Acq_ChannelsWithData();
    if (state.statisticsRemaining == 0 || state.statistics.test(SegmentStatistics::SegmentReady) || !channels) return;

    state.statisticsSegment = state.statisticsCount - state.statisticsRemaining;
    {
        // The segment is read with the gains and ground levels it was taken with, which go back before the
        // measurement thread is told.
        const AcquiredScaling scaling(channels);
        SegmentCursor cursor{.channels = channels, .segment = state.statisticsSegment};
        const bool loaded = !Hw_SeekSegmentCursor(cursor, state);
        std::scoped_lock lock(AcqSampleMutex);
        // Each entry stands for its own channel, read or not.
        for (int channel = 0; channel < MaxChannels; ++channel) {
            AcqSegmentSampleRecords[channel].shown = false;
            AcqSegmentSampleRecords[channel].source = ChannelSource(channel);
        }
        // Only a segment that was read is described. It comes through the channels' own raw buffers, as a live record
        // does.
        for (int channel : ChannelsIn(loaded ? channels : 0)) {
            DescribeSegmentRecord(channel);
            const std::span<std::uint8_t> raw = AcqDisplayRecords[channel].raw;
            const int count = Hw_CopyStreamBuffer(*cursor.destination, channel, raw);
            Acq_WidenSamplesNeon(AcqSegmentSampleRecords[channel].samples, raw.first(count));
        }
        --state.statisticsRemaining;
        state.statistics.raise(SegmentStatistics::SegmentReady);
    }
    std::scoped_lock lock(AcqSampleMutex);
    AcqSnapshotRequest.raise(Snapshot::Segments);
}
