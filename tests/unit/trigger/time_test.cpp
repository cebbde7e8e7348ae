#include <gtest/gtest.h>

#include "scope/trigger/trigger_time.h"
#include "scope/trigger/video_trigger.h"

namespace {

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
    EXPECT_EQ(TimeoutCount.count, 2'499'750'000);
    Trig_StepDelayTime(1);
    EXPECT_EQ(Trigger.delayTime, 10'000);
    EXPECT_FALSE(DelayTimeCount.coarse);
    EXPECT_EQ(Trigger.pulseTime, 4'000'000'000);
    Trigger = savedTrigger;
    Trig_UpdateTimeCounts();
}

TEST(TriggerTime, TextsHaveAtMostFiveCharactersBeforeTheUnit) {
    EXPECT_EQ(Trig_FormatTime(4), "4.000ns");
    EXPECT_EQ(Trig_FormatTime(999), "999.0ns");
    EXPECT_EQ(Trig_FormatTime(12'345), "12.34us");
    EXPECT_EQ(Trig_FormatTime(999'999'999), "1000ms");
    EXPECT_EQ(Trig_FormatTime(MaxTriggerTime), "10.00s");
}

TEST(TriggerTime, FastTurnCodesStandForManyClicks) {
    const struct {
        int code;
        int clicks;
    } cases[] = {{0, 0},        {100, 100},    {101, 300},  {103, 30'000}, {104, 100'000}, {127, 100'000},
                 {128, -3'000}, {153, -3'000}, {155, -200}, {156, -100},   {255, -1},      {-1, -1}};
    for (const auto& [code, clicks] : cases) EXPECT_EQ(Trig_StepCodeToCount(code), clicks) << code;
}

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
