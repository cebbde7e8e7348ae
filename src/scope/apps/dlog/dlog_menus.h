// The data log's menus and the list of the instrument's own applications.
#pragma once

void Dlog_RegisterMenus();

// The interval and the duration in seconds, from their hours, minutes, seconds and milliseconds.
void AppView_IntervalToSeconds();
void AppView_DurationToSeconds();

// Makes the APP key reopen the data log's menu of the stored view after a power cycle: the main menu for a normal
// view, the full-screen menu for a full-screen one.
void Dlog_RememberMenuOfView();
