#include "base/soft_timer.h"

#include <mutex>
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

bool Timer_Start(SoftTimer& timer, int ticks) {
    int left = timer.count;
    return left < 1 && timer.count.compare_exchange_strong(left, ticks);
}

void Timer_TickAll() {
    TimerList& list = AllTimers();
    const std::scoped_lock guard(list.lock);
    for (SoftTimer* timer : list.timers) {
        // A count that its owner stores meanwhile wins over the tick.
        if (int left = timer->count; left > 0) timer->count.compare_exchange_strong(left, left - 1);
    }
}
