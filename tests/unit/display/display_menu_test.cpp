// The intensity and graticule side menus of the Display menu, worked with their keys and the knob.
#include <gtest/gtest.h>

#include "base/casts.h"
#include "scope/display/display_menus.h"
#include "scope/display/redraw.h"
#include "scope/ui/menu.h"
#include "scope/ui/menu_state.h"

namespace {

struct DisplayMenu : testing::Test {
    void SetUp() override {
        Menu_RegisterAll();
        Menu_ResetAllMenuStates();
        DisplaySettings = {};
        MenuState.bottom = MenuState.pendingBottom = BottomMenu::Display;
        MenuState.side = MenuState.pendingSide = SideMenu::Intensity;
    }
    static void Press(int key) { Menu_DispatchKey(MenuKind::Side, Index(MenuState.side), key); }
};

TEST_F(DisplayMenu, TheKnobStepsTheKeyThatHasItWithinItsLimits) {
    struct Case {
        int key, before, count, after;
    };
    const auto value = [](int key) -> int {
        return key == DisplayMenuKey::GraticuleIntensity ? DisplaySettings.graticuleIntensity
                                                         : DisplaySettings.screenSaverMinutes;
    };
    for (const Case step :
         {Case{DisplayMenuKey::GraticuleIntensity, 100, -3, 100},  // one step, however fast
          Case{DisplayMenuKey::GraticuleIntensity, 10, 1, 10}, Case{DisplayMenuKey::GraticuleIntensity, 50, -3, 60},
          Case{DisplayMenuKey::SaverMinutes, 180, -5, 180}, Case{DisplayMenuKey::SaverMinutes, 1, 1, 1},
          Case{DisplayMenuKey::SaverMinutes, 60, -5, 65}}) {
        DisplaySettings.graticuleIntensity = static_cast<std::int8_t>(step.before);
        DisplaySettings.screenSaverMinutes = static_cast<std::int16_t>(step.before);
        Press(step.key);
        ASSERT_EQ(Menu_KnobKey(), step.key);
        Menu_DispatchKnob(step.count);
        EXPECT_EQ(value(step.key), step.after) << step.key << " from " << step.before << " by " << step.count;
    }
}

TEST_F(DisplayMenu, TheSaverSwitchNeverTakesTheKnobAndTheTimeWaitsForIt) {
    Press(DisplayMenuKey::GraticuleIntensity);
    Press(DisplayMenuKey::SaverOn);
    EXPECT_FALSE(DisplaySettings.screenSaverOn);
    EXPECT_EQ(Menu_KnobKey(), DisplayMenuKey::GraticuleIntensity);

    Press(DisplayMenuKey::SaverMinutes);
    EXPECT_EQ(Menu_KnobKey(), DisplayMenuKey::GraticuleIntensity);
    Menu_SetKnobKey(DisplayMenuKey::SaverMinutes);  // as a remote command may leave it
    Menu_DispatchKnob(-1);
    EXPECT_EQ(DisplaySettings.screenSaverMinutes, 60);

    Press(DisplayMenuKey::SaverOn);
    Press(DisplayMenuKey::SaverMinutes);
    Menu_DispatchKnob(-1);
    EXPECT_EQ(DisplaySettings.screenSaverMinutes, 61);
}

TEST_F(DisplayMenu, OnlyAnotherGraticuleTypeRepaintsTheGrids) {
    MenuState.side = MenuState.pendingSide = SideMenu::Graticule;
    LayoutRequestFlags.clear();
    Press(static_cast<int>(DisplaySettings.graticuleType) + 1);
    EXPECT_FALSE(LayoutRequestFlags.any());
    Press(static_cast<int>(GraticuleType::Frame) + 1);
    EXPECT_EQ(DisplaySettings.graticuleType, GraticuleType::Frame);
    EXPECT_TRUE(LayoutRequestFlags.take(LayoutRequest::Grids));
}

}  // namespace
