// What a horizontal position means for the hardware: the samples before and after the trigger, where the readout
// starts, and how far each channel is delayed to take out its skew.
#include <algorithm>

#include "base/casts.h"
#include "scope/acq/requests.h"
#include "scope/core/model.h"
#include "scope/display/display_settings.h"
#include "scope/horizontal/position.h"
#include "scope/hw/acq_images.h"
#include "scope/hw/fpga_setup.h"
#include "scope/seams/la_hooks.h"
#include "scope/trigger/trigger_settings.h"

namespace {

// Skews and latencies are in units of 10 ps, the converter's samples and the delay registers in ns. At the top rate
// two converters interleave, so a sample is half a nanosecond there and both converters of the pair are delayed.
constexpr int SkewUnitsPerSample = 100;
constexpr int SkewUnitsPerInterleavedSample = 50;
constexpr int InterleavedRateIndex = 0;
constexpr std::array<int, MaxChannels> PathDelay{0, -5, -3, 16};
constexpr int SampledTriggerLatency = 8300;
constexpr int DirectTriggerLatency = 6700;

constexpr int MinDelay = -1024;
constexpr int MaxDelay = 1023;
constexpr int MinSamplesEitherSide = 4;

// Notes the channel's skew against the trigger source, and the trigger's latency, in its record. Returns the skew with
// the user's deskew.
int Hor_GetChannelSkew(int channel, TriggerSource trigger) {
    HorizontalRecord& record = HorizontalRecords[channel];
    const int source = ChannelOf(trigger);
    const int latency = source > Sys_AnalogChannelCount ? DirectTriggerLatency : SampledTriggerLatency;
    record.skew = static_cast<std::int16_t>(IsChannel(trigger) ? PathDelay[channel] - PathDelay[source] : 0);
    record.triggerBase = static_cast<std::uint16_t>(latency + FpgaRevisionCorrection);
    return record.skew + Channels[channel].deskew;
}

std::int32_t SamplesOf(std::int32_t position, float ratio, int preDecimation) {
    return SaturateCast<std::int32_t>(static_cast<float>(std::int64_t{position} * (ratio < 1 ? 1 : preDecimation)) *
                                      ratio);
}

bool Interleaved(const HorizontalRecord& record) { return record.rateIndex == InterleavedRateIndex; }

// The skew in whole samples of the record's rate. Interleaved, the delay registers count pairs of samples, so an odd
// count goes one further from zero.
std::int32_t CoarseOffsetOf(int skew, const HorizontalRecord& record) {
    if (!Interleaved(record)) return skew / SkewUnitsPerSample;
    const std::int32_t samples = skew / SkewUnitsPerInterleavedSample;
    if (samples % 2 == 0) return samples;
    return samples < 0 ? samples - 1 : samples + 1;
}

int SkewUnitsPerSampleOf(const HorizontalRecord& record) {
    return Interleaved(record) ? SkewUnitsPerInterleavedSample : SkewUnitsPerSample;
}

// The hardware delays a channel by whole samples, in pairs while interleaved. The rest of the skew moves the
// interpolated points, and so does all of it for the channel in which the trigger point is searched.
void SetInterpolatedOffsets(int channel, const HorizontalSettings& window, TriggerSource trigger, bool triggersItself) {
    const int skew = Hor_GetChannelSkew(channel, trigger);
    HorizontalRecord& record = HorizontalRecords[channel];
    record.coarseOffset = triggersItself ? 0 : CoarseOffsetOf(skew, record);
    const int rest = skew - record.coarseOffset * SkewUnitsPerSampleOf(record);
    record.readOffset =
        static_cast<std::int32_t>(rest / NanosecondsPerDivision(window.index));  // 10 ps a point at 1 ns/div
}

// The samples that a record takes before and after the trigger, for a position of `samples` from the middle of its
// planned depth.
void SetTriggerWindow(HorizontalRecord& record, std::int64_t samples) {
    const std::int64_t halfRecord = AcqCtrlImages.plannedDepth / 2;
    record.trigWindowA = SaturateCast<std::int32_t>(samples - halfRecord);
    record.trigWindowB = SaturateCast<std::int32_t>(-halfRecord - samples);
}

// The channel's trigger window under the main window: its position, at the main record's samples per point.
void Hor_ChannelTriggerWindow(int channel) {
    SetTriggerWindow(HorizontalRecords[channel],
                     SamplesOf(MainTimebase.position, MainHorizontal.ratio, MainHorizontal.preDecimation));
}

// The trigger window of a channel that keeps a record of its own: its window's position, at its record's samples per
// point.
void Hor_OwnTriggerWindow(int channel, const HorizontalSettings& window) {
    HorizontalRecord& record = HorizontalRecords[channel];
    SetTriggerWindow(record, SamplesOf(window.position, record.ratio, record.preDecimation));
}

// Places the channel's planned record about the trigger of `trigger`, by the position of `window`. The caller sets its
// trigger window.
void PlaceChannel(int channel, const HorizontalSettings& window, TriggerSource trigger, bool triggersItself) {
    HorizontalRecord& record = HorizontalRecords[channel];
    const std::int32_t position = window.position;
    const std::int64_t samples = SamplesOf(position, record.ratio, record.preDecimation);
    const std::int64_t halfRecord = AcqCtrlImages.plannedDepth / 2;
    if (record.ratio < 1) {
        SetInterpolatedOffsets(channel, window, trigger, triggersItself);
        record.readStart = position;
        record.readOffset += position;
    } else {
        record.coarseOffset = CoarseOffsetOf(Hor_GetChannelSkew(channel, trigger), record);
        record.readStart = static_cast<std::int32_t>(samples);
        record.readOffset = SaturateCast<std::int32_t>(record.coarseOffset + samples + 1 - halfRecord);
    }
    Acq_RequestTimebase(ForChannel(TimebaseChange::Position, channel));
}

// Every channel takes the main window's plan and position: in the main window, and under alternate triggering, where
// each channel keeps its copy as a record of its own.
void ApplyToChannel(int channel, bool triggersItself) {
    HorizontalRecords[channel] = MainHorizontal;
    PlaceChannel(channel, MainTimebase, Trigger.source, triggersItself);
}

// Each shown channel is delayed by its coarse offset, in ns; interleaved, its partner converter by the same.
void Hor_WriteChannelDelays() {
    for (int channel = 0; channel < Sys_AnalogChannelCount; ++channel) {
        if (!Channels[channel].display) continue;
        const HorizontalRecord& record = HorizontalRecords[channel];
        const bool interleaved = Interleaved(record);
        const int delay = std::clamp(-record.coarseOffset / (interleaved ? 2 : 1), MinDelay, MaxDelay);
        Hw_SetChannelDelayImage(channel, delay);
        if (interleaved) Hw_SetChannelDelayImage(channel ^ 1, delay);
    }
}

// The trigger's latency, in whole samples before it.
void Hor_WriteTriggerBase(const HorizontalRecord& record) {
    Hw_SetDelayOffsetImage(record.triggerBase / -SkewUnitsPerSample);
}

void Hor_ClearDelayMode() { Hw_ClearImageB9(); }

void WriteTriggerOffsets(TriggerOffsets offsets, const HorizontalRecord& record) {
    Hor_WriteChannelDelays();
    Hw_SetTrigOffsetImageA(offsets.before);
    Hw_SetTrigOffsetImageB(offsets.after);
    Hor_ClearDelayMode();
    Hor_WriteTriggerBase(record);
}

// One capture serves every shown channel, so it takes as many samples after the trigger as the channel that needs the
// most; with no channel shown, the main window's as they are.
void Hor_WriteTriggerOffsets() {
    const HorizontalRecord* widest = nullptr;
    for (int channel = 0; channel < Sys_AnalogChannelCount; ++channel) {
        const HorizontalRecord& record = HorizontalRecords[channel];
        if (Channels[channel].display && (!widest || record.trigWindowB < widest->trigWindowB)) widest = &record;
    }
    WriteTriggerOffsets(
        widest ? Hor_TriggerOffsets(*widest) : TriggerOffsets{MainHorizontal.trigWindowA, MainHorizontal.trigWindowB},
        MainHorizontal);
}

// The channel whose record is placed last, after which the common offsets are written.
int LastShownChannel() {
    for (int channel = Sys_AnalogChannelCount - 1; channel > 0; --channel) {
        if (Channels[channel].display) return channel;
    }
    return 0;
}

bool IsTriggerSource(int channel) { return Trigger.source == TriggerSourceOf(channel); }

void ApplyMain() {
    for (int channel = 0; channel < Sys_AnalogChannelCount; ++channel) {
        ApplyToChannel(channel, IsTriggerSource(channel));
        Hor_ChannelTriggerWindow(channel);
    }
    Hor_WriteTriggerOffsets();
}

void ApplyZoom() {
    const bool interpolated = ZoomHorizontal.ratio < 1;
    ZoomHorizontal.readStart = interpolated ? ZoomTimebase.position
                                            : SamplesOf(ZoomTimebase.position, ZoomHorizontal.ratio,
                                                        AcqCtrlImages.plannedZoomDecimation.factor);
    for (int channel = 0; channel < Sys_AnalogChannelCount; ++channel) {
        if (interpolated) {
            SetInterpolatedOffsets(channel, ZoomTimebase, Trigger.source, IsTriggerSource(channel));
        } else {
            HorizontalRecords[channel].coarseOffset =
                CoarseOffsetOf(Hor_GetChannelSkew(channel, Trigger.source), HorizontalRecords[channel]);
            HorizontalRecords[channel].readOffset = ZoomHorizontal.readStart;
        }
    }
    Acq_RequestTimebase(TimebaseChange::ZoomPosition);
    Hor_WriteChannelDelays();
}

}  // namespace

TriggerOffsets Hor_TriggerOffsets(const HorizontalRecord& record) {
    const std::int32_t after = std::min(record.trigWindowB, -MinSamplesEitherSide);
    const std::int64_t before = std::int64_t{record.trigWindowA} + after - record.trigWindowB;
    return {SaturateCast<std::int32_t>(std::min<std::int64_t>(before, -MinSamplesEitherSide)), after};
}

void Hor_ApplyPosition(DisplayMode kind, int channel) {
    if (kind == DisplayMode::Zoom) {
        ApplyZoom();
    } else if (kind != DisplayMode::Split) {
        ApplyMain();
    } else if (Disp_IsSplitLayout()) {
        // Each window has its own plan, position and trigger, and the acquisition takes them in turn.
        PlaceChannel(channel, WindowTimebases[channel], TriggerChannelRecords[channel].source, true);
        Hor_OwnTriggerWindow(channel, WindowTimebases[channel]);
        const HorizontalRecord& record = HorizontalRecords[channel];
        WriteTriggerOffsets(Hor_TriggerOffsets(record), record);
    } else if (Trigger.alternate) {
        // Only this channel's record is placed: the others keep their coarse offsets, which the delays written after
        // the last shown channel need, or every channel but that one would lose its deskew.
        ApplyToChannel(channel, true);
        Hor_OwnTriggerWindow(channel, MainTimebase);
        if (channel == LastShownChannel()) Hor_WriteTriggerOffsets();
    }
}

void Hor_ApplyShownPositions() {
    if (Trigger.alternate || Disp_IsSplitLayout()) {
        for (int channel = 0; channel < Sys_AnalogChannelCount; ++channel) {
            if (Channels[channel].display) Hor_ApplyPosition(DisplayMode::Split, channel);
        }
        return;
    }
    Hor_ApplyPosition(DisplayMode::Normal);
    if (DisplayModeState == DisplayMode::Zoom) Hor_ApplyPosition(DisplayMode::Zoom);
}
