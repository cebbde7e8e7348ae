#include <gtest/gtest.h>

#include "platform/board/board.h"
#include "scope/core/ui_thread.h"
#include "sim/board.h"

namespace {

// Without a screen the UI thread cannot draw anything: the process ends with its own status, 255, apart from the 1 of
// a start-up that could not create its locks or threads.
TEST(UiStartDeathTest, AScreenThatCannotBeOpenedEndsTheProcessWithStatus255) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            sim::Board board{4};
            platform::InstallBoard(board);
            Sys_UiThread([] {});
        },
        testing::ExitedWithCode(255), "cannot open the screen");
}

}  // namespace
