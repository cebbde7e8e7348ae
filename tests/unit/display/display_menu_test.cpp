// The intensity and graticule side menus of the Display menu, worked with their keys and the knob.
#include <gtest/gtest.h>

#include "base/casts.h"
#include "scope/acq/handshake.h"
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

// The style key works the same whoever calls it: the style goes to every window, and the key becomes the selected
// one of its menu (which a press from elsewhere, such as the help or a shortcut, would otherwise leave as it was).
TEST_F(DisplayMenu, TheStyleKeySwitchesEveryWindowAndBecomesTheSelectedKey) {
    Acq_BecomeServer();
    const AcquireSettings saved = Acquire;
    MenuState.side = MenuState.pendingSide = SideMenu::None;
    MenuKeyState[BottomMenu::Display].selectedKey = 2;
    Acquire.waveStyle = WaveStyle::Vectors;

    Menu_ToggleWaveStyle(BottomMenu::Display, DisplayBottomKey::WaveStyle);
    EXPECT_EQ(Acquire.waveStyle, WaveStyle::Dots);
    for (const AcquireSettings& window : WindowAcquire) EXPECT_EQ(window.waveStyle, WaveStyle::Dots);
    EXPECT_EQ(MenuKeyState[BottomMenu::Display].selectedKey, DisplayBottomKey::WaveStyle);

    Menu_ToggleWaveStyle(BottomMenu::Display, DisplayBottomKey::WaveStyle);
    EXPECT_EQ(Acquire.waveStyle, WaveStyle::Vectors);

    Menu_IgnoreKey(BottomMenu::Display, DisplayBottomKey::Unused);
    EXPECT_EQ(Acquire.waveStyle, WaveStyle::Vectors);
    EXPECT_EQ(MenuKeyState[BottomMenu::Display].selectedKey, DisplayBottomKey::WaveStyle);
    Acquire = saved;
    for (AcquireSettings& window : WindowAcquire) window.waveStyle = saved.waveStyle;
}

}  // namespace
