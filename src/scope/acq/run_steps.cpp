// The steps of the settings pass that start and stop the acquisition, arm a single shot and set up segmented memory.
#include <algorithm>
#include <mutex>

#include "scope/acq/engine.h"
#include "scope/acq/engine_state.h"
#include "scope/acq/overview.h"
#include "scope/acq/pass_steps.h"
#include "scope/acq/sample_record.h"
#include "scope/acq/saved_copies.h"
#include "scope/acq/segmented_state.h"
#include "scope/acq/segments.h"
#include "scope/horizontal/run_state.h"
#include "scope/math/spectrum_process.h"
#include "scope/seams/la_hooks.h"
#include "scope/search/segment_settings.h"

namespace {

// After a stop in the middle of a capture, shows its last segment, or the chosen one if that was taken. Only the
// chosen segment went through the stages, so a segment chosen here is read again from memory.
void Acq_ClampSegmentSelection() {
    const StreamObject* stream = AcqSegState.stream;
    if (!stream) return;
    const int held = std::min<int>(AcqSegState.segmentCount, stream->count);
    const int chosen = AcqSegState.currentSegment;
    const bool roundTheRing = AcqSegState.flags.test(SegmentFlag::Continuous);
    if (held > 0 && (roundTheRing || chosen >= held)) {
        AcqSegState.currentSegment = held - 1;
        SegmentStatSettings.current = static_cast<std::uint16_t>(held);
    }
    if (roundTheRing) AcqSegmentResult = SegmentResult::LastSegmentSelected;
    // The time stamps of the capture that ended are rebuilt as it is closed.
    AcqSegState.flags.clear(SegmentFlag::TimeStampsValid);
    Acq_CloseSegmentCapture();
    if (AcqSegState.currentSegment != chosen) AcqChannelRedisplay |= RedisplayFor(Redisplay::Main);
    AcqRereadRequest.raise(Reread::Segment);
}

void Stop() {
    AcqIndependentMask = Acq_RunMask(false);
    La_RunStateChanged(true);
    if (AcqSegState.viewFlag) Acq_ClampSegmentSelection();
    AcqRepublishRequest |= Acq_CheckDigitalReread();
    if (AcqWindowState() == DisplayMode::Spectrum) Spec_RestartAveraging();
    if (Acq_HoldsAverages()) {
        Acq_SaveChannelCopies();
    } else {
        Acq_DropChannelCopies();
    }
}

// Every record and the segments start again, on cleared displays.
void ClearRecords() {
    Acq_ForgetRecords();
    Acq_RestartRecords(AllChannelsMask);
    Hw_ResetStreamSegments(AcqCtrlImages.appliedColumn);
    AcqClearDisplaysFlag = true;
}

void StartAfresh() {
    ClearRecords();
    Acq_DropChannelCopies();
}

void TakeSegmentSettings(SegmentedState& state) {
    state.viewFlag = SegmentStatSettings.on != 0;
    state.currentSegment = std::max(SegmentStatSettings.current - 1, 0);
    state.flags.set(SegmentFlag::DisplayAll, SegmentStatSettings.displayAll);
    // Stored segments stay numbered as they were taken.
    if (!IsAcquiring()) return;
    const bool single = AcqSingleShotMask.test(SingleShot::Armed);
    state.flags.set(SegmentFlag::Continuous, !single);
    state.flags.set(SegmentFlag::Processed | SegmentFlag::HardwareCounts, single);
}

// The digital traces and the analog views follow the segments as the analog channels do.
bool DigitalTracesShown() { return La_AnyDigitalChannelOn() || La_AnyAnalogViewOn(); }

// After a change of segmented memory: the digital display starts empty until the module brings a capture, and one it
// holds is drawn again with the analog traces.
void RefreshDigitalDisplay() {
    if (!DigitalTracesShown()) return;
    if (!La_CaptureHeld()) {
        La_LoadDisplayTable();
        La_UpdateAnalogViewSlots();
        return;
    }
    AcqChannelRedisplay |= RedisplayFor(Redisplay::Vertical);
    AcqChannelRescale |= AllChannelsMask;
}

bool IsSplitTurn() { return AcqWindowState() == DisplayMode::Split && IsAlternating(); }

// The windows whose single shot is armed. Each split window has its own trigger and arms by itself; elsewhere the
// main trigger arms every channel at once.
unsigned SingleShotWindows() {
    if (!IsSplitTurn()) return (Trigger.sequenceFlags & SingleArmed) ? AllChannelsMask : 0;
    unsigned windows = 0;
    for (int channel = 0; channel < MaxChannels; ++channel) {
        if (TriggerChannelRecords[channel].sequenceFlags & SingleArmed) windows |= ChannelBit(channel);
    }
    return windows;
}

bool SingleShotSweep() { return SingleShotWindows() != 0; }

Flags<SingleShot> ArmedFlagsOf(unsigned windows) {
    Flags<SingleShot> armed;
    for (int channel = 0; channel < MaxChannels; ++channel) {
        if (HasChannel(windows, channel)) armed |= SingleShotArmedFor(channel);
    }
    return armed;
}

// The split windows that wait for their single shot: armed, and not yet stopped by it.
Flags<SingleShot> PendingWindowShots() { return ArmedFlagsOf(SingleShotWindows() & ~WindowRunBits); }

// Each split window runs and stops by itself; a window that starts again begins with a fresh record.
void ApplyWindowRunStates() {
    const unsigned stopped = WindowRunBits & AllChannelsMask;
    const unsigned started = Acq_StoppedChannels() & ~stopped;
    AcqIndependentMask = AllChannelsMask & ~stopped;
    if (started) Acq_RestartRecords(started);
}

}  // namespace

void Acq_ApplyRunState() {
    if (AcqWindowState() == DisplayMode::Split && IsAlternating()) {
        ApplyWindowRunStates();
    } else if (Hor_IsStopped() && IsAcquiring()) {
        Stop();
    } else if (Hor_IsRunning() && Acq_StoppedChannels() != 0) {
        AcqIndependentMask = Acq_RunMask(true);
        La_RunStateChanged(false);
        StartAfresh();
    }
    // Nothing is armed until the single-shot step of this pass, or of a later one. A split window that waits for its
    // single shot goes on waiting while another window is started or stopped.
    AcqSingleShotMask = SingleShotSweep() ? SingleShot::Sweep : Flags<SingleShot>{};
    if (IsSplitTurn()) AcqSingleShotMask.raise(PendingWindowShots());
}

void Acq_ApplyChannelRunState() {
    AcqSingleShotMask.clear(AnySingleShotArmed);
    if (IsSplitTurn()) {
        // The other windows run on, and keep what they show.
        AcqSingleShotMask.raise(PendingWindowShots());
        return;
    }
    const bool single = SingleShotSweep();
    if (single) AcqSingleShotMask.raise(IsAlternating() ? AnySingleShotArmed : SingleShot::Armed);
    // Armed segments are taken once, and the board counts them: the segmented step of this pass sets that up.
    if (single && !IsAlternating() && SegmentStatSettings.on) AcqStateRequest.raise(StateChange::Segments);
    if (!single) return;
    // Armed, stopped or running, the shot starts on an empty screen; an average keeps its samples for the rebuild.
    if (IsAcquiring()) AcqIndependentMask = Acq_RunMask(true);
    if (AcqFeatureWord.test(AcqFeature::SavedCopies) && Acq_HoldsAverages()) {
        Acq_SaveChannelCopies();
    } else {
        Acq_DropChannelCopies();
    }
    ClearRecords();
    // The digital traces wait for the single shot too, in an empty window.
    La_ResetCapture();
    La_LoadDisplayTable();
    La_UpdateAnalogViewSlots();
    std::scoped_lock lock(AcqSampleMutex);
    for (int channel = 0; channel < MaxChannels; ++channel) AcqSampleRecords[channel].sequence = 0;
}

void Acq_ApplySegmentedMode() {
    const bool wasOn = AcqSegState.viewFlag;
    TakeSegmentSettings(AcqSegState);
    // The digital capture was taken in the other mode's segments.
    if (DigitalTracesShown()) La_ResetCapture();
    TakeSegmentSettings(AcqDigitalSegState);
    if (!wasOn && !AcqSegState.viewFlag) return;

    const StreamObject* stream = AcqSegState.stream;
    const bool browses = !IsAcquiring() && wasOn && AcqSegState.viewFlag && stream && stream->count > 0;
    if (browses) {
        // The segment shown is drawn and published again under the settings in force.
        AcqChannelRedisplay |= RedisplayFor(Redisplay::Vertical);
        AcqChannelRescale |= AllChannelsMask;
    } else {
        // Switching segments on or off leaves no record that belongs to the new mode, nor any of its samples.
        for (int channel : ChannelsIn(Acq_ShownChannels())) {
            for (const DisplayRecord* record : {&AcqDisplayRecords[channel], &AcqZoomDisplayRecords[channel]})
                std::ranges::fill(Acq_SamplesOf(*record), Code{0});
        }
        StartAfresh();
        // Switched on while stopped, nothing of the new mode is held yet, the digital traces neither.
        if (!IsAcquiring() && AcqSegState.viewFlag) {
            AcqSegmentResult = SegmentResult::SwitchedOnWhileStopped;
            return;
        }
    }
    RefreshDigitalDisplay();
    AcqRereadRequest.raise(Reread::Segment);
}
