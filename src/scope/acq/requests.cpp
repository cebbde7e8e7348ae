#include "scope/acq/requests.h"

#include <condition_variable>
#include <limits>
#include <mutex>

#include "platform/threads.h"
#include "scope/acq/handshake.h"
#include "scope/acq/held_run.h"

namespace {

// Each waiter draws a ticket, and a pass serves the tickets drawn before it began.
struct Handshake {
    std::mutex lock;
    std::condition_variable requested;
    std::condition_variable served;
    PassTicket lastDrawn = 0;
    PassTicket lastServed = 0;
};

// The acquisition semaphore, with tickets: each settings pass posts it once, for every waiter that came before it.
// Never destroyed: threads may still wait on it when the process ends.
Handshake& AcqSem = *new Handshake;

thread_local bool IsServer = false;

// After the last pass every ticket counts as served.
constexpr PassTicket AllServed = std::numeric_limits<PassTicket>::max();

// The digital-snapshot requester waits on a semaphore of its own. Its ticket is 0 while none waits; both are
// under the hand-shake's lock.
platform::Semaphore& LaSnapshotSem = *new platform::Semaphore;
PassTicket SnapshotTicket = 0;
constexpr auto SnapshotWaitLimit = 2s;

// Under the lock: a pass asked for, a new ticket, and the server woken for it. The lock keeps the server from
// beginning a pass between the request and the ticket.
PassTicket DrawTicket() {
    AcqPassRequest.raise(PassRequest::Pass);
    const PassTicket ticket = ++AcqSem.lastDrawn;
    AcqSem.requested.notify_one();
    return ticket;
}

}  // namespace

// The details go first, so a pass that sees the job sees them too.

void Acq_RequestFrontEnd(int channel, Flags<FrontEndChange> changes) {
    const auto perChannel = (changes | FrontEndChange::Touched).without(FrontEndChange::Shared);
    AcqFrontEndPending.raise(Flags<FrontEndChange>::fromBits(perChannel.bits() << channel) |
                             (changes & FrontEndChange::Shared));
    AcqRequest.raise(AcqJob::FrontEnd);
}

void Acq_RequestTimebase(Flags<TimebaseChange> changes) {
    AcqTimebaseRequest.raise(changes);
    AcqRequest.raise(AcqJob::Timebase);
}

void Acq_RequestDisplay(Flags<DisplayChange> changes) {
    AcqDisplayRequest.raise(changes);
    AcqRequest.raise(AcqJob::Display);
}

void Acq_RequestTrigger(int channel, Flags<TriggerChange> also) {
    // A slot beyond the word has no bit of its own.
    constexpr int SlotBits = std::numeric_limits<std::underlying_type_t<TriggerChange>>::digits;
    if (channel >= 0 && channel < SlotBits) also |= NthFlag(TriggerChange::Ch1, channel);
    AcqTriggerRequest.raise(also);
    AcqRequest.raise(AcqJob::Trigger);
}

void Acq_RequestState(Flags<StateChange> changes) {
    AcqStateRequest.raise(changes);
    AcqRequest.raise(AcqJob::State);
}

void Acq_RequestWindowMode(AcqLayout layout) {
    AcqWindowModeRequest = layout;
    AcqRequest.raise(AcqJob::WindowMode);
}

void Acq_PlainPassAndWait(Flags<AcqJob> jobs) {
    AcqRequest.raise(jobs);
    std::unique_lock lock(AcqSem.lock);
    const PassTicket ticket = DrawTicket();
    // The server cannot wait for itself: its next pass serves the jobs.
    if (IsServer) return;
    AcqSem.served.wait(lock, [ticket] { return AcqSem.lastServed >= ticket; });
}

bool Acq_RequestSnapshotAndWait() {
    if (IsServer) return true;
    {
        const std::scoped_lock lock(AcqSem.lock);
        if (AcqSem.lastServed == AllServed) return false;
        AcqRequest.raise(AcqJob::DigitalSnapshot);
        SnapshotTicket = DrawTicket();
    }
    bool released = LaSnapshotSem.waitFor(SnapshotWaitLimit);
    const std::scoped_lock lock(AcqSem.lock);
    SnapshotTicket = 0;
    // A post that came between the limit and the lock.
    if (!released) released = LaSnapshotSem.waitFor(0us);
    return released;
}

void Acq_RestartAndWait() { Acq_PlainPassAndWait(AcqHoldFlags.test(HoldFlag::Held) ? Flags<AcqJob>{} : AcqJob::Rearm); }
void Acq_RequestTimebasePassWait() { Acq_PlainPassAndWait(AcqJob::FullPass); }
void Acq_RequestCalPassWait() { Acq_PlainPassAndWait(AcqJob::ClearDisplays); }
void Acq_RepublishAndWait() { Acq_PlainPassAndWait(AcqJob::MeasReference); }
void Acq_EndThreadAndWait() { Acq_PlainPassAndWait(AcqJob::Exit); }

bool Sys_AcqPassPending() { return AcqPassRequest.test(PassRequest::Pass); }

void Acq_BecomeServer() { IsServer = true; }

PassTicket Acq_BeginPass() {
    const std::scoped_lock lock(AcqSem.lock);
    AcqPassRequest.store({});
    return AcqSem.lastDrawn;
}

void Acq_EndPass(PassTicket ticket, bool last) {
    std::scoped_lock lock(AcqSem.lock);
    AcqSem.lastServed = last ? AllServed : ticket;
    AcqSem.served.notify_all();
    if (SnapshotTicket != 0 && AcqSem.lastServed >= SnapshotTicket) {
        SnapshotTicket = 0;
        LaSnapshotSem.post();
    }
}

void Acq_Idle(platform::Duration time) {
    std::unique_lock lock(AcqSem.lock);
    AcqSem.requested.wait_for(lock, platform::RealTime(time), Sys_AcqPassPending);
}
