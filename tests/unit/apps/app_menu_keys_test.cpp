// What the side keys of the applications' setup pages open, and where they leave the knob.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <utility>

#include "platform/kit/kit.h"
#include "scope/apps/dlog/dlog_run.h"
#include "scope/apps/dlog/plot_items.h"
#include "scope/apps/sweep/sweep_run.h"
#include "scope/apps/sweep/sweep_view.h"
#include "scope/display/redraw.h"
#include "scope/seams/dlog_hooks.h"
#include "scope/storage/setup/dlog_settings.h"
#include "scope/storage/setup/limit_test_settings.h"
#include "scope/storage/setup/sweep_settings.h"
#include "scope/ui/menu.h"
#include "scope/ui/menu_state.h"
#include "scope/ui/menu_tables.h"
#include "sim/board.h"
#include "sim/operating_system.h"

namespace {

TEST(AppMenuKeys, TheDataLogSetupPagesOpenWithTheKnobOnTheirNumber) {
    Menu_RegisterAll();
    struct Case {
        SideMenu side;
        int key;
        SideMenu opens;
        int knobKey;
    };
    for (const Case c : {Case{SideMenu::DataLogRecordSetup, 1, SideMenu::DataLogItemSetup, 4},
                         {SideMenu::DataLogBuiltIn, 2, SideMenu::DataLogBuiltInParams, 3}}) {
        const MenuItemRecord& key = Menu_KeyOf(c.side, c.key);
        EXPECT_EQ(key.opens(), c.opens) << static_cast<int>(c.side);
        EXPECT_EQ(key.knobKey(), c.knobKey) << static_cast<int>(c.side);
    }
}

// The setup pages choose what the next recording's views start with: the trend's item among the logged ones, and the
// histogram's display. The recording in memory keeps its own.
TEST(AppMenuKeys, TheDataLogSetupPagesChooseTheTrendItemAndHistogramDisplayOfTheNextRecording) {
    Menu_RegisterAll();
    DlogItemSet& live = DlogSettings.liveSet;
    const DlogSettingsRecord saved = DlogSettings;
    live.enabled = {0, 1, 0, 1, 0, 0, 0, 0};
    const MenuList& items = Menu_ListOf(Menu_KeyOf(SideMenu::DataLogTrendSetup, 2));
    ASSERT_EQ(items.count(), 2);
    EXPECT_EQ(items.text(1), "Item_3");
    items.choose(1);
    EXPECT_EQ(live.trendItem, 3);
    EXPECT_EQ(live.trendItemPos, 1);

    const MenuList& display = Menu_ListOf(Menu_KeyOf(SideMenu::DataLogHistSetup, 2));
    ASSERT_EQ(display.count(), 3);  // bars, sigma bands, cumulated
    display.choose(2);
    EXPECT_EQ(live.histDisplay, 2);
    EXPECT_EQ(DlogSettings.recordSet.trendItem, saved.recordSet.trendItem);
    EXPECT_EQ(DlogSettings.recordSet.histDisplay, saved.recordSet.histDisplay);
    DlogSettings = saved;
}

// Select on an item list toggles the entry under the highlight of the list that is open: in the live set on the setup
// pages, in the recording's set on the views' pages. With another key's list open it changes nothing.
TEST(AppMenuKeys, SelectTogglesTheHighlightedEntryOfTheOpenItemList) {
    Menu_RegisterAll();
    const DlogSettingsRecord saved = DlogSettings;
    const MenuStateRecord menus = MenuState;
    const auto select = [](BottomMenu bottom, SideMenu side, int listKey) {
        MenuState.bottom = bottom;
        MenuState.side = side;
        MenuKeyState[bottom] = {.selectedKey = 1, .side = side, .listKey = listKey, .knobKey = 0};
        Menu_SelectKeyAction();
    };
    DlogItemSet& live = DlogSettings.liveSet;
    DlogItemSet& record = DlogSettings.recordSet;
    live.itemCount = record.itemCount = 8;
    live.enabled = record.enabled = {0, 1, 0, 0, 0, 0, 0, 0};
    live.trendListPos = record.trendListPos = 3;
    DlogSettings.cursors.on = 0;

    select(BottomMenu::DataLogSetup, SideMenu::DataLogTrendSetup, 2);  // the trend item's own list
    EXPECT_EQ(live.enabled[3], 0);
    select(BottomMenu::DataLogSetup, SideMenu::DataLogTrendSetup, 1);
    EXPECT_EQ(live.enabled[3], 1);
    EXPECT_EQ(live.trendItem, 1);  // the first item shown
    EXPECT_EQ(record.enabled[3], 0);

    // At most one X item; the Y roles cycle y1, y2, none.
    record.xyRole = {RoleX1, 0, 0, 0, RoleY2, 0, 0, 0};
    record.xyListPos = 2;
    select(BottomMenu::DataLogAnalyze, SideMenu::DataLogXyAxes, 1);
    EXPECT_EQ(record.xyRole[2], RoleX1);
    EXPECT_EQ(record.xyRole[0], NoRole);
    record.xyRolePos = 4;
    select(BottomMenu::DataLogAnalyze, SideMenu::DataLogXyAxes, 2);
    EXPECT_EQ(record.xyRole[4], NoRole);
    select(BottomMenu::DataLogAnalyze, SideMenu::DataLogXyAxes, 2);
    EXPECT_EQ(record.xyRole[4], RoleY1);
    EXPECT_EQ(live.xyRole, saved.liveSet.xyRole);

    // A fifth item with statistics is refused.
    live.statsEnabled = {1, 1, 1, 1, 0, 0, 0, 0};
    live.histListPos = 5;
    select(BottomMenu::DataLogSetup, SideMenu::DataLogHistSetup, 1);
    EXPECT_EQ(live.statsEnabled[5], 0);
    live.histListPos = 2;
    select(BottomMenu::DataLogSetup, SideMenu::DataLogHistSetup, 1);
    EXPECT_EQ(live.statsEnabled[2], 0);
    MenuState = menus;
    Menu_ResetAllMenuStates();
    DlogSettings = saved;
}

// The window range is offered by the trend only; for XY and the histogram it would be empty.
TEST(AppMenuKeys, OnlyTheTrendOffersTheWindowRange) {
    Menu_RegisterAll();
    constexpr int RangeKey = 3;
    for (const auto& [side, rows] : {std::pair{SideMenu::DataLogTrendAdjust, 3},
                                     {SideMenu::DataLogXyAdjust, 2},
                                     {SideMenu::DataLogHistAdjust, 2}}) {
        EXPECT_EQ(Menu_ListOf(Menu_KeyOf(side, RangeKey)).count(), rows) << static_cast<int>(side);
    }
}

// The Edit key of a user mask is refused while the test runs, and otherwise opens the area page with the knob on the
// area number.
TEST(AppMenuKeys, AUserMaskIsEditedOnlyWhileItsTestIsOff) {
    Menu_RegisterAll();
    constexpr int EditKey = 2;
    for (const bool running : {true, false}) {
        MenuState = {.side = SideMenu::MaskUser};
        Menu_ResetAllMenuStates();
        MaskSettings.running = running ? 1 : 0;
        PanelPaintFlags.clear(Panel::MessageBox);
        Menu_SideKeyAction(SideMenu::MaskUser, EditKey);
        EXPECT_EQ(PanelPaintFlags.test(Panel::MessageBox), running);
        EXPECT_EQ(MenuState.pendingSide, running ? SideMenu::None : SideMenu::MaskEdit);
        EXPECT_EQ(Menu_KnobKey(), running ? 0 : 1);
    }
    MaskSettings = {};
    MenuState = {};
    Menu_ResetAllMenuStates();
}

// The analysis keys of the sweeps wait for a sweep to work on; while the impedance sweep runs, its main page keeps
// only the Sweep key.
TEST(AppMenuKeys, TheSweepKeysAreGreyedWithoutDataOrWhileTheSweepRuns) {
    Menu_RegisterAll();
    struct Case {
        BottomMenu menu;
        int key;
        bool noData, running;
        bool greyed;
    };
    for (const Case c : {Case{BottomMenu::FraAnalyze, 1, true, false, true},
                         {BottomMenu::FraAnalyze, 2, true, false, true},
                         {BottomMenu::FraAnalyze, 2, false, false, false},
                         {BottomMenu::FraAnalyze, 6, true, false, false},
                         {BottomMenu::ImpedanceAnalyze, 1, true, false, true},
                         {BottomMenu::ImpedanceAnalyze, 3, true, false, true},
                         {BottomMenu::ImpedanceAnalyze, 3, false, false, false},
                         {BottomMenu::ImpedanceMain, 5, false, true, true},
                         {BottomMenu::ImpedanceMain, 6, false, true, true},
                         {BottomMenu::ImpedanceMain, 6, false, false, false},
                         {BottomMenu::ImpedanceMain, 1, false, true, false}}) {
        const SweepRecordState record = c.noData ? SweepRecordState::None : SweepRecordState::Measured;
        FraRun.record = ImpRun.record = record;
        FraSettings.running = ImpSettings.running = c.running ? 1 : 0;
        EXPECT_EQ(Menu_KeyOf(c.menu, c.key).greyed(), c.greyed)
            << static_cast<int>(c.menu) << " key " << c.key << " no data " << c.noData << " running " << c.running;
    }
    FraRun = ImpRun = {};
    FraSettings.running = ImpSettings.running = 0;
}

// With a measured sweep, the impedance analysis page offers its Zoom key for the plot drawn with lines, and its Axes
// key whatever the plot's form; Axes opens its side menu only for the impedance form.
TEST(AppMenuKeys, TheImpedanceAnalysisKeysFollowThePlotFormAndItsLines) {
    Menu_RegisterAll();
    const ImpSettingsRecord saved = ImpSettings;
    ImpRun.record = SweepRecordState::Measured;
    struct Case {
        std::uint8_t plotForm, plotOption;
        bool zoomGreyed;
        SideMenu axesOpens;
    };
    for (const Case c : {Case{0, 1, false, SideMenu::ImpAxes},
                         {0, 0, true, SideMenu::ImpAxes},
                         {1, 0, false, SideMenu::None},
                         {2, 1, false, SideMenu::None}}) {
        ImpSettings.plotForm = c.plotForm;
        ImpSettings.plotOption = c.plotOption;
        EXPECT_EQ(Menu_KeyOf(BottomMenu::ImpedanceAnalyze, 3).greyed(), c.zoomGreyed)
            << "form " << int{c.plotForm} << " lines " << int{c.plotOption};
        EXPECT_FALSE(Menu_KeyOf(BottomMenu::ImpedanceAnalyze, 2).greyed()) << "form " << int{c.plotForm};
        EXPECT_EQ(Menu_KeyOf(BottomMenu::ImpedanceAnalyze, 2).opens(), c.axesOpens) << "form " << int{c.plotForm};
    }
    ImpRun = {};
    ImpSettings = saved;
}

// The axes keys of the impedance analysis show both of their values, and box the one that the knob changes: the zoom
// factor before the offset, the decade width before the first decade.
TEST(AppMenuKeys, TheImpedanceAxesKeysShowBothOfTheirValues) {
    Menu_RegisterAll();
    const ImpSettingsRecord saved = ImpSettings;
    const auto q = static_cast<std::size_t>(Imp_ActiveAxisQuantity());
    ImpSettings.quantityZoom[q] = 2.5f;
    ImpSettings.quantityOffset[q] = -125;
    ImpSettings.decadeWidthIndex = 2;
    ImpSettings.firstDecade = 4;
    const MenuItemRecord& vertical = Menu_KeyOf(SideMenu::ImpAxes, 4);
    const MenuItemRecord& horizontal = Menu_KeyOf(SideMenu::ImpAxes, 5);
    EXPECT_EQ(vertical.choices(), "2.5 X|-1.25 div");
    EXPECT_EQ(vertical.choice(), 0);
    EXPECT_EQ(horizontal.choices(), "3 X|1kHz");
    EXPECT_EQ(horizontal.choice(), 0);
    ImpSettings = saved;
}

// The impedance zoom box's Zoom key waits while its lines span the whole plot, where an apply leaves them, since
// zooming there gives back the range shown. Other plot forms keep the key as it is: Zoom does nothing in them.
TEST(AppMenuKeys, TheImpedanceZoomKeyIsGreyedWhileTheLinesSpanThePlot) {
    Menu_RegisterAll();
    const ImpSettingsRecord saved = ImpSettings;
    struct Case {
        std::int32_t first, second;
        std::uint8_t plotForm;
        bool greyed;
    };
    for (const Case c : {Case{0, 320, 0, true},
                         {320, 0, 0, true},
                         {40, 280, 0, false},
                         {0, 319, 0, false},
                         {1, 320, 0, false},
                         {0, 320, 1, false}}) {
        ImpSettings.limits.y = {c.first, c.second};
        ImpSettings.plotForm = c.plotForm;
        EXPECT_EQ(Menu_KeyOf(BottomMenu::ImpedanceLimits, 6).greyed(), c.greyed)
            << c.first << ".." << c.second << " form " << int{c.plotForm};
    }
    ImpSettings = saved;
}

}  // namespace

// A recording that samples on the user's Select holds the key: the menus' Select hands it back and does nothing else,
// where it would otherwise close the open list. Once the recording ends the key is the menus' again. A recording that
// samples otherwise refuses the key.
TEST(AppMenuKeys, ARecordingOnTheUsersSelectHoldsTheSelectKey) {
    sim::Board board{4};
    sim::OperatingSystem system{board};
    platform::InstallBoard(board);
    const DlogSettingsRecord saved = DlogSettings;
    const auto selectClosesTheList = [] {
        Menu_CurrentKeyState().listKey = 1;
        MenuCloseRequests.clear();
        Menu_SelectKeyAction();
        return MenuCloseRequests.test(MenuCloseRequest::List);
    };
    DlogSettings.sampleMode = static_cast<std::uint8_t>(DlogSampleMode::UserSelect);
    Dlog_StartRecording();
    EXPECT_FALSE(Dlog_RefuseKeyWhileRecording(Key::Select));
    EXPECT_TRUE(Dlog_TakeSelectKey());
    EXPECT_FALSE(selectClosesTheList());
    Dlog_StopRecording();
    EXPECT_FALSE(Dlog_TakeSelectKey());
    EXPECT_TRUE(selectClosesTheList());

    DlogSettings.sampleMode = static_cast<std::uint8_t>(DlogSampleMode::Timestamp);
    Dlog_StartRecording();
    EXPECT_FALSE(Dlog_TakeSelectKey());
    EXPECT_TRUE(Dlog_RefuseKeyWhileRecording(Key::Select));
    Dlog_StopRecording();
    MenuCloseRequests.clear();
    Menu_CurrentKeyState().listKey = 0;
    DlogSettings = saved;
}
