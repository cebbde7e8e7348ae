#include "base/soft_timer.h"

#include <mutex>
#include <new>
#include <vector>

namespace {

struct TimerList {
    std::mutex lock;
    std::vector<SoftTimer*> timers;
};

// Built on first use and never destroyed, because timers are globals of many files.
TimerList& AllTimers() {
    static auto* const list = new TimerList;
    return *list;
}

std::atomic<bool> AlarmFlag{false};

}  // namespace

SoftTimer::SoftTimer(int ticks) : count(ticks) {
    TimerList& list = AllTimers();
    const std::scoped_lock guard(list.lock);
    list.timers.push_back(this);
}

SoftTimer::~SoftTimer() {
    TimerList& list = AllTimers();
    const std::scoped_lock guard(list.lock);
    std::erase(list.timers, this);
}

SoftTimer* Timer_New() { return new (std::nothrow) SoftTimer; }

void Timer_Free(SoftTimer* timer) { delete timer; }

bool Timer_Start(SoftTimer& timer, int ticks) {
    int left = timer.count;
    return left < 1 && timer.count.compare_exchange_strong(left, ticks);
}

void Timer_OnAlarm() { AlarmFlag.store(true, std::memory_order_relaxed); }

void Timer_TickAll() {
    if (!AlarmFlag.exchange(false, std::memory_order_relaxed)) return;
    TimerList& list = AllTimers();
    const std::scoped_lock guard(list.lock);
    for (SoftTimer* timer : list.timers) {
        // A count that its owner stores meanwhile wins over the tick.
        if (int left = timer->count; left > 0) timer->count.compare_exchange_strong(left, left - 1);
    }
}
