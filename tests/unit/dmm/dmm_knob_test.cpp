// The meter's side keys under the VARIABLE knob.
#include <gtest/gtest.h>

#include "scope/dmm/dmm_display.h"
#include "scope/dmm/dmm_state.h"
#include "scope/hw/presence.h"
#include "scope/ui/menu.h"
#include "scope/ui/menu_state.h"
#include "scope/ui/menu_tables.h"
#include "sim/board.h"

namespace {

TEST(DmmKnob, TheReferenceTemperatureMovesATenthAnEventAndStaysWithin0To50) {
    static sim::Board board{4};
    platform::InstallBoard(board);
    HwPresence.multimeter = true;
    Dmm_RegisterMenus();
    // The temperature page has the reference temperature's key.
    DmmState.selectedFunction = DmmFunction::Temperature;
    MenuState.side = SideMenu::MultimeterMode;
    // Runs after the function and the side are set and before key 4 is looked up, since the key is
    // read from the page chosen here.
    Menu_SelectSidePageVariants();
    const MenuItemRecord& referenceTemp = Menu_KeyOf(SideMenu::MultimeterMode, 4);
    ASSERT_TRUE(referenceTemp.knob);

    DmmState.referenceTemp = 25;
    // The sign alone counts, and it is inverted: -15 raises 25 by a single tenth to 25.1, -1 goes
    // on to 25.2, 9 goes back to 25.1 and 0 changes nothing. Each row starts from the value the
    // row before it left, so their order matters.
    const std::pair<int, float> turns[] = {{-15, 25.1f}, {-1, 25.2f}, {9, 25.1f}, {0, 25.1f}};
    for (const auto& [count, celsius] : turns) {
        referenceTemp.knob(count);
        EXPECT_FLOAT_EQ(DmmState.referenceTemp, celsius) << count;
    }
    // At each limit the knob is turned outwards: 1 would take 0 below zero and -1 would take 50
    // above it.
    DmmState.referenceTemp = 0;
    referenceTemp.knob(1);
    EXPECT_FLOAT_EQ(DmmState.referenceTemp, 0);
    DmmState.referenceTemp = 50;
    referenceTemp.knob(-1);
    EXPECT_FLOAT_EQ(DmmState.referenceTemp, 50);

    // These globals outlive the test, so they are put back for the tests that run after it in the
    // same process.
    DmmState.referenceTemp = 0;
    DmmState.selectedFunction = DmmFunction::AcV;
    MenuState = {};
    HwPresence.multimeter = false;
}

TEST(DmmKnob, ChoosingTemperatureHandsTheKnobToTheReferenceAndOtherFunctionsDetachIt) {
    static sim::Board board{4};
    platform::InstallBoard(board);
    HwPresence.multimeter = true;
    DmmState.tempAvailable = true;
    Dmm_RegisterMenus();
    const MenuList& functions = Menu_KeyOf(SideMenu::MultimeterMode, 1).list;
    ASSERT_TRUE(functions.choose);
    int& knobKey = MenuKeyState[BottomMenu::Multimeter].knobKey;

    // Starts at 1, which neither choice below leaves, so the 4 has to come from the choice itself.
    knobKey = 1;
    functions.choose(static_cast<int>(DmmFunction::Temperature));
    EXPECT_EQ(DmmState.selectedFunction, DmmFunction::Temperature);
    EXPECT_EQ(knobKey, 4);
    functions.choose(static_cast<int>(DmmFunction::DcV));
    EXPECT_EQ(DmmState.selectedFunction, DmmFunction::DcV);
    EXPECT_EQ(knobKey, 0);
    // A function that the list does not hold changes neither the function nor the knob.
    knobKey = 1;
    // The knob key was put back to 1 because DcV had left it at 0, where a wrong detach would not
    // show.
    functions.choose(DmmFunctionCount);
    EXPECT_EQ(DmmState.selectedFunction, DmmFunction::DcV);
    EXPECT_EQ(knobKey, 1);

    DmmState.selectedFunction = DmmFunction::AcV;
    DmmState.tempAvailable = false;
    knobKey = 0;
    HwPresence.multimeter = false;
}

// The function and range keys are list keys: the knob moves them while their list is open, and does nothing with no
// list open, unless the temperature function gives it to the reference temperature.
TEST(DmmKnob, TheFunctionAndRangeMoveOnlyWhileTheirListIsOpen) {
    static sim::Board board{4};
    platform::InstallBoard(board);
    HwPresence.multimeter = true;
    DmmState.tempAvailable = true;
    Menu_RegisterAll();
    Menu_ResetAllMenuStates();
    MenuState.bottom = MenuState.pendingBottom = BottomMenu::Multimeter;
    MenuState.side = MenuState.pendingSide = SideMenu::MultimeterMode;
    DmmState.selectedFunction = DmmFunction::DcV;
    DmmState.referenceTemp = 25;

    for (const int key : {DmmSideKey::Function, DmmSideKey::Range}) {
        Menu_SetKnobKey(key);
        const int range = DmmState.selectedRange;
        Menu_DispatchKnob(-1);
        EXPECT_EQ(DmmState.selectedFunction, DmmFunction::DcV) << key;
        EXPECT_EQ(DmmState.selectedRange, range) << key;
    }

    // The turn that did nothing above now moves the function, since its list is the open one.
    // Where it lands is not checked.
    MenuKeyState[BottomMenu::Multimeter].listKey = DmmSideKey::Function;
    Menu_DispatchKnob(-1);
    EXPECT_NE(DmmState.selectedFunction, DmmFunction::DcV);

    MenuKeyState[BottomMenu::Multimeter].listKey = 0;
    Menu_KeyOf(SideMenu::MultimeterMode, DmmSideKey::Function).list.choose(static_cast<int>(DmmFunction::Temperature));
    // With the list closed again, the same turn takes the reference temperature from 25 to 25.1,
    // because choosing the function gave it the knob.
    Menu_DispatchKnob(-1);
    EXPECT_EQ(DmmState.selectedFunction, DmmFunction::Temperature);
    EXPECT_FLOAT_EQ(DmmState.referenceTemp, 25.1f);

    Menu_ResetAllMenuStates();
    MenuState = {};
    DmmState.selectedFunction = DmmFunction::AcV;
    DmmState.referenceTemp = 0;
    DmmState.tempAvailable = false;
    HwPresence.multimeter = false;
}

}  // namespace
