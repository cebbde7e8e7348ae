// The steps of the settings pass that change the layout, the timebase and the record.
#include <algorithm>
#include <bit>

#include "scope/acq/engine.h"
#include "scope/acq/engine_state.h"
#include "scope/acq/fetch.h"
#include "scope/acq/pass_steps.h"
#include "scope/acq/rate_tables.h"
#include "scope/acq/ref_stages.h"
#include "scope/acq/saved_copies.h"
#include "scope/acq/segmented_state.h"
#include "scope/acq/stages.h"
#include "scope/display/display_hardware.h"
#include "scope/display/display_settings.h"
#include "scope/horizontal/position.h"
#include "scope/horizontal/run_state.h"
#include "scope/hw/ps_tuning.h"
#include "scope/hw/readout_transfer.h"
#include "scope/math/fft_settings.h"
#include "scope/math/math_request.h"
#include "scope/math/math_stage.h"
#include "scope/math/spectrum_process.h"
#include "scope/math/spectrum_settings.h"
#include "scope/seams/la_hooks.h"
#include "scope/search/segment_settings.h"
#include "scope/storage/reference/ref_display.h"
#include "scope/vertical/channel_settings.h"

namespace {

namespace display = platform::display;

AcqLayout PlainLayout() { return AcqMainTimebase.roll ? AcqLayout::Roll : AcqLayout::Normal; }

// For a record that no longer fits the way in which it is going to be read or shown.
void DiscardRecord() {
    Acq_ForgetRecords();
    AcqClearDisplaysFlag = true;
    Hw_ResetStreamSegments(AcqCtrlImages.plannedColumn);
}

// The run state is coded differently where the channels take turns.
void EnterLayout(AcqLayout layout, DisplayCtrlMode mode) {
    const bool acquiring = IsAcquiring();
    if (acquiring && IsAlternating() != TakesTurns(layout)) DiscardRecord();
    AcqLayoutCode = layout;
    AcqIndependentMask = Acq_RunMask(acquiring);
    AcqDisplayCtrlMode = mode;
}

// The spectrum state learns which view it serves, the math FFT's or its own, and whether a waveform window stays
// above it.
void SetSpectrumViewFlags(bool fft) {
    if (!SpecLiveState) return;
    SpectrumState& state = *SpecLiveState;
    Spec_SetProcessFlags(state, SpecFftDisplayMark, fft ? 1u << SpecFftDisplayMark : 0);
    Spec_SetProcessFlags(state, SpecFftDisplay, fft ? 1u << SpecFftDisplay : 0);
    Spec_SetProcessFlags(state, SpecSplitKind, AcqViewShowsWaveform ? std::uint32_t{SpecSplitView} : 0);
}

void EnterAnalysisView(AcqLayout view) {
    const bool fft = view == AcqLayout::Fft;
    AcqViewShowsWaveform =
        fft ? MathSettings.fftViewLayout != FftViewLayout::FullScreen : SpectrumSettings.splitView == 1;
    SetSpectrumViewFlags(fft);
    EnterLayout(PlainLayout(), AcqViewShowsWaveform ? DisplayCtrlMode::TwoWindows : DisplayCtrlMode::OneWindow);
    // A stopped record stays for the view to analyse; a running one is replaced by the next capture.
    if (Hor_IsRunning()) DiscardRecord();
}

void ReloadDigitalDisplay() {
    La_ApplyDigitalDisplay();
    La_UpdateAnalogViewSlots();
}

void ClearAllTraces() {
    Acq_ClearChannelDisplays();
    Math_RequestDataRefresh(true);
    Acq_ClearRefDisplays();
    ReloadDigitalDisplay();
}

void WriteSampling() {
    Acq_SetDecimation(AcqReadoutDecimation.index);
    Hw_ApplyDecimationMode();
    Hw_ApplyDecimationFactor();
    Fpga_WriteMemBlockSize();
    Fpga_WriteImage6();
    Fpga_WriteImages7And8();
    Fpga_WriteMemoryModeFlag(Hw_GetStreamObject(AcqCtrlImages.appliedColumn).memoryMode);
    Hw_SetSegmentedFlagImage(AcqSegState.viewFlag);
}

// The trigger position that the planner has set in the images takes effect.
void ApplyTriggerPosition() {
    Fpga_WriteTrigOffsetA();
    Fpga_WriteTrigOffsetB();
}

void WriteTriggerOffsets(const HorizontalRecord& plan) {
    const TriggerOffsets offsets = Hor_TriggerOffsets(plan);
    Hw_SetTrigOffsetImageA(offsets.before);
    Hw_SetTrigOffsetImageB(offsets.after);
    ApplyTriggerPosition();
}

// A split window's turn writes its own clock and trigger offsets over the main window's, and the main plan may have
// been made before the last turn: leaving the split layout puts the main window's back.
void RestoreMainSampling() {
    AcqRegisterImages& images = AcqCtrlImages;
    images.appliedRateIndex = images.plannedRateIndex;
    AcqReadoutDecimation = images.plannedDecimation;
    Acq_ApplyRateIndex(images.appliedRateIndex);
    WriteSampling();
    WriteTriggerOffsets(MainHorizontal);
}

void TakeTimebases() {
    const bool leavesRoll = AcqMainTimebase.roll && !MainTimebase.roll;
    const bool leavesSplit =
        AcqMainTimebase.displayMode == DisplayMode::Split && MainTimebase.displayMode != DisplayMode::Split;
    AcqMainTimebase = MainTimebase;
    AcqZoomTimebase = ZoomTimebase;
    // A roll record fills the screen from the right and has no trigger, so no triggered timebase can show it: it goes,
    // stopped or running. A running one would otherwise be drawn again under the new timebase until a trigger comes.
    if (leavesRoll) DiscardRecord();
    if (leavesSplit) RestoreMainSampling();
}

// The records are placed at the channels' positions as they are now: in the layout whose channels take turns those of
// the channels that are on, at every new timebase, elsewhere every channel's, when the timebase moves.
void TakeChannelPositions(Flags<TimebaseChange> changes) {
    unsigned channels = 0;
    if (IsAlternating()) {
        for (int channel : ChannelsIn(Acq_FittedChannels())) {
            if (Channels[channel].display) channels |= ChannelBit(channel);
        }
    } else if (changes.test(TimebaseChange::Position)) {
        channels = Acq_FittedChannels();
    }
    for (int channel : ChannelsIn(channels)) AcqChannelState[channel].position = Channels[channel].position;
}

// Entering the zoom layout while stopped: a roll record that had not yet filled the screen holds only its newest
// samples at the end, and the zoom window would show the rest of its buffer as a trace.
void ClearUnfilledRollRecords() {
    for (DisplayRecord& record : AcqDisplayRecords) {
        if (record.layoutCode != AcqLayout::Roll || record.flags.test(RecordFlag::HoldsData)) continue;
        std::ranges::fill(record.samples.first(std::min<std::size_t>(record.samples.size(), AcqRecordPoints)), Code{0});
        record.flags.clear();
        record.updateCount = 0;
    }
}

// The zoom window may have been given a record length of its own: the main window then reads its record again, an
// average channel by channel from its saved copy.
void AskRereadOnLeavingZoom() {
    const AcqRegisterImages& images = AcqCtrlImages;
    if (images.appliedColumn == images.plannedColumn) return;
    const unsigned shown = Acq_ShownChannels();
    const auto channels = ChannelsIn(shown);
    const bool averaged = std::ranges::any_of(channels, Acq_HasSavedCopy);
    AcqRereadRequest.raise(averaged ? RereadOfChannels(Reread::Average, shown) : Reread::RecordLength);
}

}  // namespace

std::uint32_t Acq_DisplayLayoutCode() {
    // The XY figure is drawn from a pair of channels in a layout of the display controller's own.
    if (AcqLayoutCode == AcqLayout::Xy) return display::XyLayout;
    switch (AcqDisplayCtrlMode) {
    case DisplayCtrlMode::Split: return display::SplitLayout;
    case DisplayCtrlMode::TwoWindows: return display::ZoomLayout;
    default: return display::FullLayout;
    }
}

void Acq_TakeSamplingPlans() {
    AcqZoomHorizontal = ZoomHorizontal;
    if (Disp_IsSplitLayout()) {
        // Each split window has a plan of its own.
        for (int channel = 0; channel < MaxChannels; ++channel)
            AcqSourceHorizontal[channel] = HorizontalRecords[channel];
        AcqWindowTimebases = WindowTimebases;
        return;
    }
    // The XY figure takes each channel's record as it stands, unless segments are on: they share one timebase.
    const bool wholeRecords = DisplaySettings.xyActiveFlag && !SegmentStatSettings.on;
    for (int channel = 0; channel < MaxChannels; ++channel) {
        const HorizontalRecord& own = HorizontalRecords[channel];
        HorizontalRecord& plan = AcqSourceHorizontal[channel];
        if (wholeRecords) {
            plan = own;
            continue;
        }
        // Elsewhere outside the split layouts only the position is the channel's own.
        plan = MainHorizontal;
        plan.skew = own.skew;
        plan.coarseOffset = own.coarseOffset;
        plan.readStart = own.readStart;
        plan.readOffset = own.readOffset;
        plan.trigWindowA = own.trigWindowA;
        plan.trigWindowB = own.trigWindowB;
    }
}

bool Acq_ApplyWindowMode() {
    const AcqLayout layout = AcqWindowModeRequest.exchange(AcqLayout::None);
    // Nothing of the old layout is drawn in the geometry of the new one.
    Acq_ClearChannelDisplays();
    ReloadDigitalDisplay();
    const bool leavesZoom = IsZoomed() && MainTimebase.displayMode != DisplayMode::Zoom;
    TakeTimebases();
    // The layouts that read the channels by windows or in turn take their samples unfiltered; XY keeps the filters.
    if (layout == AcqLayout::SplitWindows || layout == AcqLayout::Zoom || layout == AcqLayout::Alternate)
        Acq_SwitchFiltersOff();
    switch (layout) {
    case AcqLayout::Normal: EnterLayout(PlainLayout(), DisplayCtrlMode::OneWindow); break;
    case AcqLayout::Xy:
        // The figure takes a layout of its own and keeps the controller's mode. Left in the layout it came from, the
        // channels would go on taking turns, and X and Y would come from different captures.
        EnterLayout(layout, AcqDisplayCtrlMode);
        break;
    case AcqLayout::Zoom: EnterLayout(layout, DisplayCtrlMode::TwoWindows); break;
    case AcqLayout::Alternate: EnterLayout(layout, DisplayCtrlMode::OneWindow); break;
    case AcqLayout::Spectrum:
    case AcqLayout::Fft: EnterAnalysisView(layout); break;
    case AcqLayout::SplitWindows:
        // The windows differ in timebase and trigger, so their channels are captured in turn.
        EnterLayout(layout, DisplayCtrlMode::Split);
        AcqIndependentMask = AllChannelsMask & ~unsigned{WindowRunBits};
        Disp_WriteSplitWindows();
        break;
    default: break;
    }
    DispCtrlRegs.write(display::Layout, Acq_DisplayLayoutCode());
    ClearAllTraces();

    if (layout == AcqLayout::Zoom && Hor_IsStopped()) {
        ClearUnfilledRollRecords();
        AcqRereadRequest.raise(Reread::ZoomEntered);
    }
    if (leavesZoom) AskRereadOnLeavingZoom();
    return layout == AcqLayout::Alternate;
}

void Acq_ApplyTimebase() {
    Flags<TimebaseChange> changes = AcqTimebaseRequest.take();
    TakeTimebases();
    if (AcqLayoutCode == AcqLayout::Normal || AcqLayoutCode == AcqLayout::Roll) AcqLayoutCode = PlainLayout();
    AcqCtrlImages.appliedZoomDecimation = AcqCtrlImages.plannedZoomDecimation;
    TakeChannelPositions(changes);
    ApplyTriggerPosition();

    if (changes.take(TimebaseChange::Interpolation)) AcqChannelAcqSettings[0].interpolation = Acquire.interpolation;
    const bool scale = changes.test(AnyChannel(TimebaseChange::Scale));
    const bool position = changes.test(AnyChannel(TimebaseChange::Position));
    // A stopped record shown between its samples cannot be filtered.
    if (scale && MainHorizontal.intRatio < 1 && Hor_IsStopped()) Acq_SwitchFiltersOff();
    // The zoom window's own changes are redrawn by the pass, in the zoom layout alone. A record that stands, stopped or
    // waiting for its trigger, follows the new timebase at once, and is published again under it: drawn as it was, it
    // would no longer match the scale and position shown. A changed record of any window is served by the restart of
    // every record.
    if (scale || position) {
        // A running roll starts its trace afresh under the new timebase: nothing of it is drawn again.
        if (!AcqMainTimebase.roll || Hor_IsStopped()) AcqChannelRedisplay |= RedisplayFor(Redisplay::Vertical);
        AcqChannelRescale |= AllChannelsMask;
    }
    Acq_RestartRecords(AllChannelsMask);

    Math_PostUpdate(MathUpdate::FftRestart);
    if (IsZoomed()) {
        Fft_SetLengthMode(Fft_GetSourceLengthMode());
        Ref_AdoptAcquisitionTimebase();
    }
    Ref_ConvertForDisplay(RefConvert::AllSaved);
    AcqRefRedisplay.raise(RefRedisplay::Requested);

    // A running record that the new timebase reads from another record length, or from the segments, is taken
    // afresh; a stopped one stays, read again under the new timebase.
    const bool movesRecord = AcqCtrlImages.appliedColumn != AcqCtrlImages.plannedColumn || AcqSegState.viewFlag;
    if ((AcqChannelRedisplay || changes.any()) && Hor_IsRunning() && movesRecord) DiscardRecord();
}

void Acq_ApplyWindowSampling(int channel) {
    AcqRegisterImages& images = AcqCtrlImages;
    const HorizontalRecord& plan = AcqSourceHorizontal[channel];
    const int index = AcqWindowTimebases[channel].index;
    images.appliedRateIndex = Acq_RateIndex(images.appliedColumn, index);
    AcqReadoutDecimation = Acq_PreDecimation(images.appliedColumn, index, index);
    Acq_ApplyRateIndex(images.appliedRateIndex);
    WriteSampling();
    WriteTriggerOffsets(plan);
}

void Hw_UpdateReadoutConfig() {
    int column = AcqCtrlImages.plannedColumn;
    if (Hor_IsStopped()) {
        for (int channel : ChannelsIn(Acq_FittedChannels())) {
            const DisplayRecord& record = AcqDisplayRecords[channel];
            if (record.hasData()) column = Acq_ColumnForZoom(record.column, IsZoomed());
        }
    }
    AcqMemoryLength = Acq_ColumnMemoryLength(column);
    Hw_SetImageSlot16(Acq_ColumnReadoutLength(column));
    Hw_SetCountImage(AcqRecordPoints);
}

void Acq_ReplanRecord() {
    AcqRegisterImages& images = AcqCtrlImages;
    if (images.appliedColumn != images.plannedColumn && Hor_IsRunning()) DiscardRecord();
    images.appliedColumn = images.plannedColumn;
    images.appliedRateIndex = images.plannedRateIndex;
    AcqReadoutDecimation = images.plannedDecimation;
    if (AcqFeatureWord.test(AcqFeature::SavedCopies) || Hor_IsStopped()) Hw_UpdateReadoutConfig();
    WriteSampling();

    const int channelCount = std::popcount(Acq_ShownChannels());
    Hw_SetMemorySpanImage(images.appliedBlocks * fpga::BlockSize, channelCount, AcqDisplayCtrlMode);
    Fpga_WriteMemorySpan();
    Hw_SetAcqModeCode(channelCount);
    La_ApplyDigitalTrigger();
    // A new record length moves the trigger within the record, even when the timebase stays.
    ApplyTriggerPosition();
}

namespace {

// The capture is kept, not started afresh: it has been stopped or paused, and no calibration capture runs.
bool KeepsHaltedRecord() { return IsAcquiring() && (Hor_IsStopped() || AcqPauseFlag); }

}  // namespace

void Acq_TakeLastRollSamples() {
    // The samples since the last fetch have replaced the oldest ones in memory, so the trace must take them in.
    if (AcqFetchStage != Acq_FetchRoll || !KeepsHaltedRecord() || !AcqFetchSelect) return;
    if (Acq_FetchFinishes(Acq_FetchRoll())) {
        Acq_FinishRollDisplay(NothingFetched);
        La_AcqStep();
    }
}

void Acq_RedisplayStoppedRecord() {
    const bool keepsRecord = KeepsHaltedRecord();
    if (!AcqFreeRunning) return;
    Acq_EndFreeRun();
    const SegmentRecord record = Acq_LatchNewestSegment();
    if (!keepsRecord) return;

    // From here on the picture comes from the display records, which must hold the record that it shows.
    AcqNeedsProcessing = true;
    // The spectrum and FFT views take the record for their analysis only: the waveform window above them already
    // shows what the display hardware drew from memory.
    if (Acq_ProcessSegment(record) && !IsAnalysisView()) AcqFinishStage(SegmentShown);
    Hw_ForgetWidened(AcqMainStream);
    Acq_NoteNewRecord();
}
