// The acquisition thread: serves settings passes and, between them, takes records through the pipeline.
#include <utility>

#include "platform/board/panel.h"
#include "platform/clock.h"
#include "platform/threads.h"
#include "scope/acq/engine.h"
#include "scope/acq/engine_state.h"
#include "scope/acq/fetch.h"
#include "scope/acq/handshake.h"
#include "scope/acq/overview.h"
#include "scope/acq/pass_steps.h"
#include "scope/acq/publish.h"
#include "scope/acq/redisplay.h"
#include "scope/acq/segments.h"
#include "scope/acq/stages.h"
#include "scope/acq/wave_windows.h"
#include "scope/calibration/calibration.h"
#include "scope/calibration/service_adjust.h"
#include "scope/calibration/temp_comp.h"
#include "scope/core/search_request.h"
#include "scope/core/ui_thread.h"
#include "scope/display/redraw.h"
#include "scope/hw/freq_estimator.h"
#include "scope/hw/readout_transfer.h"
#include "scope/hw/wfrm_devices.h"
#include "scope/math/fft_settings.h"
#include "scope/math/fft_tone.h"
#include "scope/math/math_request.h"
#include "scope/math/math_stage.h"
#include "scope/measure/measure_settings.h"
#include "scope/measure/statistics.h"
#include "scope/seams/bus_hooks.h"
#include "scope/seams/dlog_hooks.h"
#include "scope/seams/la_hooks.h"
#include "scope/seams/limit_hooks.h"
#include "scope/seams/timed_save_hooks.h"

namespace {

// The time between two looks at the board. A settings pass cuts any of them short.
constexpr auto ArmedPause = 2ms;
constexpr auto FreeRunPause = 8ms;
constexpr auto RollPause = 20ms;
constexpr auto RestingPause = 20ms;
constexpr auto PausedPause = 1s;  // while AcqPauseFlag holds the acquisition

// Up to this length a record costs so little that every one is fetched.
constexpr int CheapRecordLength = 10'000;

constexpr Flags<MathRequest> MathWork = MathReqRecompute | MathReqFftRecompute | MathReqFftRestart | MathReqAdvanced;

bool IsRolling() { return AcqFetchStage == Acq_FetchRoll; }

// The measurements begin with the item set of the stored selection and take it, with a fresh start of their
// statistics, at their first turn.
void GiveMeasurementsTheirItems() {
    const std::scoped_lock lock(AcqSampleMutex);
    Meas_SetRequestItems(Meas_ResultHolder, MeasSelection.statisticsWeighting);
    Meas_ResultHolder.flags.raise(MeasStatFlag::RestartUpdate);
}

void StartUp() {
    AcqRecordReadyWord = AllSourcesReady;
    Acq_ClearChannelDisplays();
    Math_PostUpdate(MathUpdate::FftRestart);
    AcqChannelUpdateMask = AllUpdateChannels;
    GiveMeasurementsTheirItems();
    La_InitModule();
    Fft_SetLengthMode(MathSettings.fftLengthMode);
    Math_PrepareFftObjects();
    if (MathSettings.shown) Hw_OpenWfrmSource(TraceSource::Math);
    RecordBarFlags.clear(RecordBar::PickBasis | RecordBar::FromRecord);
    RecordBarFlags.raise(RecordBar::FromSettings);
}

// A normal sweep that gets no trigger leaves its record standing, and search and decoding may treat it as stopped.
void FollowTriggerState(Flags<fpga::StatusBit> status) {
    const auto states = fpga::StatusBit::Auto | fpga::StatusBit::Waiting | fpga::StatusBit::Triggered;
    AcqTriggerState.store(Flags<TriggerState>::fromBits((status & states).bits()));
    if (Trigger.sweep == Sweep::Auto || status.test(fpga::StatusBit::Triggered)) {
        AcqStopFlags = false;
    } else if (IsAcquiring() && !AcqStopFlags.exchange(true)) {
        SearchDecodeRequest.clear();
        Bus_LatchChannelPositions();
    }
}

bool IsRecordDue(Flags<fpga::StatusBit> status) {
    if (!AcqFetchSelect || !AcqArmEnable) return false;
    if (IsRolling()) return true;
    const bool wanted = !AcqFreeRunning || AcqNewData || MathSettings.shown || AcqHoldFlags.any() ||
                        AcqRecordPoints <= CheapRecordLength;
    return wanted && status.test(fpga::StatusBit::RecordReady);
}

void TakeRecord() {
    const FetchResult result = AcqFetchStage();
    if (Acq_FetchFinishes(result)) AcqFinishStage(static_cast<StageWord>(result));
    // What the channel stages noted of the samples holds only for their own finishing stage.
    Hw_ForgetWidened(AcqMainStream);
    if (Acq_CalMeasureActive()) return;
    if (!Acq_FetchBringsRecord(result)) return;

    Acq_NoteNewRecord();
    // This record was captured at the gains that the front-end step last changed.
    AcqGainChangeMask = 0;
    La_AcqStep();
    Dlog_NoteAcquisition();
    Mask_TestAcquisition();
    if (FreqEstimatorShared) Hw_RunFreqEstimator(*FreqEstimatorShared);
    SearchHoldFlag = false;
    Sys_HandOverDecode();
}

void RedrawStoredRecord() {
    Sys_UpdateChannelRunMask();
    if (!Acq_RedisplayDue()) return;
    if (Acq_PostProcessRecords()) Acq_RefreshChannelDisplays();
    La_RedrawStoredRecord();
    SearchHoldFlag = true;
    if (!IsAcquiring() || AcqStopFlags) Sys_RequestSearchUpdate(SearchUpdate::Both);
}

// The measurement side asks for the records again when its statistics start over; not while a calibration runs.
bool RecordRefreshRequested() { return !CalRunning && Meas_ResultHolder.flags.test(MeasStatFlag::RestartUpdate); }

void PublishRecords(bool recordRefresh) {
    if (AcqHoldFlags.test(HoldFlag::Held)) {
        Acq_PublishSequenceRecords();
    } else if ((AcqNewData || recordRefresh) && !AcqSnapshotRequest.any()) {
        Acq_ProcessChannelRecords();
    }
    if (Acq_SegmentStatisticsDue(AcqSegState)) Acq_ReadSegmentStatistics(AcqSegState);
}

void RunTurn() {
    if (MathRequestWord.take(MathReqDeviceRefresh)) Math_RequestDataRefresh(false);
    if (std::exchange(AcqClearDisplaysFlag, false)) Acq_ClearChannelDisplays();
    const bool recordRefresh = RecordRefreshRequested();

    const auto status = Hw_ReadAcqStatus();
    FollowTriggerState(status);
    Dlog_AcqHook();
    if (AcqNeedsProcessing) AcqRearmWord = true;
    if (IsRecordDue(status)) TakeRecord();

    // What is left waits for the next turn, since nothing here forgets its request.
    if (Sys_AcqPassPending()) return;
    RedrawStoredRecord();
    Acq_RereadDigitalSegment();
    if (Sys_AcqPassPending()) return;
    Acq_RunMathStages();
    if (Sys_AcqPassPending()) return;
    AcqRefDisplayStage();
    if (CalRunning) return;
    if (IsAcquiring()) Fft_MeasureTone();
    PublishRecords(recordRefresh);
}

platform::Duration PauseAfterTurn() {
    if (AcqPauseFlag) return PausedPause;
    if (!AcqFetchSelect || !AcqArmEnable) return RestingPause;
    if (IsRolling()) return RollPause;
    return AcqFreeRunning ? FreeRunPause : ArmedPause;
}

}  // namespace

void Acq_RunMathStages() {
    const Flags<MathRequest> served = MathRequestWord.load();
    if (!served.test(MathWork)) return;
    AcqMathStage();
    AcqMathDisplayStage();
    if (Fft_TakeRefreshNotice()) PanelPaintFlags.raise(Panel::Math);
    // Only what the run began with is done: a request posted while it ran waits for the next turn. The traces it
    // made, and the traces it asked for, were news to this run's display stage alone.
    MathRequestWord.clear(
        (served | MathReqTraceReady | MathReqFftTraceReady | MathReqTraceInterpolate).without(MathRequestsKept));
}

void AcqThread() {
    // The acquisition gives way to the threads that serve the user; the request is the system's to grant.
    constexpr int AcqThreadNice = 10;
    platform::ScheduleThisThread({.nice = AcqThreadNice});
    Acq_InstallDefaultPipeline();
    AcqRequest.raise(AcqJob::RateDivider);

    bool started = false;
    for (;;) {
        if (Sys_AcqPassPending()) {
            Acq_SettingsPass();
            if (Acq_ThreadEnding()) return;
            // A handler mostly asks for several passes in a row, and a turn between them would be wasted.
            Acq_Idle(ArmedPause);
            continue;
        }
        if (AcqStartGate && !std::exchange(started, true)) StartUp();
        if (started && !AcqPauseFlag) RunTurn();
        Acq_Idle(PauseAfterTurn());
    }
}
