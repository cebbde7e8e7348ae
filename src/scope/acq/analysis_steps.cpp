// The steps of the settings pass that serve the filters, the measurements, math and the analysis applications.
#include "scope/acq/engine_state.h"
#include "scope/acq/pass_steps.h"
#include "scope/acq/rate_tables.h"
#include "scope/acq/sample_record.h"
#include "scope/horizontal/run_state.h"
#include "scope/hw/wfrm_devices.h"
#include "scope/math/fft_settings.h"
#include "scope/math/math_request.h"
#include "scope/math/spectrum_process.h"
#include "scope/math/spectrum_settings.h"
#include "scope/measure/measure.h"
#include "scope/measure/measure_settings.h"
#include "scope/seams/sweep_hooks.h"
#include "scope/search/segment_hooks.h"
#include "scope/vertical/filter.h"

namespace {

bool IsFftSource(int channel) {
    if (!MathSettings.shown || !Math_IsFftKind()) return false;
    if (AcqWindowState() == DisplayMode::Spectrum) return SpectrumSettings.source == channel;
    return MathSettings.fftSource == ChannelSource(channel);
}

// Whether the record on screen is to be filtered anew: its filter is on, or was switched off or changed its type.
bool ShowsAnotherFilter(int channel) {
    const ChannelFilter& live = Filters.channels[channel];
    const ChannelFilter& applied = AcqDisplayFilter[channel];
    return live.enabled || live.enabled != applied.enabled || live.type != applied.type;
}

// The record is read again from acquisition memory and filtered by the settings now in force.
void RefilterRecord(int channel) {
    AcqRereadRequest.raise(RereadOf(Reread::Filter, channel));
    if (IsFftSource(channel)) Math_PostUpdate(MathUpdate::StoppedRecompute);
}

// The filters that the display path applies: none while segments are being taken.
void TakeChannelFilters() {
    AcqDisplayFilter = Filters.channels;
    if (Seg_FiltersHeldBack()) Chan_SetFilterEnableMask(AcqDisplayFilter, 0);
}

}  // namespace

void Acq_ApplyChannelFilters() {
    // Running as well as stopped: a capture that waits for its trigger would otherwise leave the record on screen
    // filtered as it was taken, under a menu that names another filter.
    for (int channel : ChannelsIn(Acq_ShownChannels())) {
        if (ShowsAnotherFilter(channel)) RefilterRecord(channel);
    }
    AcqChannelRedisplay |= RedisplayFor(Redisplay::Main);
    AcqChannelRescale |= AllChannelsMask;
    TakeChannelFilters();
}

void Acq_SwitchFiltersOff() {
    const unsigned filtered = Chan_GetFilterEnableMask();
    if (filtered == 0) return;
    // A stopped record shows its samples filtered: they are read again without.
    AcqRereadRequest.raise(RereadOfChannels(Reread::Filter, filtered));
    Chan_SetFilterEnableMask(Filters.channels, 0);
    Chan_SetFilterEnableMask(AcqDisplayFilter, 0);
    Chan_UpdateFilterActiveFlag();
}

void Acq_UpdateMeasGate() {
    MeasStatControl& request = Meas_ResultHolder;
    // A weighting of 0 is never taken, and would otherwise restart the statistics at every pass.
    const int weighting = MeasSelection.statisticsWeighting;
    if (weighting != 0 && request.weighting != static_cast<std::uint32_t>(weighting)) {
        // The measurement thread reads the weighting under the same lock when it takes the restart.
        const std::scoped_lock lock(AcqSampleMutex);
        Meas_SetRequestItems(request, weighting);
        request.flags.raise(MeasStatFlag::RestartUpdate);
    }
    if (Meas_TakeStatisticsReset()) request.flags.raise(MeasStatFlag::RestartUpdate);
    // A stopped record brings no new acquisition that would carry the restart to the measurements.
    if (request.flags.test(MeasStatFlag::RestartUpdate) && Hor_IsStopped()) AcqRepublishRequest = true;
}

void Acq_ApplyMathSettings() {
    Math_PostUpdate(MathUpdate::FftRestart);
    // A change of math type needs no new pipeline, but a formula is evaluated every turn from now on.
    Math_FollowEvaluationMode();
    if (!MathSettings.shown) {
        if (Hw_IsWfrmDeviceOpen(TraceSource::Math)) Hw_CloseWfrmSource(TraceSource::Math);
        return;
    }
    if (Math_IsFftKind()) {
        Math_PostUpdate(MathUpdate::FftReplan);
        if (!IsAcquiring() && Fft_TakeChangedWhileStopped()) Math_PostUpdate(MathUpdate::StoppedRecompute);
    }
    Hw_OpenWfrmSource(TraceSource::Math);
}

void Acq_ApplyAnalysisSource() {
    // The sweep may switch the filters to follow its frequency.
    const bool measures = Fra_ArmMeasurement(Acq_LookupSampleRate(AcqCtrlImages.plannedColumn, MainTimebase.index));
    TakeChannelFilters();
    Fra_ApplyNoiseFilter(AcqDisplayFilter);
    if (measures) Acq_ForgetRecords();
}

// A stopped spectrum whose held traces were drawn again on the new grid keeps them; otherwise the traces start again
// from the next transform.
void Acq_ApplySpectrumSettings() {
    if (!Spec_TakeSettings(AcqRecordPoints, IsAcquiring())) Math_PostUpdate(MathUpdate::FftRestart);
}
