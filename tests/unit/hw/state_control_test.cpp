// The I/O FPGA's state controls: which request each value goes out with, and what the caller is told.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "scope/hw/front_end.h"
#include "sim/board.h"
#include "unit/hw/recording_device.h"

namespace {

using platform::io::StateControl;

class StateControls : public testing::Test {
protected:
    StateControls() {
        board.attach(platform::IoFpgaDevice, device);
        platform::InstallBoard(board);
    }
    sim::Board board{4};
    RecordingDevice device;
};

TEST_F(StateControls, EachControlGoesOutWithItsOwnRequestAndItsNumberAboveTheValue) {
    const struct {
        StateControl control;
        int value;
        std::uint32_t code, word;
    } cases[] = {
        {StateControl::Ch3Position, -2, 0x40044908, 0x0000'FFFE},
        {StateControl::ExtPosition, 1200, 0x4004490E, 0x0007'04B0},
        {StateControl::LineLevel, 7, 0, 0x0005'0007},  // the control without a request of its own
    };
    for (const auto& test : cases) {
        device.requests.clear();
        EXPECT_EQ(Hw_SetStateControl(test.control, test.value), StateControlSet);
        ASSERT_EQ(device.requests.size(), 1u);
        EXPECT_EQ(device.requests[0].code, test.code);
        EXPECT_EQ(device.requests[0].word, test.word);
    }
}

TEST_F(StateControls, AControlBeyondTheEighthOrARefusedRequestFails) {
    for (const StateControl control : {static_cast<StateControl>(8), StateControl::Ch1Aux}) {
        EXPECT_EQ(Hw_SetStateControl(control, 1), StateControlFailed);
    }
    EXPECT_TRUE(device.requests.empty());

    device.refuses = true;
    testing::internal::CaptureStderr();
    EXPECT_EQ(Hw_SetStateControl(StateControl::CalOutput, 1), StateControlFailed);
    // The console says why, in the system's words: a refused request is an invalid argument to the driver.
    EXPECT_NE(testing::internal::GetCapturedStderr().find("Unable to set state control: Invalid argument"),
              std::string::npos);
    EXPECT_EQ(device.requests.size(), 1u);
}

}  // namespace
