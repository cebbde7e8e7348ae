// A menu test starts with every menu registered, none shown and no request pending, and leaves the settings that its
// keys may change as a new instrument has them.
#pragma once

#include <gtest/gtest.h>

#include "scope/horizontal/run_state.h"
#include "scope/search/search_settings.h"
#include "scope/search/segment_settings.h"
#include "scope/ui/menu.h"
#include "scope/ui/menu_state.h"
#include "scope/ui/menu_tables.h"
#include "sim/board.h"

class MenuFixture : public testing::Test {
protected:
    void SetUp() override {
        platform::InstallBoard(board);
        Menu_RegisterAll();
        Reset();
    }
    void TearDown() override {
        Reset();
        SearchSettings = {};
        SegmentStatSettings = {};
        RunState = RunMode::Running;
    }
    static void Reset() {
        MenuState = {};
        Menu_ResetAllMenuStates();
        Menu_CancelRequests();
    }

    sim::Board board{4};
};
