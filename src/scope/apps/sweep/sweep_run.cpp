/*
 * Takes both sweep applications, frequency response and impedance, through a run. The key handler
 * checks the settings, takes the generator, flips the running flag and calls the run control,
 * which on a start clears the old results and starts the engine, and on a stop freezes the ranges
 * and resets the generator. An end of run reported by the engine goes through the same key path,
 * so both kinds of stop do the same work. The services called once a turn move a started sweep on
 * from there.
 */
#include "scope/apps/sweep/sweep_run.h"

#include <string>

#include "platform/clock.h"
#include "scope/apps/sweep/bode_scale.h"
#include "scope/apps/sweep/sweep_analysis.h"
#include "scope/apps/sweep/sweep_engine.h"
#include "scope/apps/sweep/sweep_files.h"
#include "scope/apps/sweep/sweep_readouts.h"
#include "scope/apps/sweep/sweep_results.h"
#include "scope/apps/sweep/sweep_view.h"
#include "scope/apps/sweep/sweep_windows.h"
#include "scope/apps/view/sweep_ranges.h"
#include "scope/awg/awg_backend.h"
#include "scope/awg/awg_steps.h"
#include "scope/bus/bus_decode.h"
#include "scope/display/redraw.h"
#include "scope/horizontal/acquire_settings.h"
#include "scope/seams/app_hooks.h"
#include "scope/seams/awg_hooks.h"
#include "scope/search/segment_settings.h"
#include "scope/search/segments.h"
#include "scope/storage/setup/sweep_settings.h"
#include "scope/ui/menu.h"
#include "scope/ui/message_box.h"
#include "scope/ui/message_ids.h"
#include "scope/vertical/channel_settings.h"

namespace {

constexpr auto NeededRecord = RecordLength::Points10k;
constexpr double ImpLowestStart = 100;        // Hz
constexpr double ImpHighestStop = 2'000'000;  // Hz

// The generator back-end of the user is kept aside while a run drives the built-in generator.
void TakeGenerator() {
    // The save must come first: once AwgBackend is overwritten, the user's choice exists only in
    // the saved copy.
    Awg_SaveRestoreBackend(AwgBackendCopy::Save);
    AwgBackend = AwgBackendKind::BuiltIn;
}
void GiveGeneratorBack() { Awg_SaveRestoreBackend(AwgBackendCopy::Restore); }

// On a stop the user's back-end is already restored when this runs. The built-in one is therefore
// selected again just for the reset, and the user's choice is put back from the local copy.
void ResetGeneratorAfterRun() {
    const AwgBackendKind users = AwgBackend;
    AwgBackend = AwgBackendKind::BuiltIn;
    Awg_ResetGenerator();
    AwgBackend = users;
}

// Shares of the progress bar at the end of an impedance run, per mille, each shown for a moment.
constexpr int WriteShare = 100, PrepareShare = 400, DoneShare = 1000;
constexpr auto ProgressPause = std::chrono::milliseconds(200);

// Blocks the caller for 200 ms, so the three steps at the end of an impedance run add 600 ms.
void ShowProgressAndPause(int permille) {
    Msg_ShowProgress(permille);
    platform::Sleep(ProgressPause);
}

bool ChannelShown(int channel) { return Channels[static_cast<std::size_t>(channel)].display != 0; }

// Channels count from 0 in the settings but from 1 for the user: channel 0 is reported as CH1.
void RefuseHiddenChannel(int channel) { Msg_Show(Message::TurnOnFeatureFirst, "CH" + std::to_string(channel + 1)); }

}  // namespace

// The first failed check shows its message and ends the test, so the user sees one refusal at a
// time. Nothing is changed here, so a refused start leaves no trace in the settings.
bool Fra_CheckStart() {
    if (FraSettings.inputChannel == FraSettings.outputChannel) {
        Msg_Show(Message::InputIsOutput);
        return false;
    }
    for (const int channel : {FraSettings.inputChannel, FraSettings.outputChannel}) {
        if (!ChannelShown(channel)) {
            RefuseHiddenChannel(channel);
            return false;
        }
    }
    if (Acquire.recordLength != NeededRecord) {
        Msg_Show(Message::Only10kRecord);
        return false;
    }
    return true;
}

// Both limits are inclusive: a start at 100 Hz and a stop at 2,000,000 Hz pass, a start at 99 Hz
// is refused.
bool Imp_CheckStart() {
    if (ImpSettings.startFrequency < ImpLowestStart) {
        Msg_Show(Message::StartFrequencyTooLow);
        return false;
    }
    if (ImpSettings.stopFrequency > ImpHighestStop) {
        Msg_Show(Message::StopFrequencyTooHigh);
        return false;
    }
    if (Acquire.recordLength != NeededRecord) {
        Msg_Show(Message::Only10kRecord);
        return false;
    }
    return true;
}

void Fra_StartStopKey() {
    const bool start = !FraSettings.running;
    if (start) {
        if (!Fra_CheckStart()) return;
        TakeGenerator();
    } else {
        GiveGeneratorBack();
    }
    // The flag changes before the run control is called, so code reached from there already sees
    // the new state.
    FraSettings.running = start ? 1 : 0;
    Fra_RunControl(start);
    Fra_RequestMenuUpdate();
    if (start) {
        // The plot is uncovered while the sweep runs; the strip view's keys stop it.
        Menu_RequestBottomMenuClose();
        Msg_RequestClose();
    }
}

void Imp_StartStopKey() {
    const bool start = !ImpSettings.running;
    if (start) {
        if (!Imp_CheckStart()) return;
        TakeGenerator();
        // Copied only once the checks have passed, so a refused start leaves page 1 as it was.
        ImpSettings.pages[1] = ImpSettings.pages[0];
    } else {
        GiveGeneratorBack();
    }
    ImpSettings.running = start ? 1 : 0;
    Imp_RunControl(start);
    Imp_RequestMenuUpdate();
}

bool Fra_BottomKeyAction(BottomMenu menu, int key) {
    // The range test relies on the order of the BottomMenu values. True means the key was handled,
    // even if the start itself was refused.
    if (!IsBetween(menu, BottomMenu::FraMain, BottomMenu::FraLimits) || key != SweepStartStopKey) return false;
    Fra_StartStopKey();
    return true;
}

bool Imp_BottomKeyAction(BottomMenu menu, int key) {
    if (!IsBetween(menu, BottomMenu::ImpedanceMain, BottomMenu::ImpedanceLimits) || key != SweepStartStopKey)
        return false;
    Imp_StartStopKey();
    return true;
}

void Fra_EndRun() {
    // The key toggles, so without the test of the running flag a call while idle would start a new
    // sweep.
    if (FraSettings.running) Fra_BottomKeyAction(BottomMenu::FraMain, SweepStartStopKey);
}

// The run ends whatever impedance menu is open: a sweep never goes on past its stop frequency.
void Imp_EndRun() {
    if (ImpSettings.running) Imp_BottomKeyAction(BottomMenu::ImpedanceMain, SweepStartStopKey);
}

void Fra_PrepareRun() {
    FraRun.saved = SweepSaveResult::Nothing;
    FraSettings.scaleMode = 0;
    FraSettings.complexPlane.scaleMode = 0;
    FraSettings.gainOverPhase.scaleMode = 0;
    FraSettings.firstDecade = 0;
    FraSettings.decadeWidthIndex = 0;
    // The old numbers stay in the value array; only these flags keep them from counting as results
    // of the new run.
    FraResults.invalid.fill(1);
    FraResults.block = {};
    Fra_AutoscaleFrequencyAxis(true);
    Fra_SweepStart();
    // Offset 0 and scale 1 are neutral, so a shift or zoom left from the last run does not carry
    // over.
    FraSettings.traceOffset = {0, 0};
    FraSettings.traceScale = {1, 1};
}

void Imp_PrepareRun() {
    ImpRun.saved = SweepSaveResult::Nothing;
    ImpSettings.firstDecade = 0;
    ImpSettings.decadeWidthIndex = 0;
    ImpSettings.scaleMode = 0;
    ImpResults.invalid.fill(1);
    ImpResults.block = {};
    Imp_SweepStart();
    ImpSettings.quantityOffset.fill(0);
    ImpSettings.quantityZoom.fill(1);
}

void Fra_RunControl(bool start) {
    if (start) {
        Fra_PrepareRun();
        FraRun.record = SweepRecordState::Measured;
        FraSettings.cursors.on = 0;
        Sweep_StampStartTime(FraFileHeader);
        FraRun.dataPrepared = false;
        Sweep_RequestPlotRedraw();
        return;
    }
    AppView_FreezeFraRanges();
    Fra_FillFileHeader();
    FraRun.dataPrepared = true;
    Fra_ReleaseNoiseFilter(FraSettings.filterOn != 0);
    ResetGeneratorAfterRun();
    Sweep_RequestPlotRedraw();
}

void Imp_RunControl(bool start) {
    if (start) {
        Imp_PrepareRun();
        ImpRun.record = SweepRecordState::Measured;
        ImpSettings.cursors.on = 0;
        Sweep_StampStartTime(ImpFileHeader);
        ImpRun.dataPrepared = false;
        Sweep_RequestPlotRedraw();
        return;
    }
    // Every stop comes through here, so a run broken off with the key is written to a record as
    // well.
    AppView_FreezeImpedanceRanges();
    // The record is written behind a progress box, then the result of the save is told.
    Msg_SetBoxText(Message::PleaseWait, BoxMode::Progress);
    Msg_DrawBox();
    ShowProgressAndPause(WriteShare);
    const bool saved = Imp_WriteRecordFile();
    ShowProgressAndPause(PrepareShare);
    ImpRun.dataPrepared = true;
    ShowProgressAndPause(DoneShare);
    Msg_CloseBox();
    Imp_ReportRunEndSave(saved);
    // Despite its prefix, this release serves both sweeps; here it gets the impedance filter
    // setting.
    Fra_ReleaseNoiseFilter(ImpSettings.pages[0].filterOn != 0);
    ResetGeneratorAfterRun();
    Sweep_RequestPlotRedraw();
}

void Fra_NotePointStored() {
    // The scale is adapted before the redraw is requested, at each stored point, so the plot
    // follows the curve as it grows.
    Fra_AutoscaleBode();
    Sweep_RequestPlotRedraw();
}
void Imp_NotePointStored() { Sweep_RequestPlotRedraw(); }

void Fra_DisableConflictingFeatures() {
    Bus_AllBusesOff();
    Seg_LeaveDisplayAll();
}

bool Fra_IsSweepBusy() { return FraSettings.running != 0; }

void Fra_InitBuffers() {
    Fra_CreatePointList();
    // The flags start out as 0, which reads as valid, so they must be set before anything looks at
    // the empty arrays.
    FraResults.invalid.fill(1);
}
void Imp_InitBuffers() { ImpResults.invalid.fill(1); }

// Clears less than a run start does: the count, extremes and started flags go, while scales,
// ranges and the flags per point stay.
void Fra_Reset() {
    FraResultsBlock& block = FraResults.block;
    block.count = 0;
    block.highestGain = block.lowestGain = block.highestPhase = block.lowestPhase = 0;
    block.gainStarted = block.phaseStarted = 0;
    FraRun.record = SweepRecordState::None;
}

void Imp_Reset() {
    ImpResultsBlock& block = ImpResults.block;
    block.count = 0;
    block.highest.fill(0);
    block.lowest.fill(0);
    block.started.fill(0);
    ImpRun.record = SweepRecordState::None;
}

// A running flag restored as 1 would make the next key press take the stop path with no sweep
// under way.
void Fra_NormaliseRestored() {
    FraSettings.running = 0;
    FraSettings.cursors.on = 0;
    FraSettings.analysisPage = 0;
    ImpSettings.running = 0;
    ImpSettings.cursors.on = 0;
    ImpSettings.analysisPage = 0;
    // The zoom box lives while its menu is open, and no menu is open at power-on.
    FraSettings.limits.shown = 0;
    ImpSettings.limits.shown = 0;
}

void Fra_ServiceRuns() {
    // The view service comes first, so a remote start it serves reaches the engine services in the
    // same turn.
    Fra_ViewService();
    Fra_SweepStepService();
    Fra_SweepCollectService();
    Imp_SweepStepService();
    Imp_SweepCollectService();
}

void Fra_ClearFrequencyAxis() {
    FraSettings.firstDecade = 0;
    FraSettings.decadeWidthIndex = 0;
}
