// The option key: the instrument's own option menus finish the key as every key does; an application's menus are
// handed the panel as they are, without the closing steps of the key.
#include <gtest/gtest.h>

#include "scope/core/key_table.h"
#include "scope/hw/presence.h"
#include "scope/ui/menu_ids.h"
#include "scope/ui/menu_state.h"

namespace {

TEST(OptionKey, AnApplicationsMenuReturnsWithoutTheClosingSteps) {
    const bool savedMeter = HwPresence.multimeter;
    const MenuStateRecord savedMenus = MenuState;
    HwPresence.multimeter = true;
    const struct {
        BottomMenu remembered;
        KeyEnding ending;
    } cases[] = {
        {BottomMenu::Options, KeyEnding::Finish},
        {BottomMenu::Generator, KeyEnding::Return},
        {BottomMenu::DataLogMain, KeyEnding::Return},
        {BottomMenu::ArbitraryCh1, KeyEnding::Return},
    };
    for (const auto& [remembered, ending] : cases) {
        MenuState.optionKeyMenu = remembered;
        EXPECT_EQ(Key_RunAction({.key = Key::Option}), ending) << static_cast<int>(remembered);
    }

    // Refused on a model without any module: the key still finishes.
    HwPresence.multimeter = false;
    MenuState.optionKeyMenu = BottomMenu::Generator;
    EXPECT_EQ(Key_RunAction({.key = Key::Option}), KeyEnding::Finish);

    // Keys without their own ending finish, as do codes without an action.
    EXPECT_EQ(Key_RunAction({.key = Key::Utility}), KeyEnding::Finish);
    EXPECT_EQ(Key_RunAction({.key = Key::None}), KeyEnding::Finish);
    HwPresence.multimeter = savedMeter;
    MenuState = savedMenus;
}

}  // namespace
