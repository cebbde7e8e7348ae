#include "scope/ui/badges.h"

#include <gtest/gtest.h>

#include <array>

#include "scope/display/redraw.h"
#include "scope/horizontal/horizontal_settings.h"
#include "scope/math/math_settings.h"
#include "scope/script/lua_thread.h"
#include "scope/search/search_settings.h"
#include "scope/search/segment_settings.h"
#include "scope/storage/setup/option_settings.h"
#include "scope/ui/menu_state.h"

namespace {

void Switch(std::uint8_t& setting, Badge kind, bool on) {
    setting = on;
    Gui_UpdateBadge(kind);
}

// Over the measurement bar while an application has the screen: also after its run has ended, until it has cleared
// up; 40 points higher again while it runs.
TEST(Badges, StandHigherWhileAnApplicationHoldsTheScreen) {
    MenuState = {};
    const struct {
        Flags<AppState> state;
        int y;
    } cases[] = {{{}, 401}, {AppState::AppEnded, 380}, {AppState::RunEnded, 380}, {AppState::DebugRun, 340}};
    for (const auto& c : cases) {
        AppStateWord.store(c.state);
        EXPECT_EQ(Gui_GetBadgeStackY(), c.y) << c.state.bits();
    }
    AppStateWord.store({});
}

TEST(Badges, StandInTheOrderOfSwitchingOnAndCloseUp) {
    MenuState = {};  // the stack stands higher over an open menu
    Gui_RebuildBadges();
    Switch(SearchSettings.on, Badge::Search, true);
    Switch(MathSettings.shown, Badge::Math, true);
    Switch(SegmentStatSettings.on, Badge::Segments, true);
    EXPECT_EQ(Gui_GetBadgeColumn(Badge::Math), 1);
    EXPECT_EQ(Gui_GetBadgeStackY(), 401);

    Switch(SearchSettings.on, Badge::Search, false);
    EXPECT_EQ(Gui_GetBadgeColumn(Badge::Search), -1);
    EXPECT_EQ(Gui_GetBadgeColumn(Badge::Segments), 1);

    Switch(MathSettings.shown, Badge::Math, true);
    EXPECT_EQ(Gui_GetBadgeColumn(Badge::Math), 1);
    EXPECT_EQ(Gui_CountBadges(), 2);

    Switch(MathSettings.shown, Badge::Math, false);
    Switch(SegmentStatSettings.on, Badge::Segments, false);
    EXPECT_EQ(Gui_CountBadges(), 0);
}

TEST(Badges, FillRowsOfThreeAndMoveAReAddedKindToTheEnd) {
    MenuState = {};
    Gui_ClearBadges();
    constexpr std::array Order{Badge::Math,   Badge::Voltmeter, Badge::Generator, Badge::Segments,
                               Badge::Search, Badge::DataLog,   Badge::Multimeter};
    for (Badge kind : Order) Gui_AddBadge(kind);
    const int firstRow = Gui_GetBadgeStackY();
    // A painter asks for its column, which notes its row, and then for its y.
    EXPECT_EQ(Gui_GetBadgeColumn(Badge::Segments), 0);
    EXPECT_EQ(Gui_GetBadgeStackY(), firstRow - 21);
    EXPECT_EQ(Gui_GetBadgeStackY(), firstRow) << "the note is taken";
    EXPECT_EQ(Gui_GetBadgeColumn(Badge::Multimeter), 0);
    EXPECT_EQ(Gui_GetBadgeStackY(), firstRow - 42);
    EXPECT_EQ(Gui_GetBadgeColumn(Badge::PowerSupply), -1);
    EXPECT_EQ(Gui_GetBadgeStackY(), firstRow) << "an absent badge notes nothing";

    Gui_AddBadge(Badge::Math);  // already shown: one copy, now last
    EXPECT_EQ(Gui_CountBadges(), 7);
    EXPECT_EQ(Gui_GetBadgeColumn(Badge::Math), 0);
    EXPECT_EQ(Gui_GetBadgeStackY(), firstRow - 42);
    EXPECT_EQ(Gui_GetBadgeColumn(Badge::Voltmeter), 0);
    Gui_GetBadgeStackY();

    Gui_RemoveBadge(Badge::Voltmeter);
    EXPECT_EQ(Gui_GetBadgeColumn(Badge::Voltmeter), -1);
    EXPECT_EQ(Gui_GetBadgeColumn(Badge::Generator), 0);
    EXPECT_EQ(Gui_GetBadgeColumn(Badge::PowerSupply), -1);
    Gui_GetBadgeStackY();
    Gui_ClearBadges();
    EXPECT_EQ(Gui_CountBadges(), 0);
}

// The voltmeter's panel paints its badge or its own window. A badge that goes asks for the erase, and a meter that
// stays on in its window is painted again after it; the erase pass runs before the paint pass.
TEST(Badges, TheVoltmeterPanelIsErasedWhenItsBadgeGoesAndPaintedWhileTheMeterIsOn) {
    struct Case {
        bool meterOn;
        DisplayMode mode;
        bool badge, paint, erase;
    };
    constexpr Case Cases[] = {
        {true, DisplayMode::Xy, true, true, false},      // shown as a badge
        {true, DisplayMode::Normal, false, true, true},  // in its own window: the badge goes, the window comes back
        {false, DisplayMode::Xy, false, false, true},    // switched off
        {false, DisplayMode::Normal, false, false, true},
    };
    const DisplayMode kept = DisplayModeState;
    for (const Case& c : Cases) {
        Gui_ClearBadges();
        Gui_AddBadge(Badge::Voltmeter);
        PanelPaintFlags.clear(Panel::Voltmeter);
        PanelEraseFlags.clear(Panel::Voltmeter);
        DvmSettings.on = c.meterOn;
        DisplayModeState = c.mode;
        Gui_UpdateBadge(Badge::Voltmeter);
        EXPECT_EQ(Gui_GetBadgeColumn(Badge::Voltmeter) == 0, c.badge) << c.meterOn << static_cast<int>(c.mode);
        EXPECT_EQ(PanelPaintFlags.take(Panel::Voltmeter).any(), c.paint) << c.meterOn << static_cast<int>(c.mode);
        EXPECT_EQ(PanelEraseFlags.take(Panel::Voltmeter).any(), c.erase) << c.meterOn << static_cast<int>(c.mode);
        Gui_GetBadgeStackY();
    }
    DvmSettings.on = 0;
    DisplayModeState = kept;
    Gui_ClearBadges();
}

}  // namespace
