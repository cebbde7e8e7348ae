// Turns trigger levels into the codes of the channels' comparators and of the external input's DACs.
#include <algorithm>

#include "base/casts.h"
#include "scope/acq/code.h"
#include "scope/calibration/cal_tables.h"
#include "scope/calibration/service_adjust.h"
#include "scope/hw/front_end.h"
#include "scope/hw/trigger_registers.h"
#include "scope/hw/volts_per_div.h"
#include "scope/seams/bus_hooks.h"
#include "scope/ui/menu_ids.h"

namespace {

// DAC steps for one step of the external level.
constexpr float ExtDcSteps = 7.5f, ExtAcSteps = 24.6f;

// A bus threshold stays on the screen.
constexpr int BusThresholdReach = 100;

// The comparators see a channel before it is magnified, scaled finely and inverted. Their path has a gain of its own,
// which the factory's compensation factor corrects on the level; the position is the samples' own.
int ComparatorCode(int channel, int level) {
    const ChannelSettings& settings = Channels[channel];
    const float fineRatio = Hw_FineScaleRatio(settings.scaleIndex, settings.finePercent);
    const auto toCodes = [&](int pixels, float ratio) {
        return SaturateCast<std::int16_t>(static_cast<float>(pixels >> Hw_MagnificationShift(settings.scaleIndex)) *
                                          ratio);
    };
    const int height = toCodes(level, fineRatio * Cal_TrigCompFactor(channel)) + toCodes(settings.position, fineRatio);
    return std::clamp(CentreCode + (settings.invert ? -height : height), 0, MaxCode);
}

// Where the type has no single source, or the triggers alternate, the caller says which is meant.
TriggerSource SourceMeant(const TriggerSettings& settings, int channel) {
    const bool manyInputs = settings.type == TriggerType::SetupHold || settings.type == TriggerType::Logic;
    return manyInputs || settings.alternate ? TriggerSourceOf(channel) : settings.source;
}

bool IsFalling(const TriggerSettings& settings) {
    switch (settings.type) {
    case TriggerType::Edge:
    case TriggerType::Delay: return settings.slope == Slope::Falling;
    case TriggerType::PulseWidth: return settings.pulsePolarity == Polarity::Negative;
    case TriggerType::Video: return settings.videoPolarity == Polarity::Negative;
    case TriggerType::Runt: return settings.runtPolarity == Polarity::Negative;
    case TriggerType::RiseFall: return settings.riseFallSlope == Slope::Falling;
    default: return false;
    }
}

// A row of the calibration table has four entries for each filter: DC and AC, without noise reject and with it.
int CalibrationEntry(const TriggerSettings& settings) {
    TriggerReject filter = TriggerReject::Off;
    if (settings.coupling == TriggerCoupling::HfReject) filter = TriggerReject::Hf;
    if (settings.coupling == TriggerCoupling::LfReject) filter = settings.reject;
    const bool acCoupled = settings.coupling == TriggerCoupling::Ac || settings.coupling == TriggerCoupling::LfReject;
    return 4 * Index(filter) + (settings.noiseReject ? 2 : 0) + (acCoupled ? 1 : 0);
}

// With DC coupling the level shifts the signal; behind the coupling capacitor it must move the threshold instead.
void WriteExternalLevel(const TriggerSettings& settings, int channel) {
    const int zero = Trig_ExternalCalValue(settings, channel);
    const auto level = static_cast<float>(settings.extLevel);
    if (settings.coupling == TriggerCoupling::Ac) {
        Hw_SetStateControl(StateControl::ExtPosition, 0);
        Hw_SetStateControl(StateControl::ExtLevel,
                           SaturateCast<std::int16_t>(static_cast<float>(zero) + level * ExtAcSteps));
    } else {
        Hw_SetStateControl(StateControl::ExtLevel, zero);
        Hw_SetStateControl(StateControl::ExtPosition, SaturateCast<std::int16_t>(level * ExtDcSteps));
    }
}

void WriteChannelLevel(const TriggerSettings& settings, LevelKind kind, int channel) {
    if (kind == LevelKind::Low) {
        FpgaRegs.write(fpga::TrigSecondLevel[channel], ComparatorCode(channel, settings.lowLevel[channel]));
    } else if (kind != LevelKind::External) {
        FpgaRegs.write(fpga::TrigLevel[channel], ComparatorCode(channel, settings.level[channel]));
    }
    Trig_WriteFilterCentre();
}

}  // namespace

void Trig_WriteLevel(LevelKind kind, int channel) {
    if (Trigger.type == TriggerType::Bus) return Trig_WriteBusThreshold(Bus_ThresholdChannel());
    if (Trigger.type == TriggerType::Logic) return;

    const bool firstStage = kind == LevelKind::FirstStage;
    const TriggerSettings& settings = firstStage ? TriggerFirstStage : Trigger;
    const TriggerSource source = firstStage ? settings.source : SourceMeant(settings, channel);
    if (source == TriggerSource::Ext) WriteExternalLevel(settings, channel);
    if (source == TriggerSource::Line) Hw_SetStateControl(StateControl::LineLevel, 0);
    if (IsChannel(source)) WriteChannelLevel(settings, kind, ChannelOf(source));
}

void Trig_WriteWindowLevels(int window) {
    const TriggerSettings& record = ClampedAt(TriggerChannelRecords, window);
    if (!IsChannel(record.source)) return;
    for (const LevelKind kind : {LevelKind::Main, LevelKind::Low})
        WriteChannelLevel(record, kind, ChannelOf(record.source));
}

std::uint32_t Trig_FilterCentre(int channel) {
    const bool highPass = TrigShadowRegs.filterMode == fpga::TrigFilter::HighPass;
    return highPass ? static_cast<std::uint32_t>(ComparatorCode(channel, 0)) : 0;
}

void Trig_WriteFilterCentre() {
    TrigShadowRegs.acCentre = Trig_FilterCentre(static_cast<int>(TrigShadowRegs.sourceChannel));
    FpgaRegs.write(fpga::TrigFilterCentre, TrigShadowRegs.acCentre);
}

int Trig_ExternalCalValue(const TriggerSettings& settings, int channel) {
    const TriggerSource source = settings.type == TriggerType::Video ? settings.source : SourceMeant(settings, channel);
    return ClampedAt(ClampedAt(ExtTrigCalTable[IsFalling(settings)], Index(source)), CalibrationEntry(settings));
}

void Trig_WriteBusThreshold(int channel) {
    if (Trigger.type != TriggerType::Bus) return;
    const int shift = Hw_MagnificationShift(Channels[channel].scaleIndex);
    const int height = (Trigger.level[channel] >> shift) + (Channels[channel].position >> shift);
    const int code = CentreCode + std::clamp(height, -BusThresholdReach, BusThresholdReach);
    Bus_NoteThresholdCode(channel, code);
    TrigShadowRegs.busThreshold[channel] = static_cast<std::uint8_t>(code);
    FpgaRegs.write(fpga::TrigLevel[channel], code);
}

void Trig_SelectChannelDirect(int channel) {
    std::uint32_t select = TrigSelectWord;
    if (IsChannel(TriggerSourceOf(channel))) fpga::TrigSourceA.set(select, channel);
    FpgaRegs.write(fpga::TrigSelect, select);
    Trig_WriteLevel(LevelKind::Main, channel);
    Trig_WriteLevel(LevelKind::Low, channel);
}
