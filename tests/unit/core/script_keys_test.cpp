// What a running script application is handed for each control of the panel.
#include <gtest/gtest.h>

#include "scope/core/key_handler.h"
#include "scope/core/model.h"
#include "scope/storage/files/files_service.h"
#include "scope/storage/files/system_window.h"
#include "scope/storage/save_file.h"

namespace {

using Kind = ScriptKeyAction::Kind;

struct Case {
    Key key;
    int value;  // the count as the panel delivers it
    Kind kind;
    int steps = 0;
};

void ExpectActions(std::initializer_list<Case> cases) {
    for (const auto& [key, value, kind, steps] : cases) {
        const ScriptKeyAction action = Key_ScriptKeyAction(key, value);
        EXPECT_EQ(action.kind, kind) << static_cast<int>(key) << " " << value;
        EXPECT_EQ(action.steps, steps) << static_cast<int>(key) << " " << value;
    }
}

// The signs differ from knob to knob: scripts were written against them.
TEST(ScriptKeys, EachControlHandsItsOwnStepsAndTheFunctionKeysAreLocked) {
    Sys_AnalogChannelCount = 4;
    ExpectActions({
        {Key::Bottom3, 0, Kind::Pass, 0},
        {Key::Ch3, 0, Kind::Pass, 0},
        {Key::VariableKnob, 7, Kind::Pass, 1},  // any speed is one step
        {Key::VariableKnob, -2, Kind::Pass, -1},
        {Key::TimebaseKnob, 3, Kind::Pass, -1},
        {Key::LevelKnob, -5, Kind::Pass, -5},               // the count as it came
        {Key::HorizontalPositionKnob, -4, Kind::Pass, 10},  // the steady curve
        {Key::HorizontalPositionKnob, 16, Kind::Pass, -100},
        {Key::Ch2PositionKnob, 2, Kind::Pass, 1},
        {Key::Ch4PositionKnob, 2, Kind::Pass, 1},
        {Key::Ch4ScaleKnob, 2, Kind::Pass, -1},
        {Key::Hardcopy, 0, Kind::Hardcopy},
        {Key::RunStop, 0, Kind::Refuse},
        {Key::Autoset, 0, Kind::Refuse},
        {Key::MenuOff, 0, Kind::Refuse},
        {Key::Side1, 0, Kind::Refuse},
        {Key::Zoom, 0, Kind::Refuse},
        {Key::Force, 0, Kind::Refuse},
        {Key::Option, 0, Kind::Ignore},
        {Key::Play, 0, Kind::Ignore},
        {Key::Search, 0, Kind::Ignore},
        {Key::LevelPush, 0, Kind::Ignore},
        {Key::Bus2, 0, Kind::Ignore},
    });
}

// The two-channel panel's third-channel wires have been mapped to the zoom key and the horizontal knobs before this;
// the fourth channel's knobs are not there.
TEST(ScriptKeys, TheTwoChannelPanelHasNoFourthChannelKnobs) {
    Sys_AnalogChannelCount = 2;
    ExpectActions({
        {Key::Ch4PositionKnob, 1, Kind::Ignore},
        {Key::Ch4ScaleKnob, 1, Kind::Ignore},
        {Key::Ch2ScaleKnob, 1, Kind::Pass, -1},
    });
    Sys_AnalogChannelCount = 4;
}

// An open information window takes the key first: the application gets nothing, and the handler says so.
TEST(ScriptKeys, AnInformationWindowTakesTheKeyBeforeTheApplication) {
    Sys_AnalogChannelCount = 4;
    ScriptAppKey = {};
    SysUtil_ShowSysInfo();
    EXPECT_TRUE(Key_ProcessScriptAppKey(Key::Bottom2, 0, KeyOrigin::Panel));
    EXPECT_EQ(ScriptAppKey.key, Key::None);
    EXPECT_FALSE(SysUtil_IsSysInfoShown());

    EXPECT_FALSE(Key_ProcessScriptAppKey(Key::Bottom2, 0, KeyOrigin::Panel));
    EXPECT_EQ(ScriptAppKey.key, Key::Bottom2);
    ScriptAppKey = {};
}

// While files are written or copied to the stick, a key reaches neither the application nor anything else.
TEST(ScriptKeys, KeysDuringAFileOperationAreDropped) {
    Sys_AnalogChannelCount = 4;
    ScriptAppKey = {};
    for (const auto& [save, usb] : {std::pair{SaveBusy::Working, false}, {SaveBusy::Idle, true}}) {
        SaveBusyState = save;
        UsbDiskOpState = usb;
        EXPECT_FALSE(Key_ProcessScriptAppKey(Key::RunStop, 0, KeyOrigin::Panel));
        EXPECT_FALSE(Key_ProcessScriptAppKey(Key::Bottom2, 0, KeyOrigin::Panel));
        EXPECT_EQ(ScriptAppKey.key, Key::None);
        EXPECT_FALSE(ScriptAppKeyRefused);
    }
    SaveBusyState = SaveBusy::Idle;
    UsbDiskOpState = false;
}

}  // namespace
