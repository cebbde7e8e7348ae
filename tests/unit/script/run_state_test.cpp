#include <gtest/gtest.h>

#include "scope/script/lua_thread.h"

namespace {

// The default setup forgets a run that was asked for or has ended, with the word kept from its start; a run that
// goes on keeps both, so the script that reset the instrument keeps its screen and its keys.
TEST(ScriptRunState, ClearingForgetsAnEndedRunAndKeepsOneThatGoesOn) {
    const struct {
        Flags<AppState> state;
        bool kept;
    } cases[] = {{AppState::AppEnded | AppState::RunEnded, false},
                 {AppState::DebugEnded, false},
                 {AppState::AppRun, true},
                 {AppState::DebugRun, true}};
    for (const auto& c : cases) {
        AppStateWord.store(c.state);
        AppStateCopy = static_cast<std::uint16_t>(c.state.bits());
        App_ClearRunState();
        EXPECT_EQ(AppStateWord.load(), c.kept ? c.state : Flags<AppState>{}) << c.state.bits();
        EXPECT_EQ(AppStateCopy, c.kept ? c.state.bits() : 0) << c.state.bits();
    }
    AppStateWord.store({});
    AppStateCopy = 0;
}

}  // namespace
