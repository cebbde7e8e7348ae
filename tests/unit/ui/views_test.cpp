// Switching between the views of the screen, with no acquisition thread.
#include "scope/ui/views.h"

#include <gtest/gtest.h>

#include "platform/board/board.h"
#include "scope/acq/handshake.h"
#include "scope/autoset/autoset.h"
#include "scope/horizontal/horizontal_settings.h"
#include "scope/ui/menu.h"
#include "sim/board.h"

namespace {

// The XY view drops the undo of the last autoset: after it, the undo leaves the settings as they are.
TEST(Views, TheXyViewDropsTheAutosetUndo) {
    static sim::Board board{4};  // it stays installed after the test
    platform::InstallBoard(board);
    Acq_BecomeServer();
    Menu_RegisterAll();
    const HorizontalSettings before = MainTimebase;
    for (const bool throughXy : {false, true}) {
        SCOPED_TRACE(throughXy ? "through the XY view" : "straight");
        MainTimebase.index = 20;
        Autoset_SaveUndo();
        MainTimebase.index = 12;
        if (throughXy) {
            Menu_EnterXYView();
            Menu_LeaveXYView();
        }
        const int kept = MainTimebase.index;
        Autoset_Undo();
        EXPECT_EQ(MainTimebase.index, throughXy ? kept : 20);
    }
    MainTimebase = before;
}

}  // namespace
