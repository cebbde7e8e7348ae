// The steps of the settings pass that program the front end, the trigger and the display controller.
#include <algorithm>

#include "platform/clock.h"
#include "scope/acq/engine.h"
#include "scope/acq/engine_state.h"
#include "scope/acq/pass_steps.h"
#include "scope/acq/ref_stages.h"
#include "scope/calibration/calibration.h"
#include "scope/calibration/service_adjust.h"
#include "scope/calibration/temp_comp.h"
#include "scope/core/system_settings.h"
#include "scope/display/display_menus.h"
#include "scope/display/display_settings.h"
#include "scope/horizontal/horizontal_settings.h"
#include "scope/horizontal/run_state.h"
#include "scope/hw/display_images.h"
#include "scope/hw/front_end.h"
#include "scope/hw/temperature.h"
#include "scope/hw/trigger_registers.h"
#include "scope/hw/wave_window.h"
#include "scope/hw/wfrm_devices.h"
#include "scope/math/math_request.h"
#include "scope/seams/la_hooks.h"
#include "scope/search/segment_settings.h"
#include "scope/trigger/trigger.h"

namespace {

namespace display = platform::display;

constexpr auto FrontEndSettleTime = 20ms;
constexpr auto ChannelClearSettleTime = 1ms;  // the display controller empties one channel's picture in this time

// The mask of the channels that have this change.
unsigned Changed(Flags<FrontEndChange> changes, FrontEndChange change) {
    return changes.bits() / static_cast<unsigned>(change) & Acq_FittedChannels();
}

void SwitchChannelOff(int channel) {
    // A stopped record comes back when its channel is switched on again.
    const bool stopped = HasChannel(Acq_StoppedChannels(), channel);
    if (!stopped) AcqDisplayRecords[channel].updateCount = 0;
    Acq_ClearChannelDisplay(channel);
}

// The display controller draws the channels that are on; one switched off loses its picture.
void SwitchChannels(unsigned switched) {
    DispCtrlRegs.write(display::ChannelEnable, ChannelEnableBits);
    for (int channel : ChannelsIn(switched & ~Acq_ShownChannels())) SwitchChannelOff(channel);
}

// After any channel is switched: the capture takes the channels that are on, each with its offset and its devices.
void ApplyAcquisitionChannels() {
    Fpga_WriteAcqMode();
    Hw_SetImageSlot17(Acq_ShownChannels());
    Hw_WriteImageSlot17();
    for (int channel : ChannelsIn(Acq_FittedChannels())) {
        Trig_SendIoCtrl(IoCtrlWord);
        if (!HasChannel(Acq_ShownChannels(), channel)) continue;
        Hw_ApplyOffsetDacFine(channel);
        Hw_OpenWfrmSource(ChannelSource(channel));
    }
}

// The capture's status image follows the segmented-memory setting.
void FollowSegmentedSetting() { AcqCtrlImages.statusImage.set(AcqStatusImage::Segmented, SegmentStatSettings.on != 0); }

void ApplyGain(int channel) {
    Hw_WriteDvga(FrontEndImages[channel], channel);
    Hw_SetChannelDisplayGain(channel, AcqChannelState[channel].scaleIndex, AcqChannelState[channel].finePercent);
    AcqCtrlImages.statusImage.raise(AcqStatusImage::GainChanged);
    AcqGainChangeMask |= ChannelBit(channel);
}

// The probe changes only what the samples mean, so it holds for the stored record too.
void ApplyProbe(int channel) {
    for (DisplayRecord* record : {&AcqDisplayRecords[channel], &AcqZoomDisplayRecords[channel]}) {
        record->probeIndex = AcqChannelState[channel].probeIndex;
        record->unitIndex = static_cast<int>(AcqChannelState[channel].probeType);
    }
    AcqChannelRescale |= ChannelBit(channel);
    // So does the math made of a stopped record, which no new one replaces; a running one is worked out afresh.
    if (MathSettings.shown && Hor_IsStopped()) {
        Math_PostUpdate(MathUpdate::FftRestart);
        Math_PostUpdate(MathUpdate::DisplayCopy);
    }
}

void ApplyInversion() {
    Hw_WriteInvertMask();
    for (int channel : ChannelsIn(Acq_FittedChannels())) Hw_SetChannelDisplayOffset(channel, 0);
    AcqRereadRequest.raise(Reread::Offsets);
}

// Ground coupling has no relay: the display controller draws the flat line, at the level that the coupling or a moved
// position has left. Another coupling switches the line off.
void WriteGroundLevel(int channel, bool moved) {
    const ChannelSettings& settings = AcqChannelState[channel];
    if (settings.coupling != Coupling::Ground) {
        DispCtrlRegs.write(display::GroundLevel(channel), 0);
        return;
    }
    if (!moved) return;
    AcqDisplayRecords[channel].flags.raise(RecordFlag::Untriggered | RecordFlag::HoldsData);
    const int level = std::clamp(GroundCode(settings.position), 0, MaxCode);
    DispCtrlRegs.write(display::GroundLevel(channel), display::GroundLevelOn | level);
}

void ApplyPersistence(int choice) {
    Hw_SetDisplayCtrlBit(TraceSource::Ch1, DisplayCtrlField::Infinite, choice == PersistenceInfinite);
    Hw_SetDisplayCtrlBit(TraceSource::Ch1, DisplayCtrlField::Off, choice == PersistenceOff);
    if (choice < PersistenceTimeChoices) {
        Hw_SetDisplayCtrlBit(TraceSource::Ch1, DisplayCtrlField::Decay, Hw_PersistenceDecayCode(choice));
    }
    Hw_ApplyDisplayCtrl(TraceSource::Ch1);
}

}  // namespace

void Acq_ClearChannelDisplays() {
    for (int channel = 0; channel < MaxChannels; ++channel) {
        Hw_ClearWfrmSource(ChannelSource(channel));
        platform::Sleep(ChannelClearSettleTime);
    }
}

void Acq_ApplyFrontEnd() {
    const Flags<FrontEndChange> changes = AcqFrontEndPending.take();
    AcqFrontEndChangeTime = platform::NowSeconds();
    FollowSegmentedSetting();
    const unsigned touched = Changed(changes, FrontEndChange::Touched);
    const unsigned gains = Changed(changes, FrontEndChange::Gain);
    const unsigned offsets = Changed(changes, FrontEndChange::Offset);

    Acq_RestartRecords(touched);
    for (int channel : ChannelsIn(touched)) {
        AcqChannelState[channel] = Channels[channel];
        Trig_SendIoCtrl(IoCtrlWord);
    }
    const unsigned switched = Changed(changes, FrontEndChange::OnOff);
    if (switched) SwitchChannels(switched);

    // The offset depends on the fine scale, which is part of the gain. The gain devices are written again as a set.
    for (int channel : ChannelsIn(gains)) ApplyGain(channel);
    if (gains) {
        for (int channel : ChannelsIn(Acq_FittedChannels())) Hw_WriteDvga(FrontEndImages[channel], channel);
    }
    for (int channel : ChannelsIn(offsets & Acq_ShownChannels())) Hw_ApplyOffsetDacFine(channel);
    for (int channel : ChannelsIn(Changed(changes, FrontEndChange::Probe))) ApplyProbe(channel);
    if (Changed(changes, FrontEndChange::Invert)) ApplyInversion();
    if (changes.test(FrontEndChange::Shared)) {
        for (int channel : ChannelsIn(Acq_FittedChannels())) {
            Hw_ApplyAdcTrims(channel);
            Hw_SendSecondFrontEndValue(channel);
        }
    }
    const unsigned moved = Changed(changes, FrontEndChange::Relays) | offsets;
    for (int channel : ChannelsIn(Acq_FittedChannels())) WriteGroundLevel(channel, HasChannel(moved, channel));
    if (switched) ApplyAcquisitionChannels();

    // The channels share the window, and so are drawn again together, and published again. The average starts again
    // from the new scale, except in the XY figure; a stopped window keeps its record.
    AcqChannelRedisplay |= RedisplayFor(Redisplay::Main, gains | offsets);
    AcqChannelRescale |= gains | offsets;
    if (AcqChannelRedisplay & RedisplayFor(Redisplay::Main)) {
        AcqChannelRedisplay |= RedisplayFor(Redisplay::Main);
        AcqChannelRescale |= AllChannelsMask;
        const unsigned stoppedWindows = IsAlternating() ? Acq_StoppedChannels() : 0;
        if (Acquire.mode == AcquireMode::Average && DisplayModeState != DisplayMode::Xy)
            Acq_RestartRecords(AllChannelsMask & ~stoppedWindows);
    }
    platform::Sleep(FrontEndSettleTime);
}

void Acq_ApplyTempCompensation() {
    for (int channel : ChannelsIn(Acq_FittedChannels())) Hw_ApplyOffsetDac(channel);
    Cal_TcShortenWindow();
    if (Hw_WarmupWeight() <= 0) TempCompOffFlags.raise(TempCompOff::WarmedUp);
}

void Acq_WriteTriggerRegisters() {
    Flags<TriggerChange> changes = AcqTriggerRequest.take();
    FollowSegmentedSetting();
    AcqTriggerSource = Trigger.source;
    const unsigned slots = changes.bits() & Acq_FittedChannels();
    // The I/O FPGA takes the external input's control word with each trigger that changed.
    if (changes.take(TriggerChange::ExternalInput)) {
        for ([[maybe_unused]] int slot : ChannelsIn(slots)) Trig_SendIoCtrl(IoCtrlWord);
    }
    // The channels' own trigger takes over from the module's; the digital trigger below may hand it back.
    TrigFlagWord.clear(fpga::TrigFlag::BusFromModule);
    for (int slot : ChannelsIn(slots)) {
        Acq_WriteTriggerRegs(Disp_IsSplitLayout() ? TriggerChannelRecords[slot] : Trigger);
    }
    La_ApplyDigitalTrigger();
}

void Acq_ResetChannelRecords() {
    if (Disp_IsSplitLayout()) {
        AcqChannelAcqSettings = WindowAcquire;
    } else {
        AcqChannelAcqSettings.fill(Acquire);
    }
    Acq_RestartRecords(AllChannelsMask);
    Fpga_AcqCommand(AcqCommand::Write);
}

void Acq_ApplyDisplayRequests() {
    const Flags<DisplayChange> changes = AcqDisplayRequest.take();
    if (changes.test(DisplayChange::WaveStyle)) {
        AcqChannelAcqSettings[0].waveStyle = Acquire.waveStyle;
        DispCtrlRegs.write(display::WaveStyle, Acquire.waveStyle == WaveStyle::Vectors);
        // The display controller draws a picture in the style in force then: a stopped record is drawn again in the
        // new one, a running one takes it with its next record.
        if (Hor_IsStopped()) AcqChannelRedisplay |= RedisplayFor(Redisplay::Main);
    }
    if (changes.test(DisplayChange::Persistence)) ApplyPersistence(Acquire.persistence);
    if (changes.test(DisplayChange::Intensity)) Hw_SetWaveIntensity(DisplaySettings.waveIntensity);
    if (changes.test(DisplayChange::LogicAnalyzer)) La_RefreshDigitalDisplay();
    if (changes.test(DisplayChange::LayerOrder)) Hw_WriteLayerOrder();
}

void Acq_PulseChannelControl() {
    for ([[maybe_unused]] int channel : ChannelsIn(AcqChannelPulseMask.exchange(0))) Fpga_ForceTrigger();
}

void Acq_WriteRateDivider() {
    constexpr int DividerClockKhz = 20'000;
    FpgaRegs.write(fpga::ProbeCompDivider, DividerClockKhz / std::max<int>(1, ProbeCompSettings.frequencyKhz) - 1);
    FpgaRegs.write(fpga::ProbeCompDuty, ProbeCompSettings.dutyPercent);
}
