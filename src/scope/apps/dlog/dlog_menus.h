// The data log's menus and the list of the instrument's own applications.
#pragma once

void Dlog_RegisterMenus();

// The Select key on the item lists of the trend, XY and histogram menus; gives back `value`.
int Dlog_SelectKeyToggle(int value);

// The interval and the duration in seconds, from their hours, minutes, seconds and milliseconds.
void AppView_IntervalToSeconds();
void AppView_DurationToSeconds();
