// What run/stop leaves behind for the screen.
#include "scope/horizontal/run_control.h"

#include <gtest/gtest.h>

#include "scope/acq/handshake.h"
#include "scope/display/record_bar.h"
#include "scope/hw/acq_images.h"
#include "scope/ui/menu.h"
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

// The segment keys show what a capture allows, so they are redrawn when the acquisition stops, and also when a stopped
// one is asked to stop again.
TEST(RunStop, TheOpenSegmentMenusRedrawTheirKeysOnEveryStop) {
    sim::Board board{4};
    platform::InstallBoard(board);
    const RunMode before = RunState;
    const MenuStateRecord savedMenus = MenuState;
    MenuState.bottom = BottomMenu::Segments;
    MenuState.side = SideMenu::SaveSegments;
    RunState = RunMode::Running;
    constexpr std::uint32_t BottomKeys2To5 = 0b11110, SideKeys3To5 = 0b11100;
    for (int press = 0; press < 2; ++press) {
        BottomKeyRedrawMask = SideItemRedrawMask = 0;
        Hor_RunStop(RunRequest::Stop);
        EXPECT_EQ(BottomKeyRedrawMask & BottomKeys2To5, BottomKeys2To5) << "stop number " << press + 1;
        EXPECT_EQ(SideItemRedrawMask & SideKeys3To5, SideKeys3To5) << "stop number " << press + 1;
    }
    MenuState = savedMenus;
    RunState = before;
}

// The two lowest bits of the acquisition control image are peak detect and roll: neither RUN nor STOP may switch them
// on, from either state.
TEST(RunStop, ChangingTheRunStateLeavesPeakDetectAndRollAlone) {
    sim::Board board{4};
    platform::InstallBoard(board);
    Acq_BecomeServer();  // starting waits for a settings pass, which this thread then serves itself
    const RunMode before = RunState;
    Hw_SetAcqCtrlImageBit(AcqControl::PeakDetect, false);
    Hw_SetAcqCtrlImageBit(AcqControl::Roll, false);
    RunState = RunMode::Running;
    for (const RunRequest request : {RunRequest::Stop, RunRequest::Stop, RunRequest::Run, RunRequest::Toggle}) {
        Hor_RunStop(request);
        EXPECT_FALSE(AcqCtrlImages.control.test(AcqControl::PeakDetect));
        EXPECT_FALSE(AcqCtrlImages.control.test(AcqControl::Roll));
    }
    RunState = before;
}

}  // namespace
