// The service test of the front panel: marks every key and knob on a picture of it, then shows colour bars.
#pragma once

#include "platform/board/panel.h"

// While set, every key goes to Key_TestEvent, with its code and its accelerated knob count stored here first.
inline bool KeyTestMode = false;
inline Key KeyTestCode = Key::None;
inline int KeyTestValue = 0;

// Once, when the screen is open: the test starts from its first phase, and its prompt font is ready.
void Key_TestInit();
void Key_TestEnter();
void Key_TestEvent();
