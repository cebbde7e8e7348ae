// The zoom window's time/div at the ends of the timebase.
#include <gtest/gtest.h>

#include "scope/acq/handshake.h"
#include "scope/horizontal/horizontal_settings.h"
#include "scope/horizontal/scale.h"
#include "sim/board.h"

namespace {

// A step past either end of the timebase takes the zoom window to that end; once there, the step changes nothing and
// is refused, so that a caller that steps until a step is refused comes to a stop.
TEST(ZoomScale, AStepPastTheEndReachesItAndIsThenRefused) {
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
    } cases[] = {{2, -5, true, 0}, {0, -1, false, 0}, {5, -1, true, 4}};
    for (const auto& c : cases) {
        ZoomTimebase.index = static_cast<std::int8_t>(c.from);
        EXPECT_EQ(Hor_StepZoomWindowScale(c.steps), c.applied) << c.from << " by " << c.steps;
        EXPECT_EQ(ZoomTimebase.index, c.to) << c.from << " by " << c.steps;
    }
    MainTimebase = main;
    ZoomTimebase = zoom;
}

}  // namespace
