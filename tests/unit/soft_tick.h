// One period of the soft timers as the main loop makes it: the alarm, then the tick.
#pragma once

#include "base/soft_timer.h"

inline void TickTimersOnce() {
    Timer_OnAlarm();
    Timer_TickAll();
}
