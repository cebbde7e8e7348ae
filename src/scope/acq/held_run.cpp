#include "scope/acq/held_run.h"

#include <atomic>

#include "base/soft_timer.h"
#include "platform/board/panel.h"
#include "platform/clock.h"
#include "platform/log.h"
#include "platform/threads.h"
#include "scope/acq/applied.h"
#include "scope/acq/channel_stages.h"
#include "scope/acq/engine_state.h"
#include "scope/acq/pass_steps.h"
#include "scope/acq/publish.h"
#include "scope/acq/requests.h"
#include "scope/seams/script_hooks.h"

namespace {

FlagWord<RunControl> AcqRunControlRequest;

// How often a run-control request looks whether the temperature compensation's pass is through.
constexpr auto TempCompPoll = 1ms;

// A script's single acquisition: the request, and how it ended.
struct SingleRequest {
    std::atomic<int> channel{0};
    std::atomic<int> timeoutTicks{0};
    // The completed turns still to wait for before the publish: one, or as many records as the average takes.
    std::uint16_t channelTurnCountdown = 0;
};
SingleRequest Single;

// What the script reads when the semaphore is posted, and resets.
constexpr std::uint16_t SinglePublished = 240;
constexpr std::uint16_t SingleEndedEmpty = 0;

// Never destroyed: a script may still wait on the semaphore when the process ends, and the timer stays in the soft
// timers' list.
platform::Semaphore& AcqScriptSingleSem = *new platform::Semaphore;
std::atomic<std::uint16_t> AcqScriptSingleResult{SingleEndedEmpty};
SoftTimer& AcqScriptSingleTimer = *[] {
    SoftTimer* const timer = Timer_New();
    if (timer == nullptr) platform::Fatal("no memory for the script's single-shot timer");
    return timer;
}();

void StartSingle() {
    AcqHoldFlags.clear(HoldFlag::Continuous);
    AcqHoldFlags.raise(HoldFlag::SinglePending);
    AcqHoldFlags.set(HoldFlag::NoTimeout, Single.timeoutTicks == 0);
    AcqChannelCursor = IsAlternating() ? Single.channel % MaxChannels : 0;
    const bool averages = AcqChannelAcqSettings[AcqChannelCursor].mode == AcquireMode::Average;
    Single.channelTurnCountdown = static_cast<std::uint16_t>(averages ? 1 << Acq_AverageExponent(AcqChannelCursor) : 1);
    AcqScriptSingleTimer.count = Single.timeoutTicks.load();
    // Its record goes through the stages, which hand it to the script, whatever the pipeline chose.
    AcqNeedsProcessing = true;
    AcqNewDisplayData = 0;
}

// What a finished single acquisition hands over: in the alternate layout the channel whose turn it was, otherwise
// every channel that is on. Each is marked as a new acquisition, so that the publish describes it afresh.
void MarkSingleRecordsNew() {
    const unsigned shown = Acq_ShownChannels();
    for (int channel : ChannelsIn(IsAlternating() ? shown & ChannelBit(AcqChannelCursor) : shown))
        AcqSampleRecords[channel].sequence = AcqDisplayRecords[channel].updateCount + 1;
}

void EndSingle(bool published) {
    if (!AcqHoldFlags.take(HoldFlag::SinglePending | HoldFlag::NoTimeout).test(HoldFlag::SinglePending)) return;
    AcqArmEnable = false;
    AcqScriptSingleResult = published ? SinglePublished : SingleEndedEmpty;
    AcqScriptSingleSem.post();
}

}  // namespace

void Acq_RequestRunStateWait(Flags<RunControl> request, bool rearm) {
    while (AcqTempCompBusy) platform::Sleep(TempCompPoll);
    AcqRunControlWaiting = true;
    AcqRunControlRequest.raise(request | RunControl::Hold);
    Acq_PlainPassAndWait(rearm ? AcqJob::Rearm : Flags<AcqJob>{});
    AcqRunControlWaiting = false;
}

bool Acq_AcquireSingleAndWait(int channel, int timeoutTicks) {
    while (AcqScriptSingleSem.waitFor(0us)) {
    }
    Single.channel = std::max(channel, 0);
    Single.timeoutTicks = timeoutTicks;
    Acq_RequestRunStateWait(RunControl::Single, true);
    AcqScriptSingleSem.wait();
    return AcqScriptSingleResult.exchange(SingleEndedEmpty) == SinglePublished;
}

bool Acq_RunControlPending() { return AcqRunControlRequest.any(); }

void Acq_ApplyRunControl() {
    const auto request = AcqRunControlRequest.take();
    if (!request) return;
    EndSingle(false);
    AcqArmEnable = request.test(RunControl::Release | RunControl::Single | RunControl::Continuous);
    if (request.test(RunControl::Release)) {
        AcqHoldFlags.clear();
        return;
    }
    AcqHoldFlags.raise(HoldFlag::Held);
    if (request.test(RunControl::Single)) {
        StartSingle();
    } else if (request.test(RunControl::Continuous)) {
        AcqHoldFlags.raise(HoldFlag::Continuous);
    }
}

void Acq_PublishSequenceRecords() {
    // The records may be of settings that are about to change.
    if (Sys_AcqPassPending()) return;
    const bool measurementsIdle = !AcqSnapshotRequest.any();
    if (AcqHoldFlags.test(HoldFlag::Continuous)) {
        AcqArmEnable = true;
        if (measurementsIdle) Acq_ProcessChannelRecords();
        return;
    }
    if (!AcqHoldFlags.test(HoldFlag::SinglePending)) return;
    // Once its time is up the acquisition ends empty, even with a record that came in this turn; a record that was
    // complete before only waits for the measurements.
    const bool timedOut = Timer_Expired(AcqScriptSingleTimer) && !AcqHoldFlags.test(HoldFlag::NoTimeout);
    if (Single.channelTurnCountdown > 0 && (Lua_IsAbortRequested() || timedOut)) {
        EndSingle(false);
        return;
    }

    const bool newData = std::exchange(AcqNewDisplayData, 0) != 0;
    // A stopped acquisition takes no record: the single one ends empty rather than wait for ever. In the alternate
    // layout each channel stops after its own turn, so there the turns go on.
    if (!newData && Single.channelTurnCountdown > 0 && !IsAlternating() && !IsAcquiring()) {
        EndSingle(false);
        return;
    }
    if (newData && Single.channelTurnCountdown > 0) --Single.channelTurnCountdown;
    if (Single.channelTurnCountdown > 0) return;
    // The record stays as it is until it can be published.
    AcqArmEnable = false;
    if (!measurementsIdle) return;
    MarkSingleRecordsNew();
    Acq_ProcessChannelRecords();
    AcqNewData = false;
    EndSingle(true);
}
