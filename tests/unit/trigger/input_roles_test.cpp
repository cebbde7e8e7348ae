// The roles of the inputs of the setup/hold trigger, as the Data and Not Use keys of its source menu hand them out.
#include <gtest/gtest.h>

#include "base/casts.h"
#include "scope/acq/handshake.h"
#include "scope/core/model.h"
#include "scope/trigger/trigger_settings.h"
#include "scope/ui/menu.h"
#include "scope/ui/menu_ids.h"
#include "scope/ui/menu_state.h"
#include "unit/sim/capture_rig.h"

namespace {

constexpr int DataKey = 3, NotUsedKey = 4;

using enum HoldRole;
using Roles = std::array<HoldRole, LevelSourceCount>;  // CH1..CH4, EXT

class HoldInputs : public testing::Test, public CaptureRig {
protected:
    HoldInputs() { platform::InstallBoard(board); }
    void SetUp() override {
        Acq_BecomeServer();
        Menu_RegisterAll();
        Trigger = {};
        Trigger.type = TriggerType::SetupHold;
        MenuState.bottom = MenuState.pendingBottom = BottomMenu::TriggerSetupHold;
        MenuState.side = MenuState.pendingSide = SideMenu::TriggerSetupHoldSources;
    }
    void TearDown() override {
        Trigger = {};
        MenuState = {};
    }
    // Picks the row and presses the key.
    static void give(TriggerSource row, int key) {
        Trigger.inputCursor = row;
        Menu_DispatchKey(MenuKind::Side, Index(SideMenu::TriggerSetupHoldSources), key);
    }
};

// Of clock and data one is a channel and the other EXT, and there is one data row.
TEST_F(HoldInputs, DataOnAChannelMovesAChannelClockToExt) {
    const struct {
        Roles before;
        TriggerSource row;
        Roles after;
    } cases[] = {
        // The default: CH1 is the clock. CH2 as data moves the clock to EXT.
        {{ClockFalling, NotUsed, NotUsed, NotUsed, NotUsed},
         TriggerSource::Ch2,
         {NotUsed, Data, NotUsed, NotUsed, ClockFalling}},
        // With EXT the clock, another channel takes over from the data row.
        {{NotUsed, Data, NotUsed, NotUsed, ClockRising},
         TriggerSource::Ch3,
         {NotUsed, NotUsed, Data, NotUsed, ClockRising}},
        // EXT as data gives the clock back to CH1.
        {{NotUsed, Data, NotUsed, NotUsed, ClockRising},
         TriggerSource::Ext,
         {ClockFalling, NotUsed, NotUsed, NotUsed, Data}},
    };
    for (const auto& c : cases) {
        Trigger.holdRoles = c.before;
        give(c.row, DataKey);
        EXPECT_EQ(Trigger.holdRoles, c.after) << Index(c.row);
        EXPECT_EQ(Trigger.holdRoleChoice, Index(Data)) << Index(c.row);
        EXPECT_EQ(Trigger.holdEdgeChoice, -1) << Index(c.row);
    }
}

// A row that gives up the clock hands it on, so that there always is one; a row not in use stays as it is.
TEST_F(HoldInputs, NotUseHandsTheClockOn) {
    const struct {
        Roles before;
        TriggerSource row;
        Roles after;
    } cases[] = {
        {{ClockFalling, NotUsed, NotUsed, NotUsed, Data},
         TriggerSource::Ch1,
         {NotUsed, ClockFalling, NotUsed, NotUsed, Data}},
        {{NotUsed, Data, NotUsed, NotUsed, ClockRising},
         TriggerSource::Ext,
         {ClockFalling, NotUsed, NotUsed, NotUsed, NotUsed}},
        {{NotUsed, Data, NotUsed, NotUsed, ClockRising},
         TriggerSource::Ch2,
         {NotUsed, NotUsed, NotUsed, NotUsed, ClockRising}},
        {{NotUsed, Data, NotUsed, NotUsed, ClockRising},
         TriggerSource::Ch3,
         {NotUsed, Data, NotUsed, NotUsed, ClockRising}},
    };
    for (const auto& c : cases) {
        Trigger.holdRoles = c.before;
        give(c.row, NotUsedKey);
        EXPECT_EQ(Trigger.holdRoles, c.after) << Index(c.row);
    }
}

// On a two-channel model the clock goes past the missing channels to EXT.
TEST_F(HoldInputs, TheClockSkipsTheChannelsThatAModelLacks) {
    const int channels = Sys_AnalogChannelCount;
    Sys_AnalogChannelCount = 2;
    Trigger.holdRoles = {NotUsed, ClockFalling, NotUsed, NotUsed, Data};
    give(TriggerSource::Ch2, NotUsedKey);
    Sys_AnalogChannelCount = channels;
    EXPECT_EQ(Trigger.holdRoles, (Roles{NotUsed, NotUsed, NotUsed, NotUsed, ClockFalling}));
}

}  // namespace

namespace {

// The threshold menu's knob moves the input with key 1, whose press opens its list, and that input's level with
// key 2.
TEST_F(HoldInputs, TheThresholdKnobMovesTheInputThenItsLevel) {
    MenuState.side = MenuState.pendingSide = SideMenu::TriggerSetupHoldThreshold;
    MenuKeyState[BottomMenu::TriggerSetupHold] = {};  // no list open, no key with the knob
    MenuRequests.clear();
    MenuCloseRequests.clear();
    MenuRequestState = {};
    Trigger.thresholdSource = TriggerSource::Ch1;
    Menu_DispatchKey(MenuKind::Side, Index(SideMenu::TriggerSetupHoldThreshold), 1);
    Menu_Update();
    Menu_DispatchKnob(1);
    EXPECT_EQ(Trigger.thresholdSource, TriggerSource::Ch2);
    const std::int32_t level = Trigger.level[1];
    Menu_DispatchKey(MenuKind::Side, Index(SideMenu::TriggerSetupHoldThreshold), 2);  // closes the list
    Menu_Update();
    Menu_DispatchKnob(-2);
    EXPECT_EQ(Trigger.thresholdSource, TriggerSource::Ch2);
    EXPECT_NE(Trigger.level[1], level);
    MenuKeyState[BottomMenu::TriggerSetupHold] = {};
}

}  // namespace
