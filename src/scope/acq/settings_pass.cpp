// The settings pass: the one place where the acquisition hardware is reprogrammed while the instrument runs.
#include "platform/clock.h"
#include "scope/acq/engine_state.h"
#include "scope/acq/handshake.h"
#include "scope/acq/overview.h"
#include "scope/acq/pass_steps.h"
#include "scope/acq/publish.h"
#include "scope/acq/stages.h"
#include "scope/calibration/calibration.h"
#include "scope/calibration/service_adjust.h"
#include "scope/calibration/temp_comp.h"
#include "scope/horizontal/run_state.h"
#include "scope/hw/ps_tuning.h"
#include "scope/math/math_request.h"
#include "scope/seams/awg_hooks.h"
#include "scope/seams/la_hooks.h"

namespace {

// Whether this pass's window-mode step has entered the layout whose channels take turns.
bool EnteredTurns = false;

struct Step {
    AcqJob job;
    void (*serve)();
};

void RemeasureRecords() {
    if (MathSettings.shown) Math_PostUpdate(MathUpdate::DisplayCopy);
    AcqRepublishRequest = true;
}

void ClearDisplays() {
    AcqClearDisplaysFlag = true;
    La_ApplyDigitalDisplay();
}

// Served while the capture goes on, in this order.
constexpr Step LightSteps[]{
    {AcqJob::Display, Acq_ApplyDisplayRequests},
    {AcqJob::MathRecompute, [] { Math_PostUpdate(MathUpdate::Recompute); }},
    {AcqJob::MathSettings, Acq_ApplyMathSettings},
    {AcqJob::CopySamples, Acq_CopyChannelSamples},
    {AcqJob::MeasReference, RemeasureRecords},
    {AcqJob::TempCompensation, Acq_ApplyTempCompensation},
    {AcqJob::RateDivider, Acq_WriteRateDivider},
    {AcqJob::Generator, Awg_ServiceRequest},
    {AcqJob::SegmentLoad, Acq_LoadRequestedSegment},
    {AcqJob::MeasStatistics, Acq_UpdateMeasGate},
    {AcqJob::DigitalReread, [] { AcqRepublishRequest |= Acq_CheckDigitalReread(); }},
    {AcqJob::Filters, Acq_ApplyChannelFilters},
    {AcqJob::AnalysisSource, Acq_ApplyAnalysisSource},
    {AcqJob::Spectrum, Acq_ApplySpectrumSettings},
    {AcqJob::Publish, Acq_PublishNow},
};

// Served while it is halted, in this order.
constexpr Step HaltedSteps[]{
    {AcqJob::WindowMode, [] { EnteredTurns = Acq_ApplyWindowMode(); }},
    {AcqJob::AcquireMode, Acq_ResetChannelRecords},
    {AcqJob::FrontEnd, Acq_ApplyFrontEnd},
    {AcqJob::Trigger, Acq_WriteTriggerRegisters},
    {AcqJob::Timebase, Acq_ApplyTimebase},
    {AcqJob::Replan,
     [] {
         // The filters follow the record just planned.
         Acq_ReplanRecord();
         Acq_ApplyChannelFilters();
     }},
    {AcqJob::ClearDisplays, ClearDisplays},
};

// Takes the jobs of `steps` out of `jobs` and serves them.
void Serve(std::span<const Step> steps, Flags<AcqJob>& jobs) {
    for (const Step& step : steps) {
        if (jobs.take(step.job)) step.serve();
    }
}

// A rolling trace starts afresh after any change; nothing of it is worth redrawing.
void DropRollingTrace() {
    if (!AcqMainTimebase.roll || Hor_IsStopped()) return;
    ClearDisplays();
    AcqChannelRedisplay = 0;
    Math_PostUpdate(MathUpdate::DeviceRefresh);
}

void ResumeAcquisition(Flags<AcqJob> jobs, bool wasHalted) {
    Flags<StateChange> state = AcqStateRequest.take();
    if (state.test(StateChange::RunState)) Acq_ApplyRunState();
    if (state.test(StateChange::SingleShot)) Acq_ApplyChannelRunState();
    // The two steps above ask for the segmented step while segments are on.
    state |= AcqStateRequest.take(StateChange::Segments);
    if (state.test(StateChange::Segments)) Acq_ApplySegmentedMode();
    Acq_ApplyRunControl();
    Acq_SelectPipeline();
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
        Acq_RedisplayStoppedRecord();
    }
    AcqFreeRunning = false;

    Acq_TakeSamplingPlans();
    EnteredTurns = false;
    Serve(HaltedSteps, jobs);
    DropRollingTrace();
    if (const int delay = AcqSettleDelay; delay > 0) platform::Sleep(std::chrono::milliseconds(delay));

    if (jobs.test(AcqJob::CalMeasure)) Acq_StartCalMeasure();
    // A change of the run state waits in its word until the calibration capture is over.
    if (!Acq_CalMeasureActive()) ResumeAcquisition(jobs, halts || jobs.test(AcqJob::CalMeasure));
}

}  // namespace

bool Acq_SettingsPass() {
    const PassTicket ticket = Acq_BeginPass();
    Flags<AcqJob> jobs = AcqRequest.take();
    // The pipeline selection takes the mask test's request itself.
    if (jobs.test(AcqJob::MaskTest)) AcqRequest.raise(AcqJob::MaskTest);
    const bool last = jobs.test(AcqJob::Exit);
    const bool forces = jobs.take(AcqJob::ForceTrigger).any();
    // Its requester is released by the end of the pass.
    jobs.clear(AcqJob::DigitalSnapshot);

    Hw_RunPsHooks(AcqHookValue::Neutral);
    Serve(LightSteps, jobs);
    const Flags<TimebaseChange> timebase =
        jobs.test(AcqJob::Timebase) ? AcqTimebaseRequest.load() : Flags<TimebaseChange>{};
    if (jobs.any() || Acq_RunControlPending()) Reconfigure(jobs);
    RedisplayZoomedChannels(timebase);
    // Last, because a re-arm would drop the forced record.
    if (forces) Acq_PulseChannelControl();
    Hw_RunPsHooks(AcqHookValue::Planned);

    Acq_EndPass(ticket, last);
    return !last;
}
