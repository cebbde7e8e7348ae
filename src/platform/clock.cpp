/*
 * Scales the PC's steady clock by one factor, Speed: readings counted from PowerOn are multiplied
 * by it and real sleeps divided by it, and WaitFor builds its limit on those sleeps.
 */
#include "platform/clock.h"

#include <thread>

#include "platform/log.h"

namespace platform {
namespace {

const auto PowerOn = std::chrono::steady_clock::now();
double Speed = 1;

}  // namespace

void SetClockSpeed(double speed) { Speed = speed; }

double NowSeconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - PowerOn).count() * Speed;
}

Duration Now() { return std::chrono::duration_cast<Duration>(std::chrono::duration<double>(NowSeconds())); }

std::chrono::nanoseconds RealTime(Duration time) {
    // At a Speed of 2, 10 ms of instrument time last 5 ms on the PC.
    return std::chrono::duration_cast<std::chrono::nanoseconds>(time / Speed);
}

void Sleep(Duration time) { std::this_thread::sleep_for(RealTime(time)); }

std::optional<std::timespec> Timer_ProcessCpuTime() {
    std::timespec used{};
    if (clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &used) != 0) return std::nullopt;
    return used;
}

bool WaitFor(std::string_view what, Duration limit, const std::function<bool()>& done, Duration interval) {
    // Counted in sleeps, so that neither a busy PC nor a fast clock shortens the hardware's chance to answer.
    for (Duration waited{}; !done(); waited += interval) {
        // The condition is tested before the limit, so 1 ms at the default interval gives six
        // polls and five sleeps, and a zero limit still polls once.
        if (waited >= limit) {
            Trace("gave up waiting for %.*s", static_cast<int>(what.size()), what.data());
            return false;
        }
        Sleep(interval);
    }
    return true;
}

}  // namespace platform
