// The zoom window's time/div at the ends of the timebase.
#include <gtest/gtest.h>

#include "scope/acq/handshake.h"
#include "scope/horizontal/horizontal_settings.h"
#include "scope/horizontal/scale.h"
#include "sim/board.h"

namespace {

// A step past either end of the timebase takes the zoom window to that end, and is taken again once it is there; within
// the timebase a step must stay finer than the main window and within the zoom's widest span of it.
TEST(ZoomScale, AStepPastTheEndTakesThatEnd) {
    sim::Board board{4};
    platform::InstallBoard(board);
    Acq_BecomeServer();
    const HorizontalSettings main = MainTimebase, zoom = ZoomTimebase;
    MainTimebase.displayMode = DisplayMode::Zoom;
    MainTimebase.index = 12;
    const struct {
        int from, steps;
        bool applied;
        int to;
    } cases[] = {{2, -5, true, 0}, {0, -1, true, 0}, {5, -1, true, 4}, {11, 1, false, 11}, {3, -1, false, 3}};
    for (const auto& c : cases) {
        ZoomTimebase.index = static_cast<std::int8_t>(c.from);
        EXPECT_EQ(Hor_StepZoomWindowScale(c.steps), c.applied) << c.from << " by " << c.steps;
        EXPECT_EQ(ZoomTimebase.index, c.to) << c.from << " by " << c.steps;
    }
    MainTimebase = main;
    ZoomTimebase = zoom;
}

}  // namespace
