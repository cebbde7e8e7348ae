/*
 * Checks the arithmetic and texts of trigger times, held in nanoseconds: bounds, knob steps,
 * hardware counts and formatting, along with delay events and video lines. Several tests store
 * straight into the global trigger records, whose counts and texts are kept apart from them, so an
 * update or rebuild has to run before those are read. The same tests save the records first and
 * recompute after putting them back, or later tests would meet counts that belong to other times.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "scope/trigger/trigger.h"
#include "scope/trigger/trigger_time.h"
#include "scope/trigger/video_trigger.h"

namespace {

// The step size depends on the band and on the direction at its edge: 10'000 goes down by 1 to
// 9'999, while 50'000 goes up by 10 a click, so 20 clicks give 50'200. Zero clicks still bound the
// time, which lifts 0 to 4.
TEST(TriggerTime, StepsStopAtTheEdgesOfTheirBands) {
    const struct {
        std::int64_t from;
        int clicks;
        std::int64_t to;
    } cases[] = {
        {0, 0, 4},
        {10, -750, 4},
        {9'999, 1, 10'000},
        {10'000, -1, 9'999},
        {50'000, 20, 50'200},
        {3'999'000'000, 1, 4'000'000'000},
        {4'000'000'000, -1, 3'999'000'000},
        {10'000'000'000, 1, 10'000'000'000},
        {10'000'000'000, -1, 9'999'000'000},
    };
    for (const auto& [from, clicks, to] : cases) EXPECT_EQ(Trig_StepTime(from, clicks), to) << from;
}

// From 4'000'000'000 up the count is a quarter of the time and the coarse flag tells the two
// scales apart. The longest time, 10'000'000'000, would overflow 32 bits, but its quarter,
// 2'500'000'000, fits.
TEST(TriggerTime, LongTimesAreCountedInFoursToFitTheRegister) {
    EXPECT_FALSE(Trig_TimeToCount(3'999'000'000).coarse);
    EXPECT_TRUE(Trig_TimeToCount(4'000'000'000).coarse);
    EXPECT_EQ(Trig_TimeToCount(MaxTriggerTime).count, 2'500'000'000);
}

// Each time keeps its own count: a step of one leaves the others and their counts alone.
TEST(TriggerTime, EachStoredTimeStepsWithItsOwnCount) {
    const TriggerSettings savedTrigger = Trigger;
    Trigger.pulseTime = 3'999'000'000;
    Trigger.holdoff = 0;
    Trigger.timeoutTime = MaxTriggerTime;
    Trigger.delayTime = 9'999;
    Trig_UpdateTimeCounts();

    Trig_StepPulseTime(1);
    EXPECT_EQ(Trigger.pulseTime, 4'000'000'000);
    EXPECT_TRUE(PulseTimeCount.coarse);
    EXPECT_EQ(PulseTimeCount.count, 1'000'000'000);
    // A holdoff of 0, stored directly, is raised to the shortest time by the re-validation.
    EXPECT_EQ(Trigger.holdoff, MinTriggerTime);
    EXPECT_EQ(HoldoffCount.count, MinTriggerTime);

    Trig_StepTimeout(-1);
    EXPECT_EQ(Trigger.timeoutTime, 9'999'000'000);
    // 9'999'000'000 is still in the coarse range, so the count is a quarter of it.
    EXPECT_EQ(TimeoutCount.count, 2'499'750'000);
    Trig_StepDelayTime(1);
    EXPECT_EQ(Trigger.delayTime, 10'000);
    EXPECT_FALSE(DelayTimeCount.coarse);
    EXPECT_EQ(Trigger.pulseTime, 4'000'000'000);
    Trigger = savedTrigger;
    Trig_UpdateTimeCounts();
}

// The texts that the menus show follow their times through the updaters, which bound a time stored directly.
TEST(TriggerTime, TextUpdatersKeepTheTextsOfTheBoundedTimes) {
    const TriggerSettings savedTrigger = Trigger;
    Trigger.holdoff = 0;
    Trigger.pulseTime = 3'999'000'000;
    Trigger.delayEvents = 65535;
    Trig_UpdateTimeCounts();
    EXPECT_EQ(Trig_TimeText(TriggerTime::Holdoff), "4.000ns");
    EXPECT_EQ(Trig_DelayEventsText(), "65535");

    Trig_UpdatePulseTimeText(1);
    EXPECT_EQ(Trig_TimeText(TriggerTime::Pulse), "4.000s");
    EXPECT_TRUE(PulseTimeCount.coarse);
    // The timeout is not set in this test: the expected text needs a stored time at most one click
    // above the shortest.
    Trig_UpdateTimeoutText(-1);
    EXPECT_EQ(Trig_TimeText(TriggerTime::Timeout), "4.000ns") << "nothing below the shortest time";
    Trigger = savedTrigger;
    Trig_UpdateTimeCounts();
}

// A window whose times were never formatted shows the unit alone, not an empty box.
TEST(TriggerTime, UnformattedTextsReadAQuestionMarkAndTheUnit) {
    const WindowTriggerTimes fresh{};
    for (const std::string& text : {fresh.pulseText, fresh.holdoffText, fresh.timeoutText}) EXPECT_EQ(text, "?s");
}

// Each window of the split layouts shows the times of its own record; the delay shows its stage's.
TEST(TriggerTime, RebuildingGivesEachWindowTheTimesOfItsOwnRecord) {
    const TriggerSettings savedTrigger = Trigger, savedStage = TriggerDelayStage;
    const auto savedWindows = TriggerChannelRecords;
    Trigger.pulseTime = 5'000'000'000;
    TriggerChannelRecords[1].pulseTime = 12'345;
    TriggerChannelRecords[2].holdoff = 0;
    TriggerChannelRecords[3].timeoutTime = 4'000'000'000;
    TriggerDelayStage.delayTime = 9'999;
    TriggerDelayStage.delayEvents = 7;
    Trig_RebuildDerived();

    EXPECT_EQ(TriggerWindowTimes[1].pulseText, "12.34us");
    EXPECT_EQ(TriggerWindowTimes[1].pulse.count, 12'345);
    EXPECT_EQ(TriggerWindowTimes[2].holdoffText, "4.000ns");
    EXPECT_TRUE(TriggerWindowTimes[3].timeout.coarse);
    EXPECT_EQ(TriggerWindowTimes[3].timeout.count, 1'000'000'000);
    EXPECT_EQ(Trig_TimeText(TriggerTime::Pulse), "5.000s") << "the working record is back";
    EXPECT_EQ(Trigger.pulseTime, 5'000'000'000);
    EXPECT_EQ(PulseTimeCount.count, 1'250'000'000);
    EXPECT_EQ(Trig_TimeText(TriggerTime::Delay), "9.999us");
    EXPECT_EQ(Trig_DelayEventsText(), "7");

    Trigger = savedTrigger;
    TriggerDelayStage = savedStage;
    TriggerChannelRecords = savedWindows;
    Trig_RebuildDerived();
}

// Knob steps that the value entry leaves become many clicks or events when the knob turns fast.
// The acquisition thread reads the working record while the UI thread rebuilds the windows' times: the rebuild never
// puts another record in its place.
TEST(TriggerTime, RebuildingLeavesTheWorkingRecordInPlace) {
    const TriggerSettings savedTrigger = Trigger;
    const auto savedWindows = TriggerChannelRecords;
    Trigger.sweep = Sweep::Normal;
    // The channel records get a sweep unlike the working one, so that the reader can notice one of
    // them in its place.
    for (TriggerSettings& record : TriggerChannelRecords) record.sweep = Sweep::Auto;
    std::atomic<bool> done{false}, changed{false};
    std::thread reader([&] {
        while (!done) {
            if (Trigger.sweep != Sweep::Normal) changed = true;
        }
    });
    for (int i = 0; i < 2000 && !changed; ++i) Trig_RebuildDerived();
    // The reader loops until this flag is set, so it must come before the join; the join in turn
    // must precede the restore, which writes the record that the thread reads.
    done = true;
    reader.join();
    EXPECT_FALSE(changed);
    Trigger = savedTrigger;
    TriggerChannelRecords = savedWindows;
    Trig_RebuildDerived();
}

TEST(TriggerTime, FastKnobTurnsMakeLargerSteps) {
    const struct {
        int steps;
        int clicks;
    } clicks[] = {{0, 0}, {1, 1}, {-2, -20}, {7, 300}, {16, 750}, {40, 750}, {-40, -750}};
    for (const auto& [steps, expected] : clicks) EXPECT_EQ(Trig_KnobClicks(steps), expected) << steps;

    // Events have a scale of their own: sixteen steps down take 700 to 50, where the 750 clicks of
    // a time would have hit the lower bound of 1.
    const struct {
        int from;
        int steps;
        int to;
    } events[] = {{1, -5, 1}, {100, 3, 105}, {100, -4, 90}, {65534, 1, 65535}, {65535, 16, 65535}, {700, -16, 50}};
    for (const auto& [from, steps, to] : events) EXPECT_EQ(Trig_StepDelayEvents(from, steps), to) << from;
}

// The unit is settled before rounding, so 999'999'999 reads 1000ms and not 1.000s. Surplus digits
// are dropped: 12'345 gives 12.34us.
TEST(TriggerTime, TextsHaveAtMostFiveCharactersBeforeTheUnit) {
    EXPECT_EQ(Trig_FormatTime(4), "4.000ns");
    EXPECT_EQ(Trig_FormatTime(999), "999.0ns");
    EXPECT_EQ(Trig_FormatTime(12'345), "12.34us");
    EXPECT_EQ(Trig_FormatTime(999'999'999), "1000ms");
    EXPECT_EQ(Trig_FormatTime(MaxTriggerTime), "10.00s");
}

// Codes up to 100 are plain clicks, and the top ones are negative bytes: 156 less 256 is -100. The
// codes between stand for larger jumps, which reach 100'000 upwards but only 3'000 downwards.
TEST(TriggerTime, FastTurnCodesStandForManyClicks) {
    const struct {
        int code;
        int clicks;
    } cases[] = {{0, 0},        {100, 100},    {101, 300},  {103, 30'000}, {104, 100'000}, {127, 100'000},
                 {128, -3'000}, {153, -3'000}, {155, -200}, {156, -100},   {255, -1},      {-1, -1}};
    for (const auto& [code, clicks] : cases) EXPECT_EQ(Trig_StepCodeToCount(code), clicks) << code;
}

// The clamp changes the record passed to it, here a local one, so nothing needs restoring. A
// progressive standard has no second field, hence Even turns into Odd under 1080p.
TEST(VideoTrigger, LinesAndFieldFitTheStandard) {
    TriggerSettings trigger{.videoField = VideoField::Even, .videoLine1 = 300, .videoLine2 = -4};
    Trig_ClampVideoLines(trigger);
    EXPECT_EQ(trigger.videoLine1, 263);
    EXPECT_EQ(trigger.videoLine2, 1);
    EXPECT_EQ(trigger.videoField, VideoField::Even);

    trigger.videoStandard = VideoStandard::Hdtv1080p;
    Trig_ClampVideoLines(trigger);
    EXPECT_EQ(trigger.videoField, VideoField::Odd);
}

}  // namespace
