/*
 * Checks that seconds split into clock fields join back to the half second kept, and that an
 * interval and duration pair is forced into range.
 */
#include "scope/apps/timed_save/timed_save_clock.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(TimedSaveClock, KeepsWholeHalfSecondsAsTheMenusShowThem) {
    struct Case {
        float seconds;
        ClockTime fields;
        float kept;
    };
    // Neither truncation nor rounding to the nearest half second passes: 7.46 must rise to 7.5,
    // yet 7.26 must drop to 7.0. The longest fields add up to 3599999.5 s, which a float holds
    // exactly.
    for (const Case& c : std::vector<Case>{
             {7.26f, {0, 0, 7, 0}, 7.0f},
             {7.46f, {0, 0, 7, 500}, 7.5f},
             {7.45f, {0, 0, 7, 0}, 7.0f},  // held as 7.4499998
             {300, {0, 5, 0, 0}, 300},
             {LongestDuration, {999, 59, 59, 500}, LongestDuration},
             {3725.5f, {1, 2, 5, 500}, 3725.5f},
         }) {
        const ClockTime t = TimedSave_SplitSeconds(c.seconds);
        EXPECT_EQ(t.hours, c.fields.hours) << c.seconds;
        EXPECT_EQ(t.minutes, c.fields.minutes) << c.seconds;
        EXPECT_EQ(t.seconds, c.fields.seconds) << c.seconds;
        EXPECT_EQ(t.millis, c.fields.millis) << c.seconds;
        EXPECT_FLOAT_EQ(TimedSave_ClockSeconds(t), c.kept) << c.seconds;
    }
}

TEST(TimedSaveClock, ClampsToTheShortestIntervalOfTheSaveKindAndTheLongestDuration) {
    // The flag alone lifts the interval's floor from 2 to 5 seconds.
    EXPECT_FLOAT_EQ(TimedSave_ClampTimes({1.2f, 10}, false).interval, 2);
    EXPECT_FLOAT_EQ(TimedSave_ClampTimes({1.2f, 10}, true).interval, 5);
    EXPECT_FLOAT_EQ(TimedSave_ClampTimes({1e6f, 1e7f}, false).interval, LongestInterval);
    EXPECT_FLOAT_EQ(TimedSave_ClampTimes({2, 1e7f}, false).duration, LongestDuration);
    // NaN fails every ordered comparison, so bounds tests alone could let it through.
    const IntervalAndDuration broken = TimedSave_ClampTimes({NAN, NAN}, false);  // from a damaged setup
    EXPECT_FLOAT_EQ(broken.interval, 2);
    EXPECT_FLOAT_EQ(broken.duration, LongestDuration);
}

}  // namespace
