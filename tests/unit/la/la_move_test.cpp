// Moving digital channels and groups between rows in move mode, and the readouts of select mode.
#include "scope/la/la_move.h"

#include <gtest/gtest.h>

#include <vector>

#include "scope/hw/presence.h"
#include "scope/la/la_layout.h"
#include "scope/seams/la_hooks.h"
#include "scope/ui/menu.h"
#include "scope/ui/menu_ids.h"
#include "scope/ui/menu_state.h"
#include "unit/soft_tick.h"

namespace {

// Select over the channel menu's open list confirms the channel there and closes the list; it leaves the move mode
// alone, which Select without the list switches.
TEST(ChannelMenu, SelectOverTheListConfirmsTheChannelAndLeavesTheMoveMode) {
    Menu_RegisterAll();
    Menu_ResetAllMenuStates();
    LaSettingsBlock = {};
    LaChannelCount = 16;
    ASSERT_TRUE(La_SetChannelDisplay(3, true));
    La_BuildItemList();
    LaSettingsBlock.selectedItem = 3;
    MenuState = {.bottom = BottomMenu::LogicAnalyzer, .side = SideMenu::DigitalChannels};
    Menu_CurrentKeyState().listKey = 1;
    MenuCloseRequests.clear();
    Menu_SelectKeyAction();
    EXPECT_TRUE(MenuCloseRequests.test(MenuCloseRequest::List));
    EXPECT_EQ(LaSettingsBlock.selectedItem, 3);
    EXPECT_NE(LaSettingsBlock.moveMode, 1);
    MenuCloseRequests.clear();
    MenuState = {};
    Menu_ResetAllMenuStates();
    LaSettingsBlock = {};
    LaChannelCount = 0;
}

class Move : public testing::Test {
protected:
    void SetUp() override {
        LaSettingsBlock = {};
        LaChannelCount = 16;
    }
    void TearDown() override {
        LaSettingsBlock = {};
        LaChannelCount = 0;
    }
    static void switchOn(const std::vector<int>& channels) {
        for (const int channel : channels) ASSERT_TRUE(La_SetChannelDisplay(channel, true));
    }
    static void select(int item) {
        La_BuildItemList();
        LaSettingsBlock.selectedItem = static_cast<std::uint16_t>(item);
    }
    // The channel of each of the first 20 edit rows, -1 for a free one or one that holds a channel that is off.
    static std::vector<int> editRows() {
        std::vector<int> rows;
        for (int row = 0; row < LayoutRows; ++row) {
            const int entry = LaSettingsBlock.editRows[row];
            rows.push_back(entry == FreeDigitalRow || !LaSettingsBlock.channels[entry].on ? -1 : entry);
        }
        return rows;
    }
    static std::vector<int> rowsWith(std::vector<std::pair<int, int>> placed) {
        std::vector<int> rows(LayoutRows, -1);
        for (const auto& [row, channel] : placed) rows[row] = channel;
        return rows;
    }
    static std::vector<int> descending(int firstRow) {
        std::vector<int> rows(LayoutRows, -1);
        for (int channel = 15; channel >= 0; --channel) rows[firstRow++] = channel;
        return rows;
    }
};

TEST_F(Move, AChannelPulledOutOfItsGroupPushesTheRowsBelowAndComesBackToTheStartingLayout) {
    switchOn({0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15});
    select(7);
    La_ToggleMoveMode();
    ASSERT_EQ(LaSettingsBlock.moveMode, 1);
    La_KnobStep(1);
    std::vector<int> expected = descending(2);
    expected.insert(expected.begin() + 10, -1);
    expected.pop_back();
    EXPECT_EQ(editRows(), expected);  // D7 in row 11, D0 in row 18, row 10 free
    La_KnobStep(-1);
    EXPECT_EQ(editRows(), descending(2));
    // The row assignment keeps the old layout until move mode ends.
    La_KnobStep(1);
    EXPECT_EQ(LaSettingsBlock.rows[10], 7);
    La_LeaveMoveMode(true);
    EXPECT_EQ(LaSettingsBlock.moveMode, 0);
    EXPECT_EQ(La_RowOfChannel(7), 11);
    EXPECT_EQ(La_RowOfChannel(0), 18);
}

TEST_F(Move, ItemsTradePlacesWithTheRowTheyEnter) {
    struct Case {
        const char* what;
        std::vector<int> on;
        int selected;
        int steps;
        std::vector<std::pair<int, int>> after;  // row, channel
    };
    const std::vector<Case> cases{
        // D3 alone in row 14: a free row below takes its old row.
        {"single down", {3}, 3, 1, {{15, 3}}},
        {"single up", {3}, 3, -1, {{13, 3}}},
        // D5 in row 12 and D3 in row 14: D3 moved up meets D5's row and D5 goes below it.
        {"single swaps", {3, 5}, 3, -2, {{12, 3}, {13, 5}}},
        // D4-D6 in rows 11-13: moved up, the row above goes below the group.
        {"group up", {4, 5, 6}, DigitalGroupCode(6, 4), -1, {{10, 6}, {11, 5}, {12, 4}}},
        {"group down", {4, 5, 6}, DigitalGroupCode(6, 4), 1, {{12, 6}, {13, 5}, {14, 4}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        switchOn(c.on);
        select(c.selected);
        La_ToggleMoveMode();
        La_KnobStep(c.steps);
        EXPECT_EQ(editRows(), rowsWith(c.after));
    }
}

TEST_F(Move, StepsPastTheFirstOrLastRowChangeNothing) {
    switchOn({0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15});
    select(DigitalGroupCode(15, 0));
    La_ToggleMoveMode();
    La_KnobStep(5);  // two rows of room: one row at a time, and the third step is refused
    EXPECT_EQ(editRows(), descending(4));
    EXPECT_EQ(static_cast<std::int8_t>(LaSettingsBlock.moveState[static_cast<int>(MoveByte::Offset)]), 2);
    La_KnobStep(-30);
    EXPECT_EQ(editRows(), descending(0));
    La_KnobStep(-1);
    EXPECT_EQ(editRows(), descending(0));
    EXPECT_EQ(LaSettingsBlock.moveState[static_cast<int>(MoveByte::Moved)], 1);
}

TEST_F(Move, SelectKeyIsIgnoredWithoutAShownSelection) {
    La_ToggleMoveMode();
    EXPECT_EQ(LaSettingsBlock.moveMode, 0);
    switchOn({3});
    select(5);
    La_ToggleMoveMode();
    EXPECT_EQ(LaSettingsBlock.moveMode, 0);
}

TEST_F(Move, BlinkInvertsTheWholeSelectedGroup) {
    switchOn({4, 5, 6});
    select(DigitalGroupCode(6, 4));
    La_ToggleMoveMode();
    La_ClearChannelSelection();
    EXPECT_EQ(La_ToggleSelectionHighlight(), 0xFF);
    for (const int channel : {4, 5, 6}) EXPECT_EQ(LaSettingsBlock.channels[channel].selected, 0xFF);
    EXPECT_EQ(LaSettingsBlock.channels[3].selected, 0);
    EXPECT_EQ(La_ToggleSelectionHighlight(), 0);
}

// The selection blinks while the logic analyzer's menu is shown, and waits while a list over it is about to be built.
TEST_F(Move, TheSelectionBlinkWaitsForAListBeingBuilt) {
    switchOn({4});
    select(4);
    La_ToggleMoveMode();
    MenuState.bottom = BottomMenu::LogicAnalyzer;
    MenuState.side = SideMenu::DigitalChannels;  // keeps move mode on across the service
    const auto blinkOnce = [] {
        for (int tick = 0; tick < 30; ++tick) TickTimersOnce();
        const std::uint8_t before = LaSettingsBlock.channels[4].selected;
        La_ServiceSelectionBlink();
        return LaSettingsBlock.channels[4].selected != before;
    };
    blinkOnce();  // the first step after the move mode began
    MenuRequests.raise(MenuRequest::RebuildList);
    EXPECT_FALSE(blinkOnce());
    MenuRequests.clear(MenuRequest::RebuildList);
    EXPECT_TRUE(blinkOnce());
    EXPECT_TRUE(blinkOnce());
    MenuState = {};
}

TEST_F(Move, PositionReadoutAndSelectedRow) {
    struct Case {
        DigitalRowMode mode;
        int row;
        float divisions;
    };
    for (const Case c : {Case{DigitalRowMode::Small, 0, 3.6f}, Case{DigitalRowMode::Small, 19, -4.0f},
                         Case{DigitalRowMode::Medium, 0, 3.5f}, Case{DigitalRowMode::Large, 3, 0.0f}}) {
        LaSettingsBlock.rowMode = c.mode;
        EXPECT_NEAR(La_RowDivisions(c.row), c.divisions, 1e-5);
    }
    LaSettingsBlock.rowMode = DigitalRowMode::Small;
    switchOn({3});
    select(3);
    EXPECT_EQ(La_SelectedRowIs(14), 1);
    EXPECT_EQ(La_SelectedRowIs(13), 0);
    switchOn({4});
    select(DigitalGroupCode(4, 3));
    EXPECT_EQ(La_SelectedRowIs(14), -1);
}

}  // namespace
