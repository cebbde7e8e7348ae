// The bandwidth menu of a channel, worked with its keys.
#include "scope/vertical/channel_menus.h"

#include <gtest/gtest.h>

#include "base/casts.h"
#include "scope/acq/handshake.h"
#include "scope/autoset/autoset.h"
#include "scope/autoset/autoset_feed.h"
#include "scope/calibration/cal_tables.h"
#include "scope/ui/menu.h"
#include "scope/ui/menu_state.h"
#include "scope/vertical/channel.h"
#include "scope/vertical/position.h"
#include "sim/board.h"

namespace {

// A key chooses the limit it names; a key beyond the limits that the model has (which the menu hides, but a caller
// may still name) leaves the limit as it was rather than taking the highest one.
TEST(ChannelMenus, ABandwidthKeyBeyondTheModelsLimitsChangesNothing) {
    Acq_BecomeServer();
    Menu_RegisterAll();
    const Bandwidth model = BandwidthClass;
    const std::uint8_t saved = Channels[1].bandwidthLimit;
    BandwidthClass = Bandwidth::MHz70;
    ASSERT_EQ(Chan_GetMaxBandwidthLimit(1), 1);
    MenuState = {.bottom = BottomMenu::Ch2,
                 .side = SideMenu::Ch2Bandwidth,
                 .pendingBottom = BottomMenu::Ch2,
                 .pendingSide = SideMenu::Ch2Bandwidth};
    const struct { int key, before, after; } cases[] = {{2, 0, 1}, {1, 1, 0}, {3, 0, 0}, {4, 1, 1}, {0, 1, 1}};
    for (const auto& c : cases) {
        Channels[1].bandwidthLimit = static_cast<std::uint8_t>(c.before);
        Menu_SelectBandwidthLimit(SideMenu::Ch2Bandwidth, c.key);
        EXPECT_EQ(Channels[1].bandwidthLimit, c.after) << "key " << c.key << " from " << c.before;
    }
    Channels[1].bandwidthLimit = saved;
    BandwidthClass = model;
    MenuState = {};
}

// The menu's key and the knob's push both set the position to 0; only the key is highlighted in the channel's menu.
TEST(ChannelMenus, ThePositionKeyAndThePushBothResetButOnlyTheKeyIsHighlighted) {
    sim::Board board{4};
    platform::InstallBoard(board);
    Acq_BecomeServer();
    const ChannelSettings saved = Channels[2];
    for (const auto& [key, highlighted] : {std::pair{Key::Ch3PositionPush, 0}, {Key::Bottom6, 6}}) {
        MenuKeyState[BottomMenu::Ch3] = {};
        Channels[2].position = 40;
        Chan_ResetPosition(2, key);
        EXPECT_EQ(Channels[2].position, 0) << Index(key);
        EXPECT_EQ(MenuKeyState[BottomMenu::Ch3].selectedKey, highlighted) << Index(key);
    }
    MenuKeyState[BottomMenu::Ch3] = {};
    Channels[2] = saved;
    MenuRequests.take();
}

// The deskew knob of a probe menu steps that menu's channel, faster the faster it turns, and stops at 1 us.
TEST(ChannelMenus, TheDeskewKnobStepsTheProbeMenusChannelWithinOneMicrosecond) {
    sim::Board board{4};
    platform::InstallBoard(board);
    Acq_BecomeServer();
    const auto saved = Channels;
    MenuState = {.side = SideMenu::Ch3Probe};
    const struct {
        int before, steps, after, result;
    } cases[] = {{0, 2, 3, 0},
                 {0, -1, -1, 0},
                 {0, 12, 900, 0},
                 {0, -11, -800, 0},
                 {0, 40, 900, 0},
                 {99'950, 4, MaxDeskew, 0},
                 {MaxDeskew, 3, MaxDeskew, DeskewUnchanged},
                 {500, 0, 500, DeskewUnchanged}};
    for (const auto& c : cases) {
        Channels[2].deskew = c.before;
        EXPECT_EQ(Chan_StepDeskew(c.steps), c.result) << c.before << " by " << c.steps;
        EXPECT_EQ(Channels[2].deskew, c.after) << c.before << " by " << c.steps;
        EXPECT_EQ(Channels[0].deskew, 0);
    }
    MenuState = {.side = SideMenu::Ch1Bandwidth};
    EXPECT_EQ(Chan_StepDeskew(5), DeskewUnchanged) << "outside a probe menu";
    Channels = saved;
    MenuState = {};
    MenuRequests.take();
}

}  // namespace

namespace {

// The coupling key works on the channel whose menu it is in: DC, AC, ground and back at 1 MOhm; an input of lower
// impedance has no AC coupling and goes from DC to ground.
TEST(ChannelMenus, TheCouplingKeyCyclesTheMenusChannelAndSkipsAcBelowOneMegohm) {
    sim::Board board{4};
    platform::InstallBoard(board);
    Acq_BecomeServer();
    const auto saved = Channels;
    const struct {
        Impedance impedance;
        std::array<Coupling, 4> cycle;
    } cases[] = {
        {Impedance::OneMegohm, {Coupling::Dc, Coupling::Ac, Coupling::Ground, Coupling::Dc}},
        {Impedance::Ohm50, {Coupling::Dc, Coupling::Ground, Coupling::Dc, Coupling::Ground}},
    };
    for (const auto& c : cases) {
        Channels[2].impedance = c.impedance;
        Channels[2].coupling = Coupling::Dc;
        for (std::size_t press = 1; press < c.cycle.size(); ++press) {
            Chan_KeyCoupling(Chan_MenuOf(2), ChannelKey::Coupling);
            EXPECT_EQ(Channels[2].coupling, c.cycle[press]) << Index(c.impedance) << " press " << press;
            EXPECT_EQ(Channels[1].coupling, saved[1].coupling);
        }
    }
    Channels = saved;
}

}  // namespace

namespace {

// The expand key is a change by hand, so it ends autoranging. The setup from before the last autoset stays the one
// that Undo brings back.
TEST(ChannelMenus, TheExpandKeyEndsAutorangingAndKeepsTheAutosetUndo) {
    sim::Board board{4};
    platform::InstallBoard(board);
    Acq_BecomeServer();
    const auto saved = Channels;
    Channels[1].scaleIndex = 3;
    Autoset_SaveUndo();
    Channels[1].scaleIndex = 7;
    AutorangeOn = true;
    Chan_KeyExpand(Chan_MenuOf(1), ChannelKey::Expand);
    EXPECT_FALSE(AutorangeOn);
    Autoset_Undo();
    EXPECT_EQ(Channels[1].scaleIndex, 3);
    Channels = saved;
    MenuRequests.take();
}

}  // namespace
