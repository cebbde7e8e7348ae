// The channel stages of timebases that have fewer samples than display points.
#include <algorithm>

#include "base/casts.h"
#include "scope/acq/channel_stages.h"
#include "scope/acq/engine_state.h"
#include "scope/acq/fetch.h"
#include "scope/acq/placement.h"
#include "scope/acq/sample_ops.h"
#include "scope/acq/stages.h"
#include "scope/hw/readout.h"
#include "scope/hw/trigger_point.h"

namespace {

std::array<std::array<std::uint16_t, WindowPoints>, MaxChannels> AcqPointAccumulators;

// Where a window wants to be, and where its readout is.
struct WindowAim {
    const HorizontalRecord& plan;
    std::int64_t position;      // display points from the trigger to the middle of the window
    std::int64_t centreOffset;  // samples from the trigger to the middle of the readout
};

// The board triggers on a whole sample; the trace stands still only when the crossing itself is put in its place.
void RefineTriggerPoint(int channel, std::span<const Code> samples, Code fill, const InterpolationGrid& grid,
                        int shift) {
    TriggerPoint& point = AcqTriggerRefinement;
    point.level = AcqCtrlImages.triggerCode[channel];
    point.fill = fill;
    point.samples = samples;
    point.points = grid.num;
    point.step = grid.den;
    point.expected = static_cast<int>(samples.size()) / 2 - 1;
    point.shift = shift;
    point.direction = AcqCtrlImages.triggerDirection[channel];
    Hw_InterpolateTriggerPoint(point);
}

// Per channel, where a window that reaches past an end of the record is padded.
std::array<std::array<Code, InterpScratchSamples>, MaxChannels> AcqInterpScratch;

// The code of the channel's zero level, which stands for the samples beyond either end of the record.
Code ZeroLevelFill(int channel) {
    return SaturateCast<Code>(std::clamp(GroundCode(AcqChannelState[channel].position), 0, MaxCode));
}

// The channel's new samples, copied from the readout into the record's raw buffer and widened into its samples.
std::span<const Code> TakeReadout(int channel, DisplayRecord& record, const ReadoutBuffer& readout) {
    const int copied = Hw_CopyStreamBuffer(readout, channel, record.raw);
    const auto samples = ReadoutOf(record);
    Acq_WidenSamplesNeon(samples, std::span<const std::uint8_t>(record.raw).first(copied));
    return samples;
}

bool InterpolateWindow(int channel, DisplayRecord& record, const ReadoutBuffer& readout, const WindowAim& aim) {
    const Code fill = ZeroLevelFill(channel);
    const auto samples = TakeReadout(channel, record, readout);

    InterpolationGrid grid{.num = std::max<int>(1, aim.plan.interpNum), .den = std::max<int>(1, aim.plan.interpDen)};
    const int centrePoints = SaturateCast<int>(aim.centreOffset * grid.num / grid.den);
    if (AcqTriggerRefinement.state.test(TriggerPointState::NewFitWanted))
        RefineTriggerPoint(channel, samples, fill, grid, centrePoints);
    const TriggerPoint& trigger = AcqTriggerRefinement;
    const int shift =
        SaturateCast<int>(aim.position + (trigger.found() ? trigger.position : -std::int64_t{centrePoints}));
    if (trigger.found()) Acq_SetTriggerFraction(SaturateCast<std::uint16_t>(trigger.fraction));
    const int fraction = AcqTriggerFraction;

    if (!Acq_InterpolateWindow(samples, AcqInterpScratch[channel], fill, shift, fraction, grid, record.points))
        return false;
    record.grid = record.shownGrid = grid;
    record.pointShift = record.shownShift = shift;
    record.triggerFraction = fraction;
    return true;
}

bool InterpolateMainWindow(int channel, const HorizontalRecord& plan) {
    return InterpolateWindow(channel, AcqDisplayRecords[channel], AcqMainStream,
                             {plan, plan.readOffset, Acq_RecordCentreOffset(channel)});
}

void AveragePoints(int channel, DisplayRecord& record, bool seeded) {
    const auto points = std::span(record.points).first(WindowPoints);
    Acq_OffsetClampSamples(points, 0);
    Acq_AverageSamples(seeded, points, AcqPointAccumulators[channel], Acq_AverageExponent(channel));
}

}  // namespace

StageCount Acq_InterpolateChannel(int channel, const HorizontalRecord& plan) {
    if (!InterpolateMainWindow(channel, plan)) return StageUnchanged;
    Acq_CountRecord(channel, plan, HeaderScale::DisplayPoints);
    return StageUpdated;
}

StageCount Acq_InterpolateChannelAveraged(int channel, const HorizontalRecord& plan) {
    if (!InterpolateMainWindow(channel, plan)) return StageUnchanged;
    DisplayRecord& record = AcqDisplayRecords[channel];
    AveragePoints(channel, record, record.flags.test(RecordFlag::HoldsData));
    Acq_AverageMainRecord(channel);
    Acq_CountRecord(channel, plan, HeaderScale::DisplayPoints);
    return StageUpdated;
}

StageCount Acq_InterpolateZoomChannel(int channel, const HorizontalRecord& plan) {
    // While the zoom window interpolates, the channel's read offset is what its deskew has of less than a nanosecond.
    const std::int64_t position = std::int64_t{AcqZoomTimebase.position} + plan.readOffset;
    const bool filled =
        InterpolateWindow(channel, AcqZoomDisplayRecords[channel], AcqZoomStream,
                          {AcqZoomHorizontal, position, Acq_RecordCentreOffset(channel) + Acq_ZoomReadoutOffset()});
    return filled ? StageUpdated : StageUnchanged;
}

StageCount Acq_InterpolateZoomChannelAveraged(int channel, const HorizontalRecord& plan) {
    if (!Acq_InterpolateZoomChannel(channel, plan)) return StageUnchanged;
    AveragePoints(channel, AcqZoomDisplayRecords[channel], (AcqAverageStarted & StageBitsOf(ChannelBit(channel))) != 0);
    Acq_AverageZoomRecord(channel);
    return StageUpdated;
}
