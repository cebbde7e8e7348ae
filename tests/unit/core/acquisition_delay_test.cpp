// The main loop's count of the acquisition's delay word and of its timeout counter.
#include <gtest/gtest.h>

#include "scope/acq/engine.h"
#include "scope/core/startup.h"

namespace {

// The turns of the main loop after the one that takes the request, until the delay word reads Passed.
int TurnsUntilPassed(AcqDelay request) {
    AcqDelayCount delay;
    AcqDelayWord = request;
    Sys_CountAcquisitionWords(delay);
    for (int turns = 1; turns < 100; ++turns) {
        Sys_CountAcquisitionWords(delay);
        if (AcqDelayWord == AcqDelay::Passed) return turns;
    }
    return -1;
}

TEST(AcquisitionDelay, ShortAndLongDelaysPassAfterTheirTurnsAndStayPassed) {
    EXPECT_EQ(TurnsUntilPassed(AcqDelay::Short), 3);
    EXPECT_EQ(TurnsUntilPassed(AcqDelay::Long), 21);
    AcqDelayCount delay;
    for (int turn = 0; turn < 30; ++turn) Sys_CountAcquisitionWords(delay);
    EXPECT_EQ(AcqDelayWord, AcqDelay::Passed);
}

TEST(AcquisitionDelay, ANewRequestWhileCountingStartsTheCountAgain) {
    AcqDelayCount delay;
    AcqDelayWord = AcqDelay::Long;
    for (int turn = 0; turn < 15; ++turn) Sys_CountAcquisitionWords(delay);
    EXPECT_EQ(TurnsUntilPassed(AcqDelay::Short), 3);
}

TEST(AcquisitionTimeout, RunsOutTwentyFiveSecondsAfterTheLastRestartAndRestsAtMinusOne) {
    AcqDelayCount delay;
    AcqRestartRequest = 1;
    Sys_CountAcquisitionWords(delay);
    EXPECT_EQ(AcqRestartRequest, 0);
    EXPECT_EQ(AcqTimeoutCounter, AcqTimeoutTurns - 1);
    for (int turn = 0; turn < 1000; ++turn) Sys_CountAcquisitionWords(delay);
    AcqRestartRequest = 1;  // a later request starts the count afresh
    Sys_CountAcquisitionWords(delay);
    EXPECT_EQ(AcqTimeoutCounter, AcqTimeoutTurns - 1);
    for (int turn = 0; turn < AcqTimeoutTurns + 10; ++turn) Sys_CountAcquisitionWords(delay);
    EXPECT_EQ(AcqTimeoutCounter, -1);
}

}  // namespace
