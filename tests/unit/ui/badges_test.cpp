#include "scope/ui/badges.h"

#include <gtest/gtest.h>

#include "scope/math/math_settings.h"
#include "scope/search/search_settings.h"
#include "scope/search/segment_settings.h"
#include "scope/ui/menu_state.h"

namespace {

void Switch(std::uint8_t& setting, Badge kind, bool on) {
    setting = on;
    Gui_UpdateBadge(kind);
}

TEST(Badges, StandInTheOrderOfSwitchingOnAndCloseUp) {
    MenuState = {};  // the stack stands higher over an open menu
    Gui_RebuildBadges();
    Switch(SearchSettings.on, Badge::Search, true);
    Switch(MathSettings.shown, Badge::Math, true);
    Switch(SegmentSettings.on, Badge::Segments, true);
    EXPECT_EQ(Gui_GetBadgeColumn(Badge::Math), 1);
    EXPECT_EQ(Gui_GetBadgeStackY(Badge::Segments), 401);

    Switch(SearchSettings.on, Badge::Search, false);
    EXPECT_EQ(Gui_GetBadgeColumn(Badge::Search), -1);
    EXPECT_EQ(Gui_GetBadgeColumn(Badge::Segments), 1);

    Switch(MathSettings.shown, Badge::Math, true);
    EXPECT_EQ(Gui_GetBadgeColumn(Badge::Math), 1);
    EXPECT_EQ(Gui_CountBadges(), 2);

    Switch(MathSettings.shown, Badge::Math, false);
    Switch(SegmentSettings.on, Badge::Segments, false);
    EXPECT_EQ(Gui_CountBadges(), 0);
}

}  // namespace
