#include <gtest/gtest.h>

#include <atomic>

#include "scope/core/startup.h"

namespace {

// A thread whose priority the system has no place for stops the start there: the threads before it run, the ones
// after it are never started, and the console names it.
TEST(ThreadTable, AThreadTheSystemCannotScheduleEndsTheStart) {
    static std::atomic<int> started{0};
    const auto count = [] { ++started; };
    const ThreadStart threads[] = {
        {"MenuThread", count, {.roundRobinPriority = 8}},
        {"DmmThread", count, {.roundRobinPriority = 7}},
        {"AutoThread", count, {.roundRobinPriority = 500}},
        {"AcqThread", count, {.nice = 10}},
    };
    testing::internal::CaptureStderr();
    EXPECT_EQ(Sys_StartThreadTable(threads), -1);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "AutoThread pthread_attr_setschedparam failed\n");
    while (started < 2) {
    }
    EXPECT_EQ(started, 2);

    const ThreadStart refused[] = {{"AcqThread", count, {.nice = 40}}, {"BusThread", count, {}}};
    testing::internal::CaptureStderr();
    EXPECT_EQ(Sys_StartThreadTable(refused), -1);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "AcqThread pthread_attr_setschedparam failed\n");
}

TEST(ThreadTable, StartsEveryThreadItCanSchedule) {
    static std::atomic<int> started{0};
    const auto count = [] { ++started; };
    const ThreadStart threads[] = {
        {"UiThread", count, {.roundRobinPriority = 6, .stackBytes = 40'960}},
        {"Sound", count, {.fifoPriority = 10}},
        {"BusThread", count, {.stackBytes = 65'536}},
        {.name = "the script runner", .startOption = [] { return true; }},
    };
    EXPECT_EQ(Sys_StartThreadTable(threads), 0);
    while (started < 3) {
    }
}

}  // namespace
