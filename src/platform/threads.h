// Threads and the semaphore of their hand-shakes. For mutual exclusion use std::mutex and std::scoped_lock.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <functional>
#include <mutex>

#include "platform/clock.h"

namespace platform {

// What a thread would like from the scheduler. The simulated board declines all of it.
struct Scheduling {
    static constexpr int HighestPriority = -1;  // the highest that the real-time classes have

    int roundRobinPriority = 0;  // 0: normal scheduling
    int fifoPriority = 0;        // first in, first out; 0: not
    int nice = 0;
    std::size_t stackBytes = 0;  // 0: the default
};

// Whether the system takes these attributes: a real-time priority within its class's range, a nice value from -20
// to 19. Taking them is still the system's choice; the simulated board takes none.
bool SchedulingAccepted(const Scheduling& scheduling);

// Starts a detached thread. False when the system has none to give.
[[nodiscard]] bool StartThread(const char* name, std::function<void()> body, Scheduling scheduling = {});
// Asks for the calling thread's scheduling. The threads that it starts without a class of their own inherit it.
void ScheduleThisThread(Scheduling scheduling);

// The process's interval timer: `alarm` runs once `first` has passed and then every `period`, in instrument time.
// Like a signal handler it may come between any two steps of any thread, so it must only raise a flag. An alarm
// that a stalled process missed is not made up. False when the system has no timer to give.
[[nodiscard]] bool StartIntervalAlarm(Duration first, Duration period, void (*alarm)());

class Semaphore {
public:
    void post();
    void wait();
    // False when `limit` passed without a post.
    bool waitFor(Duration limit);

private:
    std::mutex lock_;
    std::condition_variable posted_;
    int count_ = 0;
};

}  // namespace platform
