#include <gtest/gtest.h>

#include "scope/search/search.h"
#include "scope/search/search_settings.h"
#include "scope/trigger/trigger_time.h"
#include "scope/ui/menu.h"
#include "scope/ui/menu_state.h"

namespace {

// The time of the search condition: a press opens its presets, the knob walks them, and with them closed it steps
// the time itself.
TEST(SearchMenus, TheTimeKeyOffersItsPresetsAndTheKnobWalksThem) {
    Menu_RegisterAll();
    MenuState = {.side = SideMenu::SearchWhen};
    Menu_ResetAllMenuStates();
    SearchSettings.timeLimit = 700;

    Menu_SideKeyAction(SideMenu::SearchWhen, 2);
    EXPECT_EQ(Menu_ListKey(), 2);
    EXPECT_EQ(Menu_GetListCount(2), 12);
    Menu_DispatchKnob(+1);
    EXPECT_EQ(SearchSettings.timeLimit, 4) << "the first preset, the minimum";
    Menu_DispatchKnob(+1);
    EXPECT_EQ(SearchSettings.timeLimit, 10);

    Menu_SideKeyAction(SideMenu::SearchWhen, 2);
    EXPECT_EQ(Menu_ListKey(), 0);
    Menu_DispatchKnob(-1);
    EXPECT_EQ(SearchSettings.timeLimit, Trig_StepTime(10, 1));

    MenuState = {};
    Menu_ResetAllMenuStates();
}

}  // namespace
