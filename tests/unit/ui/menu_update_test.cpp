// The menu update serves its requests in a fixed order: a moved highlight is painted before the keys that were asked
// for by name, which wait for the next turn.
#include <gtest/gtest.h>

#include "platform/board/display_registers.h"
#include "scope/ui/gui.h"
#include "scope/ui/menu.h"
#include "scope/ui/menu_state.h"
#include "sim/board.h"

namespace {

class MenuUpdate : public testing::Test {
protected:
    MenuUpdate() {
        board.attach(platform::display::ScreenMemoryBase, platform::display::ScreenMemoryBytes, screenMemory);
        platform::InstallBoard(board);
        GrOpen();
        Gui_CreateGraphicsContexts();
        Gui_CreateWindows();
        Menu_RegisterAll();
        MenuState = {};
        Menu_ResetAllMenuStates();
        Menu_Open(BottomMenu::Acquire);
        turn();
    }
    ~MenuUpdate() override {
        Menu_CloseAll();
        turn();
        turn();
    }

    static void turn() {
        Menu_UpdateClose();
        Menu_Update();
    }

    // It outlives the test, since the kit stays open on it.
    static inline sim::Memory screenMemory{platform::display::ScreenMemoryBytes};
    sim::Board board{4};
};

TEST_F(MenuUpdate, KeysAskedForByNameWaitATurnAfterTheHighlightMoved) {
    ASSERT_EQ(MenuState.bottom, BottomMenu::Acquire);
    Menu_SetSelectedBottomKey(2);
    Menu_RequestBottomItemRedraw(6);
    Menu_RequestSideItemRedraw(0);
    turn();
    EXPECT_FALSE(MenuRequests.test(MenuRequest::SelectionChanged));
    EXPECT_TRUE(MenuRequests.test(MenuRequest::RedrawBottomKeys | MenuRequest::RedrawSideItems));
    EXPECT_NE(MenuRequestState.bottomKeyRedrawMask, 0u);
    turn();
    EXPECT_FALSE(MenuRequests.test(MenuRequest::RedrawBottomKeys) || MenuRequests.test(MenuRequest::RedrawSideItems));
    EXPECT_EQ(MenuRequestState.bottomKeyRedrawMask | MenuRequestState.sideItemRedrawMask, 0u);

    // Without a move of the highlight they are served in the turn that asked.
    Menu_RequestBottomItemRedraw(6);
    Menu_RequestBottomItemRedraw(40);  // no such key: marks nothing
    turn();
    EXPECT_FALSE(MenuRequests.test(MenuRequest::RedrawBottomKeys));
}

}  // namespace
