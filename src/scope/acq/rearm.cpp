// The last step of a settings pass: starts the capture with the new settings.
#include <optional>

#include "base/casts.h"
#include "scope/acq/engine.h"
#include "scope/acq/engine_state.h"
#include "scope/acq/held_run.h"
#include "scope/acq/pass_steps.h"
#include "scope/acq/raisers.h"
#include "scope/acq/rate_tables.h"
#include "scope/acq/segmented_state.h"
#include "scope/acq/wave_windows.h"
#include "scope/core/system_settings.h"
#include "scope/hw/freq_estimator.h"
#include "scope/hw/trigger_point.h"
#include "scope/hw/trigger_registers.h"
#include "scope/search/segment_settings.h"
#include "scope/storage/system_info.h"

namespace {

// The board's slope byte of each trigger type: the index of its Slope or Polarity.
constexpr int RisingSlope = 0;

// A slope byte as a direction to search the trigger point in: 1 rising, -1 falling, 0 either. Of a slope byte beyond
// these three there is none.
std::optional<int> SlopeDirection(int slope) {
    static constexpr std::array Directions{1, -1, 0};
    if (slope < 0 || slope >= std::ssize(Directions)) return std::nullopt;
    return Directions[static_cast<std::size_t>(slope)];
}

// The level at which a channel's trigger point is searched, in codes.
int LevelCode(int channel) { return GroundCode(AcqChannelState[channel].position) + Trigger.level[channel]; }

}  // namespace

int Acq_TriggerSlopeSetting(const TriggerSettings& settings) {
    switch (settings.type) {
    case TriggerType::Edge: return Index(settings.slope);
    case TriggerType::PulseWidth: return Index(settings.pulsePolarity);
    case TriggerType::Video: return Index(settings.videoPolarity);
    case TriggerType::Runt: return Index(settings.runtPolarity);
    case TriggerType::RiseFall: return Index(settings.riseFallSlope);
    default: return RisingSlope;
    }
}

void Acq_ApplyTriggerComparators() {
    AcqTriggerRefinement.state.clear(TriggerPointState::SkipSearch);
    if (IsAlternating()) {
        // Each channel triggers its own turn.
        for (int channel = 0; channel < MaxChannels; ++channel)
            Hw_SetChannelLevelImage(CodeImageOf(channel), LevelCode(channel));
    } else {
        // All channels are taken at the trigger of one; without a channel of its own there is no point to search.
        const TriggerSource source = AcqTriggerSource;
        if (!IsChannel(source) || !HasChannel(AcqCtrlImages.channelEnable, ChannelOf(source))) {
            AcqTriggerRefinement.state.raise(TriggerPointState::SkipSearch);
            return;
        }
        for (int channel = 0; channel < MaxChannels; ++channel)
            Hw_SetChannelLevelImage(CodeImageOf(channel), LevelCode(ChannelOf(source)));
    }
    const auto direction = SlopeDirection(Acq_TriggerSlopeSetting(Trigger));
    if (!direction) return;
    for (int channel = 0; channel < MaxChannels; ++channel) {
        const int crossing = AcqChannelState[channel].invert ? -*direction : *direction;
        Hw_SetChannelLevelImage(SlopeImageOf(channel), crossing);
    }
}

namespace {

// Arms the capture of a whole record, with the channels to fetch from it.
void ArmCapture(unsigned fetchSelect) {
    AcqFetchSelect = fetchSelect;
    AcqGeometryPending = true;
    Fpga_AcqCommand(AcqCommand::Arm);
}

void StartSegmentCapture(const StreamObject& stream) {
    Hw_ResetStreamSegments(stream.column);
    for (SegmentedState* state : {&AcqSegState, &AcqDigitalSegState}) {
        state->segmentCount = SegmentStatSettings.total;
        state->flags.clear(SegmentFlag::Complete | SegmentFlag::TimeStampsValid);
    }
    SegmentedState_SetReferenceTime(AcqSegState, 0);
    SegmentedState_SetShownSegment(AcqSegState, 0);
    if (AcqSegState.flags.test(SegmentFlag::HardwareCounts)) Fpga_WriteSegmentCount(AcqSegState.segmentCount);
    // The ring starts again: what it stored is gone, and nothing stored is on view until the capture has run.
    AcqSegmentResult = SegmentResult::SwitchedOnWhileStopped;
}

// Memory is a ring of segments, so that a capture never overwrites the record before it.
void PrepareMemory() {
    StreamObject& stream = Hw_GetStreamObject(AcqCurrentStream());
    SegmentedState_SetStream(AcqSegState, stream);
    SegmentedState_SetStream(AcqDigitalSegState, stream);
    Fpga_WriteSegmentCount(1);
    // The turns taken under the old settings are gone, and so is the segment that each left in memory.
    if (IsAlternating()) {
        Hw_ResetStreamSegments(stream.column);
    } else if (AcqCurrentStream() < RecordColumnCount && AcqSegState.viewFlag) {
        StartSegmentCapture(stream);
    }
    Fpga_WriteLastSegmentBase(stream.capacity(), AcqCtrlImages.appliedBlocks * fpga::BlockSize);
    // An empty ring fills from its first segment on; otherwise the board goes on after the segment it last filled.
    if (stream.newest == NoSegment)
        Hw_WriteWithTwin(fpga::SegmentSelect, (stream.capacity() - 1) * AcqCtrlImages.appliedBlocks);
}

// The channels take their records one after the other, so that the records of those still to take their turn were
// taken under the old settings: they are gone, and each comes back with its turn. A channel that has stopped keeps its
// record, which no turn replaces.
void ForgetTurnRecords() {
    const unsigned running = Acq_ShownChannels() & ~Acq_StoppedChannels();
    for (int channel : ChannelsIn(running)) AcqDisplayRecords[channel].updateCount = 0;
    Acq_RestartRecords(running);
}

// The channel whose signal triggers a split window: the source of its own trigger.
int WindowTriggerChannel(int channel) {
    const TriggerSource source = TriggerChannelRecords[channel].source;
    return IsChannel(source) ? ChannelOf(source) : channel;
}

// A capture under new settings yields the planned readout, and so does a stopped record that they are applied to.
void TakePlannedPoints() {
    if (AcqRecordPoints != AcqPlannedPoints()) Hw_SetImageSlot16(AcqPlannedPoints());
}

// The channels that take turns in the alternate layout: those that are on and have not stopped.
unsigned TurnChannels() { return Acq_ShownChannels() & ~Acq_StoppedChannels() & AllChannelsMask; }

}  // namespace

void Acq_RearmStep(bool /*enteredTurns*/) {
    Fpga_WriteDelays();
    Acq_ApplyTriggerComparators();
    Hw_UpdateReadoutConfig();
    if (FreqEstimatorShared) Hw_StartFreqEstimate(*FreqEstimatorShared, *FreqRequestShared);
    Fpga_WriteAuxChannelMask(0);

    // A stopped run is only halted; its records take the planned readout length all the same.
    if (!IsAcquiring()) {
        Acq_StopCapture();
        TakePlannedPoints();
        return;
    }
    Acq_RestartCapture();
    TakePlannedPoints();
    if (IsAlternating()) ForgetTurnRecords();
    PrepareMemory();
    Acq_SelectFetchChannels();
}

void Acq_SelectFetchChannels() {
    if (!IsAlternating()) return ArmCapture(FetchWholeRecord);
    // The turn goes on with the channel whose turn it is, a script's single acquisition with the channel it asked for.
    Acq_StartChannelTurn();
}

void Acq_StopCapture() {
    AcqFetchSelect = 0;
    Fpga_AcqCommand(AcqCommand::Stop);
}

void Acq_RestartCapture() {
    AcqFetchSelect = 0;
    Fpga_RestartAcquisition();
}

void Acq_StartCapture() { ArmCapture(FetchAllChannels); }

bool Acq_StepFetchChannel() {
    const unsigned running = TurnChannels();
    AcqTurnOrder = &TurnOrderTable[running];
    AcqFetchSelect = 0;
    if (running == 0) return false;
    AcqChannelCursor = NextInTurn(*AcqTurnOrder, AcqChannelCursor + 1);
    AcqFetchSelect = FetchBit(AcqChannelCursor);
    return true;
}

void Acq_StartChannelTurn() {
    if (HasChannel(TurnChannels(), AcqChannelCursor)) {
        AcqTurnOrder = &TurnOrderTable[TurnChannels()];
        AcqFetchSelect = FetchBit(AcqChannelCursor);
    } else if (!Acq_StepFetchChannel()) {
        return;
    }
    if (AcqWindowState() == DisplayMode::Split) {
        Hw_SetAcquireModeControl(AcqChannelAcqSettings[AcqChannelCursor].mode);
        Acq_ApplyWindowSampling(AcqChannelCursor);
        Trig_SelectWindowTrigger(WindowTriggerChannel(AcqChannelCursor), TriggerChannelRecords[AcqChannelCursor]);
    } else {
        Trig_SelectChannelDirect(AcqChannelCursor);
    }
    Fpga_WriteAuxChannelMask(AllChannelsMask & ~ChannelBit(AcqChannelCursor));
    Fpga_AcqCommand(AcqCommand::Arm);
    AcqRearmWord = false;
}

void Acq_ApplyClockPreset() {
    constexpr int FullRateIndex = 1;
    Acq_ApplyRateIndex(FullRateIndex);
    Fpga_WriteImage6();
    Fpga_WriteImages7And8();
}

void Acq_InitAcquisitionMemory() {
    FpgaRegs.write(fpga::WriterMode, 0);
    FpgaRegs.write(fpga::WriterEnable, 1);
    FpgaRegs.write(fpga::WriterBurst, 4);
    Hw_CreateStreamObjects();
    Hw_InitTrigPoint();
    Hw_CreateFreqEstimator();
    Acq_CreateWindowRecords();
    Acq_CreateSegmentedStates();
    FpgaRegs.write(fpga::DisplayUpdate, 0);
    // The control image starts cleared, with one capture for each Arm.
    AcqCtrlImages.control.clear();
    Hw_SetAcqCtrlImageBit(AcqControl::Stepped, true);
    Fpga_AcqCommand(AcqCommand::Write);
    Fpga_RestartAcquisition();
    FpgaRegs.write(fpga::Reset, 1);
    FpgaRegs.write(fpga::Reset, 0);
}

void Acq_SetDefaultRecordLength() { Acquire.recordLength = Save_DefaultRecordLength; }

void Acq_SetPassFailOutput(bool active) {
    FpgaRegs.write(fpga::PassFailOutput, active != (SystemSettings.passFailInverted == 1));
}
