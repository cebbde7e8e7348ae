// Roll mode follows the timebase and the sweep, and the record lengths that it greys are drawn again.
#include <gtest/gtest.h>

#include "scope/acq/display_mode.h"
#include "scope/horizontal/horizontal_settings.h"
#include "scope/storage/setup/limit_test_settings.h"
#include "scope/trigger/trigger_settings.h"
#include "scope/ui/menu.h"
#include "scope/ui/menu_state.h"

namespace {

class RollMode : public testing::Test {
protected:
    RollMode() {
        MainTimebase.index = Hw_GetRollThresholdIndex();
        Trigger.sweep = Sweep::Auto;
        MenuState.side = SideMenu::RecordLength;
        MenuRequests.clear();
    }
    ~RollMode() override {
        MainTimebase = savedTimebase_;
        Trigger = savedTrigger_;
        MaskSettings = savedMask_;
        MenuState = savedMenu_;
        MenuRequests.clear();
    }

    bool redrawsSideItems() { return MenuRequests.take(MenuRequest::RedrawSideItems).any(); }

private:
    const decltype(MainTimebase) savedTimebase_ = MainTimebase;
    const decltype(Trigger) savedTrigger_ = Trigger;
    const decltype(MaskSettings) savedMask_ = MaskSettings;
    const decltype(MenuState) savedMenu_ = MenuState;
};

TEST_F(RollMode, StartsAtTheThresholdAndRedrawsTheOpenRecordLengthMenu) {
    Hor_UpdateRollMode();
    EXPECT_TRUE(MainTimebase.roll);
    EXPECT_TRUE(redrawsSideItems());

    MainTimebase.index = Hw_GetRollThresholdIndex() - 1;
    Hor_UpdateRollMode();
    EXPECT_FALSE(MainTimebase.roll);
    EXPECT_TRUE(redrawsSideItems());

    MenuState.side = SideMenu::None;
    Hor_UpdateRollMode();
    EXPECT_FALSE(redrawsSideItems());
}

TEST_F(RollMode, ARunningMaskTestStopsItWithoutRedrawingTheMenu) {
    MaskSettings.running = 1;
    Hor_UpdateRollMode();
    EXPECT_FALSE(MainTimebase.roll);
    EXPECT_FALSE(redrawsSideItems());
}

}  // namespace
