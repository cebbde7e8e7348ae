#include "scope/core/ui_timers.h"

void Hor_InitTimers() {
    for (SoftTimer* idle : {&UsbSwitchTimer, &ZoomPlayTimer, &SegmentPlayTimer, &NotesBlinkTimer}) idle->count = 0;
    SearchRequestTimer.count = SearchRequestDelayTicks;
}
