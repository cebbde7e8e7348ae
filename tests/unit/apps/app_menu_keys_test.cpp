// What the side keys of the applications' setup pages open, and where they leave the knob.
#include <gtest/gtest.h>

#include <utility>

#include "scope/display/redraw.h"
#include "scope/storage/setup/limit_test_settings.h"
#include "scope/ui/menu.h"
#include "scope/ui/menu_state.h"
#include "scope/ui/menu_tables.h"

namespace {

TEST(AppMenuKeys, TheDataLogSetupPagesOpenWithTheKnobOnTheirNumber) {
    Menu_RegisterAll();
    struct Case {
        SideMenu side;
        int key;
        SideMenu opens;
        int knobKey;
    };
    for (const Case c : {Case{SideMenu::DataLogRecordSetup, 1, SideMenu::DataLogItemSetup, 4},
                         {SideMenu::DataLogBuiltIn, 2, SideMenu::DataLogBuiltInParams, 3}}) {
        const MenuKey& key = Menu_KeyOf(c.side, c.key);
        EXPECT_EQ(key.opens(), c.opens) << static_cast<int>(c.side);
        EXPECT_EQ(key.knobKey(), c.knobKey) << static_cast<int>(c.side);
    }
}

// The window range is offered by the trend only; for XY and the histogram it would be empty.
TEST(AppMenuKeys, OnlyTheTrendOffersTheWindowRange) {
    Menu_RegisterAll();
    constexpr int RangeKey = 3;
    for (const auto& [side, rows] : {std::pair{SideMenu::DataLogTrendAdjust, 3},
                                     {SideMenu::DataLogXyAdjust, 2},
                                     {SideMenu::DataLogHistAdjust, 2}}) {
        EXPECT_EQ(Menu_ListOf(Menu_KeyOf(side, RangeKey)).count(), rows) << static_cast<int>(side);
    }
}

// The Edit key of a user mask is refused while the test runs, and otherwise opens the area page with the knob on the
// area number.
TEST(AppMenuKeys, AUserMaskIsEditedOnlyWhileItsTestIsOff) {
    Menu_RegisterAll();
    constexpr int EditKey = 2;
    for (const bool running : {true, false}) {
        MenuState = {.side = SideMenu::MaskUser};
        Menu_ResetAllMenuStates();
        MaskSettings.running = running ? 1 : 0;
        PanelPaintFlags.clear(Panel::MessageBox);
        Menu_SideKeyAction(SideMenu::MaskUser, EditKey);
        EXPECT_EQ(PanelPaintFlags.test(Panel::MessageBox), running);
        EXPECT_EQ(MenuState.pendingSide, running ? SideMenu::None : SideMenu::MaskEdit);
        EXPECT_EQ(Menu_KnobKey(), running ? 0 : 1);
    }
    MaskSettings = {};
    MenuState = {};
    Menu_ResetAllMenuStates();
}

}  // namespace
