// What each key and knob of the front panel does, once the key handler has let it through.
#pragma once

#include "platform/board/panel.h"

struct KeyPress {
    Key key = Key::None;
    int value = 0;  // a knob's count as the panel delivers it
    int count = 0;  // the same accelerated, with the opposite sign
};

// Whether the closing steps of a key (the mode slot's settings, the trigger marker) follow its action. An action that
// hands the panel to an application's menus returns without them.
enum class KeyEnding { Finish, Return };

// A key without an action does nothing and finishes.
KeyEnding Key_RunAction(const KeyPress& press);
