// The rows of the digital traces: packing the shown channels into fewer or more rows.
#include "scope/la/la_layout.h"

#include <gtest/gtest.h>

#include "scope/hw/presence.h"

namespace {

class Rows : public testing::Test {
protected:
    void SetUp() override {
        LaSettingsBlock = {};
        LaChannelCount = 16;
    }
    void TearDown() override {
        LaSettingsBlock = {};
        LaChannelCount = 0;
    }
    static void switchOn(std::initializer_list<int> channels) {
        for (const int channel : channels) LaSettingsBlock.channels[channel].on = 1;
    }
    // The shown channels from the top row down.
    static std::vector<int> order() {
        std::vector<int> channels;
        for (int row = 0; row < RowCounts[static_cast<int>(LaSettingsBlock.rowMode)]; ++row)
            if (LaSettingsBlock.rows[row] != FreeDigitalRow) channels.push_back(LaSettingsBlock.rows[row]);
        return channels;
    }
};

TEST_F(Rows, DefaultLayoutPutsD15AtTheTopAndD3InRow14) {
    EXPECT_EQ(La_RowOfChannel(15), 2);
    EXPECT_EQ(La_RowOfChannel(3), 14);
    EXPECT_EQ(La_RowOfChannel(0), 17);
}

TEST_F(Rows, FewerRowsKeepTheOrderAndEndInTheLastRow) {
    switchOn({0, 3, 7, 12, 15});
    EXPECT_EQ(La_SetRowMode(DigitalRowMode::Large), DigitalRowMode::Large);
    EXPECT_EQ(order(), (std::vector<int>{15, 12, 7, 3, 0}));
    EXPECT_EQ(La_RowOfChannel(0), 7);
    // Back to twenty rows: the last one in the last row.
    EXPECT_EQ(La_SetRowMode(DigitalRowMode::Small), DigitalRowMode::Small);
    EXPECT_EQ(order(), (std::vector<int>{15, 12, 7, 3, 0}));
    EXPECT_EQ(La_RowOfChannel(0), 19);
}

TEST_F(Rows, TenChannelsDoNotFitEightRows) {
    switchOn({0, 1, 2, 3, 4, 5, 6, 7, 8, 9});
    EXPECT_EQ(La_SetRowMode(DigitalRowMode::Large), DigitalRowMode::Medium);
    EXPECT_EQ(order(), (std::vector<int>{9, 8, 7, 6, 5, 4, 3, 2, 1, 0}));
    EXPECT_EQ(La_RowOfChannel(0), 15);
}

TEST_F(Rows, ChannelSwitchedOnTakesAFreeRowOrGoesBackToTwentyRows) {
    switchOn({0, 1, 2, 3, 4, 5, 6, 7});
    ASSERT_EQ(La_SetRowMode(DigitalRowMode::Large), DigitalRowMode::Large);
    ASSERT_TRUE(La_SetChannelOn(9, true));
    EXPECT_EQ(LaSettingsBlock.rowMode, DigitalRowMode::Small);
    EXPECT_GE(La_RowOfChannel(9), 0);
    for (int channel = 0; channel < 8; ++channel) EXPECT_GE(La_RowOfChannel(channel), 0) << channel;
    EXPECT_FALSE(La_SetChannelOn(16, true));
}

}  // namespace
