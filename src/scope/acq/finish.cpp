// The finishing stages of triggered records.
#include <utility>

#include "scope/acq/engine_state.h"
#include "scope/acq/fetch.h"
#include "scope/acq/held_run.h"
#include "scope/acq/pass_steps.h"
#include "scope/acq/stages.h"
#include "scope/acq/wave_windows.h"
#include "scope/display/redraw.h"
#include "scope/horizontal/run_state.h"

namespace {

// The first record with new settings replaces what persistence has kept of the old ones.
Wipe TakeWipe() { return std::exchange(AcqGeometryPending, false) ? Wipe::Yes : Wipe::No; }

WindowTraces RecordTraces(unsigned channels, bool zoom) {
    WindowTraces traces{.count = AcqRecordPoints};
    for (int channel : ChannelsIn(channels)) {
        const DisplayRecord& record = (zoom ? AcqZoomDisplayRecords : AcqDisplayRecords)[channel];
        traces.add(channel, record.samples);
        traces.geometry = record.window;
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

}  // namespace

void Acq_FinishDisplay() { Acq_ShowMainWindow(RecordTraces(FreshChannels(), false), TakeWipe()); }

void Acq_FinishInterpolatedDisplay() { Acq_ShowMainWindow(Acq_PointTraces(FreshChannels(), false), TakeWipe()); }

void Acq_FinishAppViewDisplay() { Acq_ShowAppViewWindows(RecordTraces(FreshChannels(), false), TakeWipe()); }

void Acq_FinishAppViewInterpolated() {
    // Without the waveform window the display points are not wanted, and there is no picture to wipe.
    if (!AcqViewShowsWaveform) {
        AcqGeometryPending = false;
        return;
    }
    Acq_ShowAppViewWindows(Acq_PointTraces(FreshChannels(), false), TakeWipe());
}

void Acq_FinishZoomDisplay() {
    Acq_ShowZoomWindows(RecordTraces(FreshChannels(), false), TracesOf(FreshChannels(), true), TakeWipe());
}

void Acq_FinishChannelTurnDisplay() {
    // The fetch has already passed the turn on: this is the record that it brought.
    const int channel = AcqFetchedTurn;
    const unsigned turn = FreshChannels() & ChannelBit(channel);
    const bool first = turn && AcqDisplayRecords[channel].updateCount == 1;
    Acq_ShowMainWindow(TracesOf(turn, false, channel), first ? Wipe::Yes : Wipe::No);
}
