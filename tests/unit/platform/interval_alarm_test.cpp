// The interval timer: nothing before its first expiry, then an alarm every period.
#include <gtest/gtest.h>

#include <atomic>

#include "platform/clock.h"
#include "platform/threads.h"

namespace {

std::atomic<int> Alarms{0};
void CountAlarm() { ++Alarms; }

TEST(IntervalAlarm, WaitsForItsFirstExpiryAndThenRepeats) {
    const platform::Duration start = platform::Now();
    ASSERT_TRUE(platform::StartIntervalAlarm(300ms, 10ms, CountAlarm));
    ASSERT_TRUE(platform::WaitFor(
        "the first alarm", 10s, [] { return Alarms > 0; }, 1ms));
    EXPECT_GE(platform::Now() - start, 300ms);
    const int first = Alarms;
    EXPECT_TRUE(platform::WaitFor(
        "more alarms", 10s, [first] { return Alarms >= first + 5; }, 1ms));
}

}  // namespace
