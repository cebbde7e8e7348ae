#include "scope/core/ui_timers.h"

#include "scope/display/overlay/level_markers.h"
#include "scope/display/screen_saver.h"
#include "scope/display/top_row.h"

void Timer_CreateUiTimers() {
    for (SoftTimer* idle : {&UsbSwitchTimer, &ZoomPlayTimer, &SegmentPlayTimer, &NotesBlinkTimer}) idle->count = 0;
    Disp_DelayDateTimeRepaint();  // the date and time tick once a second from here
    Disp_RestartScreenSaver();    // the screen saver's minutes
    Ovl_StartLevelLineTimers();   // a show time of the level lines
    SearchRequestTimer.count = SearchRequestDelayTicks;
}
