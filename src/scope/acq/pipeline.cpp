// Which stages the settings in force call for.
#include <algorithm>

#include "scope/acq/engine_state.h"
#include "scope/acq/handshake.h"
#include "scope/acq/math_display.h"
#include "scope/acq/overview.h"
#include "scope/acq/pass_steps.h"
#include "scope/acq/rate_tables.h"
#include "scope/acq/ref_stages.h"
#include "scope/acq/segmented_state.h"
#include "scope/acq/stages.h"
#include "scope/calibration/calibration.h"
#include "scope/core/model.h"
#include "scope/core/view_code.h"
#include "scope/display/display_settings.h"
#include "scope/hw/ps_tuning.h"
#include "scope/math/fft_engine.h"
#include "scope/math/math_request.h"
#include "scope/math/math_stage.h"
#include "scope/math/spectrum_process.h"
#include "scope/math/spectrum_state.h"
#include "scope/seams/dlog_hooks.h"
#include "scope/seams/la_hooks.h"
#include "scope/storage/setup/limit_test_settings.h"

namespace {

// Stored segments are neither averaged nor interpolated while they are taken.
bool Averages() { return IsAveraging() && !Acq_SegmentViewed(); }
bool Interpolates(const HorizontalRecord& plan) { return plan.intRatio < 1 && !Acq_SegmentViewed(); }

bool AnyFilterOn() {
    for (int channel : ChannelsIn(Acq_ShownChannels())) {
        if (AcqDisplayFilter[channel].enabled) return true;
    }
    return false;
}

// The spectrum and FFT views show a waveform window above them: the spectrum state's processing flags say so.
bool AppViewShowsWaveform() { return SpecLiveState && (SpecLiveState->config & SpecSplitView) != 0; }

// The roll ring wherever the roll fetch runs, the views' own roll included; the zoom record only in the zoom layout.
// The split windows and the views are given the normal layout too: left with the stages of the layout before, the
// digital channels would read a roll ring or a zoom record that the fetch in force does not make.
DigitalLayout DigitalStagesLayout() {
    if (AcqMainTimebase.roll) return DigitalLayout::Roll;
    return IsZoomed() ? DigitalLayout::Zoom : DigitalLayout::Normal;
}

bool SegmentsGoThroughStages();

ChannelStage InterpolatingStage() { return Averages() ? Acq_InterpolateChannelAveraged : Acq_InterpolateChannel; }

// Each choice below says whether its records must go through the CPU stages; a plain record the display hardware
// draws by itself.
void SelectRollStages() {
    AcqFetchStage = Acq_FetchRoll;
    AcqChannelStages = AllChannels(Acq_RollChannelStage);
    AcqFinishStage = Acq_FinishRollDisplay;
    AcqNeedsProcessing = true;
}

// The channels take turns in their own fetch, and every turn goes through the stages: the split windows too, each of
// which triggers on its own edge and takes its record by its own timebase.
void SelectChannelTurnStages() {
    if (IsAlternating()) {
        AcqFetchStage = Acq_FetchSegmented;
        AcqFinishStage = Acq_FinishChannelTurnDisplay;
        AcqNeedsProcessing = true;
    } else {
        AcqFetchStage = Acq_FetchNormal;
    }
}

// Each split window shows its channel by the channel's own timebase: one at an interpolated timebase has no other
// points to show than those an interpolating stage makes, whatever the others take.
void SelectSplitViewStages() {
    AcqFinishStage = Acq_FinishDisplay;
    const ChannelStage whole = AnyFilterOn() ? Acq_ChannelStageFiltered
                               : Averages()  ? Acq_ChannelStageAveraged
                                             : Acq_ChannelStage;
    for (int channel = 0; channel < MaxChannels; ++channel)
        AcqChannelStages[channel] = Interpolates(AcqSourceHorizontal[channel]) ? InterpolatingStage() : whole;
    // The frequency-response and impedance sweeps measure every record they are shown.
    const bool sweeps = AppView_IsFraView() || AppView_IsImpedanceView();
    if (AcqChannelStages != AllChannels(Acq_ChannelStage) || sweeps) AcqNeedsProcessing = true;
    SelectChannelTurnStages();
}

void SelectZoomStages() {
    AcqFetchStage = Acq_FetchZoom;
    AcqChannelStages = AllChannels(Averages() ? Acq_ChannelStageAveraged : Acq_ChannelStage);
    // The zoom window shows nothing but its display points while it interpolates, and only its own stage fills them:
    // a stored segment is interpolated there as a live record is.
    const bool interpolates = AcqZoomHorizontal.intRatio < 1;
    if (interpolates) {
        AcqZoomChannelStages =
            AllChannels(Averages() ? Acq_InterpolateZoomChannelAveraged : Acq_InterpolateZoomChannel);
    } else {
        // It averages where the main window's stage does, and takes the samples as they are elsewhere.
        AcqZoomChannelStages = AllChannels(Acq_ZoomChannelStageAveraged);
    }
    AcqFinishStage = Acq_FinishZoomDisplay;
    if (Averages() || interpolates) AcqNeedsProcessing = true;
}

// The spectrum and FFT views interpolate only for the waveform window above them, and average before they filter.
// They take the whole record at each fetch, whatever layout came before them.
void SelectAppViewStages() {
    AcqNeedsProcessing = true;
    if (AcqMainTimebase.roll) {
        AcqFetchStage = Acq_FetchRoll;
        AcqFinishStage = Acq_FinishAppViewRoll;
        AcqChannelStages = AllChannels(Acq_RollChannelStage);
    } else if (AppViewShowsWaveform() && Interpolates(AcqSourceHorizontal[0])) {
        AcqFetchStage = Acq_FetchNormal;
        AcqFinishStage = Acq_FinishAppViewInterpolated;
        AcqChannelStages = AllChannels(InterpolatingStage());
    } else {
        AcqFetchStage = Acq_FetchNormal;
        AcqFinishStage = Acq_FinishAppViewDisplay;
        AcqChannelStages = AllChannels(Averages()      ? Acq_ChannelStageAveraged
                                       : AnyFilterOn() ? Acq_ChannelStageFiltered
                                                       : Acq_ChannelStage);
    }
    if (AnyFilterOn() && AcqChannelStages[0] != Acq_ChannelStageFiltered) Acq_SwitchFiltersOff();
    // With the plain stage the display hardware draws the records, except that a stored segment keeps what its capture
    // asks: a segment capture re-arms only while its records go through the stages.
    if (AcqChannelStages == AllChannels(Acq_ChannelStage))
        AcqNeedsProcessing = Acq_SegmentViewed() && SegmentsGoThroughStages();
}

// The normal and the XY window: the XY figure is drawn from the interpolated points too, so that a fast timebase gives
// a smooth curve.
void SelectSingleWindowStages() {
    AcqFinishStage = Acq_FinishDisplay;
    if (Interpolates(AcqSourceHorizontal[0])) {
        AcqChannelStages = AllChannels(InterpolatingStage());
        AcqFinishStage = Acq_FinishInterpolatedDisplay;
    } else if (AnyFilterOn()) {
        AcqChannelStages = AllChannels(Acq_ChannelStageFiltered);
    } else if (Averages()) {
        AcqChannelStages = AllChannels(Acq_ChannelStageAveraged);
    } else {
        AcqChannelStages = AllChannels(Acq_ChannelStage);
    }
    if (AcqChannelStages != AllChannels(Acq_ChannelStage)) AcqNeedsProcessing = true;
    SelectChannelTurnStages();
}

// The math stages by the window state; the states that show no math waveform run none.
void Acq_SelectDisplayStages() {
    const auto use = [](RecordStage math, RecordStage display) {
        AcqMathStage = math;
        AcqMathDisplayStage = display;
    };
    use(Acq_NoStage, Acq_NoStage);
    switch (AcqWindowState()) {
    case DisplayMode::Normal: use(Math_Stage, Acq_MathDisplayNormal); break;
    case DisplayMode::Zoom: use(Math_Stage, Acq_MathDisplayZoom); break;
    case DisplayMode::Spectrum: use(Math_FftStage, Acq_MathDisplayAppView); break;
    case DisplayMode::Fft: use(Math_Stage, Acq_MathDisplayAppView); break;
    default: break;
    }
    // The spectrum's transforms are kept only while its stage runs.
    if (AcqMathStage != Math_FftStage) Fft_StopBandZoom();
    if (AcqStateWord.test(AcqStateBit::StageFollowsMathType)) Math_FollowEvaluationMode();
}

// The XY figure keeps the reference stage it has. The split windows draw the references as the single window does:
// with no stage there, a shown reference would keep its label and lose its trace, and the stage of a zoom left for
// them would program windows that the split layout does not have.
void Acq_SelectRefDisplayStage() {
    if (DisplaySettings.xyActiveFlag) return;
    switch (Disp_IsSplitLayout() ? DisplayMode::Split : DisplayModeState) {
    case DisplayMode::Normal:
    case DisplayMode::Split: AcqRefDisplayStage = Acq_RefDisplayNormal; break;
    case DisplayMode::Zoom: AcqRefDisplayStage = Acq_RefDisplayZoom; break;
    case DisplayMode::Fft: AcqRefDisplayStage = Acq_RefDisplayAppView; break;
    default: AcqRefDisplayStage = Acq_NoStage; break;
    }
}

// In the alternate layout, by the channels that are switched on.
bool SingleShotRuns() {
    if (!IsAlternating()) return AcqSingleShotMask.test(SingleShot::Armed);
    const ChannelsIn fitted(Acq_FittedChannels());
    return std::ranges::any_of(fitted,
                               [](int channel) { return Channels[channel].display && Acq_SingleShotArmed(channel); });
}

// Stored segments go through the stages, unless a capture that overwrites the ring runs on.
bool SegmentsGoThroughStages() {
    if (!Acq_SegmentViewed()) return false;
    return AcqSegState.flags.test(SegmentFlag::Processed) || !AcqSegState.flags.test(SegmentFlag::Continuous);
}

// Whoever has to see every record keeps the records going through the stages, in every layout.
bool SomebodyWatchesRecords() {
    const bool memoryTooBusy = Hw_LowRateFlag && !Sys_BoardVariantFlag;
    // The display controller draws the digital traces only from what it is handed: a free-running board would leave
    // them standing.
    return SingleShotRuns() || MaskSettings.running || Dlog_IsRunning() || memoryTooBusy || La_AnyDigitalChannelOn();
}

}  // namespace

void Acq_ResetAcquisitionStages() {
    AcqFetchStage = Acq_FetchNormal;
    AcqChannelStages = AllChannels(Acq_ChannelStage);
    AcqZoomChannelStages = AllChannels(Acq_ZoomChannelStage);
    AcqFinishStage = Acq_FinishDisplay;
}

void Acq_InstallDefaultPipeline() {
    Acq_BecomeServer();
    Acq_ApplyClockPreset();
    Acq_ResetAcquisitionStages();
    AcqRefDisplayStage = Acq_RefDisplayNormal;
    for (int channel : ChannelsIn(Acq_FittedChannels())) {
        AcqDisplayRecords[channel].updateCount = 0;
        AcqDisplayRecords[channel].flags.clear();
    }
    AcqAverageStarted = 0;
    Meas_ResultHolder = Meas_NewStatControl();
    // The first record of each channel notes the settings that it is taken with.
    AcqHeaderRefreshPending = AllChannelsMask;
}

void Acq_SelectPipeline() {
    AcqNeedsProcessing = Cal_ForceProcessing.load();
    if (CalRunning) return;
    Acq_SelectDisplayStages();
    Acq_SelectRefDisplayStage();
    if (Acq_SegmentViewed()) AcqNeedsProcessing = SegmentsGoThroughStages();
    La_InstallStageSteps(DigitalStagesLayout());

    // The FFT view rolls within its own stages; the spectrum view rolls as the normal layout does.
    if (AcqMainTimebase.roll && AcqWindowState() != DisplayMode::Fft) {
        SelectRollStages();
    } else if (AcqWindowState() == DisplayMode::Split) {
        SelectSplitViewStages();
    } else if (IsZoomed()) {
        SelectZoomStages();
    } else if (IsAnalysisView()) {
        SelectAppViewStages();
    } else {
        SelectSingleWindowStages();
    }

    if (SomebodyWatchesRecords()) AcqNeedsProcessing = true;
    // The pass leaves the mask test's start or stop here. SomebodyWatchesRecords() already keeps every record going
    // through the stages for as long as the test runs, not only in the pass that started it.
    AcqRequest.clear(AcqJob::MaskTest);
}
