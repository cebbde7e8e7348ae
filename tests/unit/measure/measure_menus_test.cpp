// The remove menu of the measurements, worked with its keys.
#include <gtest/gtest.h>

#include "scope/acq/handshake.h"
#include "scope/display/display_settings.h"
#include "scope/measure/measure.h"
#include "scope/measure/measure_lists.h"
#include "scope/ui/menu.h"
#include "scope/ui/menu_state.h"

namespace {

constexpr int RemoveAllKey = 5;

struct MeasureRemoveMenu : testing::Test {
    void SetUp() override {
        Acq_BecomeServer();
        Menu_RegisterAll();
        Menu_ResetAllMenuStates();
        MenuState = {.bottom = BottomMenu::Measure, .side = SideMenu::MeasureRemove};
        DisplaySettings.layout = DisplayLayout::TwoWindows;
        DisplaySettings.splitWindowSource = {TraceSource::Ch1, TraceSource::Ch2};
        MeasSelection = {};
    }
    void TearDown() override {
        MeasSelection = {};
        DisplaySettings = {};
        MenuState = {};
        Menu_ResetAllMenuStates();
    }
    static void Fill(int channel, int count) {
        MeasList& list = MeasSelection.channels[static_cast<std::size_t>(channel)];
        list.capacity = 4;
        for (int slot = 0; slot < count; ++slot) MeasList_Add(list, {.source = MeasSource::Ch1, .slot = slot});
    }
};

// Remove All empties the picked window's list and offers the first key's list where it still has entries.
TEST_F(MeasureRemoveMenu, RemoveAllEmptiesThePickedWindowAndOpensTheFirstList) {
    struct Case {
        int pickedWindow, firstCount, secondCount;
        int firstAfter, secondAfter, listKeyAfter;
    };
    for (const Case c : {Case{1, 1, 2, 1, 0, 1}, Case{0, 2, 1, 0, 1, 0}}) {
        SetUp();
        DisplaySettings.selectedOfTwoWindows = static_cast<std::uint8_t>(c.pickedWindow);
        Fill(0, c.firstCount);
        Fill(1, c.secondCount);
        Menu_CurrentKeyState().listKey = 2;  // a list was open

        Menu_SideKeyAction(SideMenu::MeasureRemove, RemoveAllKey);
        EXPECT_EQ(MeasSelection.channels[0].count, c.firstAfter) << c.pickedWindow;
        EXPECT_EQ(MeasSelection.channels[1].count, c.secondAfter) << c.pickedWindow;
        EXPECT_EQ(Menu_ListKey(), c.listKeyAfter) << c.pickedWindow;
    }
}

}  // namespace
