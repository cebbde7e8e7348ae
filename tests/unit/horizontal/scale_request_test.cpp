// What a change of time/div asks of the acquisition thread: the record and timebase bits of the window it changed.
#include <gtest/gtest.h>

#include "scope/acq/handshake.h"
#include "scope/acq/requests.h"
#include "scope/display/display_settings.h"
#include "scope/horizontal/horizontal_record.h"
#include "scope/horizontal/horizontal_settings.h"
#include "scope/horizontal/scale.h"
#include "sim/board.h"

namespace {

Flags<TimebaseChange> Both(int channel) {
    return ForChannel(TimebaseChange::Record, channel) | ForChannel(TimebaseChange::Scale, channel);
}

TEST(ScaleRequest, NamesTheRecordAndTheTimebaseOfTheWindowThatChanged) {
    sim::Board board{4};
    platform::InstallBoard(board);
    Acq_BecomeServer();
    const HorizontalSettings main = MainTimebase, zoom = ZoomTimebase;
    const auto windows = WindowTimebases;
    const DisplayLayout layout = DisplaySettings.displayLayout;

    AcqTimebaseRequest.take();
    ASSERT_TRUE(Hor_SetScale(DisplayMode::Normal, MainTimebase, MainHorizontal, 14));
    EXPECT_TRUE(AcqTimebaseRequest.take().testAll(Both(0)));

    // A position saved for the new scale is taken as it is, without the clamp.
    DisplaySettings.displayLayout = DisplayLayout::FourWindows;
    const std::int32_t saved = HorizontalRecords[2].savedPositions[14];
    HorizontalRecords[2].savedPositions[14] = 0;
    ASSERT_TRUE(Hor_SetScale(DisplayMode::Split, WindowTimebases[2], HorizontalRecords[2], 14, 2));
    EXPECT_TRUE(AcqTimebaseRequest.take().testAll(Both(2)));
    HorizontalRecords[2].savedPositions[14] = saved;
    DisplaySettings.displayLayout = layout;

    MainTimebase.index = 14;
    ASSERT_TRUE(Hor_SetZoomScale(ZoomTimebase, ZoomHorizontal, 10));
    EXPECT_TRUE(AcqTimebaseRequest.take().testAll(TimebaseChange::ZoomPlan | TimebaseChange::Record));

    MainTimebase = main;
    ZoomTimebase = zoom;
    WindowTimebases = windows;
}

}  // namespace
