// A key that a person pressed stops a running script; a key that a script or a remote client emulates does not.
#include <gtest/gtest.h>

#include "scope/core/key_handler.h"
#include "scope/core/key_state.h"
#include "scope/core/panel_reader.h"
#include "scope/core/ui_thread.h"
#include "scope/display/display_settings.h"
#include "scope/script_apps/py_runner.h"

namespace {

// A drawing script is running when the key arrives.
bool KeyStopsScript(void (*deliver)()) {
    PyRequests.clear();
    PyAppDrawSwitch = 1;
    deliver();
    const bool stopped = PyRequests.test(PyRequest::Stop);
    PyRequests.clear();
    PyAppDrawSwitch = 0;
    return stopped;
}

TEST(KeySeen, OnlyAKeyTakenFromThePanelStopsAScript) {
    EXPECT_TRUE(KeyStopsScript([] {
        KeySeenFlag = true;
        Key_Process(Key::None, 0, KeyOrigin::Panel);
    }));
    EXPECT_FALSE(KeySeenFlag);
    EXPECT_FALSE(KeyStopsScript([] { Key_Process(Key::None, 0, KeyOrigin::Emulated); }));
}

// A USB keyboard's key or a deferred key reaches the turn as a panel event does, and stops the script like one.
TEST(KeySeen, AnInjectedKeyStopsAScript) {
    EXPECT_TRUE(KeyStopsScript([] {
        Hor_InjectKeyEvent(Key::None);
        ServeOneKey();
    }));
    EXPECT_FALSE(KeySeenFlag);
}

// Every key the handler takes, whoever sends it, marks itself for the screen saver and starts its countdown again.
TEST(KeyActivity, EveryKeyRestartsTheScreenSaverCountdown) {
    DisplaySettings.screenSaverMinutes = 3;
    for (void (*deliver)() : {+[] { Key_Process(Key::None, 0, KeyOrigin::Emulated); },
                              +[] { Key_ProcessScriptAppKey(Key::None, 0, KeyOrigin::Panel); }}) {
        KeyActivityFlag = false;
        ScreenSaverTimer.count = 5;
        deliver();
        EXPECT_TRUE(KeyActivityFlag);
        EXPECT_EQ(ScreenSaverTimer.count, 3 * 1200);
    }
    KeyActivityFlag = false;
}

// The key of a person that went to a script application must not make the next emulated key look like one.
TEST(KeySeen, AKeyForAScriptApplicationLeavesNothingBehind) {
    EXPECT_FALSE(KeyStopsScript([] {
        KeySeenFlag = true;
        Key_ProcessScriptAppKey(Key::None, 0, KeyOrigin::Panel);
        Key_Process(Key::None, 0, KeyOrigin::Emulated);
    }));
}

}  // namespace
