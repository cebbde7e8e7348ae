// The keypad lives as long as its menu: it goes with the menu, and also when its menu never comes because the request
// that would open it was cancelled or overtaken in the turn that opened the keypad.
#include "scope/storage/files/keypad.h"

#include <gtest/gtest.h>

#include "platform/board/display_registers.h"
#include "scope/display/label_names.h"
#include "scope/storage/files/files_service.h"
#include "scope/storage/menus/save_menus.h"
#include "scope/storage/save_settings.h"
#include "scope/ui/gui.h"
#include "scope/ui/menu.h"
#include "scope/ui/menu_state.h"
#include "sim/board.h"

namespace {

class KeypadMenu : public testing::Test {
protected:
    KeypadMenu() {
        board.attach(platform::display::ScreenMemoryBase, platform::display::ScreenMemoryBytes, screenMemory);
        platform::InstallBoard(board);
        GrOpen();
        Gui_CreateGraphicsContexts();
        Gui_CreateWindows();
        Menu_RegisterAll();
        MenuState = {.side = SideMenu::MountDrive};
        Fm_OpenKeypad({.title = "Password", .characters = KeypadCharacters::Any, .secret = true});
    }
    ~KeypadMenu() override {
        Menu_CloseAll();
        turn();
    }

    // The menu services of a UI turn, in their order.
    static void turn() {
        Menu_UpdateClose();
        Fm_ServiceRequests();
        Menu_Update();
    }

    // It outlives the test, since the kit stays open on it.
    static inline sim::Memory screenMemory{platform::display::ScreenMemoryBytes};
    sim::Board board{4};
};

TEST_F(KeypadMenu, StaysWithItsMenuAndGoesWithIt) {
    turn();
    turn();
    EXPECT_EQ(MenuState.side, SideMenu::FileKeypad);
    EXPECT_TRUE(Fm_IsKeypadOpen());
    Menu_RequestSideMenuClose();
    turn();
    EXPECT_FALSE(Fm_IsKeypadOpen());
}

TEST_F(KeypadMenu, GoesWhenItsMenuIsCancelledInTheTurnThatOpenedIt) {
    Menu_CloseAll();  // as a remote command does between the key and the menu's service
    turn();
    turn();
    EXPECT_FALSE(Fm_IsKeypadOpen());
    EXPECT_FALSE(Fm_KeypadType('a'));
}

TEST_F(KeypadMenu, GoesWhenAnotherMenuOvertakesItsRequest) {
    MenuState.pendingSide = SideMenu::Ref1;  // as the reference commands ask for their menu
    turn();
    turn();
    EXPECT_EQ(MenuState.side, SideMenu::Ref1);
    EXPECT_FALSE(Fm_IsKeypadOpen());
}

// A label typed on the keypad is stored for its trace; whether it is drawn stays what the Label Display key says.
TEST_F(KeypadMenu, ATypedLabelLeavesItsDisplayChoiceAlone) {
    Menu_CloseAll();
    turn();
    SaveRecallSettings.labelTarget = LabelTarget::Ch1;
    SaveRecallSettings.labelShown[0] = 0;
    MenuState.side = SideMenu::EditFileLabel;
    Save_LabelMenuKey(SideMenu::EditFileLabel, 3);
    turn();
    turn();
    ASSERT_TRUE(Fm_IsKeypadOpen());
    for (const char typed : {'\b', '\b', '\b', '\b', '\b', '\b', '\b', '\b', 'A', 'B', '\n'}) Fm_KeypadType(typed);
    turn();
    turn();
    EXPECT_EQ(AnalogLabelTable[0].text(), "AB");
    EXPECT_EQ(SaveRecallSettings.labelShown[0], 0);
    SaveRecallSettings = {};
    AnalogLabelTable = {};
}

// The label keypad takes fifteen characters and no more, and an emptied label is not taken: the old one stays.
TEST_F(KeypadMenu, ALabelHoldsFifteenCharactersAndIsNeverEmpty) {
    Menu_CloseAll();
    turn();
    SaveRecallSettings.labelTarget = LabelTarget::Ref2;
    const auto type = [](std::string_view typed) {
        MenuState.side = SideMenu::EditFileLabel;
        Save_LabelMenuKey(SideMenu::EditFileLabel, 3);
        turn();
        turn();
        ASSERT_TRUE(Fm_IsKeypadOpen());
        for (int i = 0; i < 20; ++i) Fm_KeypadType('\b');
        for (const char c : typed) Fm_KeypadType(c);
        Fm_KeypadType('\n');
        turn();
        turn();
    };
    type("ABCDEFGHIJKLMNOPQ");
    EXPECT_EQ(AnalogLabelTable[5].text(), "ABCDEFGHIJKLMNO");
    EXPECT_EQ(AnalogLabelTable[5].length, 15);
    type("");
    EXPECT_EQ(AnalogLabelTable[5].text(), "ABCDEFGHIJKLMNO");
    Menu_CloseAll();
    turn();
    SaveRecallSettings = {};
    AnalogLabelTable = {};
}

}  // namespace
