#include "base/soft_timer.h"

#include <mutex>
#include <new>

namespace {

// Guards the links of the list and the counts that the tick and Timer_Start write. Both are constant-initialised and
// need no destruction, so timers that are globals of other files may join and leave the list at any time.
constinit std::mutex TimerLock;
constinit SoftTimer TimerList{SoftTimer::ListHead{}};

std::atomic<bool> AlarmFlag{false};

// Behind the last timer. Under TimerLock.
void Append(SoftTimer& timer) {
    SoftTimer* last = &TimerList;
    while (last->next) last = last->next;
    timer.prev = last;
    last->next = &timer;
}

// Under TimerLock.
void Unlink(SoftTimer& timer) {
    if (!timer.prev) return;  // the head
    timer.prev->next = timer.next;
    if (timer.next) timer.next->prev = timer.prev;
    timer.prev = timer.next = nullptr;
}

}  // namespace

SoftTimer::SoftTimer(int ticks) : count(ticks) {
    const std::scoped_lock guard(TimerLock);
    Append(*this);
}

SoftTimer::~SoftTimer() {
    const std::scoped_lock guard(TimerLock);
    Unlink(*this);
}

SoftTimer* Timer_New() { return new (std::nothrow) SoftTimer; }

void Timer_Free(SoftTimer* timer) { delete timer; }

// A running timer is left alone without the lock. Looking again under it makes sure that of two threads that find the
// timer run out, only one re-arms it and acts.
bool Timer_Start(SoftTimer& timer, int ticks) {
    if (timer.count > 0) return false;
    const std::scoped_lock guard(TimerLock);
    if (timer.count > 0) return false;
    timer.count = ticks;
    return true;
}

void Timer_OnAlarm() { AlarmFlag.store(true, std::memory_order_relaxed); }

void Timer_TickAll() {
    if (!AlarmFlag.exchange(false, std::memory_order_relaxed)) return;
    const std::scoped_lock guard(TimerLock);
    for (SoftTimer* timer = TimerList.next; timer; timer = timer->next) {
        // A count that its owner stores meanwhile wins over the tick.
        if (int left = timer->count; left > 0) timer->count.compare_exchange_strong(left, left - 1);
    }
}
