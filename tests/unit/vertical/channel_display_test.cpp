// Switching channels on and off: the sampling plan follows the number of channels on, whatever the layout.
#include <gtest/gtest.h>

#include <utility>

#include "scope/acq/handshake.h"
#include "scope/display/display_settings.h"
#include "scope/horizontal/horizontal_settings.h"
#include "scope/hw/acq_images.h"
#include "scope/vertical/channel.h"
#include "scope/vertical/channel_settings.h"
#include "sim/board.h"

namespace {

// A third channel on takes the record column of the four-channel sampling; the split windows plan on that column,
// so it must change in their layouts too.
TEST(ChannelDisplay, TheMemoryColumnFollowsTheChannelsOnInEveryLayout) {
    static sim::Board board{4};
    platform::InstallBoard(board);
    Acq_BecomeServer();
    const auto savedChannels = Channels;
    const DisplayMode savedMode = DisplayModeState;
    const std::pair<DisplayLayout, DisplayMode> layouts[] = {{DisplayLayout::Single, DisplayMode::Normal},
                                                             {DisplayLayout::TwoWindows, DisplayMode::Split},
                                                             {DisplayLayout::FourWindows, DisplayMode::Split}};
    for (const auto& [layout, mode] : layouts) {
        SCOPED_TRACE(static_cast<int>(layout));
        DisplaySettings.displayLayout = layout;
        DisplayModeState = mode;
        for (int channel = 0; channel < MaxChannels; ++channel) Channels[channel].display = channel < 2 ? 1 : 0;
        Chan_SetDisplay(1, true);
        const int twoOn = AcqCtrlImages.plannedColumn;

        Chan_SetDisplay(2, true);
        EXPECT_EQ(AcqCtrlImages.plannedColumn, twoOn + 1);
        Chan_SetDisplay(2, false);
        EXPECT_EQ(AcqCtrlImages.plannedColumn, twoOn);
    }
    DisplaySettings.displayLayout = DisplayLayout::Single;
    DisplayModeState = savedMode;
    Channels = savedChannels;
    Chan_SetDisplay(0, Channels[0].display != 0);
}

}  // namespace
