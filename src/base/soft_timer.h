// Countdown timers in ticks of 50 ms. Nothing is called back: a user starts one and later asks whether it has run out.
#pragma once

#include <atomic>
#include <chrono>
#include <ctime>

inline constexpr std::chrono::milliseconds TimerTickPeriod{50};
inline constexpr double TimerTickSeconds = std::chrono::duration<double>(TimerTickPeriod).count();
static_assert(TimerTickSeconds == 0.05);
inline constexpr int TicksPerSecond = 20;
inline constexpr int TicksPerMinute = 60 * TicksPerSecond;

// A timer is ticked for as long as it exists, so its owner simply declares it: inline SoftTimer BlinkTimer{10}.
// One that must outlive every other global is made by Timer_New instead.
struct SoftTimer {
    explicit SoftTimer(int ticks = 0);
    ~SoftTimer();
    SoftTimer(const SoftTimer&) = delete;
    SoftTimer& operator=(const SoftTimer&) = delete;

    // Ticks left; any thread may store a value to restart or stop the timer. The tick leaves a negative count alone,
    // which lets a user mark "no time-out".
    std::atomic<int> count;

    // The neighbours in the list of ticked timers, in the order the timers were made. Under TimerLock.
    SoftTimer* prev = nullptr;
    SoftTimer* next = nullptr;

    // The list's head, which is no timer of its own and is never ticked.
    struct ListHead {};
    constexpr explicit SoftTimer(ListHead) : count(0) {}
};

// A timer of its own, expired, that is ticked until Timer_Free; null when there is no memory for it.
SoftTimer* Timer_New();

// Stops ticking the timer and releases it; null is ignored.
void Timer_Free(SoftTimer* timer);

inline bool Timer_Expired(const SoftTimer& timer) { return timer.count < 1; }

// Re-arms a timer that has run out and says so; a running timer is left alone. Paces periodic work.
bool Timer_Start(SoftTimer& timer, int ticks);

// The alarm of the tick period: it only raises a flag for the next Timer_TickAll, so it is safe from any thread.
void Timer_OnAlarm();

// Takes one tick off every running timer when the alarm was raised since the last call, and clears it. The main loop
// calls it on each turn, so alarms that come faster than its turns are counted once.
void Timer_TickAll();

// end - start, with the nanoseconds borrowed from the seconds when they would go negative.
constexpr std::timespec Timer_Diff(const std::timespec& start, const std::timespec& end) {
    constexpr long NanosecondsPerSecond = 1'000'000'000;
    if (start.tv_nsec > end.tv_nsec) {
        return {.tv_sec = end.tv_sec - start.tv_sec - 1, .tv_nsec = end.tv_nsec + NanosecondsPerSecond - start.tv_nsec};
    }
    return {.tv_sec = end.tv_sec - start.tv_sec, .tv_nsec = end.tv_nsec - start.tv_nsec};
}
