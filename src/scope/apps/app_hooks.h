// The places where the base calls every analysis application: start-up, the default setup, a restored backup and the
// turn of the UI thread. Each application adds its line to each.
#pragma once

#include "platform/board/panel.h"

void App_Start();
void App_ResetState();
void App_NormaliseRestoredSettings();
void App_ServiceRuns();
// The layout switch, entering or leaving an application view.
void App_SwitchLayout(bool entering);
// After the whole screen was repainted: the applications' own windows again.
void App_RequestWindowsRedraw();

// A key closes the information window of an application; true when that was all the key did.
bool App_InfoKeyHook(Key key);
