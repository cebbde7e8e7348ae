// What each key and knob of the front panel does, once the key handler has let it through.
#pragma once

#include "platform/board/panel.h"

struct KeyPress {
    Key key = Key::None;
    int value = 0;  // a knob's count as the panel delivers it
    int count = 0;  // the same accelerated, with the opposite sign
};

// A key without an action does nothing.
void Key_RunAction(const KeyPress& press);
