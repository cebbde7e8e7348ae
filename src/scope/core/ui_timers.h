// The timers of the UI thread's turn. The thread gives them their start counts when it starts (Timer_CreateUiTimers),
// so that each counts from there and not from the start of the process.
#pragma once

#include "base/soft_timer.h"

inline constexpr int SearchRequestDelayTicks = TicksPerSecond / 2;

inline SoftTimer UsbSwitchTimer;                               // the port's switch to a new mode; the menus start it
inline SoftTimer ZoomPlayTimer;                                // the zoom window's replay across the record
inline SoftTimer SegmentPlayTimer;                             // the auto-play of the stored segments
inline SoftTimer SearchRequestTimer{SearchRequestDelayTicks};  // the pause before a search or decode is handed over
inline SoftTimer NotesBlinkTimer;                              // the notes editor's cursor

// The timers and their start counts, once before the UI loop: the date and time tick waits its second, the screen
// saver its minutes, the level lines their show time and the search request its pause; the others have nothing to
// time yet.
void Timer_CreateUiTimers();
