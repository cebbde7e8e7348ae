/*
 * Runs each body on a detached thread, and builds the interval alarm on such a thread and the
 * instrument's clock. The semaphore is a count under a mutex, with a condition variable to wake
 * its waiters. Nothing joins the threads, so what a body uses must outlive it.
 */
#include "platform/threads.h"

#include <pthread.h>
#include <sched.h>

#include <string>
#include <system_error>
#include <thread>

namespace platform {

bool StartThread(const char* name, std::function<void()> body, Scheduling) {
    constexpr std::size_t LongestName = 15;
    try {
        // Linux refuses a thread name of more than 15 characters, so it is cut. The lambda owns
        // its copy, as the caller's text may be gone when the thread runs.
        std::thread([name = std::string(name).substr(0, LongestName), body = std::move(body)] {
            pthread_setname_np(pthread_self(), name.c_str());
            body();
        }).detach();
        return true;
    } catch (const std::system_error&) {
        return false;
    }
}

bool SchedulingAccepted(const Scheduling& scheduling) {
    const auto inClass = [](int priority, int policy) {
        return priority == 0 || priority == Scheduling::HighestPriority ||
               (priority >= sched_get_priority_min(policy) && priority <= sched_get_priority_max(policy));
    };
    constexpr int LeastNice = -20, MostNice = 19;
    return inClass(scheduling.roundRobinPriority, SCHED_RR) && inClass(scheduling.fifoPriority, SCHED_FIFO) &&
           scheduling.nice >= LeastNice && scheduling.nice <= MostNice;
}

void ScheduleThisThread(Scheduling) {}

// The simulated board keeps the timer on a thread of its own, so that it runs on the scaled clock.
bool StartIntervalAlarm(Duration first, Duration period, void (*alarm)()) {
    return StartThread("alarm", [first, period, alarm] {
        // Each alarm is due a period after the last due time, not after the last wake-up, so small
        // delays do not add up.
        for (Duration next = Now() + first;; next += period) {
            if (const Duration now = Now(); now < next) {
                Sleep(next - now);
            } else {
                // With a period of 10, an alarm due at 20 that comes at 47 is followed by one at
                // 57.
                next = now;  // late: the next alarm is a whole period away
            }
            alarm();
        }
    });
}

void Semaphore::post() {
    const std::scoped_lock lock(lock_);
    ++count_;
    posted_.notify_one();
}

void Semaphore::wait() {
    std::unique_lock lock(lock_);
    // The test of the count keeps a post that came before the wait, and sends a false wake-up back
    // to sleep.
    posted_.wait(lock, [this] { return count_ > 0; });
    --count_;
}

bool Semaphore::waitFor(Duration limit) {
    std::unique_lock lock(lock_);
    if (!posted_.wait_for(lock, RealTime(limit), [this] { return count_ > 0; })) return false;
    --count_;
    return true;
}

}  // namespace platform
