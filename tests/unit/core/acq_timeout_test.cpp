// The acquisition timeout that the main loop keeps: loaded by a restart request, counted down once a turn.
#include <gtest/gtest.h>

#include "scope/acq/requests.h"
#include "scope/core/startup.h"

namespace {

void Turns(int count) {
    for (int turn = 0; turn < count; ++turn) Sys_TickAcqTimeout();
}

TEST(AcqTimeout, RunsOutTwentyFiveSecondsAfterTheLastRequestAndRestsAtMinusOne) {
    AcqTimeoutCounter = -1;
    AcqRestartRequest = 1;
    Sys_TickAcqTimeout();
    EXPECT_EQ(AcqRestartRequest, 0) << "the request is taken";
    EXPECT_EQ(AcqTimeoutCounter, AcqTimeoutTurns - 1);

    // A second request reloads the counter in full.
    Turns(1000);
    AcqRestartRequest = 7;
    Sys_TickAcqTimeout();
    EXPECT_EQ(AcqTimeoutCounter, AcqTimeoutTurns - 1);

    Turns(AcqTimeoutTurns - 1);
    EXPECT_EQ(AcqTimeoutCounter, 0) << "2500 turns of 10 ms";
    Turns(3);
    EXPECT_EQ(AcqTimeoutCounter, -1);
}

}  // namespace
