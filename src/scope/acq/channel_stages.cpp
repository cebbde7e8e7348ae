// The channel stages of records that have a sample for every display point.
#include "scope/acq/channel_stages.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <mutex>

#include "base/casts.h"
#include "scope/acq/engine_state.h"
#include "scope/acq/fetch.h"
#include "scope/acq/sample_ops.h"
#include "scope/acq/sample_record.h"
#include "scope/acq/segmented_state.h"
#include "scope/acq/stages.h"
#include "scope/hw/readout_transfer.h"
#include "scope/hw/sample_filters.h"

namespace {

constexpr int MaxAverageExponent = 8;

void NoteVerticalSettings(DisplayRecord& record, const ChannelSettings& settings) {
    record.scaleIndex = settings.scaleIndex;
    record.finePercent = settings.finePercent;
    record.voltsPerDiv = settings.voltsPerDiv;
    record.position = settings.position;
    record.probeIndex = settings.probeIndex;
    record.unitIndex = Index(settings.probeType);
    record.bandwidthLimit = settings.bandwidthLimit;
    record.invert = settings.invert != 0;
}

// A sin(x)/x record names its factor, which is never below 2 so that it cannot read as real time.
int InterpolationClassOf(const HorizontalRecord& plan, Interpolation interpolation) {
    if (plan.intRatio >= 1 || plan.ratio <= 0) return RealTimeClass;
    if (interpolation == Interpolation::EquivalentTime) return EquivalentTimeClass;
    return std::max(2, static_cast<int>(std::lround(1 / plan.ratio)));
}

void NoteHorizontalSettings(DisplayRecord& record, const HorizontalRecord& plan, const HorizontalSettings& timebase,
                            Interpolation interpolation) {
    record.layoutCode = AcqLayoutCode.load();
    record.recordLength = AcqRecordPoints;
    record.lengthIndex = Index(Acquire.recordLength);
    record.column = AcqCurrentStream();
    record.timebaseIndex = timebase.index;
    record.horizontalPosition = timebase.position;
    record.exactPosition = timebase.exactPosition;
    record.rateIndex = plan.rateIndex;
    record.sampleRate = plan.sampleRate;
    record.rateText = plan.rateText;
    record.freqText = plan.freqText;
    record.preDecimation = AcqWindowState() == DisplayMode::Split ? plan.preDecimation : AcqReadoutDecimation.factor;
    record.samplesPerPoint = plan.ratio;
    record.interpolationClass = InterpolationClassOf(plan, interpolation);
    const auto length = static_cast<float>(AcqRecordPoints);
    record.centredStart = static_cast<int>((length - plan.ratio * WindowPoints) / 2);
}

// A fresh record is shown as it was planned, whatever a redraw of the one before has left here.
void NotePlacement(DisplayRecord& record, const HorizontalRecord& plan) {
    record.timeRatio = 1;
    record.shownRatio = plan.ratio;
    record.wholeRatio = plan.intRatio;
    // Exactly the interpolator's ratio, which 1 / ratio in single precision may miss by a hair.
    record.expansion = plan.intRatio < 1
                           ? static_cast<float>(plan.interpNum) / static_cast<float>(std::max<int>(plan.interpDen, 1))
                           : 1;
    record.window = PlannedGeometry(plan);
}

// Both records of the channel say with which settings they are now taken, and hold data. The zoom record follows the
// main window's position, whatever window the channel's own timebase is that of.
void WriteRecordHeaders(int channel, const HorizontalRecord& plan) {
    for (DisplayRecord* record : {&AcqDisplayRecords[channel], &AcqZoomDisplayRecords[channel]}) {
        Acq_NoteRecordSettings(*record, channel, plan);
        record->flags.raise(RecordFlag::HoldsData);
    }
    AcqZoomDisplayRecords[channel].exactPosition = AcqMainTimebase.exactPosition;
}

// An interpolating stage fills the window with display points, whatever the plan's samples a point: one a point.
void RefreshInterpolatedHeader(int channel, const HorizontalRecord& plan) {
    if (!TakeChannel(AcqHeaderRefreshPending, channel)) return;
    WriteRecordHeaders(channel, plan);
    Acq_NoteHeaderRefreshed(channel, 1);
}

// A record with a sample for every point has no grid of interpolated points; its trigger lies where the fetch found
// it, which an average of records does not keep.
void ForgetInterpolation(DisplayRecord& record, int triggerFraction) {
    record.triggerFraction = triggerFraction;
    record.grid = {};
    record.pointShift = 0;
}

void WidenMainReadout(int channel, int triggerFraction) {
    DisplayRecord& record = AcqDisplayRecords[channel];
    Acq_WidenSamplesNeon(ReadoutOf(record), AcqMainStream.samples(channel));
    ForgetInterpolation(record, triggerFraction);
}

}  // namespace

void Acq_NoteRecordSettings(DisplayRecord& record, int channel, const HorizontalRecord& plan) {
    record.updateCount = 0;
    record.flags = RecordOfChannel(channel);
    NoteVerticalSettings(record, AcqChannelState[channel]);
    NoteHorizontalSettings(record, plan, Acq_ChannelTimebase(channel),
                           AcqChannelAcqSettings[AcqWindowState() == DisplayMode::Split ? channel : 0].interpolation);
}

void Acq_NoteHeaderRefreshed(int channel, float samplesPerPoint) {
    AcqHeaderRefreshed |= ChannelBit(channel);
    // The published record takes the new horizontal scale at once; the next publish describes the rest.
    std::scoped_lock lock(AcqSampleMutex);
    AcqSampleRecords[channel].samplesPerDiv = PointsPerDivision * samplesPerPoint;
}

WindowGeometry PlannedGeometry(const HorizontalRecord& plan) {
    WindowGeometry geometry{.firstSample = static_cast<std::int32_t>(plan.firstSample),
                            .lastSample = static_cast<std::int32_t>(plan.lastSample),
                            .stepWhole = static_cast<std::int32_t>(plan.stepWhole),
                            .stepSixteenths = static_cast<std::int32_t>(plan.stepSixteenths),
                            .firstPixel = plan.firstPixel,
                            .lastPixel = plan.lastPixel};
    // An interpolated window is drawn from its display points.
    if (plan.intRatio < 1 && geometry.lastSample >= WindowPoints) {
        geometry.firstSample = 0;
        geometry.lastSample = WindowPoints - 1;
    }
    return geometry;
}

int Acq_RollWindowStart(int length, float samplesPerPoint) {
    return static_cast<int>(static_cast<float>(length) - samplesPerPoint * WindowPoints);
}

void Acq_RefreshRecordHeader(int channel, const HorizontalRecord& plan) {
    if (!TakeChannel(AcqHeaderRefreshPending, channel)) return;
    WriteRecordHeaders(channel, plan);
    Acq_NoteHeaderRefreshed(channel, plan.ratio);
}

void Acq_CountRecord(int channel, const HorizontalRecord& plan, HeaderScale scale) {
    if (scale == HeaderScale::DisplayPoints) {
        RefreshInterpolatedHeader(channel, plan);
    } else {
        Acq_RefreshRecordHeader(channel, plan);
    }
    DisplayRecord& record = AcqDisplayRecords[channel];
    DisplayRecord& zoom = AcqZoomDisplayRecords[channel];
    NotePlacement(record, plan);
    if (IsZoomed()) NotePlacement(zoom, AcqZoomHorizontal);

    const std::int64_t centreOffset = AcqMainTimebase.roll ? 0 : Acq_RecordCentreOffset(channel);
    record.triggerSample = SaturateCast<int>(AcqRecordPoints / 2 - 1 - centreOffset / record.preDecimation);
    record.updateCount = record.updateCount == std::numeric_limits<int>::max() ? 1 : record.updateCount + 1;
    zoom.updateCount = record.updateCount;
    record.acquisition = zoom.acquisition = ++AcqTakenRecords[channel];
    AcqChannelRedisplay &= ~AllRedisplaysOf(ChannelBit(channel));
    AcqWorkBufferMask &= ~ChannelBit(channel);
    AcqRecordsDelivered |= ChannelBit(channel);
    if (!AcqMainTimebase.roll) AcqNewDisplayData |= StageBitsOf(ChannelBit(channel));
}

int Acq_AverageExponent(int channel) {
    return std::clamp<int>(AcqChannelAcqSettings[channel].averageIndex, 0, MaxAverageExponent);
}

void Acq_AverageMainRecord(int channel) {
    const DisplayRecord& record = AcqDisplayRecords[channel];
    Acq_AverageSamples(record.flags.test(RecordFlag::HoldsData), ReadoutOf(record), AcqRecordAccumulators[channel],
                       Acq_AverageExponent(channel));
}

void Acq_AverageZoomRecord(int channel) {
    Acq_AverageSamples((AcqAverageStarted & StageBitsOf(ChannelBit(channel))) != 0,
                       ReadoutOf(AcqZoomDisplayRecords[channel]),
                       AcqRecordAccumulators[channel].subspan(AcqRecordPoints), Acq_AverageExponent(channel));
    AcqAverageStarted |= StageBitsOf(ChannelBit(channel));
}

void Acq_FilterOffsetClamp(std::span<Code> samples, float coefficient, int ground) {
    Acq_OffsetClampSamples(Hw_HighPassZeroPhase(samples, coefficient), ground);
}

void Acq_FilterBandOffsetClamp(std::span<Code> samples, BandPassCoefs coefficients, int ground) {
    Acq_OffsetClampSamples(Hw_BandPassZeroPhase(samples, coefficients), ground);
}

void Acq_FilterChannelPoints(int channel, std::span<Code> samples, float sampleRate, int ground) {
    const ChannelFilter filter = AcqDisplayFilter[channel];
    if (!filter.enabled || !(sampleRate > 0)) return;
    const auto normalised = [sampleRate](double hertz) { return static_cast<float>(hertz) / sampleRate; };
    FilterCoefficients& coefs = AcqFilterCoefs[static_cast<std::size_t>(channel)];
    switch (filter.type) {
    case FilterType::LowPass:
        coefs = {.first = Hw_FilterCoefFromFreq(normalised(filter.upperFreq))};
        // The record's ends are continued by their point reflection, which may leave the code range: clamped too.
        Acq_OffsetClampSamples(Hw_LowPassZeroPhase(samples, coefs.first), 0);
        break;
    case FilterType::HighPass:
        coefs = {.first = Hw_HighPassCoefFromFreq(normalised(filter.lowerFreq))};
        Acq_FilterOffsetClamp(samples, coefs.first, ground);
        break;
    case FilterType::BandPass: {
        const BandPassCoefs band = Hw_BandPassCoefs(normalised((filter.upperFreq + filter.lowerFreq) / 2),
                                                    normalised(filter.upperFreq - filter.lowerFreq));
        coefs = {.first = band.bandwidth, .second = band.centre};
        Acq_FilterBandOffsetClamp(samples, {.bandwidth = coefs.first, .centre = coefs.second}, ground);
        break;
    }
    case FilterType::BandReject: break;
    }
}

void Acq_ApplyDisplayFilters(unsigned channels, const std::array<std::span<Code>, MaxChannels>& points) {
    for (int channel : ChannelsIn(channels)) {
        if (points[channel].empty()) continue;
        const DisplayRecord& record = AcqDisplayRecords[channel];
        const float rate = record.sampleRate / static_cast<float>(std::max<int>(record.readout.step, 1));
        Acq_FilterChannelPoints(channel, points[channel], rate, GroundCode(record.position));
    }
}

StageCount Acq_ChannelStage(int channel, const HorizontalRecord& plan) {
    // Nothing changes the samples before they are drawn, so the bytes are drawn as they are, and widened only for a
    // reader. A zoom readout shares the memory of the main one.
    if (IsZoomed()) {
        WidenMainReadout(channel, AcqTriggerFraction);
    } else {
        DisplayRecord& record = AcqDisplayRecords[channel];
        const std::size_t length = std::min<std::size_t>(AcqRecordPoints, record.samples.size());
        Hw_OweWidening(AcqMainStream, channel, record.samples.first(length));
        ForgetInterpolation(record, AcqTriggerFraction);
    }
    Acq_CountRecord(channel, plan);
    const auto triggerPosition = SaturateCast<std::int32_t>(Acq_RecordCentreOffset(channel));
    Hw_ComputeTrigOffset(AcqDisplayRecords[channel].triggerSample, triggerPosition, RecordKind::Analog);
    return StageUpdated;
}

StageCount Acq_ChannelStageAveraged(int channel, const HorizontalRecord& plan) {
    WidenMainReadout(channel, 0);
    Acq_AverageMainRecord(channel);
    Acq_CountRecord(channel, plan);
    return StageUpdated;
}

StageCount Acq_ChannelStageFiltered(int channel, const HorizontalRecord& plan) {
    WidenMainReadout(channel, AcqTriggerFraction);
    const float rate = plan.sampleRate / static_cast<float>(AcqReadoutDecimation.factor);
    Acq_FilterChannelPoints(channel, ReadoutOf(AcqDisplayRecords[channel]), rate,
                            GroundCode(AcqChannelState[channel].position));
    if (IsAveraging()) Acq_AverageMainRecord(channel);
    Acq_CountRecord(channel, plan);
    return StageUpdated;
}

StageCount Acq_ZoomChannelStage(int channel, const HorizontalRecord&) {
    Acq_WidenSamplesNeon(ReadoutOf(AcqZoomDisplayRecords[channel]), AcqZoomStream.samples(channel));
    return StageUpdated;
}

StageCount Acq_ZoomChannelStageAveraged(int channel, const HorizontalRecord& plan) {
    Acq_ZoomChannelStage(channel, plan);
    // Only the average type averages, and a stored segment is shown as it was taken, as in the main window.
    if (IsAveraging() && !AcqSegState.viewFlag) Acq_AverageZoomRecord(channel);
    return StageUpdated;
}
