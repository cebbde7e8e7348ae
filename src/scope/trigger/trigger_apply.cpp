// From the trigger settings to the hardware: the bitstream and the registers of each type.
#include <string>

#include "base/casts.h"
#include "scope/acq/display_mode.h"
#include "scope/acq/requests.h"
#include "scope/core/model.h"
#include "scope/display/redraw.h"
#include "scope/hw/fpga_setup.h"
#include "scope/hw/front_end.h"
#include "scope/hw/trigger_registers.h"
#include "scope/seams/bus_hooks.h"
#include "scope/seams/la_hooks.h"
#include "scope/storage/setup/bus_conditions.h"
#include "scope/storage/setup/bus_settings.h"
#include "scope/trigger/trigger.h"
#include "scope/trigger/trigger_level.h"
#include "scope/trigger/trigger_menus.h"
#include "scope/trigger/trigger_slots.h"
#include "scope/trigger/trigger_time.h"
#include "scope/ui/menu_ids.h"
#include "scope/ui/menu_state.h"
#include "scope/ui/split_windows.h"

namespace {

// By TriggerType and by BusType. Types without logic of their own run on that of the edge trigger.
constexpr std::array TypeBitstreams{"edge", "ab", "pwt", "video", "edge", "runt", "slew", "edge", "edge", "time"};
constexpr std::array BusBitstreams{"uart", "i2c", "spi", "edge", "can", "lin", "can", "can"};

std::string BitstreamPath(TriggerType type) {
    const BusType bus = BusDecodeSettings.protocol[BusTriggerSettings.sourceBus % BusCount].type;
    const char* name =
        type == TriggerType::Bus ? ClampedAt(BusBitstreams, Index(bus)) : ClampedAt(TypeBitstreams, Index(type));
    return std::string("/home/dso/partialconfig/pr_trig_") + name + ".bit";
}

// What every type but the delay writes first: type bits, sweep mode, source, and coupling with its noise reject.
void WriteCommon(int slot, const TriggerSettings& record) {
    Trig_WriteTypeCode(slot, record);
    Trig_WriteSweepMode(slot, record.sweep);
    Trig_WriteSourceA(slot, record);
    Trig_WriteCoupling(slot, record);
}

// And last: the main and the second level of the source, which the channel slots share.
void WriteLevelPair() { Trig_WriteBothLevels(SharedTriggerSlot); }

void WriteTimeCondition(int slot, const TriggerSettings& record) {
    Trig_WriteWhen(slot, record);
    Trig_WritePulseTime(slot);
}

// The stages share one coupling filter, which the second one gets.
void WriteDelayStages(int slot, const TriggerSettings& second) {
    Trig_WriteSourceA(slot, TriggerFirstStage);
    Trig_WriteCoupling(slot, TriggerFirstStage);
    Trig_WriteSlope(slot, TriggerFirstStage);
    Trig_WriteLevel(LevelKind::FirstStage, 0);

    Trig_WriteSourceB(slot, second);
    Trig_WriteSlopeMode(slot, second);
    Trig_WriteCoupling(slot, second);
    Trig_WriteLevel(LevelKind::Main, 0);

    Trig_WriteTypeCode(slot, second);
    Trig_WriteSweepMode(slot, second.sweep);
    Trig_WriteDelay();
}

void WriteBus(int slot, const TriggerSettings& record) {
    TriggerSettings edge = record;
    edge.type = TriggerType::Edge;
    WriteCommon(slot, edge);
    Trig_WriteSlope(slot, record);
    WriteTimeCondition(slot, record);
    WriteLevelPair();
    Fpga_ApplyBusTrigger();
}

void WriteType(int slot, const TriggerSettings& record) {
    switch (record.type) {
    case TriggerType::Edge:
        WriteCommon(slot, record);
        Trig_WriteSlope(slot, record);
        WriteLevelPair();
        break;
    case TriggerType::Delay: WriteDelayStages(slot, record); break;
    case TriggerType::PulseWidth:
    case TriggerType::Runt:
        WriteCommon(slot, record);
        Trig_WritePolarity(slot, record);
        WriteTimeCondition(slot, record);
        WriteLevelPair();
        break;
    case TriggerType::Video:
        Trig_WriteTypeCode(slot, record);
        Trig_WriteSweepMode(slot, record.sweep);
        Trig_WriteSourceA(slot, record);
        Trig_WriteCouplingWithoutReject(slot, record);
        Trig_WritePolarity(slot, record);
        Trig_WriteVideoStandard(slot, record);
        Trig_WriteVideoField(slot, record);
        Trig_WriteVideoLine(slot, record);
        WriteLevelPair();
        break;
    case TriggerType::RiseFall:
        WriteCommon(slot, record);
        Trig_WriteSlope(slot, record);
        WriteTimeCondition(slot, record);
        WriteLevelPair();
        break;
    case TriggerType::Bus: WriteBus(slot, record); break;
    case TriggerType::Timeout:
        WriteCommon(slot, record);
        Trig_WriteTimeoutWhen(slot, record);
        Trig_WriteTimeout(slot);
        WriteLevelPair();
        break;
    case TriggerType::SetupHold:
    case TriggerType::Logic: break;  // the capture FPGA has no registers for these
    }
}

void ReloadLevel(TriggerSource source, LevelKind kind, std::int32_t level) {
    Trig_StoreLevel(source, kind, static_cast<float>(level));
    Trig_StepLevel(0, source, kind);
}

}  // namespace

void Trig_ApplyType(int slot, const TriggerSettings& record) {
    Hw_LoadPartialBitstream(BitstreamPath(record.type));
    Fpga_ClearBusTrigger();
    WriteType(slot, record);
    Trig_SetHoldoffRegs(slot);
    La_ApplyDigitalTrigger();
}

void Trig_ApplyAll() {
    TriggerTypeListPos = Trig_TypeListPosOf(Trigger.type);
    Trig_RebuildDerived();
    Trigger.sensitivity.fill(NormalSensitivity);
    for (int channel = 0; channel < MaxChannels; ++channel)
        FpgaRegs.write(fpga::TrigHysteresis[channel], NormalSensitivity);
    Trig_ApplyType(SharedTriggerSlot, Trigger);
    Acq_PlainPassAndWait();
}

void Trig_RebuildDerived() {
    // The windows of the split layouts keep the times of their own records; the delay's come from its stage.
    for (int window = 0; window < MaxChannels; ++window)
        Trig_NoteWindowTimes(window, TriggerChannelRecords[static_cast<std::size_t>(window)]);
    Trig_TakeDelayStageTimes(TriggerDelayStage);
    Trig_UpdateWindowedTimes();
    for (int channel = 0; channel < MaxChannels; ++channel) {
        ReloadLevel(TriggerSourceOf(channel), LevelKind::Main, Trigger.level[channel]);
        ReloadLevel(TriggerSourceOf(channel), LevelKind::Low, Trigger.lowLevel[channel]);
    }
    ReloadLevel(TriggerSource::Ext, LevelKind::Main, Trigger.extLevel);
    // The external input is one, whichever window's record is in force.
    for (TriggerSettings& window : TriggerChannelRecords) window.extLevel = Trigger.extLevel;
}

void Trig_ApplyEdgeSetup(int slot, const TriggerSettings& record) {
    if (record.type == TriggerType::Edge) {
        WriteCommon(slot, record);
        Trig_WriteEdgeModeAndSlope(slot, record);
        WriteLevelPair();
    }
    Trig_SetHoldoffRegs(slot);
    Acq_RestartAndWait();
}

void Trig_SetSweepMode(Sweep sweep) {
    Hor_UpdateRollMode();
    Trig_ForEachSlot([sweep](int slot) { Trig_WriteSweepMode(slot, sweep); });
}

bool Trig_ApplyExternalInput(int slot, const TriggerSettings& record) {
    if (record.source != TriggerSource::Ext) return false;
    Hw_SetExtTriggerCoupling(slot, record.coupling);
    Hw_SetExtTriggerFilter(slot, record.noiseReject);
    return true;
}

bool Trig_SendIoCtrl(std::uint32_t word) {
    return Hw_SendDeviceWord(platform::IoFpgaDevice, platform::io::ControlRequest, word);
}

// A slot's request rewrites the trigger from that slot's own record in a split layout, so a change written to the
// shared slot there would never reach the picked window, and would rewrite the first window's trigger unchanged.
void Trig_ForEachSlot(const std::function<void(int slot)>& write) {
    if (!Trigger.alternate) return write(std::max(Menu_GetModeChannel(), 0));
    for (int channel = 0; channel < Sys_AnalogChannelCount; ++channel) write(channel);
}

void Trig_WriteBothLevels(int slot) {
    Trig_WriteLevel(LevelKind::Main, slot);
    Trig_WriteLevel(LevelKind::Low, slot);
}

void Trig_FinishChange() {
    Menu_StoreModeSlotSettings(Trig_MenuOfType(Trigger.type));
    Acq_RestartAndWait();
    PanelPaintFlags.raise(Panel::Trigger);
}

void Trig_FinishChange(const std::function<void(int slot)>& write) {
    Trig_ForEachSlot(write);
    Trig_FinishChange();
}
