// The timers of the UI thread's turn. The thread gives them their start counts when it starts (Hor_InitTimers), so
// that each counts from there and not from the start of the process.
#pragma once

#include "base/soft_timer.h"

inline constexpr int SearchRequestDelayTicks = TicksPerSecond / 2;

inline SoftTimer UsbSwitchTimer;                               // the port's switch to a new mode; the menus start it
inline SoftTimer ZoomPlayTimer;                                // the zoom window's replay across the record
inline SoftTimer SegmentPlayTimer;                             // the auto-play of the stored segments
inline SoftTimer SearchRequestTimer{SearchRequestDelayTicks};  // the pause before a search or decode is handed over
inline SoftTimer NotesBlinkTimer;                              // the notes editor's cursor

// The timers and their start counts: the search request waits out its pause from the thread's start, the others have
// nothing to time yet.
void Hor_InitTimers();
