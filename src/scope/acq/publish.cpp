#include "scope/acq/publish.h"

#include <algorithm>
#include <utility>

#include "base/bulk_copy.h"
#include "base/casts.h"
#include "platform/clock.h"
#include "scope/acq/engine_state.h"
#include "scope/acq/math_display.h"
#include "scope/acq/placement.h"
#include "scope/acq/sample_ops.h"
#include "scope/cursor/cursor.h"
#include "scope/hw/readout_transfer.h"
#include "scope/hw/volts_per_div.h"
#include "scope/math/math_request.h"
#include "scope/measure/measure_settings.h"
#include "scope/measure/statistics.h"
#include "scope/seams/la_hooks.h"
#include "scope/vertical/reference_properties.h"

namespace {

void DescribeVertical(SampleRecord& record, int scaleIndex, int finePercent, int position) {
    record.vScaleIndex = static_cast<std::uint8_t>(scaleIndex);
    record.vFinePercent = static_cast<std::int8_t>(finePercent);
    record.position = SaturateCast<std::int16_t>(position);
    record.voltsPerDiv = Hw_ApplyProbeFactor(Hw_VoltsPerDivFine(scaleIndex, finePercent), record.probeIndex);
    record.flags.set(SampleFlag::OwnScale, finePercent != 0);
}

void CopyInto(std::span<Code> out, std::span<const Code> samples) {
    CopyPastTheCaches(out.data(), samples.data(), std::min(out.size(), samples.size()) * sizeof(Code));
}

void CopyInto(std::span<Code> out, std::span<const std::uint8_t> bytes) { Acq_WidenSamplesNeon(out, bytes); }

// A grounded channel is flat at its ground level, whatever the converter saw.
template <class Sample>
void Fill(std::span<Code> out, std::span<const Sample> samples, const SampleRecord& record) {
    if (AcqChannelState[ChannelOf(record.source)].coupling == Coupling::Ground) {
        Acq_FillSamples(out.first(samples.size()), record.position);
    } else {
        CopyInto(out, samples);
    }
}

// A record that still owes its samples is published straight from its bytes, with no pass through its own samples.
void FillReadout(std::span<Code> out, const DisplayRecord& source, bool redrawn, int valid,
                 const SampleRecord& record) {
    const int channel = ChannelOf(source.source);
    const int length = AcqRecordPoints;
    const auto bytes = redrawn ? std::span<const std::uint8_t>() : Hw_OwedBytes(AcqMainStream, channel);
    if (std::ssize(bytes) == length) return Fill(out, bytes.last(valid), record);
    const std::span<const Code> samples = redrawn ? AcqChannelWorkBuffers[channel].first(length) : ReadoutOf(source);
    Fill(out, samples.last(valid), record);
}

void FillPoints(SampleRecord& record, const DisplayRecord& source) {
    Fill(record.points, std::span<const Code>(source.points).first(WindowPoints), record);
}

// What the main window shows of a channel's record, in display points. A redrawn record lies where its readout was
// placed, moved by the window offset. The zoom screen's main window stands for the whole record, whose display points
// are the zoom window's.
ChannelWindow PlaceInMainWindow(const DisplayRecord& source, bool redrawn) {
    const int length = AcqRecordPoints;
    const bool throughPoints = IsZoomed() ? source.wholeRatio == 0 : Math_SourceUsesDisplayRecord(source.source);
    return Acq_PlaceChannelWindow({.length = length,
                                   .held = std::min(source.recordLength, length),
                                   .ratio = source.shownRatio,
                                   .throughPoints = throughPoints,
                                   .tail = Math_SourceIsTailRecord(source.source),
                                   .redrawn = redrawn,
                                   .nothingRead = source.readout.length == 0,
                                   .result = source.result,
                                   .offset = Cursor_GetWindowOffsets(source.source)[0],
                                   .zoomScreen = IsZoomed()});
}

// What the zoom window shows of a channel's zoom record.
RecordView PlaceInZoomWindow(const DisplayRecord& zoom, bool redrawn) {
    return Acq_PlaceZoomWindow({.length = AcqRecordPoints,
                                .ratio = zoom.shownRatio,
                                .throughPoints = Math_SourceUsesDisplayRecord(zoom.source),
                                .redrawn = redrawn,
                                .result = zoom.result,
                                .geometry = zoom.window,
                                .offset = Cursor_GetWindowOffsets(zoom.source)[1]});
}

void CopyMainWindow(SampleRecord& record, const DisplayRecord& source, bool redrawn) {
    const int length = AcqRecordPoints;
    // The valid samples of a roll record keep their place at the end.
    const int valid = Math_SourceIsTailRecord(source.source) ? std::min(source.recordLength, length) : length;
    FillReadout(record.samples.subspan(length - valid), source, redrawn, valid, record);
    record.count = record.recordLength = valid;
    record.place = Acq_MemoryPlaceOf(source.readout, Hw_GetStreamObject(source.column).recordLength);
    record.triggerSample = source.triggerSample;
    if (IsZoomed()) {
        Acq_SetMainView(record, PlaceInMainWindow(source, redrawn).view);
        if (source.wholeRatio > 0) return;
        // The display points are the zoom window's; the main window stands for the whole record.
        record.viewStart = length - valid;
        record.viewSpan = valid;
        return;
    }
    const ChannelWindow placed = PlaceInMainWindow(source, redrawn);
    Acq_SetMainView(record, placed.view);
    if (!Math_SourceUsesDisplayRecord(source.source)) return;
    FillPoints(record, source);
    record.count = placed.count;
    record.flags.raise(SampleFlag::UsesPoints);
}

void CopyZoomWindow(SampleRecord& record, const DisplayRecord& zoom, bool redrawn) {
    Acq_SetZoomView(record, PlaceInZoomWindow(zoom, redrawn));
    record.zoomSamplesPerPoint = std::max(record.zoomSamplesPerPoint, 1.0f);
    record.zoomSamplesPerDiv = PointsPerDivision * record.zoomSamplesPerPoint;
    if (Math_SourceUsesDisplayRecord(zoom.source)) {
        // Points only, however many of the window's its geometry covers: no zoom samples follow the record, and a
        // reader sent there would read samples that were never written.
        FillPoints(record, zoom);
        record.flags.raise(SampleFlag::UsesPoints);
        return;
    }
    const int length = AcqRecordPoints;
    const auto work = AcqChannelWorkBuffers[ChannelOf(zoom.source)];
    Fill(record.samples.subspan(length),
         std::span<const Code>(redrawn ? work.subspan(length, length) : ReadoutOf(zoom)), record);
    record.count = record.recordLength = length;
    record.flags.raise(SampleFlag::ZoomFollows);
}

void PublishChannel(int channel, bool redescribed) {
    const DisplayRecord& source = AcqDisplayRecords[channel];
    const ChannelSettings& settings = AcqChannelState[channel];
    const bool redrawn = HasChannel(AcqWorkBufferMask, channel);
    SampleRecord& record = AcqSampleRecords[channel];

    std::scoped_lock lock(AcqSampleMutex);
    Acq_DescribeAcquisition(record, source);
    if (redrawn) {
        DescribeVertical(record, settings.scaleIndex, settings.finePercent, settings.position);
        record.timebaseIndex = static_cast<std::uint8_t>(Acq_SourceTimebaseIndex(source.source));
    }
    record.flags.set(SampleFlag::Refreshed, TakeChannel(AcqHeaderRefreshed, channel) || redescribed);
    CopyMainWindow(record, source, redrawn);
    if (IsZoomed()) CopyZoomWindow(record, AcqZoomDisplayRecords[channel], redrawn);
}

// The request is raised only when all records are written, since it sets the measurement thread loose on them.
Flags<Snapshot> PublishChannels() {
    Flags<Snapshot> request;
    // Every channel's record names its channel, acquired or not.
    for (int channel = 0; channel < MaxChannels; ++channel) {
        AcqSampleRecords[channel].source = ChannelSource(channel);
        AcqSampleRecords[channel].sourceKind = static_cast<std::uint8_t>(channel);
    }
    const unsigned channels = Acq_ChannelsWithData();
    // A record with nothing of it in the window is published as it stands: the channels after it, and the math, are
    // new all the same.
    for (int channel : ChannelsIn(channels)) {
        const bool redescribed = TakeChannel(AcqChannelRescale, channel);
        const bool acquired = HasChannel(AcqHeaderRefreshed, channel) ||
                              AcqSampleRecords[channel].sequence != AcqDisplayRecords[channel].updateCount;
        if (!redescribed && !acquired) {
            // Nothing new: a request to measure again is served with the records as they stand, and the channels
            // after this one wait for the next publish.
            if (!std::exchange(AcqRepublishRequest, false)) continue;
            request.raise(Snapshot::ChangedChannels);
            break;
        }
        PublishChannel(channel, redescribed);
        request.raise(redescribed ? Snapshot::AcquiredChannels : Snapshot::AllChannels);
    }
    // Without an analog channel to stop at, the digital channels are measured again all the same.
    if (!channels && std::exchange(AcqRepublishRequest, false)) request.raise(Snapshot::ChangedChannels);
    return request;
}

}  // namespace

RecordView Acq_MainView(const SampleRecord& record) {
    return {.start = record.viewStart,
            .span = record.viewSpan,
            .firstPoint = record.viewFirstPoint,
            .points = record.viewPoints,
            .samplesPerPoint = record.samplesPerPoint,
            .samplesPerDiv = record.samplesPerDiv};
}

RecordView Acq_ZoomView(const SampleRecord& record) {
    return {.start = record.zoomStart,
            .span = record.zoomSpan,
            .firstPoint = record.zoomFirstPoint,
            .points = record.zoomPoints,
            .samplesPerPoint = record.zoomSamplesPerPoint,
            .samplesPerDiv = record.zoomSamplesPerDiv};
}

void Acq_SetMainView(SampleRecord& record, const RecordView& view) {
    record.viewStart = view.start;
    record.viewSpan = view.span;
    record.viewFirstPoint = SaturateCast<std::int16_t>(view.firstPoint);
    record.viewPoints = SaturateCast<std::int16_t>(view.points);
    record.samplesPerPoint = view.samplesPerPoint;
    record.samplesPerDiv = view.samplesPerDiv;
}

void Acq_SetZoomView(SampleRecord& record, const RecordView& view) {
    record.zoomStart = view.start;
    record.zoomSpan = view.span;
    record.zoomFirstPoint = SaturateCast<std::int16_t>(view.firstPoint);
    record.zoomPoints = SaturateCast<std::int16_t>(view.points);
    record.zoomSamplesPerPoint = view.samplesPerPoint;
    record.zoomSamplesPerDiv = view.samplesPerDiv;
}

float Acq_RecordVoltsPerDiv(const SampleRecord& record) {
    if (record.flags.test(SampleFlag::OwnScale)) return record.voltsPerDiv;
    return Hw_ApplyProbeFactor(Hw_VoltsPerDivFine(record.vScaleIndex, 0), record.probeIndex);
}

// Also in the zoom window, where a record whose rate were left as the one before had it would be timed wrong.
void Acq_DescribeAcquisition(SampleRecord& record, const DisplayRecord& source) {
    // A channel's record is shown as its display flag says.
    record.shown = !IsChannel(source.source) || AcqChannelState[ChannelOf(source.source)].display;
    record.source = source.source;
    record.sourceKind = static_cast<std::uint8_t>(source.source);
    record.sourceBit = static_cast<std::uint16_t>(SourceBit(source.source));
    record.sequence = source.updateCount;
    record.acquisition = source.acquisition;
    record.flags = {};
    record.layoutCode = source.layoutCode;
    record.reserved = 0;
    record.windowState = AcqWindowState();
    record.timebaseIndex = static_cast<std::uint8_t>(source.timebaseIndex);
    record.rateIndex = static_cast<std::uint8_t>(source.rateIndex);
    record.sampleRate = source.sampleRate;
    record.probeIndex = static_cast<std::uint8_t>(source.probeIndex);
    record.unitIndex = static_cast<std::uint8_t>(source.unitIndex);
    DescribeVertical(record, source.scaleIndex, source.finePercent, source.position);
}

void Acq_FillSamples(std::span<Code> out, int position) {
    std::ranges::fill(out, static_cast<Code>(GroundCode(position)));
}

int Acq_SourceTimebaseIndex(TraceSource source) {
    if (IsChannel(source)) return Acq_ChannelTimebase(ChannelOf(source)).index;
    // Any other source keeps the time base it was taken at among its properties; math, which has none, its record's.
    std::int32_t index = 0;
    if (Chan_GetSourceProperty(source, Index(ReferenceProperty::TimebaseIndex), index)) return index;
    return AcqDisplayRecords[Index(source)].timebaseIndex;
}

namespace {

// The math record follows the channels it is computed from; the request goes up once everything is written.
void FinishPublish(Flags<Snapshot> request, void (*buildMathRecord)()) {
    if (MathSettings.shown && MathRequestWord.test(MathReqDisplayCopy | MathReqAdvanced)) {
        MathRequestWord.clear(MathReqDisplayCopy);
        buildMathRecord();
    }
    request.set(Snapshot::RestartStatistics, Meas_ResultHolder.flags.take(MeasStatFlag::RestartUpdate).any());
    std::scoped_lock lock(AcqSampleMutex);
    AcqSnapshotRequest.raise(request);
}

}  // namespace

void Acq_ProcessChannelRecords() {
    if (IsZoomed()) return Acq_PublishChannelRecordsZoom();
    La_CopyMeasurementSnapshot();
    AcqNewData = false;
    FinishPublish(PublishChannels(), Acq_BuildMathRecord);
}

void Acq_PublishChannelRecordsZoom() {
    La_CopyMeasurementSnapshotZoom();
    AcqNewData = false;
    FinishPublish(PublishChannels(), Acq_BuildMathRecordZoom);
}
