// The intensity and graticule side menus of the Display menu, worked with their keys and the knob.
#include <gtest/gtest.h>

#include "base/casts.h"
#include "scope/acq/handshake.h"
#include "scope/display/display_menus.h"
#include "scope/display/redraw.h"
#include "scope/ui/key_places.h"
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

std::uint32_t Items(std::initializer_list<int> keys) {
    std::uint32_t mask = 0;
    for (const int key : keys) mask |= 1u << (key - 1);
    return mask;
}

// The keys ask for the items whose look they change, and a key or a step that changes nothing asks for none.
TEST_F(DisplayMenu, KeysAndKnobRedrawTheItemsTheyChange) {
    using namespace DisplayMenuKey;
    struct Step {
        SideMenu menu;
        int key;  // 0: a knob step of -1
        std::uint32_t redrawn;
    };
    DisplaySettings.graticuleIntensity = 50;
    for (const auto& [menu, key, redrawn] : {
             Step{SideMenu::Intensity, GraticuleIntensity,
                  Items({WaveIntensity, GraticuleIntensity, Backlight, SaverMinutes})},
             Step{SideMenu::Intensity, GraticuleIntensity, 0},  // already has the knob
             Step{SideMenu::Intensity, 0, Items({GraticuleIntensity})},
             Step{SideMenu::Intensity, SaverOn, Items({SaverOn, SaverMinutes})},
             Step{SideMenu::Graticule, static_cast<int>(GraticuleType::Cross) + 1, Items({1, 3})},
             Step{SideMenu::Graticule, static_cast<int>(GraticuleType::Cross) + 1, 0},
         }) {
        MenuState.side = MenuState.pendingSide = menu;
        SideItemRedrawMask = 0;
        key == 0 ? Menu_DispatchKnob(-1) : Press(key);
        EXPECT_EQ(SideItemRedrawMask, redrawn) << Index(menu) << " key " << key;
    }
    EXPECT_EQ(DisplaySettings.graticuleIntensity, 60);
}

// The persistence time shows on the side key and on the Display menu's key; at its limit the knob asks for nothing.
TEST_F(DisplayMenu, ThePersistenceKnobRedrawsBothKeysOfTheTime) {
    Acq_BecomeServer();
    const AcquireSettings saved = Acquire;
    MenuState.side = MenuState.pendingSide = SideMenu::Persistence;
    Menu_SetKnobKey(PersistenceTimeKey);
    struct Step {
        int before, count, after;
        bool redrawn;
    };
    for (const Step step : {Step{PersistenceOff, -1, PersistenceOff, false}, Step{0, 1, 0, false}, Step{3, -4, 4, true},
                            Step{3, 1, 2, true}}) {
        Acquire.persistence = static_cast<std::int8_t>(step.before);
        SideItemRedrawMask = BottomKeyRedrawMask = 0;
        Disp_PersistenceKnob(step.count);
        EXPECT_EQ(Acquire.persistence, step.after) << step.before << " by " << step.count;
        EXPECT_EQ(SideItemRedrawMask, step.redrawn ? Items({PersistenceTimeKey}) : 0u);
        EXPECT_EQ(BottomKeyRedrawMask, step.redrawn ? Items({DisplayBottomKey::Persistence}) : 0u);
    }
    Menu_SetKnobKey(2);  // the Clear key has no value to step
    Acquire.persistence = 3;
    Disp_PersistenceKnob(1);
    EXPECT_EQ(Acquire.persistence, 3);
    Acquire = saved;
    for (AcquireSettings& window : WindowAcquire) window.persistence = saved.persistence;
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

// The percentages stand under their two-line labels, the German backlight one a line lower under its longer label,
// and the times under their one-line labels.
TEST(DisplayMenuPlaces, TheValuesStandOnTheLinesOfTheirLabels) {
    struct Case {
        Language language;
        SideMenu menu;
        int key, line;
    };
    const Language saved = UiLanguage;
    for (const Case c : {Case{Language::English, SideMenu::Intensity, DisplayMenuKey::WaveIntensity, 63},
                         Case{Language::English, SideMenu::Intensity, DisplayMenuKey::Backlight, 63},
                         Case{Language::German, SideMenu::Intensity, DisplayMenuKey::Backlight, 68},
                         Case{Language::German, SideMenu::Intensity, DisplayMenuKey::GraticuleIntensity, 63},
                         Case{Language::English, SideMenu::Intensity, DisplayMenuKey::SaverMinutes, 57},
                         Case{Language::English, SideMenu::Persistence, PersistenceTimeKey, 57}}) {
        UiLanguage = c.language;
        const std::optional<KeyPlace> place = Menu_SideKeyPlace(c.menu, c.key);
        ASSERT_TRUE(place) << c.key;
        EXPECT_EQ(place->lines[0], c.line) << static_cast<int>(c.language) << " key " << c.key;
        EXPECT_EQ(place->x, SideKeyCentre);
    }
    UiLanguage = saved;
}

}  // namespace
