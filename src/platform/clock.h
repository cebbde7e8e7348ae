// The one monotonic clock. Every sleep, tick and time limit is in instrument time, which --speed scales.
#pragma once

#include <chrono>
#include <ctime>
#include <functional>
#include <optional>
#include <string_view>

using namespace std::chrono_literals;

namespace platform {

using Duration = std::chrono::microseconds;

// Set once, before any thread starts.
void SetClockSpeed(double speed);

// Instrument time since power-on.
Duration Now();
double NowSeconds();

void Sleep(Duration time);

// The processor time this process has used, on the PC's own clock (not scaled by --speed). Empty when the system
// cannot tell.
std::optional<std::timespec> Timer_ProcessCpuTime();

// What `time` takes on the PC, for a timed wait on a condition variable.
std::chrono::nanoseconds RealTime(Duration time);

// Polls the hardware until `done`. After `limit` it logs what it waited for and returns false.
bool WaitFor(std::string_view what, Duration limit, const std::function<bool()>& done, Duration interval = 200us);

}  // namespace platform
