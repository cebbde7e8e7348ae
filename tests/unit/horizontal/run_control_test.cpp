// What run/stop leaves behind for the screen.
#include "scope/horizontal/run_control.h"

#include <gtest/gtest.h>

#include "scope/display/record_bar.h"
#include "sim/board.h"

namespace {

// The record on the screen was captured before the change, so the overview bar stops drawing from it until a new one
// arrives: when the acquisition stops, and when a stopped one is asked to stop again.
TEST(RunStop, StoppingTakesTheRecordBarOffTheLastRecord) {
    sim::Board board{4};
    platform::InstallBoard(board);
    const RunMode before = RunState;
    RunState = RunMode::Running;
    for (int press = 0; press < 2; ++press) {
        RecordFreshFlag = true;
        Hor_RunStop(RunRequest::Stop);
        EXPECT_FALSE(RecordFreshFlag) << "stop number " << press + 1;
        EXPECT_EQ(RunState, RunMode::Stopped);
    }
    RunState = before;
}

}  // namespace
