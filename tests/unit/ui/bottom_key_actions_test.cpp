// What bottom keys open and where they put the knob: the I2C trigger and search keys by their condition, the math
// pages, the segment analysis; and the FFT page's Select key, which types the centre frequency in.
#include <gtest/gtest.h>

#include <array>

#include "base/casts.h"
#include "scope/acq/handshake.h"
#include "scope/horizontal/horizontal_settings.h"
#include "scope/horizontal/run_state.h"
#include "scope/math/math_menus.h"
#include "scope/math/math_settings.h"
#include "scope/search/search_settings.h"
#include "scope/search/segment_settings.h"
#include "scope/storage/setup/bus_conditions.h"
#include "scope/storage/setup/bus_settings.h"
#include "scope/ui/menu.h"
#include "scope/ui/menu_state.h"
#include "scope/ui/menu_tables.h"
#include "sim/board.h"
#include "unit/ui/menu_fixture.h"

namespace {

class BottomKeyActions : public MenuFixture {
protected:
    void TearDown() override {
        MenuFixture::TearDown();
        BusTriggerSettings = {};
        BusSearchSettings = {};
    }
    // The bottom menu is shown with no side menu, as the menu update leaves it.
    static void Show(BottomMenu menu) {
        Reset();
        MenuState.bottom = MenuState.pendingBottom = menu;
    }
    // The side menu that a press of `key` asks for.
    static SideMenu Opens(BottomMenu menu, int key) {
        Show(menu);
        Menu_BottomKeyAction(menu, key);
        return MenuState.pendingSide;
    }
};

// The address and direction keys belong to the conditions with an address, the data key to those with data; under
// any other condition they open nothing.
TEST_F(BottomKeyActions, TheI2cKeysOpenTheirPagesOnlyUnderConditionsThatHaveThem) {
    using enum I2cCondition;
    struct Case {
        I2cCondition condition;
        bool address, data;
    };
    constexpr std::array Cases{Case{Start, false, false}, Case{MissingAck, false, false}, Case{Address, true, false},
                               Case{Data, false, true}, Case{AddressAndData, true, true}};
    struct Role {
        BusConditionRecord& record;
        BottomMenu menu;
        int addressKey;  // the data key and the direction key follow it
        SideMenu address, data, direction;
    };
    for (const Role& role : {Role{BusTriggerSettings, BottomMenu::TriggerI2c, 4, SideMenu::TriggerI2cAddress,
                                  SideMenu::TriggerI2cData, SideMenu::TriggerI2cDirection},
                             Role{BusSearchSettings, BottomMenu::SearchI2c, 5, SideMenu::SearchI2cAddress,
                                  SideMenu::SearchI2cData, SideMenu::SearchI2cDirection}}) {
        SearchSettings.on = true;
        for (const Case& c : Cases) {
            role.record.i2c[0] = c.condition;
            const auto expect = [](bool opens, SideMenu page) { return opens ? page : SideMenu::None; };
            EXPECT_EQ(Opens(role.menu, role.addressKey), expect(c.address, role.address))
                << Index(role.menu) << " condition " << Index(c.condition);
            EXPECT_EQ(Opens(role.menu, role.addressKey + 1), expect(c.data, role.data))
                << Index(role.menu) << " condition " << Index(c.condition);
            if (c.data) {
                EXPECT_EQ(Menu_KnobKey(), 1) << Index(role.menu);
            }
            EXPECT_EQ(Opens(role.menu, role.addressKey + 2), expect(c.address, role.direction))
                << Index(role.menu) << " condition " << Index(c.condition);
        }
    }
}

TEST_F(BottomKeyActions, EachMathPageOpensWithTheKnobOnItsFourthKey) {
    Acq_BecomeServer();  // no acquisition thread serves the pass that the keys ask for
    const MathSettingsRecord saved = MathSettings;
    const HorizontalSettings timebase = MainTimebase;
    for (const auto& [key, page] :
         {std::pair{1, SideMenu::Math}, std::pair{2, SideMenu::Fft}, std::pair{3, SideMenu::MathExpression}}) {
        EXPECT_EQ(Opens(BottomMenu::Math, key), page) << key;
        EXPECT_EQ(Menu_KnobKey(), 4) << key;
    }
    MathSettings = saved;
    MainTimebase = timebase;
}

// The analysis of held segments measures the measurement list as it is, with the knob on its first key.
TEST_F(BottomKeyActions, TheAnalyzeSegmentsKeyGivesTheKnobToItsFirstKey) {
    SegmentStatSettings.on = true;
    RunState = RunMode::Stopped;
    EXPECT_EQ(Opens(BottomMenu::Segments, 4), SideMenu::AnalyzeSegments);
    EXPECT_EQ(Menu_KnobKey(), 1);
}

// The Select key of the FFT page opens the digit editor of the centre frequency while the Horizontal key (5) has the
// knob, and otherwise stays on the page.
TEST_F(BottomKeyActions, TheFftSelectKeyTypesTheCentreFrequencyInOnlyFromTheHorizontalKey) {
    for (const auto& [knobKey, editor] : {std::pair{5, true}, std::pair{4, false}, std::pair{0, false}}) {
        Show(BottomMenu::Math);
        MenuState.side = MenuState.pendingSide = SideMenu::Fft;
        Menu_SetKnobKey(knobKey);
        EXPECT_EQ(Math_FftValueEntryAllowed(), editor) << knobKey;
        Menu_SelectKeyAction();
        EXPECT_EQ(MenuState.pendingSide, editor ? SideMenu::ValueEntry : SideMenu::Fft) << knobKey;
    }
}

}  // namespace
