// The rows of the digital traces: placing channels, the items of the selection, the groups, the row modes and the
// switches of many channels.
#include "scope/la/la_layout.h"

#include <gtest/gtest.h>

#include "scope/acq/applied.h"
#include "scope/hw/presence.h"

namespace {

class Rows : public testing::Test {
protected:
    void SetUp() override {
        LaSettingsBlock = {};
        LaChannelCount = 16;
        AcqMainTimebase.displayMode = DisplayMode::Normal;  // the rows of the zoom layout stand elsewhere
    }
    void TearDown() override {
        LaSettingsBlock = {};
        LaChannelCount = 0;
    }
    // As the remote switch does it, one channel at a time.
    static void switchOn(const std::vector<int>& channels) {
        for (const int channel : channels) ASSERT_TRUE(La_SetChannelDisplay(channel, true));
    }
    // The row of each shown channel, from the top.
    static std::vector<std::pair<int, int>> layout() {
        std::vector<std::pair<int, int>> rows;
        for (int row = 0; row < RowCounts[static_cast<int>(LaSettingsBlock.rowMode)]; ++row) {
            const int channel = LaSettingsBlock.rows[row];
            if (channel != FreeDigitalRow && LaSettingsBlock.channels[channel].on) rows.emplace_back(row, channel);
        }
        return rows;
    }
    static std::vector<int> items() {
        std::vector<int> listed;
        for (const std::int16_t item : LaSettingsBlock.items)
            if (item != NoDigitalItem) listed.push_back(item);
        return listed;
    }
    using Layout = std::vector<std::pair<int, int>>;
};

TEST_F(Rows, DefaultLayoutPutsD3InRow14AndListsNothingWhileAllAreOff) {
    EXPECT_EQ(LaSettingsBlock.items[0], 1601);
    La_Relayout();
    EXPECT_TRUE(items().empty());
    EXPECT_EQ(LaSettingsBlock.groupCount, 0);
    switchOn({3});
    EXPECT_EQ(La_RowOfChannel(3), 14);
    EXPECT_EQ(LaSettingsBlock.channels[3].position, 1 + 20 * 14);
    EXPECT_EQ(items(), std::vector<int>{3});
}

TEST_F(Rows, AdjacentChannelsFormAGroupListedAheadOfThem) {
    switchOn({0, 1, 2, 3, 9});
    // D9 alone in row 8; D3..D0 in rows 14-17.
    EXPECT_EQ(items(), (std::vector<int>{9, 401, 3, 2, 1, 0}));
    EXPECT_EQ(LaSettingsBlock.groupCount, 1);
    LaSettingsBlock.selectedItem = 401;
    EXPECT_EQ(La_SelectedItemSpan(), 4);
    // A run that starts in row 0 is a group; a single channel in row 19 below a free row is a channel.
    LaSettingsBlock.rows.fill(FreeDigitalRow);
    LaSettingsBlock.rows[0] = 9;
    LaSettingsBlock.rows[1] = 3;
    LaSettingsBlock.rows[19] = 0;
    La_BuildItemList();
    EXPECT_EQ(items(), (std::vector<int>{1004, 9, 3, 0}));
}

TEST_F(Rows, AChannelWithoutARowEntersAtItsPositionAndPushesTheRowsBelowDown) {
    switchOn({0, 1});
    // D5 loses its row and is parked at the middle row (9), which D6 now holds while it is on.
    LaSettingsBlock.rows[12] = FreeDigitalRow;
    switchOn({6});
    LaSettingsBlock.rows[11] = 5;
    LaSettingsBlock.rows[9] = FreeDigitalRow;
    LaSettingsBlock.rows[12] = FreeDigitalRow;
    LaSettingsBlock.rows[9] = 6;
    LaSettingsBlock.rows[11] = FreeDigitalRow;
    LaSettingsBlock.channels[5].position = static_cast<std::uint16_t>(La_RowPosition(MiddleRows[0]));
    switchOn({5});
    EXPECT_EQ(La_RowOfChannel(5), 9);
    EXPECT_EQ(La_RowOfChannel(6), 10);
}

TEST_F(Rows, RowModeKeyPacksTheShownChannelsIntoTheLastRows) {
    struct Case {
        std::vector<int> channels;
        std::vector<Layout> presses;  // the layout after each press of the key
    };
    const Case cases[] = {
        {{0, 1, 2, 3},
         {{{12, 3}, {13, 2}, {14, 1}, {15, 0}},
          {{4, 3}, {5, 2}, {6, 1}, {7, 0}},
          {{16, 3}, {17, 2}, {18, 1}, {19, 0}}}},
        {{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}, {{}, {}}},
        {{0, 3, 7, 12, 15}, {{{0, 15}, {3, 12}, {8, 7}, {12, 3}, {15, 0}}, {{0, 15}, {1, 12}, {2, 7}, {4, 3}, {7, 0}}}},
    };
    for (const Case& c : cases) {
        SetUp();
        switchOn(c.channels);
        for (std::size_t press = 0; press < c.presses.size(); ++press) {
            La_RowModeKey();
            Layout expected = c.presses[press];
            if (expected.empty()) {
                // All sixteen: D15..D0 in rows 0-15 of sixteen, then, since eight are too few, rows 4-19 of twenty.
                const int first = press == 0 ? 0 : 4;
                for (int n = 0; n < 16; ++n) expected.emplace_back(first + n, 15 - n);
            }
            EXPECT_EQ(layout(), expected) << c.channels.size() << " channels, press " << press;
        }
    }
}

TEST_F(Rows, RemoteRowModeEndsWhereTheShownChannelsFit) {
    switchOn({0, 1, 2, 3, 4, 5, 6, 7, 8, 9});
    EXPECT_EQ(La_SetRowMode(DigitalRowMode::Large), DigitalRowMode::Medium);
    EXPECT_EQ(LaSettingsBlock.rowModeLimits & 4, 4);
    // Back to twenty rows keeps every channel in a row.
    EXPECT_EQ(La_SetRowMode(DigitalRowMode::Small), DigitalRowMode::Small);
    EXPECT_EQ(layout().size(), 10u);
    EXPECT_EQ(layout().back(), std::make_pair(19, 0));
}

TEST_F(Rows, ChannelSwitchedOnInAFullLayoutGoesBackToTwentyRows) {
    switchOn({0, 1, 2, 3, 4, 5, 6, 7});
    ASSERT_EQ(La_SetRowMode(DigitalRowMode::Large), DigitalRowMode::Large);
    switchOn({9});
    EXPECT_EQ(LaSettingsBlock.rowMode, DigitalRowMode::Small);
    EXPECT_EQ(layout().size(), 9u);
    EXPECT_FALSE(La_SetChannelDisplay(16, true));
}

TEST_F(Rows, SwitchingSelectsTheNextChannelAndTheKnobStaysInsideTheList) {
    switchOn({3});
    EXPECT_EQ(LaSettingsBlock.selectedItem, 4);
    EXPECT_EQ(LaSettingsBlock.selectedOn, 0);
    switchOn({15});
    EXPECT_EQ(LaSettingsBlock.selectedItem, 15);
    switchOn({5});
    // The list: 15, 5, 3. D6 is selected and off; from an empty place of the list a step down finds D5, a step up
    // D15.
    EXPECT_EQ(LaSettingsBlock.selectedItem, 6);
    LaSettingsBlock.listIndex = 5;
    La_StepSelection(-1);
    EXPECT_EQ(LaSettingsBlock.selectedItem, 15);
    LaSettingsBlock.selectedItem = 6;
    La_StepSelection(1);
    EXPECT_EQ(LaSettingsBlock.selectedItem, 5);
    La_StepSelection(7);
    EXPECT_EQ(LaSettingsBlock.selectedItem, 3);
    La_StepSelection(1);
    EXPECT_EQ(LaSettingsBlock.selectedItem, 3);
    La_StepSelection(-1);
    La_StepSelection(-15);
    EXPECT_EQ(LaSettingsBlock.selectedItem, 15);
    La_StepSelection(-1);
    EXPECT_EQ(LaSettingsBlock.selectedItem, 15);
}

TEST_F(Rows, PodSwitchesRepairASelectedGroup) {
    for (const int probe : {8, 16}) {
        SetUp();
        LaChannelCount = probe;
        switchOn({0, 1, 2, 3});
        LaSettingsBlock.selectedItem = 401;
        La_ToggleLowPod();
        EXPECT_EQ(LaSettingsBlock.lowPodsOn, 1);
        EXPECT_TRUE(La_LowChannelsAllOn());
        EXPECT_EQ(LaSettingsBlock.selectedItem, 801);  // D7..D0 now form one group
        La_ToggleLowPod();
        EXPECT_TRUE(La_AllProbeChannelsOff());
        EXPECT_EQ(LaSettingsBlock.selectedItem, probe == 8 ? 7 : 15);
    }
    switchOn({0, 1});
    LaSettingsBlock.selectedItem = 201;
    La_SetAllDigitalChannels(false);
    EXPECT_TRUE(La_NoDigitalChannelOn());
    EXPECT_EQ(LaSettingsBlock.selectedItem, 0);
}

}  // namespace
