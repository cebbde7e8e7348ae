// The settings pass: the one place where the acquisition hardware is reprogrammed while the instrument runs.
#include "platform/clock.h"
#include "scope/acq/engine_state.h"
#include "scope/acq/handshake.h"
#include "scope/acq/overview.h"
#include "scope/acq/pass_steps.h"
#include "scope/acq/publish.h"
#include "scope/acq/sample_record.h"
#include "scope/acq/stages.h"
#include "scope/acq/status.h"
#include "scope/calibration/calibration.h"
#include "scope/calibration/service_adjust.h"
#include "scope/calibration/temp_comp.h"
#include "scope/horizontal/run_state.h"
#include "scope/hw/acq_images.h"
#include "scope/hw/ps_tuning.h"
#include "scope/math/math_request.h"
#include "scope/seams/awg_hooks.h"
#include "scope/seams/la_hooks.h"

namespace {

// Whether this pass's window-mode step has entered the layout whose channels take turns.
bool EnteredTurns = false;

// The record processing hands the records to the measurement thread again at the next turn, also while nothing is
// acquired.
void RemeasureRecords() {
    if (MathSettings.shown) Math_PostUpdate(MathUpdate::DisplayCopy);
    AcqRepublishRequest = true;
    AcqNewData = true;
}

// The digital traces go with the analog ones: the module's tables start again from an empty window.
void ClearDisplays() {
    AcqClearDisplaysFlag = true;
    La_LoadDisplayTable();
}

// The jobs that leave the capture running, each taken out of `jobs`, in this order.
void ServeRunningJobs(Flags<AcqJob>& jobs) {
    if (jobs.take(AcqJob::Display)) Acq_ApplyDisplayRequests();
    if (jobs.take(AcqJob::MathRecompute)) Math_PostUpdate(MathUpdate::Recompute);
    if (jobs.take(AcqJob::MathSettings)) Acq_ApplyMathSettings();
    if (jobs.take(AcqJob::CopySamples)) Acq_CopyChannelSamples();
    if (jobs.take(AcqJob::MeasReference)) RemeasureRecords();
    if (jobs.take(AcqJob::TempCompensation)) Acq_ApplyTempCompensation();
    if (jobs.take(AcqJob::RateDivider)) Acq_WriteRateDivider();
    if (jobs.take(AcqJob::Generator)) Awg_ServiceRequest();
    if (jobs.take(AcqJob::SegmentLoad)) Acq_LoadRequestedSegment();
    if (jobs.take(AcqJob::MeasStatistics)) Acq_UpdateMeasGate();
    if (jobs.take(AcqJob::DigitalReread)) AcqRepublishRequest |= Acq_CheckDigitalReread();
    if (jobs.take(AcqJob::Filters)) Acq_ApplyChannelFilters();
    if (jobs.take(AcqJob::AnalysisSource)) Acq_ApplyAnalysisSource();
    if (jobs.take(AcqJob::Spectrum)) Acq_ApplySpectrumSettings();
}

// The jobs that are served while the capture is halted, in this order.
void ServeHaltedJobs(Flags<AcqJob>& jobs) {
    EnteredTurns = jobs.take(AcqJob::WindowMode) && Acq_ApplyWindowMode();
    if (jobs.take(AcqJob::AcquireMode)) Acq_ResetChannelRecords();
    if (jobs.take(AcqJob::FrontEnd)) Acq_ApplyFrontEnd();
    if (jobs.take(AcqJob::Trigger)) Acq_WriteTriggerRegisters();
    if (jobs.take(AcqJob::Timebase)) Acq_ApplyTimebase();
    if (jobs.take(AcqJob::Replan)) {
        // The filters follow the record just planned.
        Acq_ReplanRecord();
        Acq_ApplyChannelFilters();
    }
    if (jobs.take(AcqJob::ClearDisplays)) ClearDisplays();
}

// A rolling trace starts afresh after any change; nothing of it is worth redrawing.
void DropRollingTrace() {
    if (!AcqMainTimebase.roll || Hor_IsStopped()) return;
    ClearDisplays();
    AcqChannelRedisplay = 0;
    Math_PostUpdate(MathUpdate::DeviceRefresh);
}

// The module's requests wait in their word while it is absent.
void ServeLaRequests() {
    if (!Hw_LaModulePresent()) return;
    if (La_RequestWord.take(LaRequest::AcqMode).any()) Fpga_WriteAcqMode();
}

void ResumeAcquisition(Flags<AcqJob> jobs, bool wasHalted) {
    Flags<StateChange> state = AcqStateRequest.take();
    if (state.test(StateChange::RunState)) Acq_ApplyRunState();
    if (state.test(StateChange::SingleShot)) Acq_ApplyChannelRunState();
    // The two steps above ask for the segmented step while segments are on.
    state |= AcqStateRequest.take(StateChange::Segments);
    if (state.test(StateChange::Segments)) {
        Acq_ApplySegmentedMode();
        // The spectrum's average starts again from the records of the new segments.
        Math_PostUpdate(MathUpdate::FftRestart);
    }
    Acq_SelectPipeline();
    if (jobs.test(AcqJob::LogicAnalyzer)) ServeLaRequests();
    Acq_ApplyRunControl();
    // While the screen is held, every record goes through the stages, which keep it off the screen.
    if (AcqDisplaySuspended) AcqNeedsProcessing = true;
    AcqGeometryPending = true;
    // Also unasked: a capture that the pass has halted would otherwise leave the trace frozen.
    if (wasHalted || jobs.test(AcqJob::Rearm)) Acq_RearmStep(EnteredTurns);
    Acq_ResetRollBuffers();
}

// In the zoom layout a moved or re-planned zoom window, like any pending redraw, needs every channel's record again.
void RedisplayZoomedChannels(Flags<TimebaseChange> timebase) {
    const bool zoomMoved = timebase.test(TimebaseChange::ZoomPlan | TimebaseChange::ZoomPosition);
    if (AcqLayoutCode == AcqLayout::Zoom && (zoomMoved || AcqChannelRedisplay != 0))
        AcqChannelRedisplay |= RedisplayFor(Redisplay::Vertical) | RedisplayFor(Redisplay::Zoom);
}

void Reconfigure(Flags<AcqJob> jobs) {
    const bool halts = !jobs.test(AcqJob::CalMeasure) && !CalRunning;
    if (halts) {
        Fpga_StopAndWait();
        Acq_TakeLastRollSamples();
    }
    if (!AcqNeedsProcessing && !AcqGeometryPending) Acq_RedisplayStoppedRecord();
    Acq_EndFreeRun();

    ServeHaltedJobs(jobs);
    DropRollingTrace();
    if (const int delay = AcqSettleDelay; delay > 0) platform::Sleep(std::chrono::milliseconds(delay));

    if (jobs.test(AcqJob::CalMeasure)) Acq_StartCalMeasure();
    // A change of the run state waits in its word until the calibration capture is over.
    if (!Acq_CalMeasureActive()) ResumeAcquisition(jobs, halts || jobs.test(AcqJob::CalMeasure));
}

}  // namespace

bool Acq_ThreadEnding() { return AcqRequest.load().test(AcqJob::Exit); }

void Acq_SettingsPass() {
    const PassTicket ticket = Acq_BeginPass();
    Flags<AcqJob> jobs = AcqRequest.take();
    // The pipeline selection takes the mask test's request itself, and the end of the thread stays asked for.
    AcqRequest.raise(jobs & (AcqJob::MaskTest | AcqJob::Exit));
    const bool last = jobs.test(AcqJob::Exit);
    const bool forces = jobs.take(AcqJob::ForceTrigger).any();
    // Its requester is released by the end of the pass.
    jobs.clear(AcqJob::DigitalSnapshot);

    Hw_RunPsHooks(PsHooks.mask, 0);
    // Every pass, also one that leaves the capture running, works with the horizontal plans as they are now.
    Acq_TakeSamplingPlans();
    ServeRunningJobs(jobs);
    // Read before the timebase step takes it.
    const Flags<TimebaseChange> timebase = AcqTimebaseRequest.load();
    if (jobs.any() || Acq_RunControlPending()) {
        Reconfigure(jobs);
        RedisplayZoomedChannels(timebase);
    }
    // Last, because a re-arm would drop the forced record.
    if (forces) Acq_PulseChannelControl();
    // The thread ends at once: nothing runs after the last pass.
    if (!last) Hw_RunPsHooks(PsHooks.mask, PsHooks.mode);

    Acq_EndPass(ticket, last);
}
