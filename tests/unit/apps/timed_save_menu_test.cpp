// The knob of the timed-saving menus: the settings menu's source, save kind and format, one entry a turn and within
// what the source allows, and the clock fields of the interval and duration editors.
#include <gtest/gtest.h>

#include "platform/kit/kit.h"
#include "scope/apps/timed_save/timed_save.h"
#include "scope/hw/presence.h"
#include "scope/storage/save_settings.h"
#include "scope/storage/setup/dlog_settings.h"
#include "scope/ui/menu.h"
#include "scope/ui/menu_ids.h"
#include "sim/board.h"

namespace {

class TimedSaveMenu : public testing::Test {
protected:
    void SetUp() override {
        platform::InstallBoard(board);
        Menu_RegisterAll();
        Reset();
    }
    void TearDown() override { Reset(); }

    static void Reset() {
        Menu_CancelRequests();
        MenuState = {};
        MenuKeyState = {};
        TimedSaveSettings = {};
        TimedSaveTimes = {};
        SaveRecallSettings = {};
        HwPresence.laModule = false;
        LaChannelCount = 0;
    }

    // Turns the knob on `menu` with the knob on `key` and no list open.
    static void Turn(SideMenu menu, int key, int count) {
        MenuState.side = menu;
        Menu_SetKnobKey(key);
        Menu_DispatchKnob(count);
    }

    sim::Board board{4};
};

TEST_F(TimedSaveMenu, TheSettingsKnobMovesTheKeysValueOneEntryATurn) {
    TimedSaveSettings.saveKind = 1;  // waveforms, so the source key is live
    Turn(SideMenu::DataLoggingSetup, 1, 4);
    EXPECT_EQ(TimedSaveSettings.sourceCode, 1) << "a fast turn moves one source";
    Menu_CurrentKeyState().listKey = 1;  // the same over the open list
    Menu_DispatchKnob(1);
    EXPECT_EQ(TimedSaveSettings.sourceCode, 2);
    Menu_CurrentKeyState().listKey = 0;

    Turn(SideMenu::DataLoggingSetup, 2, -3);
    EXPECT_EQ(TimedSaveSettings.saveKind, 0);
    Turn(SideMenu::DataLoggingSetup, 2, -1);
    EXPECT_EQ(TimedSaveSettings.saveKind, 0) << "no wrap below images";

    Turn(SideMenu::DataLoggingSetup, 5, 1);
    EXPECT_EQ(SaveRecallSettings.imageFormat, ImageFormat::Bmp);
}

// While a settings key's list is open the list alone has the knob; the key gets it back when the list closes, by a
// press of another list key or by Select, and then steps its value with the list closed.
TEST_F(TimedSaveMenu, AnOpenListHasTheKnobAloneAndGivesItBackToItsKey) {
    TimedSaveSettings.saveKind = 1;
    MenuState.side = SideMenu::DataLoggingSetup;
    Menu_SideKeyAction(SideMenu::DataLoggingSetup, 1);
    ASSERT_EQ(Menu_ListKey(), 1);
    EXPECT_EQ(Menu_KnobKey(), 0);
    Menu_DispatchKnob(4);
    EXPECT_EQ(TimedSaveSettings.sourceCode, 1) << "the open list steps";

    Menu_SideKeyAction(SideMenu::DataLoggingSetup, 5);
    ASSERT_EQ(Menu_ListKey(), 5);
    EXPECT_EQ(Menu_KnobKey(), 0);
    Menu_SelectKeyAction();
    EXPECT_EQ(Menu_ListKey(), 0);
    EXPECT_EQ(Menu_KnobKey(), 5);
    const WaveformFileType format = SaveRecallSettings.waveformFileType;
    Menu_DispatchKnob(1);
    EXPECT_NE(SaveRecallSettings.waveformFileType, format) << "the key steps with its list closed";
    EXPECT_EQ(TimedSaveSettings.sourceCode, 1);
}

TEST_F(TimedSaveMenu, ADigitalSourcesFormatNeverReachesTheLsfKind) {
    HwPresence.laModule = true;
    LaChannelCount = 8;
    TimedSaveSettings.saveKind = 1;
    TimedSaveSettings.sourceCode = TimedSaveFirstDigital + 2;
    SaveRecallSettings.waveformFileType = WaveformFileType::DetailCsv;
    Turn(SideMenu::DataLoggingSetup, 5, -1);
    EXPECT_EQ(SaveRecallSettings.waveformFileType, WaveformFileType::DetailCsv);
    Turn(SideMenu::DataLoggingSetup, 5, 1);
    EXPECT_EQ(SaveRecallSettings.waveformFileType, WaveformFileType::FastCsv);
}

// A turn back raises the field; each editor moves its own clock, the field of the key that has the knob.
TEST_F(TimedSaveMenu, TheClockEditorsMoveTheFieldOfTheKnobKey) {
    TimedSaveTimes.interval = {.hours = 2, .minutes = 0, .seconds = 0, .millis = 0};
    TimedSaveTimes.duration = {.hours = 0, .minutes = 0, .seconds = 7, .millis = 0};
    Turn(SideMenu::DataLoggingInterval, 1, -1);
    EXPECT_EQ(TimedSaveTimes.interval.hours, 3);
    EXPECT_EQ(TimedSaveTimes.duration.hours, 0);
    Turn(SideMenu::DataLoggingDuration, 2, 1);
    EXPECT_EQ(TimedSaveTimes.duration.seconds, 6);
    EXPECT_EQ(TimedSaveTimes.interval.seconds, 0);
}

}  // namespace
