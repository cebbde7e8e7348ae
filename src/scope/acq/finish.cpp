// The finishing stages of triggered records.
#include <optional>
#include <utility>

#include "scope/acq/engine_state.h"
#include "scope/acq/fetch.h"
#include "scope/acq/held_run.h"
#include "scope/acq/pass_steps.h"
#include "scope/acq/stages.h"
#include "scope/acq/wave_windows.h"
#include "scope/display/redraw.h"
#include "scope/horizontal/run_state.h"
#include "scope/hw/window_update.h"

namespace {

// The first record with new settings replaces what persistence has kept of the old ones. The interpolated members
// ask the window for it (TakeWipe); the others draw with the channels' persistence off while they reprogram.
bool TakeGeometryPending() { return std::exchange(AcqGeometryPending, false); }
Wipe TakeWipe() { return TakeGeometryPending() ? Wipe::Yes : Wipe::No; }

std::optional<PersistencePause> ForceDrawMode(bool reprogramming) {
    if (!reprogramming) return std::nullopt;
    return std::optional<PersistencePause>(std::in_place, TraceSource::Ch1);
}

WindowTraces RecordTraces(unsigned channels, bool zoom) {
    WindowTraces traces{.count = AcqRecordPoints};
    for (int channel : ChannelsIn(channels)) {
        const DisplayRecord& record = (zoom ? AcqZoomDisplayRecords : AcqDisplayRecords)[channel];
        if (!traces.channels) traces.geometry = record.window;  // the first channel's places them all
        traces.add(channel, record.samples);
    }
    return traces;
}

// `lead` is the channel whose plan says how the traces are drawn.
WindowTraces TracesOf(unsigned channels, bool zoom, int lead = 0) {
    const HorizontalRecord& plan = zoom ? AcqZoomHorizontal : AcqSourceHorizontal[lead];
    return plan.intRatio < 1 ? Acq_PointTraces(channels, zoom) : RecordTraces(channels, zoom);
}

// The channels whose record is of the settings in force.
unsigned FreshChannels() { return Acq_ChannelsWithData() & ~AcqHeaderRefreshPending; }

// What a stage that has shown a record hands back. The first record since a pass hands the following ones to the
// board when no stage needs their samples.
StageWord Finished(bool firstSincePass, bool wrote, StageWord fetched) {
    AcqChannelRedisplay = 0;
    if (firstSincePass && !AcqNeedsProcessing) return Acq_StartFreeRun();
    return wrote ? RecordWritten : fetched;
}

}  // namespace

StageWord Acq_FinishDisplay(StageWord fetched) {
    if (Acq_DisplaySuspended()) return fetched;
    const bool first = TakeGeometryPending();
    const auto drawMode = ForceDrawMode(first);
    const WindowTraces traces = RecordTraces(FreshChannels(), false);
    if (first && traces.channels && AcqWindowState() == DisplayMode::Xy) Acq_ProgramXyRegisters(traces.geometry);
    return Finished(first, Acq_ShowMainWindow(traces, Wipe::No), fetched);
}

StageWord Acq_FinishInterpolatedDisplay(StageWord fetched) {
    if (Acq_DisplaySuspended()) return fetched;
    const bool wrote = Acq_ShowMainWindow(Acq_PointTraces(FreshChannels(), false), TakeWipe());
    return Finished(false, wrote, fetched);
}

StageWord Acq_FinishAppViewDisplay(StageWord fetched) {
    if (Acq_DisplaySuspended()) return fetched;
    const bool first = TakeGeometryPending();
    const auto drawMode = ForceDrawMode(first);
    if (AcqViewShowsWaveform)
        return Finished(first, Acq_ShowAppViewWindows(RecordTraces(FreshChannels(), false), Wipe::No), fetched);
    // The view hides the waveform area: the board is told to show nothing there, and the stage has nothing to draw
    // until the view changes.
    Hw_WriteWindowRegsA(PlaceholderGeometry, ChannelRegisterSet);
    Acq_ReplaceFinishStage();
    return Finished(first, false, fetched);
}

StageWord Acq_FinishAppViewInterpolated(StageWord fetched) {
    if (Acq_DisplaySuspended()) return fetched;
    // Without the waveform window the display points are not wanted, and there is no picture to wipe: nothing is left
    // for the stage to do until the view changes.
    if (!AcqViewShowsWaveform) {
        AcqGeometryPending = false;
        AcqChannelRedisplay = 0;
        Acq_ReplaceFinishStage();
        return fetched;
    }
    const bool wrote = Acq_ShowAppViewWindows(Acq_PointTraces(FreshChannels(), false), TakeWipe());
    return Finished(false, wrote, fetched);
}

StageWord Acq_FinishZoomDisplay(StageWord fetched) {
    if (Acq_DisplaySuspended()) return fetched;
    const bool first = TakeGeometryPending();
    const auto drawMode = ForceDrawMode(first);
    const bool wrote =
        Acq_ShowZoomWindows(RecordTraces(FreshChannels(), false), TracesOf(FreshChannels(), true), Wipe::No);
    return Finished(first, wrote, fetched);
}

StageWord Acq_FinishChannelTurnDisplay(StageWord fetched) {
    if (Acq_DisplaySuspended()) return fetched;
    // The fetch has already passed the turn on: this is the record that it brought.
    const int channel = AcqChannelTurnWords;
    const unsigned turn = ChannelBit(channel);
    // The channels share one timebase, so the window shows every channel that holds a record, named by the one whose
    // turn it is, whether or not its own record came. Each split window has a timebase of its own and shows only its
    // channel.
    const unsigned shown = FreshChannels() & (AcqWindowState() == DisplayMode::Split ? turn : AllChannelsMask);
    if (!shown) return fetched;
    // Each channel's first record under new settings replaces what persistence kept of its old ones, whichever
    // channel it is.
    const auto drawMode = ForceDrawMode(AcqDisplayRecords[channel].updateCount == 1);
    const bool wrote = Acq_ShowMainWindow(TracesOf(shown, false, channel), Wipe::No, ChannelSource(channel));
    AcqChannelRedisplay &= ~(RedisplayFor(Redisplay::Main, turn) | RedisplayFor(Redisplay::Vertical, turn));
    return wrote ? RecordWritten : fetched;
}
